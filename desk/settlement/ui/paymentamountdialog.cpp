// The payment-amount dialog.
#include "desk/settlement/ui/paymentamountdialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desk/domain/session.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "desk/settlement/ui/paymenthost.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

using namespace settlement;

// Takes one payment by a given method and adds it to the host's bill. pay() checks the typed
// amount against what is still due, lets a voucher lower it to its face value, stores the line and
// only then tells the host and closes. voucher() steers the differences between methods, and since
// it reads m_method, that member must be set before the widgets are built.
PaymentAmountDialog::PaymentAmountDialog(PaymentHost& host, const QString& method, QWidget* parent)
    : QDialog(parent), m_host(host), m_method(method)
{
    setObjectName(QStringLiteral("FfkfsFk"));
    setWindowTitle(QStringLiteral("请输入付款金额"));
    auto* l = new QGridLayout(this);
    // the method paid by, shown: the dialog looks the same for every method
    m_methodLabel = new QLabel(method, this);
    m_methodLabel->setObjectName(QStringLiteral("LblPaytypeID"));
    l->addWidget(new QLabel(QStringLiteral("付款方式："), this), 0, 0);
    l->addWidget(m_methodLabel, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("付款金额："), this), 1, 0);
    m_amountEdit = amountBox("EtJe", this);
    l->addWidget(m_amountEdit, 1, 1);
    m_remarkCaption = new QLabel(voucher() ? QStringLiteral("代金券号：") : QStringLiteral("付款说明："), this);
    m_remarkCaption->setObjectName(QStringLiteral("LblSm"));
    l->addWidget(m_remarkCaption, 2, 0);
    m_remarkEdit = new QLineEdit(this);
    m_remarkEdit->setObjectName(QStringLiteral("EtSm"));
    l->addWidget(m_remarkEdit, 2, 1);
    m_payButton = namedButton("BtnPay", QStringLiteral("确定[F9]"), this);
    m_cancelButton = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    l->addWidget(m_payButton, 3, 0);
    l->addWidget(m_cancelButton, 3, 1);
    // Other methods are offered the whole remainder; a voucher's amount starts blank, as its face
    // value is unknown until the number is checked.
    if (!voucher()) m_amountEdit->setText(m_host.stillDue().toString());
    connect(m_payButton, &QPushButton::clicked, this, [this] { pay(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_amountEdit->setFocus();
    m_amountEdit->selectAll();
}

bool PaymentAmountDialog::voucher() const { return m_method == kVoucherMethod; }

// Returns true only once the line is stored and the dialog accepted. Refusals and failures return
// false and leave the dialog open for another try.
bool PaymentAmountDialog::pay()
{
    const QString text = m_amountEdit->text().trimmed();
    if (text.isEmpty()) {
        showInfo(paymentMsg::EnterAmount);
        m_amountEdit->setFocus();
        return false;
    }
    // zero and below are asked for again below, as a blank is
    Money amount;
    if (const TypedTextProblem p = checkTypedAmount(
            {QStringLiteral("付款金额"), text, QStringLiteral("EtJe"), true, true, 2, paymentMsg::BadAmount}, &amount);
        !p.ok()) {
        showError(p.message);
        m_amountEdit->setFocus();
        m_amountEdit->selectAll();
        return false;
    }
    if (amount <= Money()) {
        showInfo(paymentMsg::EnterAmount);
        m_amountEdit->clear();
        m_amountEdit->setFocus();
        return false;
    }
    const Money stillDue = m_host.stillDue();
    // Compared before a voucher is looked up, so the typed amount may not exceed the remainder
    // whatever the voucher is worth.
    if (amount > stillDue) {
        showInfo(paymentMsg::overpaid(stillDue));
        return false;
    }
    Session& s = m_host.paymentSession();
    const PaymentTarget target = m_host.paymentTarget();
    PaymentLine line{m_method, amount, QString(), QString(), m_remarkEdit->text().trimmed()};
    try {
        if (voucher()) {
            const VoucherCheck c = checkVoucher(s.db, target, m_remarkEdit->text(), Clock::today());
            if (c.verdict != VoucherVerdict::Usable) {
                showInfo(c.message);
                m_remarkEdit->setFocus();
                m_remarkEdit->selectAll();
                return false;
            }
            // a voucher pays at most its face value
            if (amount > c.faceValue) {
                // With 120 due, 100 typed and a face value of 50, the payment becomes 50. The box
                // is updated too, so it shows what is really paid.
                amount = c.faceValue;
                m_amountEdit->setText(amount.toString());
            }
            // The line was built before the check, so the lowered amount has to be copied in. The
            // second box held the voucher number, which moves to its own field and must not stay
            // behind as a remark.
            line.amount = amount;
            line.voucher = m_remarkEdit->text().trimmed();
            line.remark.clear();
        }
        addPaymentLine(s.db, target, line);
    } catch (const DbError&) {
        showError(paymentMsg::PaymentFailed);
        return false;
    }
    // Reached only after a successful write, with the line as stored, so the host sees the lowered
    // amount and not the typed one.
    m_host.paymentAdded(line);
    accept();
    return true;
}

// Both keys go through the buttons, so they take the same path as a mouse click.
void PaymentAmountDialog::keyPressEvent(QKeyEvent* event)
{
    if (pressForKey(event, {{Qt::Key_F9, m_payButton}})) return;
    if (event->key() == Qt::Key_Escape) {
        m_cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk

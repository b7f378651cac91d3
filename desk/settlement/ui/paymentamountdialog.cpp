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
#include "foundation/db/datacontrol.h"

namespace lume::desk {

using namespace settlement;

PaymentAmountDialog::PaymentAmountDialog(PaymentHost& host, const QString& method, QWidget* parent)
    : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("FfkfsFk"));
    setWindowTitle(QStringLiteral("请输入付款金额"));
    auto* l = new QGridLayout(this);
    // the method paid by, shown: the dialog looks the same for every method
    LblPaytypeID = new QLabel(method, this);
    LblPaytypeID->setObjectName(QStringLiteral("LblPaytypeID"));
    l->addWidget(new QLabel(QStringLiteral("付款方式："), this), 0, 0);
    l->addWidget(LblPaytypeID, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("付款金额："), this), 1, 0);
    EtJe = amountBox("EtJe", this);
    l->addWidget(EtJe, 1, 1);
    LblSm = new QLabel(voucher() ? QStringLiteral("代金券号：") : QStringLiteral("付款说明："), this);
    LblSm->setObjectName(QStringLiteral("LblSm"));
    l->addWidget(LblSm, 2, 0);
    EtSm = new QLineEdit(this);
    EtSm->setObjectName(QStringLiteral("EtSm"));
    l->addWidget(EtSm, 2, 1);
    BtnPay = namedButton("BtnPay", QStringLiteral("确定[F9]"), this);
    BtnCancle = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    l->addWidget(BtnPay, 3, 0);
    l->addWidget(BtnCancle, 3, 1);
    if (!voucher()) EtJe->setText(m_host.stillDue().toString());
    connect(BtnPay, &QPushButton::clicked, this, [this] { pay(); });
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
    EtJe->setFocus();
    EtJe->selectAll();
}

bool PaymentAmountDialog::voucher() const { return LblPaytypeID->text() == kVoucherMethod; }

bool PaymentAmountDialog::pay()
{
    const QString text = EtJe->text().trimmed();
    if (text.isEmpty()) {
        showInfo(paymentMsg::EnterAmount);
        EtJe->setFocus();
        return false;
    }
    bool ok = false;
    Money amount = Money::parse(text, &ok);
    if (!ok) {
        showError(paymentMsg::BadAmount);
        EtJe->setFocus();
        EtJe->selectAll();
        return false;
    }
    if (amount <= Money()) {
        showInfo(paymentMsg::EnterAmount);
        EtJe->clear();
        EtJe->setFocus();
        return false;
    }
    const Money stillDue = m_host.stillDue();
    if (amount > stillDue) {
        showInfo(paymentMsg::overpaid(stillDue));
        return false;
    }
    Session& s = m_host.paymentSession();
    const PaymentTarget target = m_host.paymentTarget();
    PaymentLine line{LblPaytypeID->text(), amount, QString(), QString(), EtSm->text().trimmed()};
    try {
        if (voucher()) {
            const VoucherCheck c = checkVoucher(s.db, target, EtSm->text(), Clock::today());
            if (c.verdict != VoucherVerdict::Usable) {
                showInfo(c.message);
                EtSm->setFocus();
                EtSm->selectAll();
                return false;
            }
            // a voucher pays at most its face value
            if (amount > c.faceValue) {
                amount = c.faceValue;
                EtJe->setText(amount.toString());
            }
            line.amount = amount;
            line.voucher = EtSm->text().trimmed();
            line.remark.clear();
        }
        addPaymentLine(s.db, target, line);
    } catch (const DbError&) {
        showError(paymentMsg::PaymentFailed);
        return false;
    }
    m_host.paymentAdded(line);
    accept();
    return true;
}

void PaymentAmountDialog::keyPressEvent(QKeyEvent* event)
{
    if (pressForKey(event, {{Qt::Key_F9, BtnPay}})) return;
    if (event->key() == Qt::Key_Escape) {
        BtnCancle->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk

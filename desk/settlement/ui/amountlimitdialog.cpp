// The on-account and waiver amount dialog.
#include "desk/settlement/ui/amountlimitdialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desk/domain/session.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "desk/settlement/ui/paymenthost.h"
#include "foundation/base/messageservice.h"

namespace lume::desk {

using namespace settlement;

// Asks for one amount, on account or waived, and hands it to the PaymentHost only once it is
// confirmed. Two bounds apply: the maximum given by the caller, to which the box is silently
// lowered, and the operator's credit limit, which refuses the amount and keeps the dialog open.
// The kind chooses the texts, whether the limit is shared, and which setter of the host is called.
// Cancelling leaves the host untouched.
AmountLimitDialog::AmountLimitDialog(PaymentHost& host, Kind kind, Money offered, Money maximum, QWidget* parent)
    : QDialog(parent), m_host(host), m_kind(kind), m_maximum(maximum)
{
    const bool onAccount = kind == Kind::OnAccount;
    setObjectName(QStringLiteral("Fjzqk"));
    setWindowTitle(onAccount ? QStringLiteral("会员挂账") : QStringLiteral("免单金额"));
    auto* l = new QGridLayout(this);
    m_promptLabel = new QLabel(onAccount ? QStringLiteral("请输入挂账金额，不大于") : QStringLiteral("请输入免单金额，不大于"),
                         this);
    m_promptLabel->setObjectName(QStringLiteral("LblGzts"));
    l->addWidget(m_promptLabel, 0, 0);
    m_maximumLabel = new QLabel(maximum.toString(), this);
    m_maximumLabel->setObjectName(QStringLiteral("LblOldGzje"));
    l->addWidget(m_maximumLabel, 0, 1);
    m_amountEdit = amountBox("EtGzje", this);
    m_amountEdit->setText(offered.toString());
    // Installed after the box is filled; from here on the filter selects the text when focus
    // enters and applies the maximum when it leaves.
    m_amountEdit->installEventFilter(this);
    l->addWidget(m_amountEdit, 1, 0, 1, 2);
    m_okButton = namedButton("BtnOK", QStringLiteral("确定[F9]"), this);
    m_cancelButton = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    l->addWidget(m_okButton, 2, 0);
    l->addWidget(m_cancelButton, 2, 1);
    connect(m_okButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter only moves on to the OK button. The box loses focus by that, so the operator sees the
    // lowered amount before confirming it.
    connect(m_amountEdit, &QLineEdit::returnPressed, m_okButton, [this] { m_okButton->setFocus(); });
    m_amountEdit->setFocus();
    m_amountEdit->selectAll();
}

TypedTextProblem AmountLimitDialog::typed(Money* amount) const
{
    const bool onAccount = m_kind == Kind::OnAccount;
    // The amount is returned through the pointer and the result says whether it may be used, so
    // callers test the result first.
    return typedBoxAmount(m_amountEdit, onAccount ? QStringLiteral("挂账金额") : QStringLiteral("免单金额"), amount,
                          onAccount ? QStringLiteral("挂账金额输入有误!") : QStringLiteral("免单金额输入有误!"));
}

void AmountLimitDialog::holdToMaximum()
{
    // With a maximum of 100.00, a typed 150 becomes 100.00. Text that is no amount is left as
    // typed, for confirm to report.
    Money amount;
    const TypedTextProblem p = typed(&amount);
    // more digits than any bill holds are above the maximum too
    if (p.tooLarge || (p.ok() && amount > m_maximum)) m_amountEdit->setText(m_maximum.toString());
}

bool AmountLimitDialog::confirm()
{
    // An emptied box counts as zero, which is then handed to the host like any other amount.
    if (m_amountEdit->text().trimmed().isEmpty()) m_amountEdit->setText(QStringLiteral("0.00"));
    // the amount that reaches here never exceeds the maximum, however the
    // button was reached
    holdToMaximum();
    Money amount;
    // The box is read again because holdToMaximum may have changed it. Without a usable amount the
    // dialog stays open and the host is not called.
    if (!amountAccepted(typed(&amount), m_amountEdit)) return false;
    const Session& s = m_host.paymentSession();
    // the waiver shares the operator's limit with the bill's free discounts
    const Money used = m_kind == Kind::Waiver ? m_host.limitUsedElsewhere() : Money();
    // Reaching the limit exactly is allowed. With a limit of 50.00 and 30.00 already used by
    // discounts, a waiver of 20.00 passes and 20.01 is refused.
    if (amount + used > s.account.creditLimit) {
        showInfo(paymentMsg::OverLimit, paymentMsg::LimitCaption);
        m_amountEdit->setFocus();
        return false;
    }
    if (m_kind == Kind::OnAccount)
        m_host.setOnAccount(amount);
    else
        m_host.setWaived(amount);
    // The host has the amount before the dialog closes, so a caller waiting on the dialog finds it
    // already set.
    accept();
    return true;
}

bool AmountLimitDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_amountEdit && event->type() == QEvent::FocusOut) holdToMaximum();
    if (watched == m_amountEdit && event->type() == QEvent::FocusIn) m_amountEdit->selectAll();
    // The event is passed on, so the box still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void AmountLimitDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F9) {
        // A click from code does not move the focus, so it is moved first; that takes it out of
        // the box and applies the maximum.
        m_okButton->setFocus();
        m_okButton->click();
        return;
    }
    // Escape takes the same path as the cancel button; returning here keeps QDialog from handling
    // the key a second time.
    if (event->key() == Qt::Key_Escape) {
        m_cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk

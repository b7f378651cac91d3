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

AmountLimitDialog::AmountLimitDialog(PaymentHost& host, Kind kind, Money offered, Money maximum, QWidget* parent)
    : QDialog(parent), m_host(host), m_kind(kind), m_maximum(maximum)
{
    const bool onAccount = kind == Kind::OnAccount;
    setObjectName(QStringLiteral("Fjzqk"));
    setWindowTitle(onAccount ? QStringLiteral("会员挂账") : QStringLiteral("免单金额"));
    auto* l = new QGridLayout(this);
    LblGzts = new QLabel(onAccount ? QStringLiteral("请输入挂账金额，不大于") : QStringLiteral("请输入免单金额，不大于"),
                         this);
    LblGzts->setObjectName(QStringLiteral("LblGzts"));
    l->addWidget(LblGzts, 0, 0);
    LblOldGzje = new QLabel(maximum.toString(), this);
    LblOldGzje->setObjectName(QStringLiteral("LblOldGzje"));
    l->addWidget(LblOldGzje, 0, 1);
    EtGzje = amountBox("EtGzje", this);
    EtGzje->setText(offered.toString());
    EtGzje->installEventFilter(this);
    l->addWidget(EtGzje, 1, 0, 1, 2);
    BtnOK = namedButton("BtnOK", QStringLiteral("确定[F9]"), this);
    BtnCancle = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    l->addWidget(BtnOK, 2, 0);
    l->addWidget(BtnCancle, 2, 1);
    connect(BtnOK, &QPushButton::clicked, this, [this] { confirm(); });
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
    connect(EtGzje, &QLineEdit::returnPressed, BtnOK, [this] { BtnOK->setFocus(); });
    EtGzje->setFocus();
    EtGzje->selectAll();
}

void AmountLimitDialog::holdToMaximum()
{
    bool ok = false;
    const Money typed = Money::parse(EtGzje->text(), &ok);
    if (ok && typed > m_maximum) EtGzje->setText(m_maximum.toString());
}

bool AmountLimitDialog::confirm()
{
    if (EtGzje->text().trimmed().isEmpty()) EtGzje->setText(QStringLiteral("0.00"));
    // the amount that reaches here never exceeds the maximum, however the
    // button was reached
    holdToMaximum();
    bool ok = false;
    const Money amount = Money::parse(EtGzje->text(), &ok);
    if (!ok || amount < Money()) {
        showInfo(m_kind == Kind::OnAccount ? QStringLiteral("挂账金额输入有误!") : QStringLiteral("免单金额输入有误!"));
        EtGzje->setFocus();
        EtGzje->selectAll();
        return false;
    }
    const Session& s = m_host.paymentSession();
    // the waiver shares the operator's limit with the bill's free discounts
    const Money used = m_kind == Kind::Waiver ? m_host.limitUsedElsewhere() : Money();
    if (amount + used > s.account.creditLimit) {
        showInfo(paymentMsg::OverLimit, paymentMsg::LimitCaption);
        EtGzje->setFocus();
        return false;
    }
    if (m_kind == Kind::OnAccount)
        m_host.setOnAccount(amount);
    else
        m_host.setWaived(amount);
    accept();
    return true;
}

bool AmountLimitDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EtGzje && event->type() == QEvent::FocusOut) holdToMaximum();
    if (watched == EtGzje && event->type() == QEvent::FocusIn) EtGzje->selectAll();
    return QDialog::eventFilter(watched, event);
}

void AmountLimitDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F9) {
        BtnOK->setFocus();
        BtnOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        BtnCancle->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk

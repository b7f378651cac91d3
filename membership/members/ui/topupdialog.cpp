// The membership program's top-up dialog.
#include "membership/members/ui/topupdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/platform/rawprinter.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/widgetparts.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/members/slipprinting.h"

namespace lume::membership {

namespace {
// Takes one top-up for the member handed in. The constructor fills the labels and reads the
// payment methods and the bonus rule into m_rule. Leaving the paid box works out the credited
// amount from that rule, and confirm() then checks right, amounts and method before topUp()
// commits. A refusal before or by topUp() returns false and leaves the dialog open. Once topUp()
// reports done, a failed upload or print is only told and the dialog still accepts. The session is
// held by reference and must outlive the dialog.
const QString kTopUpCaption = QStringLiteral("提示信息");
} // namespace

TopUpDialog::TopUpDialog(const MemberSession& session, const SelectedMember& member, QWidget* parent)
    : QDialog(parent), m_session(session), m_member(member)
{
    setObjectName(QStringLiteral("Tfhycz"));
    setWindowTitle(QStringLiteral("会员充值"));
    auto* number = namedLabel("Lab_bh", this);
    auto* name = namedLabel("Lab_xm", this);
    auto* level = namedLabel("lab_hydj", this);
    auto* levelCode = namedLabel("lab_hydjbh", this);
    auto* balance = namedLabel("Lab_ye", this);
    levelCode->hide();
    number->setText(member.number);
    name->setText(member.name);
    level->setText(member.level);
    levelCode->setText(member.levelCode);
    balance->setText(member.balance.toString());
    m_paid = new QLineEdit(this);
    m_paid->setObjectName(QStringLiteral("eje"));
    // A minus is let through because a negative top-up takes stored value back; confirm() asks
    // before it goes ahead.
    limitToAmount(m_paid, AmountSign::MinusAllowed);
    m_credited = new QLineEdit(this);
    m_credited->setObjectName(QStringLiteral("ezd"));
    limitToAmount(m_credited);
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("cfkfs"));
    m_print = new QCheckBox(QStringLiteral("打印充值单"), this);
    m_print->setObjectName(QStringLiteral("check_print"));
    auto* confirmButton = namedButton("BUTBC", QStringLiteral("确定 [F5]"), this);
    auto* cancel = namedButton("BUTQX", QStringLiteral("取消 [F4]"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("会员编号"), number);
    form->addRow(QStringLiteral("会员姓名"), name);
    form->addRow(QStringLiteral("会员级别"), level);
    form->addRow(QStringLiteral("卡内余额"), balance);
    form->addRow(QStringLiteral("充值金额"), m_paid);
    form->addRow(QStringLiteral("折兑金额"), m_credited);
    form->addRow(QStringLiteral("收款方式"), m_method);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(levelCode);
    layout->addLayout(buttons);

    m_print->setChecked(hotel::members::topUpSlipWanted());
    // A database error here is told but does not stop the dialog from opening. m_rule then stays
    // empty, which disables the credited box and makes confirm() refuse, so nothing is committed
    // without a rule.
    try {
        m_method->addItems(hotel::members::topUpMethods(session.local));
        QString problem;
        m_rule = hotel::members::readBonusRule(session.local, &problem);
        if (!m_rule) showInfo(problem, kTopUpCaption);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), kTopUpCaption);
    }
    m_credited->setEnabled(m_rule && m_rule->editable);
    // Both boxes go through eventFilter(), which handles Enter in either one and the loss of focus
    // of the paid box.
    for (QLineEdit* e : {m_paid, m_credited}) e->installEventFilter(this);
    // clicked comes only from the operator, not from setChecked(), so filling in the remembered
    // choice never writes it back.
    connect(m_print, &QCheckBox::clicked, this, [](bool on) { hotel::members::setTopUpSlipWanted(on); });
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_paid->setFocus();
}

// Overwrites whatever the credited box holds, even an amount typed by hand under an editable rule.
// A blank paid box is turned into 0 first, so the rule is given a number.
void TopUpDialog::workOutCredited()
{
    if (m_paid->text().trimmed().isEmpty()) m_paid->setText(QStringLiteral("0"));
    m_credited->setText(hotel::members::creditedText(m_rule, m_paid->text()));
}

bool TopUpDialog::confirm()
{
    if (!m_session.granted(right::TopUp)) {
        showInfo(kNoRight, kTopUpCaption);
        return false;
    }
    Money paid;
    // The text is parsed again here because the box only limits what can be typed; paid is used
    // only once the check is ok.
    if (const TypedTextProblem p = hotel::members::typedTopUpPaid(m_paid->text(), &paid); !p.ok()) {
        showInfo(p.message, kTopUpCaption);
        m_paid->setFocus();
        return false;
    }
    // Only amounts below zero ask: -50 needs a yes, 0 and 50 go straight on. A no returns before
    // anything is stored.
    if (paid < Money() && !askYesNo(QStringLiteral("充值金额为负数将冲减会员储值！"), kTopUpCaption)) return false;
    // a credited amount nobody may type follows the amount paid
    if (m_rule && !m_rule->editable && !m_rule->credited(paid)) {
        // The rule gives no credited amount for this paid amount. It must stop here, before the
        // credited box is filled from the same rule.
        showInfo(hotel::members::moneyMsg::CreditTooLarge, kTopUpCaption);
        m_paid->setFocus();
        return false;
    }
    // F5 pressed inside the paid box confirms without a FocusOut, so a locked credited box could
    // still show the amount for an earlier figure. An editable one is left as typed.
    if (m_rule && !m_rule->editable) workOutCredited();
    Money credited;
    const TypedTextProblem creditedProblem = hotel::members::typedTopUpCredited(m_credited->text(), &credited);
    // A missing rule is refused even when the credited text parses. Its box is disabled in that
    // case, so the focus is moved only when it can take it.
    if (!creditedProblem.ok() || !m_rule) {
        showInfo(m_rule ? creditedProblem.message : hotel::members::moneyMsg::BadCredited, kTopUpCaption);
        if (m_credited->isEnabled()) m_credited->setFocus();
        return false;
    }
    // The list is empty when reading the methods failed or gave none, and there is then nothing to
    // choose.
    if (m_method->currentText().isEmpty()) {
        showInfo(QStringLiteral("请选择收款方式！"), kTopUpCaption);
        return false;
    }
    // Taken once, so the stored top-up and the printed slip carry the same time.
    const QDateTime at = Clock::now();
    const hotel::members::MoneyResult r = topUp(
        m_session, hotel::members::TopUpRequest{m_member.number, paid, credited, m_method->currentText(),
                                                   m_session.operatorCode, m_session.line.paymentTable, at,
                                                   topUpQueue(m_session)});
    // Nothing after this point runs for a refused top-up; the result names the box to return to,
    // and only eje is acted on.
    if (!r.done) {
        showInfo(r.message, kTopUpCaption);
        if (r.focus == u"eje") m_paid->setFocus();
        return false;
    }
    // The top-up stands; one the head office did not take waits for the
    // desk's chain monitor. The window still closes, so it is not taken twice.
    if (m_session.chain.on()
        && hotel::chain::uploadChainAction(topUpUpload(m_session), r.id) != hotel::chain::Uploaded)
        showInfo(kTopUpNotUploaded, QStringLiteral("提示"));
    if (m_print->isChecked()) {
        // Used only when setPrinter() has given no printer.
        RawPrinter fallback;
        // The slip shows the balance returned by topUp(), not the one the dialog opened with, and
        // both amounts as they stand in the boxes.
        const QString problem = printMemberSlip(
            m_session,
            hotel::members::TopUpSlip{m_member.number, m_member.name, m_member.level, m_method->currentText(), false,
                                      r.balance, m_paid->text(), m_credited->text(), m_session.operatorCode, at},
            6, m_printer ? *m_printer : fallback);
        if (!problem.isEmpty()) showInfo(problem, QStringLiteral("提示"));
    }
    accept();
    return true;
}

// Enter moves to the confirm button and is swallowed, so it does not confirm by itself. From the
// paid box that move raises a FocusOut, which comes back through this filter and fills the
// credited amount before the operator confirms.
bool TopUpDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterPress(event)) {
        findChild<QPushButton*>(QStringLiteral("BUTBC"))->setFocus();
        return true;
    }
    // Not swallowed: the line edit still needs its own FocusOut handling.
    if (event->type() == QEvent::FocusOut && watched == m_paid) workOutCredited();
    return QDialog::eventFilter(watched, event);
}

void TopUpDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5: confirm(); return;
    case Qt::Key_F4: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace lume::membership

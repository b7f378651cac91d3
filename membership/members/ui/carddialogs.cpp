// Balance transfer, card password change and card change dialogs.
#include "membership/members/ui/carddialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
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
#include "foundation/db/resultrows.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/widgetparts.h"
#include "foundation/platform/rawprinter.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/members/transferslip.h"

namespace lume::membership {

namespace {

// Three modal dialogs change a member's card: one moves balance to another member, one sets a new
// password, one gives the member a new number. Each confirm() checks the operator's right first,
// and the transfer and card change then check the typed fields, look the number up and ask before
// calling the domain function that does the work. That function's result carries a message and the
// object name of the field to return to, so the names set in the constructors are part of the
// contract. A dialog closes with accept() only after success; a refusal keeps it open.
const QString kCardCaption = QStringLiteral("提示信息");
namespace moneyMsg = hotel::members::moneyMsg;

QLineEdit* cardEdit(const char* name, QWidget* parent, bool masked = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

// F5 confirms, F4 and Esc close: true when the key was one of them.
template <class Dialog>
bool cardDialogKey(Dialog* d, QKeyEvent* event)
{
    switch (event->key()) {
    // The result of confirm() is not needed here, because it shows its own messages and closes the
    // dialog itself.
    case Qt::Key_F5: d->confirm(); return true;
    case Qt::Key_F4:
    case Qt::Key_Escape: d->reject(); return true;
    default: return false;
    }
}

// The confirm button is handed back through the pointer, since each caller connects it to its own
// confirm() and puts it last in its Enter chain. Cancel needs nothing more and is wired here.
QHBoxLayout* cardButtonRow(QDialog* d, const QString& confirmText, QPushButton** confirmButton)
{
    *confirmButton = namedButton("BUTBC", confirmText, d);
    auto* cancel = namedButton("BUTQX", QStringLiteral("取消 [F4]"), d);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*confirmButton);
    row->addWidget(cancel);
    return row;
}

// Whether member `number` (trimmed) exists; its name. Throws DbError.
std::optional<QString> existingMemberName(const QSqlDatabase& db, const QString& number)
{
    // Both sides are upper-cased, so "a01" finds "A01". Blanks are trimmed from the typed number
    // only, not from the stored one. Anything but exactly one row counts as not found.
    const ResultRows rows =
        readRows(db, QStringLiteral("select hy_mc from hy where upper(hy_bh)=upper(:a1)"), {number.trimmed()});
    if (rows.size() != 1) return std::nullopt;
    return rows.text(0, QStringLiteral("hy_mc"));
}

} // namespace

// ---- transfer ---------------------------------------------------------------

TransferDialog::TransferDialog(const MemberSession& session, const SelectedMember& payer, QWidget* parent)
    : QDialog(parent), m_session(session), m_payer(payer)
{
    setObjectName(QStringLiteral("Tfhyzz"));
    setWindowTitle(QStringLiteral("会员转账"));
    auto* number = namedLabel("lab_kh", this);
    number->setText(payer.number);
    auto* name = namedLabel("lxm", this);
    name->setText(payer.name);
    name->hide();
    auto* balance = namedLabel("lab_mont", this);
    balance->setText(payer.balance.toString());
    m_password = cardEdit("emm", this, true);
    m_amount = cardEdit("eje", this);
    limitToAmount(m_amount);
    m_receiver = cardEdit("ekh", this);
    m_receiverName = cardEdit("emc", this);
    // The name is filled from the database and cannot be typed, so it comes from a looked-up
    // member.
    m_receiverName->setEnabled(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("会员编号："), number);
    form->addRow(QStringLiteral("当前余额："), balance);
    form->addRow(QStringLiteral("卡内密码："), m_password);
    form->addRow(QStringLiteral("转账金额："), m_amount);
    auto* receiverBox = new QGroupBox(QStringLiteral("接收转账人信息"), this);
    auto* receiverForm = new QFormLayout(receiverBox);
    receiverForm->addRow(QStringLiteral("会员编号："), m_receiver);
    receiverForm->addRow(QStringLiteral("会员姓名："), m_receiverName);
    m_print = new QCheckBox(QStringLiteral("打印转账单"), this);
    m_print->setObjectName(QStringLiteral("check_print"));
    m_print->setChecked(transferSlipWanted());
    // clicked fires for the operator's click and not for setChecked(), so loading the stored
    // choice does not write it back.
    connect(m_print, &QCheckBox::clicked, this, [](bool on) { setTransferSlipWanted(on); });
    QPushButton* confirmButton = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(name);
    layout->addWidget(receiverBox);
    layout->addWidget(m_print);
    layout->addLayout(cardButtonRow(this, QStringLiteral("确定 [F5]"), &confirmButton));
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    auto* enter = new EnterMovesOn(this);
    enter->chain({m_password, m_amount, m_receiver, confirmButton});
    // These two fields are filtered for the moment they lose focus: the amount gets a default and
    // the receiver a lookup.
    m_amount->installEventFilter(this);
    m_receiver->installEventFilter(this);
    m_password->setFocus();
}

// This is a convenience while typing: an unknown number shows no message here. confirm() looks the
// receiver up again and does not rely on what this left in the name field.
void TransferDialog::showReceiver()
{
    try {
        if (const auto name = existingMemberName(m_session.db, m_receiver->text())) m_receiverName->setText(*name);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), kCardCaption);
    }
}

// The checks run from the cheapest to the dearest: right, amount, receiver, question, then the
// transfer itself. Each refusal returns false with the dialog still open and the typed values
// kept.
bool TransferDialog::confirm()
{
    if (!m_session.granted(right::Transfer)) {
        showInfo(kNoRight, kCardCaption);
        return false;
    }
    Money amount;
    const TypedTextProblem typed = checkTypedAmount(
        TypedAmount{QStringLiteral("转账金额"), m_amount->text(), QStringLiteral("eje"), true, false, 2,
                    moneyMsg::TransferAmount},
        &amount);
    // The amount must lie above zero and may use up the whole balance. With a balance of 100.00,
    // 100.00 passes while 0 and 100.01 are refused. The balance is the copy taken when the dialog
    // was opened, so this is an early check and transfer() has the last word.
    if (!typed.ok() || amount <= Money() || amount > m_payer.balance) {
        showInfo(typed.ok() ? moneyMsg::TransferAmount : typed.message, kCardCaption);
        m_amount->setFocus();
        return false;
    }
    if (m_receiver->text().trimmed().isEmpty()) {
        showInfo(moneyMsg::NoReceiver, kCardCaption);
        m_receiver->setFocus();
        return false;
    }
    try {
        const std::optional<QString> receiverName = existingMemberName(m_session.db, m_receiver->text());
        if (!receiverName) {
            showInfo(moneyMsg::ReceiverMissing, kCardCaption);
            m_receiver->setFocus();
            return false;
        }
        // The slip prints this field, so it is set from the lookup just made and matches the
        // number being paid, even if the receiver field never lost focus.
        m_receiverName->setText(*receiverName);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), kCardCaption);
        return false;
    }
    if (!askYesNo(QStringLiteral("确定转账吗？"), kCardCaption)) return false;
    // the password, the balance and the receiver are checked again under the rows' locks
    const hotel::members::MoneyResult r = transfer(
        m_session, hotel::members::TransferRequest{m_payer.number, m_receiver->text(), amount, m_password->text(),
                                                      m_session.operatorCode, Clock::now()});
    if (!r.done) {
        showInfo(r.message, kCardCaption);
        // The names are the object names given in the constructor; renaming a field there without
        // the domain code would lose the focus jump. Any other name leaves the focus where it is.
        if (r.focus == u"emm") m_password->setFocus();
        else if (r.focus == u"eje") m_amount->setFocus();
        else if (r.focus == u"ekh") m_receiver->setFocus();
        return false;
    }
    // The money has already moved at this point. A printing problem is therefore only told, and
    // the dialog still closes as done; staying open would invite a second transfer.
    if (m_print->isChecked()) {
        RawPrinter fallback;
        // The amount is printed as it was typed, not as the parsed value, and a RawPrinter made
        // here serves when setPrinter() gave none.
        const QString problem = printTransferSlip(
            TransferSlip{m_payer.number, m_payer.name, m_receiver->text().trimmed(), m_receiverName->text().trimmed(),
                         m_amount->text(), m_session.operatorCode, Clock::now()},
            m_printer ? *m_printer : fallback);
        if (!problem.isEmpty()) showInfo(problem, kCardCaption);
    }
    accept();
    return true;
}

bool TransferDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The event is looked at and still passed to the base class, so the line edit does its own
    // focus handling. An amount left blank becomes 0, which confirm() then refuses.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_receiver) showReceiver();
        else if (watched == m_amount && m_amount->text().trimmed().isEmpty()) m_amount->setText(QStringLiteral("0"));
    }
    return QDialog::eventFilter(watched, event);
}

void TransferDialog::keyPressEvent(QKeyEvent* event)
{
    if (!cardDialogKey(this, event)) QDialog::keyPressEvent(event);
}

// ---- password change ----------------------------------------------------------

PasswordDialog::PasswordDialog(const MemberSession& session, const QString& number, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tfxgmm"));
    setWindowTitle(QStringLiteral("修改密码"));
    m_number = cardEdit("ebh", this);
    m_number->setText(number);
    // The number belongs to the member the dialog was opened for; it is shown but cannot be
    // changed, and confirm() reads it back from here.
    m_number->setEnabled(false);
    m_old = cardEdit("eold", this, true);
    m_new = cardEdit("enew", this, true);
    m_confirmation = cardEdit("enew1", this, true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("会员编号"), m_number);
    form->addRow(QStringLiteral("旧密码"), m_old);
    form->addRow(QStringLiteral("新密码"), m_new);
    form->addRow(QStringLiteral("确认新密码"), m_confirmation);
    QPushButton* confirmButton = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(cardButtonRow(this, QStringLiteral("确定 [F5]"), &confirmButton));
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    (new EnterMovesOn(this))->chain({m_old, m_new, m_confirmation, confirmButton});
    m_old->setFocus();
}

// Apart from the right, nothing is checked here: changePassword() judges the old password and the
// new pair. Its message is shown on success as well as on refusal, before the dialog closes.
bool PasswordDialog::confirm()
{
    if (!m_session.granted(right::Password)) {
        showInfo(kNoRight, kCardCaption);
        return false;
    }
    const hotel::members::MoneyResult r = changePassword(
        m_session, m_number->text(), m_old->text(), m_new->text(), m_confirmation->text());
    showInfo(r.message, kCardCaption);
    if (r.done) {
        accept();
        return true;
    }
    // what was refused is typed again: a wrong old password clears all three fields
    if (r.message == moneyMsg::OldPasswordWrong) m_old->clear();
    // A refusal that names a field empties the new pair, which is masked and could not be
    // corrected by eye. One that names no field leaves the pair as typed.
    if (!r.focus.isEmpty()) {
        m_new->clear();
        m_confirmation->clear();
    }
    (r.focus == u"eold" ? m_old : m_new)->setFocus();
    return false;
}

void PasswordDialog::keyPressEvent(QKeyEvent* event)
{
    if (!cardDialogKey(this, event)) QDialog::keyPressEvent(event);
}

// ---- card change -----------------------------------------------------------------

CardChangeDialog::CardChangeDialog(const MemberSession& session, const SelectedMember& member, QWidget* parent)
    : QDialog(parent), m_session(session), m_member(member)
{
    setObjectName(QStringLiteral("Tfhyhk"));
    setWindowTitle(QStringLiteral("会员换卡"));
    auto* oldNumber = namedLabel("lab_bh", this);
    oldNumber->setText(member.number);
    auto* name = namedLabel("lab_xm", this);
    name->setText(member.name);
    m_password = cardEdit("emm", this, true);
    m_newNumber = cardEdit("ekh", this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("换卡前卡号"), oldNumber);
    form->addRow(QStringLiteral("持卡人姓名"), name);
    form->addRow(QStringLiteral("当前卡密码"), m_password);
    form->addRow(QStringLiteral("换卡后卡号"), m_newNumber);
    QPushButton* confirmButton = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(cardButtonRow(this, QStringLiteral("保存 [F5]"), &confirmButton));
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    (new EnterMovesOn(this))->chain({m_password, m_newNumber, confirmButton});
    // The focus starts on the new number although the password comes first in the Enter chain;
    // Enter here therefore goes straight to the save button.
    m_newNumber->setFocus();
}

bool CardChangeDialog::confirm()
{
    if (!m_session.granted(right::CardChange)) {
        showInfo(kNoRight, kCardCaption);
        return false;
    }
    // Trimmed once, so the lookup, the change request and the number reported afterwards are the
    // same string.
    const QString number = m_newNumber->text().trimmed();
    if (number.isEmpty()) {
        showInfo(moneyMsg::NoReceiver, kCardCaption);
        m_newNumber->setFocus();
        return false;
    }
    try {
        // Here a hit is the refusal, the reverse of the transfer: the new number must not belong
        // to a member yet.
        if (existingMemberName(m_session.db, number)) {
            showInfo(moneyMsg::NewNumberTaken, kCardCaption);
            m_newNumber->setFocus();
            return false;
        }
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), kCardCaption);
        return false;
    }
    if (!askYesNo(QStringLiteral("确定换卡吗？"), kCardCaption)) return false;
    // the password and the new number are checked again under the member's lock
    const hotel::members::MoneyResult r = changeCard(
        m_session, hotel::members::CardChangeRequest{m_member.number, number, m_password->text(),
                                                        m_session.operatorCode, Clock::now()});
    if (!r.done) {
        showInfo(r.message, kCardCaption);
        (r.focus == u"ekh" ? m_newNumber : m_password)->setFocus();
        return false;
    }
    // Set before accept(), whose signals run at once, so a handler that reads newNumber() already
    // gets the new number. After a refusal or a cancel it stays empty.
    m_changedTo = number;
    accept();
    return true;
}

void CardChangeDialog::keyPressEvent(QKeyEvent* event)
{
    if (!cardDialogKey(this, event)) QDialog::keyPressEvent(event);
}

} // namespace lume::membership

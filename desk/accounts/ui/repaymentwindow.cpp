// The repayment window.
#include "desk/accounts/ui/repaymentwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/settlement/ui/amountlimitdialog.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "desk/settlement/ui/membercarddialog.h"
#include "desk/settlement/ui/paymentamountdialog.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/dialogmessages.h"

namespace lume::desk {

using namespace accounts;

namespace {

// Settles a group of unpaid bills in one repayment made of cash, a waiver and payments by other
// methods. The constructor opens the repayment and keeps its work key, under which the other
// payments are read. The payment dialogs are handed this window, and paymentAdded(), setWaived()
// and attachMember() take in what they bring. m_totals is the shared state: recalculate() rebuilds
// it whenever cash, waiver or other payments change, and payWith(), waiverLimit() and confirm()
// decide by it. confirm() books through repayDebts(), then uploads the repayment and closes the
// window.
QLabel* amountLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* amountBox(const char* name, QWidget* parent, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

// The widgets are built before the repayment is opened, so they exist even when opening fails.
RepaymentWindow::RepaymentWindow(Session& session, const QStringList& bills, QWidget* parent)
    : QDialog(parent), m_session(session), m_bills(bills)
{
    setObjectName(QStringLiteral("TFqkdjhk"));
    setWindowTitle(QStringLiteral("挂账单结帐"));
    build();

    m_opening = openRepayment(session, bills);
    // After a failed opening m_opened stays false, and confirm() then refuses to book anything.
    if (!m_opening.ok) {
        showInfo(m_opening.message);
        return;
    }
    // No number: the window opens; the repayment draws its own or refuses.
    if (!m_opening.message.isEmpty()) showError(m_opening.message);
    m_opened = true;
    m_number->setText(m_opening.number);
    m_owedField->setText(m_opening.owed.toString());
    m_customer = m_opening.customer;
    m_memberCode->setText(m_customer.code);
    m_memberName->setText(m_customer.name);
    // A member can be attached only while the customer is not one yet; attachMember() keeps to the
    // same rule.
    m_memberButton->setEnabled(!m_customer.isMember());
    m_waived = Money();
    m_waivedField->setText(m_waived.toString());
    m_paidField->setText(QStringLiteral("0.00"));
    m_cash->clear();
    const QStringList names = otherMethodNames();
    for (int i = 0; i < 3; ++i) {
        auto* b = findChild<QPushButton*>(QStringLiteral("Btn%1").arg(i));
        // value() gives an empty text past the end of the list: with one other method Btn0 gets
        // its name while Btn1 and Btn2 stay blank, and payWith() ignores them.
        b->setText(names.value(i));
    }
    // Makes the first calculation as well. Payments already stored under the work key count from
    // the start, and m_totals is filled before a button can use it.
    reloadPayments();
    m_cash->setFocus();
}

void RepaymentWindow::build()
{
    auto* root = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    root->addLayout(head);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("LblZdh"));
    m_memberCode = new QLabel(settlement::kOrdinaryGuest, this);
    m_memberCode->setObjectName(QStringLiteral("LblHybh"));
    m_memberName = new QLabel(settlement::kOrdinaryGuest, this);
    m_memberName->setObjectName(QStringLiteral("LblXm"));
    head->addWidget(new QLabel(QStringLiteral("还款单号："), this), 0, 0);
    head->addWidget(m_number, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("会员编号："), this), 1, 0);
    head->addWidget(m_memberCode, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("会员姓名："), this), 1, 2);
    head->addWidget(m_memberName, 1, 3);

    m_owedField = amountBox("EtQkje", this, true);
    m_waivedField = amountBox("EtYhje", this, true);
    m_cash = amountBox("EtXj", this, false);
    // Restricts what can be typed, but an unfinished text can still be in the box; typedCash()
    // reports it.
    limitToAmount(m_cash);
    m_cash->installEventFilter(this);
    // This field and the label below are filled on each calculation but kept off the screen.
    m_paidField = amountBox("EtBkzf", this, true);
    m_paidField->hide();
    m_paidOtherwiseLabel = amountLabel("LblFkfsSum", this);
    m_paidOtherwiseLabel->hide();
    m_stillDueLabel = amountLabel("LblHys", this);
    m_changeLabel = amountLabel("LblZl", this);
    head->addWidget(new QLabel(QStringLiteral("欠款金额："), this), 2, 0);
    head->addWidget(m_owedField, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("免单金额："), this), 2, 2);
    head->addWidget(m_waivedField, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("现金支付"), this), 3, 0);
    head->addWidget(m_cash, 3, 1);
    head->addWidget(new QLabel(QStringLiteral("还 应 收"), this), 3, 2);
    head->addWidget(m_stillDueLabel, 3, 3);
    head->addWidget(new QLabel(QStringLiteral("找    零"), this), 4, 2);
    head->addWidget(m_changeLabel, 4, 3);

    auto* methods = new QWidget(this);
    auto* ml = new QGridLayout(methods);
    const QList<QPair<const char*, QString>> buttons = {
        {"BtnCzk", QStringLiteral("储 值 卡")}, {"BtnDjq", QStringLiteral("代 金 券")},
        {"BtnYhk", QStringLiteral("银 行 卡")}, {"Btn0", QString()},
        {"Btn1", QString()},                     {"Btn2", QString()},
    };
    // The three lists are read with one index, so a button, its total label and its kind must
    // stand at the same position in each.
    const QList<const char*> totals = {"LblCzk", "LblDjq", "LblYhk", "Lbl0", "Lbl1", "Lbl2"};
    const QList<PaymentButton> kinds = {PaymentButton::StoredValue, PaymentButton::Voucher, PaymentButton::BankCard,
                                        PaymentButton::Other0,      PaymentButton::Other1,  PaymentButton::Other2};
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = namedButton(buttons[i].first, buttons[i].second, methods);
        // Each group of three buttons takes two grid rows, the buttons above and their totals
        // below. Index 4 gives row 2, column 1 for the button and row 3, column 1 for its total.
        ml->addWidget(b, i / 3 * 2, i % 3);
        ml->addWidget(amountLabel(totals[i], methods), i / 3 * 2 + 1, i % 3);
        const PaymentButton kind = kinds[i];
        connect(b, &QPushButton::clicked, this, [this, kind] { payWith(kind); });
    }
    m_payments = new QTableWidget(0, 4, this);
    m_payments->setObjectName(QStringLiteral("cxGridDBTableView1"));
    m_payments->setHorizontalHeaderLabels({QStringLiteral("付款金额"), QStringLiteral("会员编号"),
                                         QStringLiteral("代金券号"), QStringLiteral("付款说明")});
    m_payments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_methodPages = new QStackedWidget(this);
    m_methodPages->setObjectName(QStringLiteral("Notebook1"));
    // Page 0 holds the method buttons and page 1 the payment list, as the check box below expects.
    m_methodPages->addWidget(methods);
    m_methodPages->addWidget(m_payments);
    root->addWidget(m_methodPages);
    m_showPayments = new QCheckBox(QStringLiteral("查看宾客付款明细"), this);
    m_showPayments->setObjectName(QStringLiteral("CheckBoxFkmx"));
    connect(m_showPayments, &QCheckBox::toggled, this, [this](bool on) {
        m_methodPages->setCurrentIndex(on ? 1 : 0);
        // The focus returns to the cash box so that typing an amount and confirming by key go on
        // working after the switch.
        m_cash->setFocus();
        m_cash->selectAll();
    });
    root->addWidget(m_showPayments);

    auto* remark = new QHBoxLayout;
    root->addLayout(remark);
    remark->addWidget(new QLabel(QStringLiteral("备注"), this));
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("EtBz"));
    remark->addWidget(m_remark);
    m_invoice = new QCheckBox(QStringLiteral("开具发票"), this);
    m_invoice->setObjectName(QStringLiteral("CbxFp"));
    m_invoice->hide();

    auto* foot = new QHBoxLayout;
    root->addLayout(foot);
    m_memberButton = namedButton("BtnHyk", QStringLiteral("会员卡[F3]"), this);
    m_waiverButton = namedButton("BtnMdje", QStringLiteral("免单[F7]"), this);
    m_confirmButton = namedButton("BtnOK", QStringLiteral("结账 [+]"), this);
    m_cancelButton = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    for (QPushButton* b : {m_memberButton, m_waiverButton, m_confirmButton, m_cancelButton}) foot->addWidget(b);

    connect(m_memberButton, &QPushButton::clicked, this, [this] {
        openDialog(PaymentButton::MemberCard);
    });
    connect(m_waiverButton, &QPushButton::clicked, this, [this] {
        // The right is checked in the button's handler. F7 clicks this button, so the shortcut
        // goes through the same check.
        if (!checkRight(m_session.account, GuardedAction::Waiver)) return;
        openDialog(PaymentButton::Waiver);
    });
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Each change of the cash text, by the operator or by code, brings the amount due and the
    // change up to date.
    connect(m_cash, &QLineEdit::textChanged, this, [this] { recalculate(); });
    connect(m_cash, &QLineEdit::returnPressed, this, [this] { m_confirmButton->click(); });
}

// Put together anew on each call, so after attachMember() it carries the attached member and not
// the customer from the opening.
settlement::PaymentTarget RepaymentWindow::paymentTarget() const
{
    return repaymentTarget(m_session, m_opening.workKey, m_customer);
}

bool RepaymentWindow::hasMember() const { return m_customer.isMember(); }

// Empty for a customer who is not a member, although m_customer may still hold a code.
QString RepaymentWindow::memberNumber() const { return m_customer.isMember() ? m_customer.code : QString(); }

// The first member stays: a later call changes nothing. The button is then disabled to match.
void RepaymentWindow::attachMember(const hotel::members::Member& member)
{
    // the member read becomes the repayment's customer
    if (m_customer.isMember()) return;
    m_customer = DebtCustomer{member.number.trimmed(), member.name.trimmed()};
    m_memberCode->setText(m_customer.code);
    m_memberName->setText(m_customer.name);
    m_memberButton->setEnabled(false);
}

// What is still open after the payments, never below zero. With 300.00 owed and 120.00 paid the
// limit is 180.00; with 350.00 paid it is zero.
Money RepaymentWindow::waiverLimit() const { return std::max(Money(), m_totals.owed - m_totals.paid); }

// Keeps the order of m_opening.otherMethods. The position is the number in the names of the
// buttons Btn0 to Btn2 and of their total labels, so the order must not be changed here.
QStringList RepaymentWindow::otherMethodNames() const
{
    QStringList names;
    for (const PaymentMethod& m : m_opening.otherMethods) names << m.name;
    return names;
}

TypedTextProblem RepaymentWindow::typedCash(Money* cash) const
{
    return settlement::typedBoxAmount(m_cash, QStringLiteral("现金支付"), cash);
}

// The one place that writes m_totals. Code that changes the owed, waived or otherwise paid amount
// has to call it, or the labels and the checks in confirm() go by old figures.
void RepaymentWindow::recalculate()
{
    // the cash is what the operator types, zero while it is no amount; the
    // rest is the window's state
    Money cash;
    typedCash(&cash);
    m_totals = repaymentTotals(m_opening.owed, m_waived, m_paidOtherwise, cash);
    m_paidField->setText(m_totals.paid.toString());
    m_stillDueLabel->setText(m_totals.stillDue.toString());
    m_changeLabel->setText(m_totals.change.toString());
}

// Reads the list and the sum afresh from the database instead of adding to the old ones, so both
// follow what is stored under this work key and account. It ends in recalculate(), because the sum
// is part of the totals.
void RepaymentWindow::reloadPayments()
{
    QList<settlement::PaymentRow> rows;
    Money sum;
    try {
        rows = settlement::paymentRows(m_session.db, m_opening.workKey, m_session.account.code);
        sum = settlement::otherPaymentsTotal(m_session.db, m_opening.workKey, m_session.account.code);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    m_payments->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = {rows[i].amount, rows[i].card, rows[i].voucher, rows[i].remark};
        for (int c = 0; c < cells.size(); ++c) m_payments->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    m_paidOtherwise = sum;
    m_paidOtherwiseLabel->setText(sum.toString());
    recalculate();
}

// Adds the payment to the running total under its button, then reloads the list. The label follows
// from the method: the second of the other methods has index 1 and goes to Lbl1. A method without
// a label changes no total here, but the reload still takes in its stored payment.
void RepaymentWindow::paymentAdded(const settlement::PaymentLine& line)
{
    QString label;
    const int other = otherMethodNames().indexOf(line.method);
    if (line.method == settlement::kStoredValueMethod) label = QStringLiteral("LblCzk");
    else if (line.method == settlement::kVoucherMethod) label = QStringLiteral("LblDjq");
    else if (line.method == settlement::kBankCardMethod) label = QStringLiteral("LblYhk");
    else if (other >= 0) label = QStringLiteral("Lbl%1").arg(other);
    if (!label.isEmpty()) {
        // A label seen for the first time starts from a default-constructed amount, since the map
        // creates the entry on access.
        m_methodTotals[label] += line.amount;
        settlement::showMethodTotal(findChild<QLabel*>(label), m_methodTotals[label]);
    }
    reloadPayments();
}

// Replaces the earlier waiver and does not add to it: 20.00 followed by 30.00 leaves 30.00 waived.
void RepaymentWindow::setWaived(Money waived)
{
    m_waived = waived;
    m_waivedField->setText(waived.toString());
    recalculate();
}

void RepaymentWindow::payWith(PaymentButton kind)
{
    // Once nothing is due no further method is opened. Member card and waiver do not pass through
    // here, so they stay available.
    if (m_totals.stillDue <= Money()) {
        showInfo(repaymentMsg::AlreadyPaid);
        return;
    }
    // a button without a method does nothing
    const int other = int(kind) - int(PaymentButton::Other0);
    // Counts on Other0 to Other2 having consecutive values. With one other method, Other1 gives 1,
    // which is not below the list's size, and the click ends here; kinds outside the three go on
    // to their dialog.
    if (other >= 0 && other < 3 && other >= m_opening.otherMethods.size()) return;
    openDialog(kind);
}

// Each dialog lives on the stack and runs modally, so it is gone when this returns. Its result is
// not looked at; changes arrive through this window, which the dialog is given by reference.
void RepaymentWindow::openDialog(PaymentButton button)
{
    using Mode = MemberCardDialog::Mode;
    switch (button) {
    case PaymentButton::MemberCard:
    case PaymentButton::StoredValue: {
        MemberCardDialog dialog(*this, button == PaymentButton::MemberCard ? Mode::FindAndPay : Mode::StoredValueOnly,
                                this);
        // A known member's card is filled in beforehand for a stored value payment.
        if (button == PaymentButton::StoredValue && hasMember()) dialog.setCard(memberNumber());
        dialog.exec();
        return;
    }
    case PaymentButton::Waiver: {
        // The limit is fixed when the dialog opens and rests on the latest recalculate().
        AmountLimitDialog dialog(*this, AmountLimitDialog::Kind::Waiver, waiverLimit(), waiverLimit(), this);
        dialog.exec();
        return;
    }
    case PaymentButton::Voucher:
    case PaymentButton::BankCard:
    case PaymentButton::Other0:
    case PaymentButton::Other1:
    case PaymentButton::Other2: {
        const int other = int(button) - int(PaymentButton::Other0);
        // The index in other has a meaning only for the last branch; voucher and bank card are
        // settled before it is used.
        const QString method = button == PaymentButton::Voucher    ? settlement::kVoucherMethod
                               : button == PaymentButton::BankCard ? settlement::kBankCardMethod
                                                                   : otherMethodNames().value(other);
        PaymentAmountDialog dialog(*this, method, this);
        dialog.exec();
        return;
    }
    }
}

// Checks the input, asks the operator, books and then uploads. The window stays open on each false
// result, with what was entered still in place.
bool RepaymentWindow::confirm()
{
    if (!m_opened) return false;
    Money cash;
    // recalculate() counts unreadable cash as zero, which would be wrong for a booking, so here
    // such a text stops the repayment.
    if (!settlement::amountAccepted(typedCash(&cash), m_cash)) return false;
    recalculate();
    // Three cases: with money still due and a waiver set, the repayment is refused; with money due
    // and no waiver, the operator is asked about a partial repayment; with nothing due, about a
    // full one. So 100.00 still due can be left open, but not together with a waiver.
    if (m_totals.stillDue > Money()) {
        if (m_totals.waived > Money()) {
            showInfo(repaymentMsg::WaiverWhileOwing);
            return false;
        }
        if (!askYesNo(repaymentMsg::AskPartial)) return false;
    } else if (!askYesNo(repaymentMsg::AskRepay)) {
        return false;
    }
    RepaymentRequest req;
    req.bills = m_bills;
    req.workKey = m_opening.workKey;
    // The amount the window has shown since opening, not one read again now.
    req.owedShown = m_opening.owed;
    // An empty box leaves the cash unset, while a typed 0 is passed on as an amount of zero.
    if (!m_cash->text().trimmed().isEmpty()) req.cash = cash;
    req.waived = m_totals.waived;
    req.remark = m_remark->text();
    // Sent only if the bills had no member at opening; it is then the customer as it stands now,
    // attached or not.
    if (!m_opening.customer.isMember()) req.member = m_customer;
    const RepaymentResult r = repayDebts(m_session, req);
    if (!r.ok) {
        // The general failure gets the error style; other refusals are shown as plain information.
        if (r.message == repaymentMsg::Failed) ShowMessageKind(QStringLiteral("err"), r.message);
        else showInfo(r.message);
        return false;
    }
    m_number->setText(r.number);
    // Comes after the booking has succeeded and needs its number. Nothing below depends on the
    // outcome, so the window closes as repaid either way.
    uploadRepayment(m_session, r.number);
    m_repaid = true;
    accept();
    return true;
}

bool RepaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Selects the old amount when the box gains focus, so typing replaces it.
    if (watched == m_cash && event->type() == QEvent::FocusIn) m_cash->selectAll();
    if (watched == m_cash && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The plus of the number pad confirms and is taken before the box sees it. The plus of the
        // main keyboard lacks the keypad modifier and goes on to the box.
        if (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) {
            m_confirmButton->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The shortcuts click the buttons instead of calling the methods, so the handlers with their
// checks run the same way for key and mouse. Keypad plus is handled here again for when the focus
// is on a widget that passes the key on.
void RepaymentWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F7:
        m_waiverButton->click();
        return;
    case Qt::Key_F3:
        if (m_memberButton->isEnabled()) m_memberButton->click();
        return;
    case Qt::Key_Escape:
        m_cancelButton->click();
        return;
    case Qt::Key_Plus:
        if (event->modifiers() & Qt::KeypadModifier) {
            m_confirmButton->click();
            return;
        }
        // A plus from the main keyboard leaves the switch and gets the dialog's normal handling.
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk

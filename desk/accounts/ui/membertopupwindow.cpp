// The desk's member top-up and count-card renewal window.
#include "desk/accounts/ui/membertopupwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/printing/topupslip.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/amountfield.h"
#include "hotel/members/topupslip.h"

namespace lume::desk {

namespace {

namespace msg {
// Finds one member and either tops up its stored value or renews its count card, as the chosen
// radio button says. lookUp() has to succeed first: it sets m_member and m_minimum, and confirm()
// refuses without a member. confirm() then runs topUp() or renew(), which check the typed amounts,
// book the money and print a slip if wanted; it accepts the dialog when one of them returns true.
// The bonus rule is read once, on opening, and decides whether the credited amount may be typed by
// hand. In a chain the member comes from the head office, and a booked top-up is uploaded
// afterwards.
const QString TopUpCaption = QStringLiteral("提示信息");
const QString NotUploaded = QStringLiteral("充值成功,但因网络或其它原因此次充值必须审核后才能到帐!");
const QString RenewalCaption = QStringLiteral("系统提示");
const QString AskNegative = QStringLiteral("充值金额为负数将冲减会员储值！");
// The placeholder takes the text of the minimum field, so the message quotes the figure the
// operator sees.
const QString RenewalMultipleOnLeave = QStringLiteral("续费金额只能是%1的倍数！");
const QString AskFree = QStringLiteral("单次最低续费金额为0时将视为免费赠送？");
const QString NoMethod = QStringLiteral("请选择收款方式！");
} // namespace msg

// The desk's takings table: a top-up is money the cashier holds.
const QString kPaymentTable = QStringLiteral("zdfkmxkf");

// The parent owns the label. The name becomes its Qt object name, under which findChild() can
// reach it.
QLabel* namedLabel(const char* name, QWidget* parent, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* namedEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

MemberTopUpWindow::MemberTopUpWindow(Session& session, const DeskServices&, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tfhycz"));
    setWindowTitle(QStringLiteral("储值卡充值"));
    // Qt deletes the window once it is closed, so it has to be created with new, and a pointer to
    // it must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to run before the lines below: the widget pointers have no value until build() sets
    // them.
    build();
    m_print->setChecked(hotel::members::topUpSlipWanted());
    // The window opens even when these reads fail. Without methods both combo boxes stay empty,
    // and topUp() and renew() stop at their method check; without a rule topUp() refuses, while
    // renew() does not use the rule.
    try {
        const QStringList methods = hotel::members::topUpMethods(session.db);
        m_method->addItems(methods);
        m_renewalMethod->addItems(methods);
        QString problem;
        m_rule = hotel::members::readBonusRule(session.db, &problem);
        if (!m_rule) showInfo(problem, msg::TopUpCaption);
    } catch (const DbError& e) {
        showInfo(failureMessage(e, kReadFailed), msg::TopUpCaption);
    }
    // The credited amount can be typed only under a rule that allows it. Otherwise it is worked
    // out from the paid amount.
    m_credited->setReadOnly(!m_rule || !m_rule->editable);
    m_search->setFocus();
}

// Creates the widgets, lays them out and connects them. It fills in nothing from the database; the
// constructor and showMember() do that.
void MemberTopUpWindow::build()
{
    m_search = namedEdit("ebh", this);
    auto* find = new QPushButton(QStringLiteral("确定"), this);
    find->setObjectName(QStringLiteral("Button1"));
    // An auto-default button would be pressed by Enter in a field of the dialog. Enter has its own
    // meaning per field in eventFilter(), so the find, confirm and cancel buttons all switch this
    // off.
    find->setAutoDefault(false);
    m_topUpChoice = new QRadioButton(QStringLiteral("储值卡充值"), this);
    m_topUpChoice->setObjectName(QStringLiteral("check1"));
    m_topUpChoice->setChecked(true);
    m_renewalChoice = new QRadioButton(QStringLiteral("次卡续费"), this);
    m_renewalChoice->setObjectName(QStringLiteral("check2"));

    m_number = namedLabel("Lab_bh", this);
    m_name = namedLabel("Lab_xm", this);
    m_level = namedLabel("lab_hydj", this);
    m_balance = namedLabel("Lab_ye", this, QStringLiteral("0.00"));
    m_levelCode = namedLabel("lab_hydjbh", this);
    m_countCard = namedLabel("labckbh", this);
    m_countCardCopy = namedLabel("klx", this);
    // These labels carry values of the member for showMember() to fill but are not shown to the
    // operator.
    for (QLabel* hidden : {m_levelCode, m_countCard, m_countCardCopy}) hidden->hide();

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Notebook1"));
    auto* storedPage = new QWidget(m_pages);
    m_paid = namedEdit("eje", storedPage);
    // A minus sign is let through because a negative top-up is possible; topUp() asks before it
    // books one.
    limitToAmount(m_paid, AmountSign::MinusAllowed);
    m_credited = namedEdit("ezd", storedPage);
    limitToAmount(m_credited);
    m_method = new QComboBox(storedPage);
    m_method->setObjectName(QStringLiteral("cfkfs"));
    auto* storedForm = new QFormLayout(storedPage);
    storedForm->addRow(QStringLiteral("充值金额"), m_paid);
    storedForm->addRow(QStringLiteral("折兑金额"), m_credited);
    storedForm->addRow(QStringLiteral("收款方式"), m_method);
    // The order of the two addWidget() calls matters: the radio buttons below switch to index 0
    // for the stored value page and index 1 for the count card page.
    m_pages->addWidget(storedPage);

    auto* countPage = new QWidget(m_pages);
    m_renewalPaid = namedEdit("eje1", countPage);
    m_renewalPaid->setText(QStringLiteral("0.00"));
    limitToAmount(m_renewalPaid, AmountSign::MinusAllowed);
    m_minimumEdit = namedEdit("edj", countPage);
    m_minimumEdit->setText(QStringLiteral("0.00"));
    // The minimum comes from the look-up and is shown for information; the checks use m_minimum,
    // not this text.
    m_minimumEdit->setReadOnly(true);
    m_renewalMethod = new QComboBox(countPage);
    m_renewalMethod->setObjectName(QStringLiteral("cfkfs1"));
    m_units = namedEdit("eczje", countPage);
    m_units->setText(QStringLiteral("0"));
    m_units->hide();
    auto* countForm = new QFormLayout(countPage);
    countForm->addRow(QStringLiteral("本次续费"), m_renewalPaid);
    countForm->addRow(QStringLiteral("最低续费"), m_minimumEdit);
    countForm->addRow(QStringLiteral("收款方式"), m_renewalMethod);
    m_pages->addWidget(countPage);

    m_print = new QCheckBox(QStringLiteral("打印充值单"), this);
    m_print->setObjectName(QStringLiteral("check_print"));
    m_confirm = new QPushButton(QStringLiteral("确定 [F9]"), this);
    m_confirm->setObjectName(QStringLiteral("BUTBC"));
    m_cancel = new QPushButton(QStringLiteral("取消 [Esc]"), this);
    m_cancel->setObjectName(QStringLiteral("BUTqx"));
    for (QPushButton* b : {m_confirm, m_cancel}) b->setAutoDefault(false);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("请刷会员卡"), this));
    searchRow->addWidget(m_search);
    searchRow->addWidget(find);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(m_topUpChoice);
    choiceRow->addWidget(m_renewalChoice);
    auto* memberBox = new QGroupBox(this);
    auto* memberForm = new QFormLayout(memberBox);
    memberForm->addRow(QStringLiteral("会员编号"), m_number);
    memberForm->addRow(QStringLiteral("会员姓名"), m_name);
    memberForm->addRow(QStringLiteral("会员级别"), m_level);
    memberForm->addRow(QStringLiteral("卡内余额"), m_balance);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addLayout(choiceRow);
    layout->addWidget(memberBox);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    for (QWidget* w : std::initializer_list<QWidget*>{m_levelCode, m_countCard, m_countCardCopy, m_units})
        layout->addWidget(w);

    // eventFilter() needs these four fields: Enter is handled in each of them, and leaving the
    // paid or the renewal amount starts a calculation or a check.
    for (QLineEdit* e : {m_search, m_paid, m_credited, m_renewalPaid}) e->installEventFilter(this);
    connect(find, &QPushButton::clicked, this, &MemberTopUpWindow::lookUp);
    connect(m_topUpChoice, &QRadioButton::clicked, this, [this] {
        m_pages->setCurrentIndex(0);
        m_paid->setFocus();
    });
    connect(m_renewalChoice, &QRadioButton::clicked, this, [this] {
        m_pages->setCurrentIndex(1);
        m_renewalPaid->setFocus();
    });
    // The clicked signal comes from the user's click and not from setChecked(), so loading the
    // stored wish in the constructor does not write it back.
    connect(m_print, &QCheckBox::clicked, this, [](bool on) { hotel::members::setTopUpSlipWanted(on); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The two radio buttons share a parent, so Qt keeps them exclusive and asking one of them is
// enough. The window starts as a top-up, since check1 is checked in build().
bool MemberTopUpWindow::renewing() const { return m_renewalChoice->isChecked(); }

// Reads the member and its minimum renewal from one database: the head office's in a chain,
// otherwise the desk's own. A look-up that ends early leaves m_member, m_minimum and the labels as
// the last successful one set them.
void MemberTopUpWindow::lookUp()
{
    std::optional<accounts::TopUpMember> found;
    std::optional<Money> minimum;
    const bool cardIdMode = m_session.memberCardIdMode == u"Y";
    if (m_session.chain.on()) {
        // in a chain the members' money lies at the head office: its card is the one shown
        const std::optional<QSqlDatabase> office = reachHeadOffice(m_session);
        // Without a connection to the head office there is no fallback to the local members; the
        // look-up ends.
        if (!office) return;
        try {
            found = accounts::findHeadOfficeTopUpMember(*office, m_search->text(), cardIdMode);
            // The minimum belongs to the member's count card, so it is read from the same database
            // and only once a member was found.
            if (found) minimum = accounts::renewalMinimum(*office, found->countCard);
        } catch (const DbError&) {
            return;   // the link broke while reading: the look-up ends as it was
        }
    } else {
        try {
            found = accounts::findTopUpMember(m_session.db, m_search->text(), cardIdMode);
            if (found) minimum = accounts::renewalMinimum(m_session.db, found->countCard);
        } catch (const DbError& e) {
            showInfo(failureMessage(e, kReadFailed), msg::RenewalCaption);
            return;
        }
    }
    if (!found) {
        showInfo(hotel::members::moneyMsg::NotFound, msg::RenewalCaption);
        // The box is emptied and focused so that the next card or name can be entered at once.
        m_search->clear();
        m_search->setFocus();
        return;
    }
    // Member and minimum are replaced together, after both reads went through, so one member is
    // never paired with the minimum of another.
    m_member = found;
    // a member without a plan renews nothing: its minimum is no other member's
    m_minimum = minimum.value_or(Money());
    showMember();
    m_search->clear();
    (renewing() ? m_renewalPaid : m_paid)->setFocus();
}

// Needs m_member to be set, as it is read without a check. The amount fields are left alone, so an
// amount typed before the look-up stays.
void MemberTopUpWindow::showMember()
{
    m_number->setText(m_member->number);
    m_name->setText(m_member->name);
    m_level->setText(m_member->level);
    m_balance->setText(m_member->balance.toString());
    m_levelCode->setText(m_member->levelCode);
    m_countCard->setText(m_member->countCard);
    m_countCardCopy->setText(m_member->countCard);
    m_minimumEdit->setText(m_minimum.toString());
}

// Runs when the paid field loses focus, and from topUp() when the rule is not editable. An empty
// paid field becomes 0 first, so that there is an amount to work from. Each run overwrites the
// credited text, including one typed by hand.
void MemberTopUpWindow::workOutCredited()
{
    if (m_paid->text().trimmed().isEmpty()) m_paid->setText(QStringLiteral("0"));
    m_credited->setText(hotel::members::creditedText(m_rule, m_paid->text()));
}

// Checks that the amount is a whole multiple of the minimum and shows the resulting units. With a
// minimum of 50.00, that is 5000 fen, a payment of 150.00 leaves no remainder and gives 3 units;
// 120.00 leaves 2000 fen and is refused.
bool MemberTopUpWindow::checkRenewalAmount()
{
    Money paid;
    if (const TypedTextProblem p =
            hotel::members::typedRenewalPaid(m_renewalPaid->text(), QStringLiteral("eje1"), &paid);
        !p.ok()) {
        showInfo(p.message, msg::RenewalCaption);
        m_renewalPaid->setFocus();
        return false;
    }
    // The test also keeps a zero minimum out of the division below. With no minimum, or with a
    // payment of zero or less, the amount passes and the units stay as they are.
    if (m_minimum > Money() && paid > Money()) {
        if (paid.fen() % m_minimum.fen() != 0) {
            showInfo(msg::RenewalMultipleOnLeave.arg(m_minimumEdit->text()), msg::RenewalCaption);
            m_renewalPaid->setFocus();
            return false;
        }
        m_units->setText(QString::number(paid.fen() / m_minimum.fen()));
    }
    return true;
}

// A false result leaves the window open with its fields as they are, so the operator can correct
// the input and confirm again.
bool MemberTopUpWindow::confirm()
{
    // in a chain the top-up itself asks the head office, and a renewal is refused there
    if (!m_member) {
        showInfo(hotel::members::moneyMsg::NotFound, msg::RenewalCaption);
        m_search->setFocus();
        return false;
    }
    const bool done = renewing() ? renew() : topUp();
    if (done) accept();
    return done;
}

// The checks run from the cheapest to the final booking: paid amount, question on a negative
// amount, credited amount, method. Nothing is written before topUpAtStation(), so each earlier
// return leaves the database untouched.
bool MemberTopUpWindow::topUp()
{
    Money paid;
    if (const TypedTextProblem p = hotel::members::typedTopUpPaid(m_paid->text(), &paid); !p.ok()) {
        showInfo(p.message, msg::TopUpCaption);
        m_paid->setFocus();
        return false;
    }
    // A negative amount takes money off the card, so it goes on only after a yes. Answering no is
    // not an error and shows no further message.
    if (paid < Money() && !askYesNo(msg::AskNegative, msg::TopUpCaption)) return false;
    // the amount credited follows the amount paid unless it may be typed
    // by hand, so a confirmation from the amount field never credits a stale amount
    if (m_rule && !m_rule->editable && !m_rule->credited(paid)) {
        showInfo(hotel::members::moneyMsg::CreditTooLarge, msg::TopUpCaption);
        m_paid->setFocus();
        return false;
    }
    if (m_rule && !m_rule->editable) workOutCredited();
    Money credited;
    const TypedTextProblem creditedProblem = hotel::members::typedTopUpCredited(m_credited->text(), &credited);
    // Without a bonus rule the top-up is refused whatever the credited field holds. In that case
    // creditedProblem may have no message, so the general one is shown.
    if (!creditedProblem.ok() || !m_rule) {
        showInfo(m_rule ? creditedProblem.message : hotel::members::moneyMsg::BadCredited, msg::TopUpCaption);
        return false;
    }
    // The list is empty when the methods could not be read; a top-up is not booked without one.
    if (m_method->currentText().isEmpty()) {
        showInfo(msg::NoMethod, msg::TopUpCaption);
        return false;
    }
    // Taken once, so that the booking and the printed slip carry the same time.
    const QDateTime at = Clock::now();
    // in a chain the member is the head office's: its card and state are read there, and nothing
    // is taken while it is out of reach
    const hotel::members::MoneyResult r = hotel::members::topUpAtStation(
        m_session.db, hotel::members::TopUpRequest{m_member->number, paid, credited, m_method->currentText(),
                                                   m_session.account.code, kPaymentTable, at, chainQueue(m_session)});
    if (!r.done) {
        showInfo(r.message, msg::TopUpCaption);
        // The refusal names the field to correct by its object name, and the focus goes there.
        if (r.focus == u"eje") m_paid->setFocus();
        return false;
    }
    // the top-up stands either way; the head office learns it now or from the monitor
    if (m_session.chain.on()
        && hotel::chain::uploadChainAction(chainUpload(m_session), r.id) != hotel::chain::Uploaded)
        showError(msg::NotUploaded, hotel::chain::chainMsg::ErrorCaption);
    // in a chain the card's balance is the head office's, as the window showed it
    const Money balance = m_session.chain.on() ? m_member->balance + credited : r.balance;
    // Printed after the booking, so a refused top-up produces no slip. The amounts go onto it as
    // the fields' text.
    if (m_print->isChecked())
        printing::printTopUpSlip(m_session, hotel::members::TopUpSlip{m_member->number, m_member->name, m_member->level,
                                                                      m_method->currentText(), false, balance,
                                                                      m_paid->text(), m_credited->text(),
                                                                      m_session.account.code, at});
    return true;
}

// Follows the same pattern as topUp() without the bonus rule and the upload. The amount is read
// again here because F9 can confirm while the field still has the focus, before its leave check
// has run.
bool MemberTopUpWindow::renew()
{
    Money paid;
    if (const TypedTextProblem p =
            hotel::members::typedRenewalPaid(m_renewalPaid->text(), QStringLiteral("eje1"), &paid);
        !p.ok()) {
        showInfo(p.message, msg::RenewalCaption);
        m_renewalPaid->setFocus();
        return false;
    }
    // A minimum of zero, as for a member without a plan, makes the renewal a gift, which the
    // operator has to agree to.
    if (m_minimum <= Money() && !askYesNo(msg::AskFree, msg::RenewalCaption)) {
        m_units->setText(QStringLiteral("1"));
        return false;
    }
    if (m_renewalMethod->currentText().isEmpty()) {
        showInfo(msg::NoMethod, msg::RenewalCaption);
        return false;
    }
    const QDateTime at = Clock::now();
    // count cards stay with each branch of a chain: refused there, told here
    const hotel::members::MoneyResult r = hotel::members::renewCountCard(
        m_session.db, m_session.chain,
        hotel::members::RenewalRequest{m_member->number, paid, m_minimum, m_renewalMethod->currentText(),
                                       m_session.account.code, kPaymentTable, at});
    // Covers the refusal in a chain too: the booking returns its reason as a message, and the
    // window stays open.
    if (!r.done) {
        showInfo(r.message, msg::RenewalCaption);
        if (r.focus == u"eje1") m_renewalPaid->setFocus();
        return false;
    }
    // The units that were booked replace the figure checkRenewalAmount() worked out when the field
    // was left.
    m_units->setText(QString::number(r.units));
    // A renewal has no stored value to report, so the slip gets a zero balance and an empty
    // credited amount where topUp() passes real ones.
    if (m_print->isChecked())
        printing::printTopUpSlip(m_session, hotel::members::TopUpSlip{m_member->number, m_member->name, m_member->level,
                                                                      m_renewalMethod->currentText(), true, Money(),
                                                                      m_renewalPaid->text(), QString(),
                                                                      m_session.account.code, at});
    return true;
}

// Enter in the search box starts the look-up. In an amount field it moves the focus to the confirm
// button without confirming; that move makes the field lose focus, which triggers the calculation
// or check below.
bool MemberTopUpWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_search) {
                lookUp();
                return true;
            }
            if (watched == m_paid || watched == m_credited || watched == m_renewalPaid) {
                m_confirm->setFocus();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a field is not consumed, so the field still handles it itself. The renewal
        // amount is checked only when something was typed and a member is known, since the minimum
        // is that member's.
        if (watched == m_paid) workOutCredited();
        else if (watched == m_renewalPaid && !m_renewalPaid->text().trimmed().isEmpty() && m_member)
            checkRenewalAmount();
    }
    return QDialog::eventFilter(watched, event);
}

// F9 leaves the focus where it is, so an amount being typed has not passed its leave handling when
// confirm() runs; topUp() and renew() therefore read the fields themselves.
void MemberTopUpWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F9: confirm(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace lume::desk

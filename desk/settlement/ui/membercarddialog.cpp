// The member-card dialog.
#include "desk/settlement/ui/membercarddialog.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/devices/membercard.h"
#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "desk/settlement/ui/paymenthost.h"
#include "foundation/base/messageservice.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/platform/membercardreaders.h"
#include "foundation/ui/dialogmessages.h"
#include "hotel/members/memberlookup.h"

namespace lume::desk {

using namespace settlement;

namespace {

// Leads an operator through three stacked pages, card, password and payment, where the page
// showing decides what OK does. findCard() fills m_member, checkPassword() verifies it and hands
// it to the host, and pay() draws on its balance, so each step relies on the one before. In a
// chain m_office, set by findCard(), replaces the station's database for the lookup and the
// password check. A search panel can take the place of the pages to fill the card box. The enum
// values double as stack indexes and must keep the order in which build() adds the pages.
enum Page { CardPage, PasswordPage, PaymentPage };

// Swipe-only entry: keys more than this apart are a person typing.
constexpr qint64 kSwipeGapMs = 100;

QLabel* named(QLabel* l, const char* name)
{
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// build() has to come first, since the visibility and focus settings below need the widgets to
// exist. The host is kept by reference and must outlive the dialog; readers left empty are filled
// in by the first readCard().
MemberCardDialog::MemberCardDialog(PaymentHost& host, Mode mode, QWidget* parent, Readers readers)
    : QDialog(parent), m_host(host), m_mode(mode), m_readers(std::move(readers))
{
    setObjectName(QStringLiteral("Fhyjz"));
    setWindowTitle(QStringLiteral("读取会员"));
    build();
    const Session& s = m_host.paymentSession();
    m_readCardButton->setVisible(s.devices.QyHYK.trimmed() == u"Y");
    // The search panel lists members from the station's own database, while in a chain findCard()
    // looks the card up at the head office, so the search is offered outside a chain only.
    m_findButton->setVisible(!s.chain.on());
    m_pages->setCurrentIndex(CardPage);
    m_cardEdit->setFocus();
    m_cardEdit->selectAll();
}

// Qt's parent ownership deletes the widgets with the dialog, so the members stay plain pointers
// that nobody deletes. The search panel goes into the root layout beside the page stack, not
// inside it, which lets showFindPanel() swap the two.
void MemberCardDialog::build()
{
    auto* root = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Notebook"));
    root->addWidget(m_pages);

    auto* cardPage = new QWidget(m_pages);
    auto* cl = new QGridLayout(cardPage);
    cl->addWidget(new QLabel(QStringLiteral("会员卡号："), cardPage), 0, 0);
    m_cardEdit = new QLineEdit(cardPage);
    m_cardEdit->setObjectName(QStringLiteral("EtHykh"));
    m_cardEdit->setContextMenuPolicy(Qt::NoContextMenu);   // no paste from the menu
    cl->addWidget(m_cardEdit, 0, 1);
    m_readCardButton = namedButton("BtnIc", QStringLiteral("读会员卡[F12]"), cardPage);
    m_findButton = namedButton("BtnFind", QStringLiteral("..."), cardPage);
    cl->addWidget(m_findButton, 0, 2);
    cl->addWidget(m_readCardButton, 1, 1);
    m_pages->addWidget(cardPage);

    auto* passPage = new QWidget(m_pages);
    auto* pl = new QGridLayout(passPage);
    pl->addWidget(new QLabel(QStringLiteral("输入密码："), passPage), 0, 0);
    m_passwordEdit = new QLineEdit(passPage);
    m_passwordEdit->setObjectName(QStringLiteral("EtPass"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    pl->addWidget(m_passwordEdit, 0, 1);
    m_pages->addWidget(passPage);

    auto* payPage = new QWidget(m_pages);
    auto* gl = new QGridLayout(payPage);
    m_memberNumberLabel = named(new QLabel(payPage), "LblHybh");
    m_memberNameLabel = named(new QLabel(payPage), "LblHyxm");
    m_balanceLabel = named(new QLabel(payPage), "LblKje");
    m_amountDueLabel = named(new QLabel(payPage), "LblYsje");
    m_paymentEdit = amountBox("EtCzzf", payPage);
    const QList<QPair<QString, QWidget*>> rows = {
        {QStringLiteral("会员编号："), m_memberNumberLabel}, {QStringLiteral("会员姓名："), m_memberNameLabel},
        {QStringLiteral("卡内余额："), m_balanceLabel},  {QStringLiteral("应收金额："), m_amountDueLabel},
        {QStringLiteral("储值支付："), m_paymentEdit},
    };
    for (int i = 0; i < rows.size(); ++i) {
        gl->addWidget(new QLabel(rows[i].first, payPage), i, 0);
        gl->addWidget(rows[i].second, i, 1);
    }
    m_pages->addWidget(payPage);

    m_findPanel = new QWidget(this);
    m_findPanel->setObjectName(QStringLiteral("PnlHy"));
    auto* fl = new QVBoxLayout(m_findPanel);
    m_findEdit = new QLineEdit(m_findPanel);
    m_findEdit->setObjectName(QStringLiteral("EtFind"));
    fl->addWidget(m_findEdit);
    m_memberGrid = readOnlyGrid({QStringLiteral("卡号"), QStringLiteral("名称"), QStringLiteral("性别")}, m_findPanel);
    m_memberGrid->setObjectName(QStringLiteral("cxGridHy"));
    m_memberGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    fl->addWidget(m_memberGrid);
    auto* fb = new QHBoxLayout;
    m_pickButton = namedButton("BtnHyQd", QStringLiteral("确定[F9]"), m_findPanel);
    m_closeFindButton = namedButton("BtnHyQx", QStringLiteral("取消[ESC]"), m_findPanel);
    fb->addWidget(m_pickButton);
    fb->addWidget(m_closeFindButton);
    fl->addLayout(fb);
    m_findPanel->hide();
    root->addWidget(m_findPanel);

    auto* buttons = new QHBoxLayout;
    m_okButton = namedButton("BtnOk", QStringLiteral("确定[F9]"), this);
    m_cancelButton = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    root->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, [this] { next(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_readCardButton, &QPushButton::clicked, this, [this] { readCard(); });
    connect(m_findButton, &QPushButton::clicked, this, [this] { showFindPanel(true); });
    connect(m_pickButton, &QPushButton::clicked, this, [this] { pickMember(); });
    connect(m_closeFindButton, &QPushButton::clicked, this, [this] { showFindPanel(false); });
    connect(m_findEdit, &QLineEdit::textChanged, this, [this] { listMembers(); });
    connect(m_memberGrid, &QTableWidget::cellDoubleClicked, this, [this] { pickMember(); });
    // A key press reaches the focused widget before the dialog, so Enter and the swipe check have
    // to be caught by a filter on each of these.
    for (QWidget* w :
         {static_cast<QWidget*>(m_cardEdit), static_cast<QWidget*>(m_passwordEdit),
          static_cast<QWidget*>(m_paymentEdit), static_cast<QWidget*>(m_findEdit), static_cast<QWidget*>(m_memberGrid)})
        w->installEventFilter(this);
}

void MemberCardDialog::setCard(const QString& card) { m_cardEdit->setText(card); }

// The page is changed by the step that succeeds, not here. A step that fails leaves the page as it
// is, so the next press of OK runs the same step again.
void MemberCardDialog::next()
{
    switch (m_pages->currentIndex()) {
    case CardPage: findCard(); break;
    case PasswordPage: checkPassword(); break;
    default: pay(); break;
    }
}

// Failures return before the page changes, so the dialog stays where the card can be entered
// again.
void MemberCardDialog::findCard()
{
    Session& s = m_host.paymentSession();
    if (s.chain.on()) {
        // the card's money lies at the head office: no payment without it
        m_office = reachHeadOffice(s);
        if (!m_office) return;
    }
    // Blanks around the number are dropped first: a box holding only spaces counts as empty and no
    // lookup is made.
    const QString card = m_cardEdit->text().trimmed();
    if (card.isEmpty()) {
        showInfo(paymentMsg::EnterCard);
        m_cardEdit->setFocus();
        return;
    }
    try {
        // in a chain the card, its state and its password are the head office's
        m_member = hotel::members::findMember(m_office.value_or(s.db), card, m_mode == Mode::StoredValueOnly,
                                              s.memberCardIdMode == u"Y");
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    if (!m_member) {
        showInfo(paymentMsg::NoMember);
        m_cardEdit->setFocus();
        m_cardEdit->selectAll();
        return;
    }
    // The page switches before the password is checked, even for a member without one, so a check
    // that fails leaves the operator at the password box.
    m_pages->setCurrentIndex(PasswordPage);
    m_passwordEdit->clear();
    // Without a password there is nothing to type, so checkPassword() runs at once on the box just
    // cleared. It stays the one route by which a member gets attached.
    if (m_member->hasPassword)
        m_passwordEdit->setFocus();
    else
        checkPassword();
}

// Needs m_member from findCard(). The password is compared in the same database the member was
// looked up in, which is the head office's when m_office is set.
void MemberCardDialog::checkPassword()
{
    Session& s = m_host.paymentSession();
    bool matches = false;
    try {
        matches = hotel::members::memberPasswordMatches(m_office.value_or(s.db), *m_member, m_passwordEdit->text(),
                                                        s.memberCardIdMode == u"Y");
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    if (!matches) {
        showInfo(paymentMsg::WrongPassword);
        m_passwordEdit->setFocus();
        m_passwordEdit->selectAll();
        return;
    }
    // A member the host already holds is kept, so identifying a second card here does not replace
    // the first.
    if (!m_host.hasMember()) m_host.attachMember(*m_member);
    if (m_mode == Mode::FindOnly || !m_member->storedValue()) {
        accept();
        return;
    }
    if (m_office) {
        // the local card's balance stands still in a chain: what the head office leaves it is the one to pay from
        std::optional<Money> available;
        try {
            QSqlQuery q = newQuery(s.db);
            // a card the head office holds lost or stopped has nothing to pay from there
            available = hotel::chain::availableAtHeadOffice(q, chainQueue(s), hotel::chain::headOfficeConnectionName(s.db),
                                                            m_member->number, hotel::members::kUsableState);
        } catch (const DbError&) {
        }
        // A failed query and an answer without a balance both leave `available` empty and end
        // here. The password page stays up, so another OK repeats the check and the query.
        if (!available) {
            showInfo(hotel::chain::chainMsg::Disconnected);
            return;
        }
        // Overwriting the balance makes both the label below and the check in pay() work from the
        // head office's figure.
        m_member->balance = *available;
    }
    m_pages->setCurrentIndex(PaymentPage);
    m_memberNumberLabel->setText(m_member->number);
    m_memberNameLabel->setText(m_member->name);
    m_balanceLabel->setText(m_member->balance.toString());
    // The amount due is only a proposal: pay() takes whatever the box holds by then, so a smaller
    // part can be paid from the card.
    m_amountDue = m_host.amountDue();
    m_amountDueLabel->setText(m_amountDue.toString());
    m_paymentEdit->setText(m_amountDue.toString());
    m_paymentEdit->setFocus();
    m_paymentEdit->selectAll();
}

// Relies on the balance checkPassword() left in m_member. The dialog closes only once the line is
// stored and the host told; a refusal or failure keeps the payment page open.
void MemberCardDialog::pay()
{
    Session& s = m_host.paymentSession();
    Money amount;
    const TypedTextProblem p = checkTypedAmount({QStringLiteral("储值支付"), m_paymentEdit->text(),
                                                 QStringLiteral("EtCzzf"), true, true, 2, paymentMsg::EnterAmount},
                                                &amount);
    // a payment of nothing or less would write a line that credits the card
    if (!p.ok() || amount <= Money()) {
        showInfo(p.ok() ? paymentMsg::EnterAmount : p.message);
        m_paymentEdit->setFocus();
        m_paymentEdit->selectAll();
        return;
    }
    const PaymentTarget target = m_host.paymentTarget();
    try {
        // what this bill already takes from the card counts against its balance
        const Money available = m_member->balance - storedValuePending(s.db, target, m_member->number);
        // With a balance of 200 and 150 already pending on this bill, 50 is available: a payment
        // of 50 passes, one of 80 is refused.
        if (available < amount) {
            showInfo(paymentMsg::balanceTooLow(available));
            return;
        }
        const PaymentLine line{kStoredValueMethod, amount, m_member->number, QString(), QString()};
        // Store first, report second: if the write throws, paymentAdded() is not reached and the
        // host does not count a payment that was not saved.
        addPaymentLine(s.db, target, line);
        m_host.paymentAdded(line);
    } catch (const DbError&) {
        showError(paymentMsg::PaymentFailed);
        return;
    }
    accept();
}

// Setting the box from code sends no key presses, so the swipe timing does not touch a number read
// here. An empty result still goes through next(), which on the card page asks for a number.
void MemberCardDialog::readCard()
{
    const Session& s = m_host.paymentSession();
    // The system libraries are fetched on first use, and only for a reader the caller did not pass
    // in, then kept for later reads.
    if (!m_readers.contact) m_readers.contact = systemContactCardLibrary();
    if (!m_readers.proximity) m_readers.proximity = systemProximityCardLibrary();
    m_cardEdit->setText(readMemberCard(s.devices, *m_readers.contact, *m_readers.proximity));
    next();
}

// The panel has its own confirm and cancel buttons, so the dialog's pair is hidden together with
// the pages. Opening lists the members at once, because textChanged would not fire for text the
// find box already holds.
void MemberCardDialog::showFindPanel(bool on)
{
    m_findPanel->setVisible(on);
    m_pages->setVisible(!on);
    m_okButton->setVisible(!on);
    m_cancelButton->setVisible(!on);
    if (on) {
        listMembers();
        m_findEdit->setFocus();
    } else {
        m_cardEdit->setFocus();
    }
}

void MemberCardDialog::listMembers()
{
    QList<hotel::members::MemberListing> found;
    try {
        found = hotel::members::searchMembers(m_host.paymentSession().db, m_findEdit->text());
    } catch (const DbError&) {
        return;   // the list keeps what it showed
    }
    m_memberGrid->setRowCount(found.size());
    for (int i = 0; i < found.size(); ++i) {
        m_memberGrid->setItem(i, 0, new QTableWidgetItem(found[i].number));
        m_memberGrid->setItem(i, 1, new QTableWidgetItem(found[i].name));
        m_memberGrid->setItem(i, 2, new QTableWidgetItem(found[i].sex));
    }
    // Selecting the first row also makes it current, so pickMember() has a row to take before the
    // operator touches the list.
    if (!found.isEmpty()) m_memberGrid->selectRow(0);
}

// Fills the card box but does not advance: OK still has to look the card up. With no current row
// the box is emptied.
void MemberCardDialog::pickMember()
{
    const int row = m_memberGrid->currentRow();
    m_cardEdit->setText(row >= 0 && m_memberGrid->item(row, 0) ? m_memberGrid->item(row, 0)->text() : QString());
    showFindPanel(false);
}

// Judges a key by its distance from the one before; with no timing running, the key is accepted
// and starts it. Keys at 0, 20 and 40 ms pass. One at 200 ms comes 160 ms after the last, so the
// card box is emptied, that key is dropped and the next one starts afresh.
bool MemberCardDialog::acceptSwipeKey(QKeyEvent* key)
{
    if (key->matches(QKeySequence::Paste)) {
        m_cardEdit->clear();
        return false;
    }
    if (m_lastKey.isValid() && m_lastKey.elapsed() > kSwipeGapMs) {
        m_cardEdit->clear();
        m_lastKey.invalidate();
        return false;
    }
    // Restarted at each accepted key, so the limit applies to the gap between neighbours and not
    // to the length of the whole swipe.
    m_lastKey.start();
    return true;
}

// Returning true swallows the key; false lets the watched widget handle it as usual.
bool MemberCardDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_findEdit) {
        if (key->key() == Qt::Key_Down || enter) {
            // A single hit is taken at once. With several, the keyboard moves to the list, where
            // Enter picks; with none, the panel closes and the card box keeps its text.
            const int rows = m_memberGrid->rowCount();
            if (rows == 1)
                pickMember();
            else if (rows > 1)
                m_memberGrid->setFocus();
            else
                showFindPanel(false);
            return true;
        }
        return false;
    }
    if (watched == m_memberGrid) {
        if (enter) {
            pickMember();
            return true;
        }
        return false;
    }
    // Only the card, password and amount boxes get this far. Enter is consumed so that it does not
    // travel on to the dialog, where it could press a default button as well.
    if (enter) {
        m_okButton->click();
        return true;
    }
    // the card box, password and amount take only a card swiped at speed
    if (m_host.paymentSession().options.cyxtsz_hy_sk != 0 && !key->text().isEmpty() && !acceptSwipeKey(key))
        return true;
    // Keys without text, such as the arrows, skip the swipe check and arrive here.
    return QDialog::eventFilter(watched, event);
}

// F9 and Escape act through the buttons of whichever part is showing. Escape in the search panel
// therefore closes just the panel, where QDialog's own handling would close the whole dialog.
void MemberCardDialog::keyPressEvent(QKeyEvent* event)
{
    const bool finding = m_findPanel->isVisible();
    if (event->key() == Qt::Key_F9) {
        (finding ? m_pickButton : m_okButton)->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        (finding ? m_closeFindButton : m_cancelButton)->click();
        return;
    }
    // On the card page F12 is consumed even when the station shows no reader button; it then does
    // nothing.
    if (event->key() == Qt::Key_F12 && !finding && m_pages->currentIndex() == CardPage) {
        if (m_readCardButton->isVisible()) m_readCardButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk

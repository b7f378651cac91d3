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
#include "foundation/db/datacontrol.h"
#include "foundation/platform/membercardreaders.h"
#include "hotel/members/memberlookup.h"

namespace lume::desk {

using namespace settlement;

namespace {

enum Page { CardPage, PasswordPage, PaymentPage };

// Swipe-only entry: keys more than this apart are a person typing.
constexpr qint64 kSwipeGapMs = 100;

QLabel* named(QLabel* l, const char* name)
{
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

MemberCardDialog::MemberCardDialog(PaymentHost& host, Mode mode, QWidget* parent, Readers readers)
    : QDialog(parent), m_host(host), m_mode(mode), m_readers(std::move(readers))
{
    setObjectName(QStringLiteral("Fhyjz"));
    setWindowTitle(QStringLiteral("读取会员"));
    build();
    const Session& s = m_host.paymentSession();
    BtnIc->setVisible(s.devices.QyHYK.trimmed() == u"Y");
    BtnFind->setVisible(s.chainMode != u"Y");
    Notebook->setCurrentIndex(CardPage);
    EtHykh->setFocus();
    EtHykh->selectAll();
}

void MemberCardDialog::build()
{
    auto* root = new QVBoxLayout(this);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    root->addWidget(Notebook);

    auto* cardPage = new QWidget(Notebook);
    auto* cl = new QGridLayout(cardPage);
    cl->addWidget(new QLabel(QStringLiteral("会员卡号："), cardPage), 0, 0);
    EtHykh = new QLineEdit(cardPage);
    EtHykh->setObjectName(QStringLiteral("EtHykh"));
    EtHykh->setContextMenuPolicy(Qt::NoContextMenu);   // no paste from the menu
    cl->addWidget(EtHykh, 0, 1);
    BtnIc = namedButton("BtnIc", QStringLiteral("读会员卡[F12]"), cardPage);
    BtnFind = namedButton("BtnFind", QStringLiteral("..."), cardPage);
    cl->addWidget(BtnFind, 0, 2);
    cl->addWidget(BtnIc, 1, 1);
    Notebook->addWidget(cardPage);

    auto* passPage = new QWidget(Notebook);
    auto* pl = new QGridLayout(passPage);
    pl->addWidget(new QLabel(QStringLiteral("输入密码："), passPage), 0, 0);
    EtPass = new QLineEdit(passPage);
    EtPass->setObjectName(QStringLiteral("EtPass"));
    EtPass->setEchoMode(QLineEdit::Password);
    pl->addWidget(EtPass, 0, 1);
    Notebook->addWidget(passPage);

    auto* payPage = new QWidget(Notebook);
    auto* gl = new QGridLayout(payPage);
    LblHybh = named(new QLabel(payPage), "LblHybh");
    LblHyxm = named(new QLabel(payPage), "LblHyxm");
    LblKje = named(new QLabel(payPage), "LblKje");
    LblYsje = named(new QLabel(payPage), "LblYsje");
    EtCzzf = amountBox("EtCzzf", payPage);
    const QList<QPair<QString, QWidget*>> rows = {
        {QStringLiteral("会员编号："), LblHybh}, {QStringLiteral("会员姓名："), LblHyxm},
        {QStringLiteral("卡内余额："), LblKje},  {QStringLiteral("应收金额："), LblYsje},
        {QStringLiteral("储值支付："), EtCzzf},
    };
    for (int i = 0; i < rows.size(); ++i) {
        gl->addWidget(new QLabel(rows[i].first, payPage), i, 0);
        gl->addWidget(rows[i].second, i, 1);
    }
    Notebook->addWidget(payPage);

    PnlHy = new QWidget(this);
    PnlHy->setObjectName(QStringLiteral("PnlHy"));
    auto* fl = new QVBoxLayout(PnlHy);
    EtFind = new QLineEdit(PnlHy);
    EtFind->setObjectName(QStringLiteral("EtFind"));
    fl->addWidget(EtFind);
    cxGridHy = readOnlyGrid({QStringLiteral("卡号"), QStringLiteral("名称"), QStringLiteral("性别")}, PnlHy);
    cxGridHy->setObjectName(QStringLiteral("cxGridHy"));
    cxGridHy->setSelectionMode(QAbstractItemView::SingleSelection);
    fl->addWidget(cxGridHy);
    auto* fb = new QHBoxLayout;
    BtnHyQd = namedButton("BtnHyQd", QStringLiteral("确定[F9]"), PnlHy);
    BtnHyQx = namedButton("BtnHyQx", QStringLiteral("取消[ESC]"), PnlHy);
    fb->addWidget(BtnHyQd);
    fb->addWidget(BtnHyQx);
    fl->addLayout(fb);
    PnlHy->hide();
    root->addWidget(PnlHy);

    auto* buttons = new QHBoxLayout;
    BtnOk = namedButton("BtnOk", QStringLiteral("确定[F9]"), this);
    BtnCancle = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancle);
    root->addLayout(buttons);

    connect(BtnOk, &QPushButton::clicked, this, [this] { next(); });
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnIc, &QPushButton::clicked, this, [this] { readCard(); });
    connect(BtnFind, &QPushButton::clicked, this, [this] { showFindPanel(true); });
    connect(BtnHyQd, &QPushButton::clicked, this, [this] { pickMember(); });
    connect(BtnHyQx, &QPushButton::clicked, this, [this] { showFindPanel(false); });
    connect(EtFind, &QLineEdit::textChanged, this, [this] { listMembers(); });
    connect(cxGridHy, &QTableWidget::cellDoubleClicked, this, [this] { pickMember(); });
    for (QWidget* w : {static_cast<QWidget*>(EtHykh), static_cast<QWidget*>(EtPass), static_cast<QWidget*>(EtCzzf),
                       static_cast<QWidget*>(EtFind), static_cast<QWidget*>(cxGridHy)})
        w->installEventFilter(this);
}

void MemberCardDialog::setCard(const QString& card) { EtHykh->setText(card); }

void MemberCardDialog::next()
{
    switch (Notebook->currentIndex()) {
    case CardPage: findCard(); break;
    case PasswordPage: checkPassword(); break;
    default: pay(); break;
    }
}

void MemberCardDialog::findCard()
{
    Session& s = m_host.paymentSession();
    const QString card = EtHykh->text().trimmed();
    if (card.isEmpty()) {
        showInfo(paymentMsg::EnterCard);
        EtHykh->setFocus();
        return;
    }
    try {
        m_member = hotel::members::findMember(s.db, card, m_mode == Mode::StoredValueOnly, s.memberCardIdMode == u"Y");
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    if (!m_member) {
        showInfo(paymentMsg::NoMember);
        EtHykh->setFocus();
        EtHykh->selectAll();
        return;
    }
    Notebook->setCurrentIndex(PasswordPage);
    EtPass->clear();
    if (m_member->hasPassword)
        EtPass->setFocus();
    else
        checkPassword();
}

void MemberCardDialog::checkPassword()
{
    Session& s = m_host.paymentSession();
    bool matches = false;
    try {
        matches = hotel::members::memberPasswordMatches(s.db, *m_member, EtPass->text(), s.memberCardIdMode == u"Y");
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    if (!matches) {
        showInfo(paymentMsg::WrongPassword);
        EtPass->setFocus();
        EtPass->selectAll();
        return;
    }
    if (!m_host.hasMember()) m_host.attachMember(*m_member);
    if (m_mode == Mode::FindOnly || !m_member->storedValue()) {
        accept();
        return;
    }
    Notebook->setCurrentIndex(PaymentPage);
    LblHybh->setText(m_member->number);
    LblHyxm->setText(m_member->name);
    LblKje->setText(m_member->balance.toString());
    LblYsje->setText(m_host.amountDue().toString());
    EtCzzf->setText(LblYsje->text());
    EtCzzf->setFocus();
    EtCzzf->selectAll();
}

void MemberCardDialog::pay()
{
    Session& s = m_host.paymentSession();
    bool ok = false;
    const Money amount = Money::parse(EtCzzf->text(), &ok);
    // a payment of nothing or less would write a line that credits the card
    if (!ok || amount <= Money()) {
        showInfo(paymentMsg::EnterAmount);
        EtCzzf->setFocus();
        EtCzzf->selectAll();
        return;
    }
    const PaymentTarget target = m_host.paymentTarget();
    try {
        // what this bill already takes from the card counts against its balance
        const Money available = m_member->balance - storedValuePending(s.db, target, m_member->number);
        if (available < amount) {
            showInfo(paymentMsg::balanceTooLow(available));
            return;
        }
        const PaymentLine line{kStoredValueMethod, amount, m_member->number, QString(), QString()};
        addPaymentLine(s.db, target, line);
        m_host.paymentAdded(line);
    } catch (const DbError&) {
        showError(paymentMsg::PaymentFailed);
        return;
    }
    accept();
}

void MemberCardDialog::readCard()
{
    const Session& s = m_host.paymentSession();
    if (!m_readers.contact) m_readers.contact = systemContactCardLibrary();
    if (!m_readers.proximity) m_readers.proximity = systemProximityCardLibrary();
    EtHykh->setText(readMemberCard(s.devices, *m_readers.contact, *m_readers.proximity));
    next();
}

void MemberCardDialog::showFindPanel(bool on)
{
    PnlHy->setVisible(on);
    Notebook->setVisible(!on);
    BtnOk->setVisible(!on);
    BtnCancle->setVisible(!on);
    if (on) {
        listMembers();
        EtFind->setFocus();
    } else {
        EtHykh->setFocus();
    }
}

void MemberCardDialog::listMembers()
{
    QList<hotel::members::MemberListing> found;
    try {
        found = hotel::members::searchMembers(m_host.paymentSession().db, EtFind->text());
    } catch (const DbError&) {
        return;   // the list keeps what it showed
    }
    cxGridHy->setRowCount(found.size());
    for (int i = 0; i < found.size(); ++i) {
        cxGridHy->setItem(i, 0, new QTableWidgetItem(found[i].number));
        cxGridHy->setItem(i, 1, new QTableWidgetItem(found[i].name));
        cxGridHy->setItem(i, 2, new QTableWidgetItem(found[i].sex));
    }
    if (!found.isEmpty()) cxGridHy->selectRow(0);
}

void MemberCardDialog::pickMember()
{
    const int row = cxGridHy->currentRow();
    EtHykh->setText(row >= 0 && cxGridHy->item(row, 0) ? cxGridHy->item(row, 0)->text() : QString());
    showFindPanel(false);
}

bool MemberCardDialog::acceptSwipeKey(QKeyEvent* key)
{
    if (key->matches(QKeySequence::Paste)) {
        EtHykh->clear();
        return false;
    }
    if (m_lastKey.isValid() && m_lastKey.elapsed() > kSwipeGapMs) {
        EtHykh->clear();
        m_lastKey.invalidate();
        return false;
    }
    m_lastKey.start();
    return true;
}

bool MemberCardDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == EtFind) {
        if (key->key() == Qt::Key_Down || enter) {
            const int rows = cxGridHy->rowCount();
            if (rows == 1)
                pickMember();
            else if (rows > 1)
                cxGridHy->setFocus();
            else
                showFindPanel(false);
            return true;
        }
        return false;
    }
    if (watched == cxGridHy) {
        if (enter) {
            pickMember();
            return true;
        }
        return false;
    }
    if (enter) {
        BtnOk->click();
        return true;
    }
    // the card box, password and amount take only a card swiped at speed
    if (m_host.paymentSession().options.cyxtsz_hy_sk != 0 && !key->text().isEmpty() && !acceptSwipeKey(key))
        return true;
    return QDialog::eventFilter(watched, event);
}

void MemberCardDialog::keyPressEvent(QKeyEvent* event)
{
    const bool finding = PnlHy->isVisible();
    if (event->key() == Qt::Key_F9) {
        (finding ? BtnHyQd : BtnOk)->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        (finding ? BtnHyQx : BtnCancle)->click();
        return;
    }
    if (event->key() == Qt::Key_F12 && !finding && Notebook->currentIndex() == CardPage) {
        if (BtnIc->isVisible()) BtnIc->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk

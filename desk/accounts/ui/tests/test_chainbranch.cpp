// The front desk as a branch of a chain, with a head-office database on the
// same server: a member's settlement, its reversal and a top-up each queue
// one row with their own transaction and reach the head office once; with
// the head office refusing connections they commit locally, their rows wait
// and the operator is told; the chain monitor then drains the queue in order.
#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <latch>

#include "desk/accounts/repayment.h"
#include "desk/accounts/tests/debtfixture.h"
#include "desk/accounts/ui/accountcommands.h"
#include "desk/accounts/ui/chainmonitorwindow.h"
#include "desk/accounts/ui/membertopupwindow.h"
#include "desk/bills/billreprint.h"
#include "desk/bills/reversecheckout.h"
#include "desk/bills/ui/billswindow.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/completion.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/ui/membercarddialog.h"
#include "desk/settlement/ui/paymenthost.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/textmessages.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "testsupport/headoffice.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/pghandle.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/membermoney.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/localgateway.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace settlementfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// M001 a stored-value card at both; the head office holds 500.00 on it.
bool seedBoth(const QSqlDatabase& branch, const QSqlDatabase& office)
{
    return seedPlanFeeAndMember(branch) && exec(branch, "update hy set hy_lxbh='cz' where hy_bh='M001'")
           && seedPlanFeeAndMember(office) && exec(office, "update hy set hy_lxbh='cz' where hy_bh='M001'");
}

// Settles `room` for member M001: 30.00 from the card, 20.00 by bank card, 50.00 cash.
QString settleForMember(Session& session, const QString& room, const std::function<void(QSqlQuery&)>& beforeCommit,
                        QStringList* stays, QString* error)
{
    settlement::LoadResult load = settlement::loadSettlement(session, room);
    if (!load.ok) {
        *error = load.message;
        return {};
    }
    const settlement::PaymentTarget target =
        settlement::settlementPaymentTarget(session, load.draft, QStringLiteral("王会员"));
    settlement::addPaymentLine(session.db, target,
                               {.method = settlement::kStoredValueMethod, .amount = Money::fromFen(3000),
                                .memberCard = "M001"});
    settlement::addPaymentLine(session.db, target,
                               {.method = settlement::kBankCardMethod, .amount = Money::fromFen(2000)});
    settlement::CheckoutRequest req;
    req.cash = Money::fromFen(5000);
    req.memberCard = QStringLiteral("M001");
    req.memberName = QStringLiteral("王会员");
    req.beforeCommit = beforeCommit;
    const settlement::CheckoutResult r = settlement::settle(session, load.draft, req);
    if (!r.ok) {
        *error = r.message;
        return {};
    }
    *stays = r.settledStays;
    return r.billNumber;
}

// A repayment window as the member-card dialog sees it: its work rows under
// the repayment's number, for the ordinary guest.
class RepaymentHost final : public PaymentHost {
public:
    explicit RepaymentHost(Session& s) : session(s) {}
    Session& session;
    QList<settlement::PaymentLine> added;
    Session& paymentSession() override { return session; }
    settlement::PaymentTarget paymentTarget() const override
    {
        return accounts::repaymentTarget(session, QStringLiteral("HK202403050001"), accounts::DebtCustomer{});
    }
    Money amountDue() const override { return Money::fromFen(10000); }
    Money stillDue() const override { return Money::fromFen(10000); }
    bool hasMember() const override { return false; }
    QString memberNumber() const override { return {}; }
    void attachMember(const hotel::members::Member&) override {}
    void paymentAdded(const settlement::PaymentLine& line) override { added << line; }
    void setWaived(Money) override {}
};

template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c) qWarning("no %s", name);
    return c;
}

} // namespace

class ChainBranchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_branch, m_office;
    std::unique_ptr<Session> m_session;

    QSqlDatabase branch() const { return m_branch->db(); }
    QSqlDatabase office() const { return m_office->db(); }
    QString officeCard() const
    {
        return one(office(), "select hy_kye||'/'||hy_jf||'/'||hy_xfcs from hy where hy_bh='M001'");
    }
    QString queue() const
    {
        return one(branch(), "select coalesce(string_agg(VA_jzlx||':'||VA_zdh,',' order by VA_datetime,VA_id),'') "
                             "from VirtualActionkf");
    }
    // The head office refuses new connections and drops the open ones (but
    // the test's own), as a stopped server does, or takes them again.
    bool officeReachable(bool reachable) { return test::setOfficeReachable(*m_office, reachable); }

    // The branch `id` of the chain whose head office is m_office.
    bool joinTheChain(const QSqlDatabase& db, const char* id) const
    {
        const test::TestServer server = test::testServer();
        return lume::test::insertRow(db, "LsSet",
                                     {{"LS_Softmc", "kf"}, {"LS_QyLs", "Y"},
                                      {"LS_SqlIp", server.serverName() + u'/' + m_office->name()},
                                      {"Ls_SqlMm", server.password}, {"LS_FdBs", id}});
    }
    // What the desk's card dialog of `session` shows card M001 may spend.
    static QString shownMayPay(Session& session)
    {
        RepaymentHost host(session);
        MemberCardDialog dialog(host, MemberCardDialog::Mode::FindAndPay);
        dialog.show();
        dialog.setCard(QStringLiteral("M001"));
        QTest::mouseClick(child<QPushButton>(&dialog, "BtnOk"), Qt::LeftButton);
        if (child<QStackedWidget>(&dialog, "Notebook")->currentIndex() != 2) return QStringLiteral("not on the payment page");
        return child<QLabel>(&dialog, "LblKje")->text();
    }

private slots:
    void init()
    {
        Clock::set(kNow, true);
        m_branch = std::make_unique<TestDatabase>(QStringLiteral("branch"));
        m_office = std::make_unique<TestDatabase>(QStringLiteral("office"));
        QVERIFY(m_branch->isValid() && m_office->isValid());
        QVERIFY(seedBoth(branch(), office()));
        QVERIFY(joinTheChain(branch(), "BJ01"));
        m_session = test::deskSession(branch());
        m_session->account.code = QStringLiteral("888");
        loadChain(*m_session);
        QCOMPARE(m_session->chain.mode, QStringLiteral("Y"));
    }
    void cleanup()
    {
        officeReachable(true);
        const QString name = hotel::chain::headOfficeConnectionName(branch());
        if (QSqlDatabase::contains(name)) QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        m_session.reset();
        m_branch.reset();
        m_office.reset();
        Clock::reset();
    }

    // The settlement's row is written with it or not at all; completed, the
    // bill reaches the head office once and takes its card payment there;
    // reversed, the head office gives the payment and points back once.
    void memberBillSettledAndReversed()
    {
        FakeMessages messages;
        QVERIFY(stayWithTwoOrders(branch(), "B305", Money::fromFen(20000)).ok);
        QStringList stays;
        QString error;
        const QString refused = settleForMember(
            *m_session, "B305", [](QSqlQuery&) { throw std::runtime_error("after every statement"); }, &stays, &error);
        QVERIFY(refused.isEmpty());
        QCOMPARE(queue(), QString());
        QCOMPARE(one(branch(), "select count(*) from zdjlkf"), QStringLiteral("0"));

        const QString bill = settleForMember(*m_session, "B305", {}, &stays, &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        QCOMPARE(queue(), QStringLiteral("1:") + bill);
        // the member's money lies at the head office: the local card is untouched
        QCOMPARE(one(branch(), "select hy_kye||'/'||hy_jf from hy where hy_bh='M001'"), QStringLiteral("500.00/0.00"));
        QCOMPARE(officeCard(), QStringLiteral("500.00/0.00/0"));

        QCOMPARE(settlement::completeCheckout(*m_session, false, stays), settlement::CompletionOutcome::Completed);
        QCOMPARE(queue(), QString());
        const QString points = one(office(), "select zdjl_bcjf from zdjlkf");
        QVERIFY(Money::parse(points) > Money());
        QCOMPARE(officeCard(), QStringLiteral("470.00/") + points + QStringLiteral("/1"));
        QCOMPARE(one(office(), "select zdjl_zdh||'/'||zdjl_fdbs from zdjlkf"), bill + QStringLiteral("/BJ01"));
        QCOMPARE(one(branch(), "select zdjl_bcjf from zdjlkf"), points);
        QVERIFY(messages.shown().isEmpty());

        const bills::ReversalResult r = bills::reverseCheckout(*m_session, bill);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(queue(), QStringLiteral("4:") + bill);
        QVERIFY(bills::uploadReversal(*m_session, bill));
        QVERIFY(bills::uploadReversal(*m_session, bill));
        QCOMPARE(queue(), QString());
        QCOMPARE(officeCard(), QStringLiteral("500.00/0.00/1"));
        QCOMPARE(one(office(), "select count(*) from zdjlkf"), QStringLiteral("0"));
        QCOMPARE(one(office(), "select count(*) from ChainApplied"), QStringLiteral("2"));
        QVERIFY(messages.shown().isEmpty());
    }

    // The desk's head-office session is made ready at its start, and again
    // after a loss that took it and the desk's own connection (their server
    // restarted while the desk was idle), by the time the desk's connection
    // is opened again: no member command meets a new or cold session at the
    // head office.
    void headOfficeSessionReadyAfterTheDesksReconnection()
    {
        settlement::prepareDeskSessions(branch());
        prepareHeadOfficeSessions(*m_session);
        QSqlDatabase ho = QSqlDatabase::database(hotel::chain::headOfficeConnectionName(branch()), false);
        QVERIFY(ho.isOpen());
        const QString warmed = one(ho, "select current_setting('lume.warmed', true)");
        QVERIFY2(warmed.split(u',').contains(QStringLiteral("hy")), qPrintable(warmed));
        const QString officePid = one(ho, "select pg_backend_pid()");
        const QString branchPid = one(branch(), "select pg_backend_pid()");
        QVERIFY(exec(office(), "select pg_terminate_backend(cast(:a1 as integer), 5000),pg_terminate_backend(cast(:a2 as integer), 5000)",
                     {officePid, branchPid}));
        // the desk's event loop runs between two commands; the session's
        // process read as the connection knows it, asking nothing
        QVERIFY(QTest::qWaitFor(
            [&] { return ho.isOpen() && QString::number(PQbackendPID(pgConnection(ho.driver()))) != officePid; }));
        QVERIFY(!QSqlQuery(branch()).exec(QStringLiteral("select 1")));
        QVERIFY(connectionLost(branch()));
        QVERIFY(reconnect(branch()));
        QVERIFY(ho.isOpen());
        QVERIFY(one(ho, "select pg_backend_pid()") != officePid);
        QCOMPARE(one(ho, "select current_setting('lume.warmed', true)"), warmed);
    }

    // A top-up at the desk's window: queued, uploaded, on the head office's card once.
    void deskTopUpReachesTheHeadOffice()
    {
        FakeMessages messages;
        DeskServices services;
        auto* w = new MemberTopUpWindow(*m_session, services);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        child<QLineEdit>(w, "ebh")->setText(QStringLiteral("M001"));
        w->lookUp();
        child<QLineEdit>(w, "eje")->setText(QStringLiteral("100"));
        w->workOutCredited();
        QVERIFY(w->confirm());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(officeCard(), QStringLiteral("600.00/0.00/0"));
        QCOMPARE(one(office(), "select hycz_czye||'/'||hycz_fdbs||'/'||(hycz_id like '%_BJ01') from hycz"),
                 QStringLiteral("600.00/BJ01/true"));
        QCOMPARE(one(branch(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("500.00"));
        QCOMPARE(queue(), QString());
    }

    // The head office out of reach: a card settlement and a top-up stop with
    // the chain's message, writing nothing. A settlement the head office
    // decided whose upload then finds it gone waits, and a top-up behind it
    // waits too, the operator told; the monitor shows the oldest row and why,
    // and once the head office is back drains the queue in order.
    void headOfficeStoppedThenDrainedByTheMonitor()
    {
        FakeMessages messages;
        QVERIFY(stayWithTwoOrders(branch(), "B306", Money::fromFen(20000)).ok);
        QVERIFY(stayWithTwoOrders(branch(), "B305", Money::fromFen(20000)).ok);
        QStringList stays;
        QString error;
        QVERIFY2(!settleForMember(*m_session, "B306", {}, &stays, &error).isEmpty(), qPrintable(error));
        QCOMPARE(settlement::completeCheckout(*m_session, false, stays), settlement::CompletionOutcome::Completed);
        const QString uploaded = officeCard();
        QCOMPARE(uploaded.left(7), QStringLiteral("470.00/"));
        const auto topUpM001 = [this] {
            return hotel::members::topUpMember(
                branch(), hotel::members::TopUpRequest{"M001", Money::fromFen(10000), Money::fromFen(10000), "现金", "888",
                                                       "zdfkmxkf", Clock::now(), chainQueue(*m_session)});
        };
        QVERIFY(officeReachable(false));
        const QString written = snapshot(branch()) + one(branch(), "select count(*) from VirtualActionkf");
        QVERIFY(settleForMember(*m_session, "B305", {}, &stays, &error).isEmpty());
        QCOMPARE(error, hotel::chain::chainMsg::Disconnected);
        QCOMPARE(topUpM001().message, hotel::chain::chainMsg::Disconnected);
        QVERIFY(exec(branch(), "delete from zdfkmxkftemp"));
        QCOMPARE(snapshot(branch()) + one(branch(), "select count(*) from VirtualActionkf"), written);
        QCOMPARE(officeCard(), uploaded);

        // decided at the head office, which is gone before the upload
        QVERIFY(officeReachable(true));
        const QString bill = settleForMember(*m_session, "B305", {}, &stays, &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        QVERIFY(officeReachable(false));
        QCOMPARE(settlement::completeCheckout(*m_session, false, stays), settlement::CompletionOutcome::Completed);
        QCOMPARE(messages.texts().last(), settlement::completionMsg::NotUploaded);

        QVERIFY(officeReachable(true));
        messages.clear();
        Clock::set(kNow.addSecs(60), true);
        const hotel::members::MoneyResult topUp = topUpM001();
        QVERIFY2(topUp.done, qPrintable(topUp.message));
        QVERIFY(officeReachable(false));
        hotel::chain::UploadContext c = chainUpload(*m_session);
        c.rereads = 0;
        QCOMPARE(hotel::chain::uploadChainAction(c, topUp.id), hotel::chain::OlderWaiting);
        QCOMPARE(messages.texts(), QStringList{hotel::chain::chainMsg::Waiting});
        QCOMPARE(queue(), QStringLiteral("1:") + bill + QStringLiteral(",3:") + topUp.id);
        QCOMPARE(officeCard(), uploaded);

        messages.clear();
        auto* monitor = new ChainMonitorWindow(*m_session);
        monitor->show();
        QCOMPARE(monitor->stateLabel->text(), QStringLiteral("已启用"));
        QCOMPARE(monitor->branchLabel->text(), QStringLiteral("BJ01"));
        QVERIFY(!monitor->serverLabel->text().contains(test::testServer().password));
        QCOMPARE(monitor->linkLabel->text(), QStringLiteral("连接断开"));
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("2"));
        QVERIFY(monitor->oldestLabel->text().contains(bill));
        QVERIFY(monitor->oldestLabel->text().contains(QStringLiteral("连接断开")));
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("上传失败，请重试！")});
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("2"));

        messages.clear();
        QVERIFY(officeReachable(true));
        QTest::mouseClick(monitor->refreshButton, Qt::LeftButton);
        QCOMPARE(monitor->linkLabel->text(), QStringLiteral("已连接"));
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("上传完成！")});
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("0"));
        QCOMPARE(queue(), QString());
        const QString points = one(office(), "select sum(zdjl_bcjf) from zdjlkf");
        QCOMPARE(officeCard(), QStringLiteral("540.00/") + points + QStringLiteral("/2"));
        // oldest first: the bill was applied before the top-up
        QCOMPARE(one(office(), "select string_agg(ca_jzlx::text,',' order by ca_TjTime,ctid) from ChainApplied"),
                 QStringLiteral("1,1,3"));
        QCOMPARE(one(office(), "select hycz_czye from hycz"), QStringLiteral("540.00"));
        monitor->close();
    }

    // New bill and repayment numbers and payment-line keys carry "_" and the
    // branch id in a chain, so two branches' numbers never meet at the head
    // office, which receives each once; with the chain off the same
    // operations write what they always wrote and queue nothing.
    void newNumbersCarryTheBranch_data()
    {
        QTest::addColumn<bool>("chain");
        QTest::newRow("chain on") << true;
        QTest::newRow("chain off") << false;
    }
    void newNumbersCarryTheBranch()
    {
        QFETCH(bool, chain);
        FakeMessages messages;
        if (!chain) m_session->chain.mode.clear();
        const QString suffix = chain ? QStringLiteral("_BJ01") : QString();
        // a bill of the day from before, and one on account to repay
        QVERIFY(exec(branch(), "insert into zdjlkf (zdjl_zdh,zdjl_ldrq) values ('ZD202403050006','2024-03-05')"));
        const QString debt = debtfixture::debtBill(branch(), "B301", Money::fromFen(10000), Money::fromFen(10000));
        QVERIFY(!debt.isEmpty());

        QVERIFY(stayWithTwoOrders(branch(), "B305", Money::fromFen(20000)).ok);
        settlement::LoadResult load = settlement::loadSettlement(*m_session, "B305");
        QVERIFY(load.ok);
        const QString shown = settlement::upcomingBillNumber(*m_session, load.draft);
        QStringList stays;
        QString error;
        const QString bill = settleForMember(*m_session, "B305", {}, &stays, &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        QCOMPARE(bill, shown);
        QVERIFY2(QRegularExpression(QStringLiteral("^ZD20240305\\d{4}") + suffix + u'$').match(bill).hasMatch(),
                 qPrintable(bill));
        QVERIFY(bill.mid(10, 4).toInt() > 6);
        // cash, card and bank-card lines: each key with the branch in a chain, none without
        const char* keys = "select string_agg(case when zdfkmx_bh like '%\\_BJ01' then 'B' when zdfkmx_bh like "
                           "'%\\_%' then '?' else '-' end,'' order by zdfkmx_bh) from zdfkmxkf where zdfkmx_zdh=:a1";
        QCOMPARE(one(branch(), keys, {bill}), chain ? QStringLiteral("BBB") : QStringLiteral("---"));
        QCOMPARE(queue(), chain ? QStringLiteral("1:") + bill : QString());
        QCOMPARE(settlement::completeCheckout(*m_session, false, stays), settlement::CompletionOutcome::Completed);

        // the repayment: its number as the window shows it, its lines' keys likewise
        const accounts::RepaymentOpening opening = accounts::openRepayment(*m_session, {debt});
        QVERIFY2(opening.ok, qPrintable(opening.message));
        QCOMPARE(opening.number, QStringLiteral("HK202403050001") + suffix);
        settlement::addPaymentLine(branch(),
                                   accounts::repaymentTarget(*m_session, opening.workKey, opening.customer),
                                   {.method = settlement::kBankCardMethod, .amount = Money::fromFen(3000)});
        accounts::RepaymentRequest req;
        req.bills = {debt};
        req.workKey = opening.workKey;
        req.owedShown = opening.owed;
        req.cash = Money::fromFen(7000);
        const accounts::RepaymentResult repaid = accounts::repayDebts(*m_session, req);
        QVERIFY2(repaid.ok, qPrintable(repaid.message));
        QCOMPARE(repaid.number, opening.number);
        QCOMPARE(one(branch(), keys, {repaid.number}),
                 chain ? QStringLiteral("BB") : QStringLiteral("--"));
        QCOMPARE(queue(), chain ? QStringLiteral("2:") + repaid.number : QString());
        QVERIFY(accounts::uploadRepayment(*m_session, repaid.number));
        QVERIFY(accounts::uploadRepayment(*m_session, repaid.number));
        QCOMPARE(queue(), QString());

        // the head office holds each once, under the branch's numbers
        QStringList expected = chain ? QStringList{bill, repaid.number, debt} : QStringList();
        expected.sort();
        QCOMPARE(one(office(), "select coalesce(string_agg(zdjl_zdh,'/' order by zdjl_zdh),'') from zdjlkf"),
                 expected.join(u'/'));
        QCOMPARE(one(office(), "select count(*) from zdfkmxkf where zdfkmx_bh like '%\\_BJ01'"),
                 chain ? QStringLiteral("5") : QStringLiteral("0"));
        QCOMPARE(one(office(), "select count(*) from ChainApplied"),
                 chain ? QStringLiteral("2") : QStringLiteral("0"));
        QVERIFY(messages.shown().isEmpty());
    }

    // The top-up window in a chain: it opens only with the head office in
    // reach, shows the head office's card, and neither looks up nor takes a
    // top-up once the head office is out of reach; a count-card renewal it
    // refuses in a chain whatever the head office does, and tells so.
    void topUpWindowNeedsTheHeadOffice()
    {
        FakeMessages messages;
        QVERIFY(exec(office(), "update hy set hy_kye=800 where hy_bh='M001'"));
        CommandRegistry registry;
        DeskServices services;
        QList<QPointer<QWidget>> opened;
        services.openWindow = [&opened](QWidget* w) { opened << w; };
        registerAccountCommands(registry, *m_session, services);

        QVERIFY(officeReachable(false));
        QVERIFY(registry.run(QStringLiteral("mHycz")));
        QVERIFY(opened.isEmpty());
        QCOMPARE(messages.texts(), QStringList{hotel::chain::chainMsg::Disconnected});

        messages.clear();
        QVERIFY(officeReachable(true));
        QVERIFY(registry.run(QStringLiteral("mHycz")));
        QCOMPARE(opened.size(), 1);
        auto* w = qobject_cast<MemberTopUpWindow*>(opened.first().data());
        QVERIFY(w);
        w->show();
        child<QLineEdit>(w, "ebh")->setText(QStringLiteral("M001"));
        w->lookUp();
        QCOMPARE(child<QLabel>(w, "Lab_bh")->text(), QStringLiteral("M001"));
        QCOMPARE(child<QLabel>(w, "Lab_ye")->text(), QStringLiteral("800.00"));
        QVERIFY(messages.texts().isEmpty());

        QVERIFY(officeReachable(false));
        child<QLineEdit>(w, "ebh")->setText(QStringLiteral("M001"));
        w->lookUp();
        QCOMPARE(messages.texts(), QStringList{hotel::chain::chainMsg::Disconnected});
        messages.clear();
        child<QLineEdit>(w, "eje")->setText(QStringLiteral("100"));
        w->workOutCredited();
        QVERIFY(!w->confirm());
        QCOMPARE(messages.texts(), QStringList{hotel::chain::chainMsg::Disconnected});
        QCOMPARE(one(branch(), "select count(*) from hycz"), QStringLiteral("0"));
        QCOMPARE(queue(), QString());
        QVERIFY(w->isVisible());

        const char* renewals = "select (select count(*) from hyckxf)||'/'||(select count(*) from zdfkmxkf)";
        const QString before = one(branch(), renewals);
        for (const bool reachable : {false, true}) {
            QVERIFY(officeReachable(reachable));
            messages.clear();
            child<QRadioButton>(w, "check2")->click();
            child<QLineEdit>(w, "eje1")->setText(QStringLiteral("100"));
            QVERIFY(!w->confirm());
            QVERIFY(!messages.texts().isEmpty());
            QCOMPARE(messages.texts().last(), hotel::members::moneyMsg::ChainCountCards);
            QCOMPARE(one(branch(), renewals), before);
            QVERIFY(w->isVisible());
        }
        delete w;
    }

    // The member card in a chain: no find button; the card is read only with
    // the head office in reach, and pays from the head office's balance
    // (the local one stands still in a chain) under a key of the branch.
    void memberCardPaysFromTheHeadOffice()
    {
        FakeMessages messages;
        QVERIFY(exec(office(), "update hy set hy_kye=40 where hy_bh='M001'"));
        RepaymentHost host(*m_session);
        MemberCardDialog dialog(host, MemberCardDialog::Mode::FindAndPay);
        dialog.show();
        QVERIFY(child<QPushButton>(&dialog, "BtnFind")->isHidden());
        auto* ok = child<QPushButton>(&dialog, "BtnOk");
        auto* pages = child<QStackedWidget>(&dialog, "Notebook");

        QVERIFY(officeReachable(false));
        dialog.setCard(QStringLiteral("M001"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{hotel::chain::chainMsg::Disconnected});
        QCOMPARE(pages->currentIndex(), 0);

        messages.clear();
        QVERIFY(officeReachable(true));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), 2);
        QCOMPARE(child<QLabel>(&dialog, "LblKje")->text(), QStringLiteral("40.00"));
        child<QLineEdit>(&dialog, "EtCzzf")->setText(QStringLiteral("50"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{settlement::paymentMsg::balanceTooLow(Money::fromFen(4000))});
        child<QLineEdit>(&dialog, "EtCzzf")->setText(QStringLiteral("40"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(host.added.size(), 1);
        QCOMPARE(one(branch(), "select string_agg(zdfkmx_fkje||'/'||(zdfkmx_bh like '%\\_BJ01'),',') from zdfkmxkftemp"),
                 QStringLiteral("40.00/true"));

        // with the chain off the dialog offers the find button and reads the local card
        m_session->chain.mode.clear();
        MemberCardDialog local(host, MemberCardDialog::Mode::FindAndPay);
        local.show();
        QVERIFY(!child<QPushButton>(&local, "BtnFind")->isHidden());
        local.setCard(QStringLiteral("M001"));
        QTest::mouseClick(child<QPushButton>(&local, "BtnOk"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(&local, "LblKje")->text(), QStringLiteral("500.00"));
    }

    // The card is the head office's: one it holds lost or stopped is not
    // found, whatever the branch's own copy says; a usable one shows its
    // balance there, and one only the head office holds is found too.
    void memberCardByItsStateAtTheHeadOffice_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown");
        QTest::newRow("usable") << "M001" << "正常" << 2 << "40.00";
        QTest::newRow("lost") << "M001" << "挂失" << 0 << settlement::paymentMsg::NoMember;
        QTest::newRow("stopped") << "M001" << "停用" << 0 << settlement::paymentMsg::NoMember;
        QTest::newRow("only at the head office") << "H009" << "正常" << 2 << "40.00";
    }
    void memberCardByItsStateAtTheHeadOffice()
    {
        QFETCH(QString, card);
        QFETCH(QString, state);
        FakeMessages messages;
        QVERIFY(exec(office(), "update hy set hy_kye=40,hy_zt=:a1,hy_bh=:a2 where hy_bh='M001'", {state, card}));
        RepaymentHost host(*m_session);
        MemberCardDialog dialog(host, MemberCardDialog::Mode::FindAndPay);
        dialog.show();
        dialog.setCard(card);
        QTest::mouseClick(child<QPushButton>(&dialog, "BtnOk"), Qt::LeftButton);
        QTEST(child<QStackedWidget>(&dialog, "Notebook")->currentIndex(), "page");
        QTEST(messages.texts().isEmpty() ? child<QLabel>(&dialog, "LblKje")->text() : messages.last(), "shown");
    }

    // The card's balance in a chain is the head office's less the branch's
    // waiting debits, the branch read first: a waiting bill uploaded between
    // the two reads (here while the branch's read waits on the queue) is
    // then taken once, never not at all.
    void memberCardCountsAnUploadMeanwhile()
    {
        FakeMessages messages;
        QVERIFY(exec(office(), "update hy set hy_kye=40 where hy_bh='M001'"));
        QVERIFY(lume::test::insertRow(branch(), "zdfkmxkf",
                                      {{"zdfkmx_bh", "P1_BJ01"}, {"zdfkmx_zdh", "ZD1"}, {"zdfkmx_fkfs", "储值卡"},
                                       {"zdfkmx_fkje", "10"}, {"zdfkmx_hybh", "M001"}}));
        QVERIFY(exec(branch(), "insert into VirtualActionkf (VA_zdh,VA_fdbs,VA_datetime,VA_czy,VA_jzlx) "
                               "values('ZD1','BJ01','2024-03-05 10:00:00','888',1)"));
        RepaymentHost host(*m_session);
        MemberCardDialog dialog(host, MemberCardDialog::Mode::FindAndPay);
        dialog.show();
        dialog.setCard(QStringLiteral("M001"));

        std::latch locked(2);
        bool uploaded = false;
        QThread* upload = QThread::create([&] {
            {
                QSqlDatabase b = m_branch->openSecondConnection(QStringLiteral("upload-branch"));
                QSqlDatabase o = m_office->openSecondConnection(QStringLiteral("upload-office"));
                const bool holds = b.transaction() && exec(b, "lock table VirtualActionkf in access exclusive mode");
                locked.arrive_and_wait();
                uploaded = holds && test::holdUntilOthersWait(b, 1)
                           && exec(b, "delete from VirtualActionkf where VA_zdh='ZD1'")
                           && exec(o, "update hy set hy_kye=hy_kye-10 where hy_bh='M001'") && b.commit();
                if (!uploaded) b.rollback();
                b.close();
                o.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("upload-branch"));
            QSqlDatabase::removeDatabase(QStringLiteral("upload-office"));
        });
        upload->start();
        locked.arrive_and_wait();
        QTest::mouseClick(child<QPushButton>(&dialog, "BtnOk"), Qt::LeftButton);
        QVERIFY(upload->wait(30000));
        delete upload;
        QVERIFY(uploaded);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(child<QStackedWidget>(&dialog, "Notebook")->currentIndex(), 2);
        QCOMPARE(child<QLabel>(&dialog, "LblKje")->text(), QStringLiteral("30.00"));
    }

    // A debit one branch holds at the head office is spent there already:
    // the card dialog of another branch shows the balance less it.
    void cardDialogCountsAnotherBranchsPendingDebit()
    {
        FakeMessages messages;
        QVERIFY(exec(office(), "update hy set hy_kye=200 where hy_bh='M001'"));
        QVERIFY(stayWithTwoOrders(branch(), "B305", Money::fromFen(20000)).ok);
        QStringList stays;
        QString error;
        QVERIFY2(!settleForMember(*m_session, "B305", {}, &stays, &error).isEmpty(), qPrintable(error));
        QCOMPARE(one(office(), "select sum(cp_amount) from ChainPending"), QStringLiteral("30.00"));

        TestDatabase second(QStringLiteral("second branch"));
        QVERIFY(second.isValid() && seedPlanFeeAndMember(second.db())
                && exec(second.db(), "update hy set hy_lxbh='cz' where hy_bh='M001'"));
        QVERIFY(joinTheChain(second.db(), "SH02"));
        {
            auto session = test::deskSession(second.db());
            session->account.code = QStringLiteral("801");
            loadChain(*session);
            QCOMPARE(shownMayPay(*session), QStringLiteral("170.00"));
        }
        // the branch holding it shows the same: its waiting bill is the debit held
        QCOMPARE(shownMayPay(*m_session), QStringLiteral("170.00"));
        QCOMPARE(messages.texts(), QStringList());
        const QString name = hotel::chain::headOfficeConnectionName(second.db());
        if (QSqlDatabase::contains(name)) QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }

    // The text after a card payment names the head office's member (its
    // mobile) and no balance, which the head office keeps; out of its reach
    // the member is not found and the operator is told.
    void checkoutTextFromTheHeadOffice()
    {
        QTemporaryDir home;
        qputenv("LUME_HOME", home.path().toUtf8());
        test::LocalGateway gateway(200);
        QVERIFY(IniFile(home.filePath("kfSysSet.ini")).writeString("dx", "DxWgdz", gateway.base()));
        QVERIFY(exec(branch(), "update hy set hy_sj='1390000000' where hy_bh='M001'"));
        QVERIFY(exec(office(), "update hy set hy_sj='13911112222' where hy_bh='M001'"));
        m_session->sms.DxSet_QyJzdx = QStringLiteral("Y");
        m_session->sms.DxSet_Dxhz = QStringLiteral("【酒店】");
        m_session->sms.DxSet_DxQhzbs = 1;
        FakeMessages messages;
        settlement::sendCheckoutMessages(*m_session, {settlement::CardUse{"M001", Money::fromFen(3000)}});
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(gateway.targets.size(), 1);
        QCOMPARE(test::LocalGateway::queryValue(gateway.targets.first(), "destaddr"), QStringLiteral("13911112222"));
        QCOMPARE(test::LocalGateway::queryValue(gateway.targets.first(), "content"),
                 QStringLiteral("尊敬的会员,您的卡号为M001的储值卡成功消费30元【酒店】"));

        QVERIFY(officeReachable(false));
        settlement::sendCheckoutMessages(*m_session, {settlement::CardUse{"M001", Money::fromFen(3000)}});
        QCOMPARE(gateway.targets.size(), 1);
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("会员【M001】的手机号不存在或输入有误，短信通知失败！")});
        qunsetenv("LUME_HOME");
    }

    // A reprint in a chain prints the head office's cards, and none at all
    // (the operator told) while the head office is out of reach.
    void reprintReadsTheHeadOffice()
    {
        FakeMessages messages;
        QVERIFY(stayWithTwoOrders(branch(), "B305", Money::fromFen(20000)).ok);
        QStringList stays;
        QString error;
        const QString bill = settleForMember(*m_session, "B305", {}, &stays, &error);
        QVERIFY2(!bill.isEmpty(), qPrintable(error));
        QCOMPARE(settlement::completeCheckout(*m_session, false, stays), settlement::CompletionOutcome::Completed);
        const std::optional<QSqlDatabase> office = reachHeadOffice(*m_session);
        QVERIFY(office);
        const std::optional<printing::BillToPrint> there = bills::reprintOf(branch(), bill, office);
        QVERIFY(there);
        QCOMPARE(there->members.size(), 1);
        QCOMPARE(there->members.first().card + u'/' + there->members.first().balance, QStringLiteral("M001/470.00"));
        const std::optional<printing::BillToPrint> here = bills::reprintOf(branch(), bill);
        QCOMPARE(here->members.first().balance, QStringLiteral("500.00"));

        QVERIFY(officeReachable(false));
        DeskServices services;
        BillsWindow w(*m_session, services);
        w.findChild<QAction*>(QStringLiteral("NBdzd"))->trigger();
        QCOMPARE(messages.texts(), QStringList{hotel::chain::chainMsg::Disconnected});
    }

    // Two stations of one branch spend one card at once, 30.00 each, the
    // branch's own row of it no matter: the head office's 80.00 less a
    // first payment of 30.00 held there covers one; the second waits for the
    // first's lock of the card, counts its debit and is refused. The head
    // office's balance less the pending debits still refuses a third;
    // drained, its card holds 20.00, never less than nothing.
    void twoStationsSpendOneCard()
    {
        lume::test::StationMessages messages;
        QVERIFY(exec(office(), "update hy set hy_kye=80 where hy_bh='M001'"));
        QVERIFY(exec(branch(), "update hy set hy_kye=5000 where hy_bh='M001'"));
        const QStringList rooms{QStringLiteral("B305"), QStringLiteral("B306"), QStringLiteral("B303")};
        for (const QString& room : rooms) QVERIFY(stayWithTwoOrders(branch(), room, Money::fromFen(20000)).ok);
        QVERIFY(stayWithTwoOrders(branch(), "B307", Money::fromFen(20000)).ok);
        QStringList stays;
        QString error;
        QVERIFY2(!settleForMember(*m_session, "B307", {}, &stays, &error).isEmpty(), qPrintable(error));
        QCOMPARE(one(office(), "select sum(cp_amount) from ChainPending"), QStringLiteral("30.00"));
        std::latch ready(2);
        std::atomic_bool holding{false};
        QString bills[2], errors[2];
        QVERIFY(test::runStations(*m_branch, 2, [&](int i, QSqlDatabase db) {
            auto session = test::deskSession(db);
            session->account.code = QStringLiteral("80%1").arg(i + 1);
            loadChain(*session);
            QStringList stays;
            ready.arrive_and_wait();
            // the first to reach its commit holds it until the other waits on a lock
            bills[i] = settleForMember(
                *session, rooms.at(i),
                [&holding, db](QSqlQuery&) {
                    if (!holding.exchange(true)) test::holdUntilAnotherWaits(db);
                },
                &stays, &errors[i]);
            const QString office = hotel::chain::headOfficeConnectionName(db);
            if (QSqlDatabase::contains(office)) QSqlDatabase::database(office, false).close();
            QSqlDatabase::removeDatabase(office);
        }));
        QCOMPARE(int(bills[0].isEmpty()) + int(bills[1].isEmpty()), 1);
        QCOMPARE(errors[0] + errors[1], settlement::checkoutMsg::BalanceTooLow);
        QCOMPARE(one(branch(), "select count(*) from VirtualActionkf"), QStringLiteral("2"));

        QVERIFY(settleForMember(*m_session, rooms.at(2), {}, &stays, &error).isEmpty());
        QCOMPARE(error, settlement::checkoutMsg::BalanceTooLow);
        QVERIFY(hotel::chain::drainQueue(chainUpload(*m_session)));
        QCOMPARE(queue(), QString());
        QCOMPARE(one(office(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("20.00"));
        QCOMPARE(one(office(), "select count(*) from ChainPending"), QStringLiteral("0"));
        // with nothing waiting the head office's 20.00 is what the card pays from
        QVERIFY(exec(branch(), "delete from zdfkmxkftemp"));
        QVERIFY(settleForMember(*m_session, rooms.at(2), {}, &stays, &error).isEmpty());
        QCOMPARE(error, settlement::checkoutMsg::BalanceTooLow);
    }

    // Two branches settle with one card at once (30.00 each of the 40.00 the
    // head office holds), released together: the head office decides at
    // commit, one settles and the other is told the balance is too low,
    // whether the checkout completions upload at once or the rows wait;
    // once all is uploaded the card holds 10.00.
    void twoBranchesSettleOneCardAtOnce_data()
    {
        QTest::addColumn<bool>("uploadAtOnce");
        QTest::newRow("uploads waiting") << false;
        QTest::newRow("uploads at once") << true;
    }
    void twoBranchesSettleOneCardAtOnce()
    {
        QFETCH(bool, uploadAtOnce);
        lume::test::StationMessages messages;
        QVERIFY(exec(office(), "update hy set hy_kye=40 where hy_bh='M001'"));
        TestDatabase second(QStringLiteral("second branch"));
        QVERIFY(second.isValid() && seedPlanFeeAndMember(second.db())
                && exec(second.db(), "update hy set hy_lxbh='cz' where hy_bh='M001'"));
        QVERIFY(joinTheChain(second.db(), "SH02"));
        const TestDatabase* branches[2] = {m_branch.get(), &second};
        for (const TestDatabase* b : branches) QVERIFY(stayWithTwoOrders(b->db(), "B305", Money::fromFen(20000)).ok);
        std::latch ready(2);
        QString bills[2], errors[2];
        bool completed[2] = {false, false};
        QVERIFY(test::runStations(*m_office, 2, [&](int i, QSqlDatabase) {
            const QString name = QStringLiteral("settling_branch_%1").arg(i);
            {
                QSqlDatabase db = branches[i]->openSecondConnection(name);
                auto session = test::deskSession(db);
                session->account.code = QStringLiteral("80%1").arg(i + 1);
                loadChain(*session);
                QStringList stays;
                ready.arrive_and_wait();
                bills[i] = settleForMember(*session, QStringLiteral("B305"), {}, &stays, &errors[i]);
                if (!bills[i].isEmpty() && uploadAtOnce)
                    completed[i] = settlement::completeCheckout(*session, false, stays)
                                   == settlement::CompletionOutcome::Completed;
                const QString office = hotel::chain::headOfficeConnectionName(db);
                if (QSqlDatabase::contains(office)) QSqlDatabase::database(office, false).close();
                QSqlDatabase::removeDatabase(office);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }));
        QCOMPARE(int(bills[0].isEmpty()) + int(bills[1].isEmpty()), 1);
        QCOMPARE(errors[0] + errors[1], settlement::checkoutMsg::BalanceTooLow);
        QCOMPARE(int(completed[0]) + int(completed[1]), uploadAtOnce ? 1 : 0);
        QVERIFY(Money::parse(one(office(), "select hy_kye from hy where hy_bh='M001'")) >= Money());
        for (const TestDatabase* b : branches) {
            auto session = test::deskSession(b->db());
            loadChain(*session);
            QVERIFY(hotel::chain::drainQueue(chainUpload(*session)));
        }
        const QString name = hotel::chain::headOfficeConnectionName(second.db());
        if (QSqlDatabase::contains(name)) QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(one(office(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("10.00"));
        QCOMPARE(one(office(), "select count(*) from ChainPending"), QStringLiteral("0"));
    }

    // The monitor lists the cards the head office holds below zero, and its
    // bind command, after a question, makes the head office take a database
    // it refused for another's branch id.
    void monitorListsOverdrawnCardsAndBinds()
    {
        FakeMessages messages;
        QVERIFY(exec(office(), "update hy set hy_kye=-60 where hy_bh='M001'"));
        QVERIFY(exec(office(), "insert into ChainBinding (cbd_fdbs,cbd_token) values('BJ01','another database')"));
        const hotel::members::MoneyResult topUp = hotel::members::topUpMember(
            branch(), hotel::members::TopUpRequest{"M001", Money::fromFen(10000), Money::fromFen(10000), "现金", "888",
                                                   "zdfkmxkf", Clock::now(), chainQueue(*m_session)});
        QVERIFY(topUp.done);
        auto* monitor = new ChainMonitorWindow(*m_session);
        monitor->show();
        QCOMPARE(monitor->overdrawnLabel->text(), QStringLiteral("M001 王会员 -60.00"));
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), (QStringList{hotel::chain::chainMsg::OtherDatabase.arg("BJ01"),
                                                QStringLiteral("上传失败，请重试！")}));
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("1"));

        messages.clear();
        messages.queueAnswers({MsgNo});
        QTest::mouseClick(monitor->bindButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{hotel::chain::chainMsg::BindQuestion.arg("BJ01")});
        QCOMPARE(one(office(), "select cbd_token from ChainBinding"), QStringLiteral("another database"));
        messages.clear();
        messages.queueAnswers({MsgYes});
        QTest::mouseClick(monitor->bindButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), (QStringList{hotel::chain::chainMsg::BindQuestion.arg("BJ01"),
                                                hotel::chain::chainMsg::Bound}));
        messages.clear();
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("上传完成！")});
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("0"));
        QCOMPARE(monitor->overdrawnLabel->text(), QStringLiteral("无"));
        QCOMPARE(one(office(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("40.00"));
        monitor->close();
    }

    // A negative top-up in a chain takes only what the head office holds
    // less the branch's waiting debits.
    void negativeTopUpAgainstTheHeadOffice()
    {
        FakeMessages messages;
        QVERIFY(exec(office(), "update hy set hy_kye=50 where hy_bh='M001'"));
        QVERIFY(stayWithTwoOrders(branch(), "B305", Money::fromFen(20000)).ok);
        QStringList stays;
        QString error;
        QVERIFY2(!settleForMember(*m_session, "B305", {}, &stays, &error).isEmpty(), qPrintable(error));
        const auto takeBack = [this](const char* amount) {
            return hotel::members::topUpMember(
                branch(), hotel::members::TopUpRequest{"M001", Money::parse(amount), Money::parse(amount), "现金", "888",
                                                       "zdfkmxkf", Clock::now(), chainQueue(*m_session)});
        };
        QVERIFY(!takeBack("-20.01").done);
        QCOMPARE(one(branch(), "select count(*) from hycz"), QStringLiteral("0"));
        const hotel::members::MoneyResult r = takeBack("-20.00");
        QVERIFY2(r.done, qPrintable(r.message));
        // the waiting take-back counts as well
        QVERIFY(!takeBack("-0.01").done);
        QVERIFY(hotel::chain::drainQueue(chainUpload(*m_session)));
        QCOMPARE(one(office(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("0.00"));
    }

    // The chain off: the monitor says so, shows nothing else and uploads nothing.
    void monitorWithTheChainOff()
    {
        FakeMessages messages;
        m_session->chain.mode.clear();
        auto* monitor = new ChainMonitorWindow(*m_session);
        monitor->show();
        QCOMPARE(monitor->stateLabel->text(), QStringLiteral("未启用"));
        for (QLabel* l : {monitor->serverLabel, monitor->branchLabel, monitor->linkLabel, monitor->countLabel})
            QCOMPARE(l->text(), QString());
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QVERIFY(messages.shown().isEmpty());
        monitor->close();
    }
};

LUME_TEST_MAIN(ChainBranchTest)
#include "test_chainbranch.moc"

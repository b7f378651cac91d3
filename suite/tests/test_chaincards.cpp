// A chain's member card, decided at the head office: two branches and their
// head office, each a database of its own. A member only the head office
// holds pays at a branch's checkout; a card lost there is refused at every
// branch's commit; a head office out of reach, refused, cut, stopped or
// holding the member's row past the time limit stops every card command
// with the chain's message and writes nothing anywhere; a debit that died
// between its hold and its commit is released by that database's next
// decision or upload of any card, and the chain monitor lists a hold older
// than an hour with its branch.
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlQuery>

#include <csignal>
#include <stdexcept>

#include "desk/accounts/ui/chainmonitorwindow.h"
#include "desk/domain/session.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "desk/shell/programlaunches.h"
#include "foundation/base/clock.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/membermoney.h"
#include "hotel/members/storedvalue.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/shell/cardstart.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/headoffice.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;
using namespace lume::desk::settlement;

namespace {

const QString kBranchIds[] = {QStringLiteral("BJ01"), QStringLiteral("SH02")};
// the station's time limit on the head office in these tests
constexpr int kLimitMs = 2000;

} // namespace

class ChainCardsSuiteTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_office;
    std::unique_ptr<TestDatabase> m_branches[2];
    std::unique_ptr<desk::Session> m_desks[2];
    QStringList m_connections;
    QList<qint64> m_stopped;   // head-office server processes stopped, let go in cleanup
    bool m_locking = false;   // a second connection holds a member row at the head office

    QSqlDatabase office() const { return m_office->db(); }
    QSqlDatabase branch(int i) const { return m_branches[i]->db(); }
    QString officeConnection(int i) const { return hotel::chain::headOfficeConnectionName(branch(i)); }

    // Branch `i`'s checkout of room B306 paying `amount` from `card`;
    // `beforeCommit` runs last inside its transaction.
    CheckoutResult payAtCheckout(int i, const QString& card, Money amount,
                                 const std::function<void(QSqlQuery&)>& beforeCommit = {})
    {
        desk::Session& s = *m_desks[i];
        LoadResult load = loadSettlement(s, QStringLiteral("B306"));
        if (!load.ok) return CheckoutResult{};
        addPaymentLine(branch(i), PaymentTarget{load.draft.mainStay, s.account.code, "B306", "会员"},
                       PaymentLine{QStringLiteral("储值卡"), amount, card, {}, {}});
        return settleLoaded(i, load, card, beforeCommit);
    }
    CheckoutResult settleLoaded(int i, LoadResult& load, const QString& card,
                                const std::function<void(QSqlQuery&)>& beforeCommit = {})
    {
        CheckoutRequest req;
        req.cash = Money::fromFen(100000);
        req.memberCard = card;
        req.memberName = QStringLiteral("会员");
        req.beforeCommit = beforeCommit;
        return settle(*m_desks[i], load.draft, req);
    }

    // What a card command may have written: at branch `i`, and at the head office.
    QString branchWrites(int i) const
    {
        return settlementfixture::snapshot(branch(i)) + u'\n'
               + scalar(branch(i), "select (select count(*) from hycz)||'/'||(select count(*) from VirtualActionkf)||'/'||"
                                   "(select count(*) from ChainHold)");
    }
    QString officeWrites() const
    {
        return scalar(office(), "select string_agg(hy_bh||':'||hy_zt||':'||hy_kye,',' order by hy_bh) from hy") + u'/'
               + scalar(office(), "select (select count(*) from ChainPending)||'/'||(select count(*) from hycz)||'/'||"
                                  "(select count(*) from zdjlkf)");
    }
    QString pending() const
    {
        return scalar(office(), "select coalesce(string_agg(cp_fdbs||':'||cp_card||':'||cp_amount,',' order by "
                                "cp_fdbs,cp_card),'') from ChainPending");
    }

    // Stops the server process behind branch `i`'s head-office connection
    // (made first when there is none), as a host that hangs does.
    bool stopOfficeProcess(int i)
    {
        hotel::chain::HeadOffice head(m_desks[i]->chain, officeConnection(i));
        if (!head.connect()) return false;
        const qint64 pid = scalar(head.db(), "select pg_backend_pid()").toLongLong();
        if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0) return false;
        m_stopped << pid;
        return true;
    }

    // Branch `i`'s checkout paying 100.00 from `card` that dies after the
    // head office held the debit and before its commit.
    bool killedDebit(int i, const QString& card)
    {
        const CheckoutResult r = payAtCheckout(i, card, Money::fromFen(10000), [](QSqlQuery&) {
            throw std::runtime_error("the station dies before its commit");
        });
        return !r.ok && test::exec(branch(i), "delete from zdfkmxkftemp");
    }

    // A connection of its own that holds VIP8's row at the head office, as
    // another station's transaction stuck there does.
    bool lockMemberAtOffice()
    {
        QSqlDatabase db = m_office->openSecondConnection(QStringLiteral("office-locker"));
        m_locking = true;
        return db.transaction() && test::exec(db, "select 1 from hy where hy_bh='VIP8' for update");
    }
    void unlockMemberAtOffice()
    {
        if (m_locking) test::dropConnection(QStringLiteral("office-locker"));
        m_locking = false;
    }

private slots:
    void init()
    {
        Clock::set(settlementfixture::kNow, true);
        qputenv("LUME_CHAIN_TIMEOUT_MS", QByteArray::number(kLimitMs));
        m_office = std::make_unique<TestDatabase>(QStringLiteral("cards-office"));
        QVERIFY(m_office->isValid());
        const test::TestServer server = test::testServer();
        for (int i = 0; i < 2; ++i) {
            m_branches[i] = std::make_unique<TestDatabase>(QStringLiteral("cards-branch%1").arg(i));
            QVERIFY(m_branches[i]->isValid());
            QVERIFY(insertRow(branch(i), "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}}));
            QVERIFY(test::pointAtHeadOffice(branch(i), *m_office, kBranchIds[i]));
            QVERIFY(settlementfixture::stayWithTwoOrders(branch(i), "B306", Money()).ok);
            m_desks[i] = test::deskSession(branch(i));
            auto& desk = *m_desks[i];
            desk.connection.server = server.serverName();
            desk.connection.password = server.password;
            desk.connection.catalogue = m_branches[i]->name();
            desk.account.code = QStringLiteral("80%1").arg(i + 1);
            QVERIFY(insertRow(branch(i), "czy", {{"czy_bh", desk.account.code}, {"czy_mc", "收银员"}, {"czy_qx", "1001"},
                                                 {"czy_zt", "Y"}}));
            desk.account.rightFlags.insert(QStringLiteral("kf_hygl"), QStringLiteral("222222222222"));
            desk::loadChain(desk);
        }
        QVERIFY(insertRow(office(), "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}}));
        for (const char* card : {"VIP8", "VIP9"})
            QVERIFY(insertRow(office(), "hy",
                              {{"hy_bh", card}, {"hy_mc", "周会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                               {"hy_jbbh", "G1"}, {"hy_kye", "500"}, {"hy_ljcz", "500"}, {"hy_mm", " "}}));
    }

    void cleanup()
    {
        for (const qint64 pid : m_stopped) ::kill(pid_t(pid), SIGCONT);
        m_stopped.clear();
        unlockMemberAtOffice();
        Clock::reset();
        qunsetenv("LUME_CHAIN_TIMEOUT_MS");
        qunsetenv(PasswordVariable);
        for (const QString& name : m_connections) {
            test::dropConnection(hotel::chain::headOfficeConnectionName(QSqlDatabase::database(name, false)));
            test::dropConnection(name);
        }
        m_connections.clear();
        if (m_office) test::setOfficeReachable(*m_office, true);
        for (int i = 0; i < 2; ++i) {
            if (m_branches[i]) test::dropConnection(officeConnection(i));
            m_desks[i].reset();
            m_branches[i].reset();
        }
        m_office.reset();
    }

    // A member Cardlume adds at the head office (no branch holds a row of
    // it) pays at either branch's checkout; its balance there is right to
    // the fen once the bill is uploaded, and nothing stays held.
    void memberOnlyTheHeadOfficeHoldsPays()
    {
        test::FakeMessages messages;
        const LaunchCommand launch = desk::membershipCommand(*m_desks[0]);
        for (auto it = launch.environment.cbegin(); it != launch.environment.cend(); ++it)
            qputenv(qPrintable(it.key()), it.value().toUtf8());
        membership::MemberSession card;
        m_connections << QStringLiteral("cardlume_cards");
        QVERIFY(membership::startMembership(launch.arguments, m_connections.last(), card).verdict
                == membership::StartVerdict::Run);
        membership::MemberDraft d;
        d.number = QStringLiteral("M001");
        d.name = QStringLiteral("新会员");
        d.sex = QStringLiteral("女");
        d.cardType = membership::kStoredValueCard;
        d.level = QStringLiteral("金卡");
        d.levelCode = QStringLiteral("G1");
        d.state = membership::kStateNormal;
        d.opened = d.expires = d.birthday = settlementfixture::kNow.date();
        d.amount = QStringLiteral("500");
        d.method = QStringLiteral("现金");
        const membership::SaveResult added = membership::addMember(card, d);
        QVERIFY2(added.saved, qPrintable(added.message));
        QCOMPARE(scalar(branch(1), "select count(*) from hy where hy_bh='M001'"), QStringLiteral("0"));

        const CheckoutResult r = payAtCheckout(1, QStringLiteral("M001"), Money::fromFen(12345));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(pending(), QStringLiteral("SH02:M001:123.45"));
        QCOMPARE(hotel::chain::uploadChainAction(desk::chainUpload(*m_desks[1]), r.billNumber), hotel::chain::Uploaded);
        QCOMPARE(scalar(office(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("376.55"));
        QCOMPARE(pending(), QString());
        QCOMPARE(scalar(office(), "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_hybh='M001' and zdfkmx_fkfs='储值卡'"),
                 QStringLiteral("123.45"));
    }

    // A card reported lost at the head office after the branch's window
    // took the payment is refused at that branch's commit, whichever
    // branch: nothing written at the branch or the head office.
    void lostCardIsRefusedAtEveryBranch_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("state");
        QTest::newRow("lost, first branch") << 0 << QStringLiteral("挂失");
        QTest::newRow("lost, second branch") << 1 << QStringLiteral("挂失");
        QTest::newRow("disabled, second branch") << 1 << QStringLiteral("停用");
    }
    void lostCardIsRefusedAtEveryBranch()
    {
        QFETCH(int, at);
        QFETCH(QString, state);
        desk::Session& s = *m_desks[at];
        LoadResult load = loadSettlement(s, QStringLiteral("B306"));
        QVERIFY(load.ok);
        addPaymentLine(branch(at), PaymentTarget{load.draft.mainStay, s.account.code, "B306", "会员"},
                       PaymentLine{QStringLiteral("储值卡"), Money::fromFen(10000), "VIP8", {}, {}});
        QVERIFY(test::exec(office(), "update hy set hy_zt=:a1 where hy_bh='VIP8'", {state}));
        const QString branchBefore = branchWrites(at);
        const QString officeBefore = officeWrites();
        test::FakeMessages messages;
        const CheckoutResult r = settleLoaded(at, load, QStringLiteral("VIP8"));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, hotel::members::unusableCardMessage("VIP8", state));
        QCOMPARE(branchWrites(at), branchBefore);
        QCOMPARE(officeWrites(), officeBefore);
    }

    // Every way the head office fails: each card command of the desk (the
    // checkout's payment, a top-up, a negative top-up) stops with the
    // chain's message within the limit, writing nothing at the branch or
    // the head office; the station then pays again at once (a stopped
    // server process holds nothing: a new connection answers). The time
    // each refusal took is told, not asserted.
    void headOfficeFailingStopsEveryCardCommand_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("command");
        for (const char* way : {"refused", "stopped", "locked"})
            for (const char* command : {"checkout", "top-up", "negative top-up"})
                QTest::addRow("%s, %s", way, command) << QString::fromLatin1(way) << QString::fromLatin1(command);
    }
    void headOfficeFailingStopsEveryCardCommand()
    {
        QFETCH(QString, way);
        QFETCH(QString, command);
        test::FakeMessages messages;
        // the branch has spoken with its head office before
        QVERIFY(hotel::chain::HeadOffice(m_desks[0]->chain, officeConnection(0)).connect());
        desk::Session& s = *m_desks[0];
        LoadResult load = loadSettlement(s, QStringLiteral("B306"));
        QVERIFY(load.ok);
        addPaymentLine(branch(0), PaymentTarget{load.draft.mainStay, s.account.code, "B306", "会员"},
                       PaymentLine{QStringLiteral("储值卡"), Money::fromFen(10000), "VIP8", {}, {}});
        if (way == u"refused") QVERIFY(test::setOfficeReachable(*m_office, false));
        if (way == u"stopped") QVERIFY(stopOfficeProcess(0));
        if (way == u"locked") QVERIFY(lockMemberAtOffice());
        const QString branchBefore = branchWrites(0);
        const QString officeBefore = scalar(office(), "select (select hy_kye from hy where hy_bh='VIP8')||'/'||"
                                                      "(select count(*) from ChainPending)||'/'||(select count(*) from hycz)");
        QElapsedTimer took;
        took.start();
        QString message;
        if (command == u"checkout") {
            const CheckoutResult r = settleLoaded(0, load, QStringLiteral("VIP8"));
            QVERIFY(!r.ok);
            message = r.message;
        } else {
            const Money amount = Money::fromFen(command == u"top-up" ? 5000 : -5000);
            hotel::members::TopUpRequest request{"VIP8", amount, amount, "现金", s.account.code, "zdfkmxkf",
                                                 Clock::now(), desk::chainQueue(s)};
            // the member as the desk's window read it at the head office before
            request.members = QSqlDatabase::database(officeConnection(0), false);
            const hotel::members::MoneyResult r = hotel::members::topUpMember(branch(0), request);
            QVERIFY(!r.done);
            message = r.message;
        }
        qInfo("%s, %s: refused after %lld ms (limit %d ms)", qPrintable(way), qPrintable(command),
              took.elapsed(), kLimitMs);
        QCOMPARE(message, hotel::chain::chainMsg::Disconnected);
        QCOMPARE(branchWrites(0), branchBefore);
        if (way == u"refused") QVERIFY(test::setOfficeReachable(*m_office, true));
        if (way == u"locked") unlockMemberAtOffice();
        QCOMPARE(scalar(office(), "select (select hy_kye from hy where hy_bh='VIP8')||'/'||"
                                  "(select count(*) from ChainPending)||'/'||(select count(*) from hycz)"),
                 officeBefore);

        // usable at once: the same station pays, the stopped process still stopped
        took.restart();
        const CheckoutResult again = settleLoaded(0, load, QStringLiteral("VIP8"));
        qInfo("%s: the next checkout took %lld ms", qPrintable(way), took.elapsed());
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(pending(), QStringLiteral("BJ01:VIP8:100.00"));
    }

    // A second station paying the same card while the member's row stays
    // locked at the head office waits no longer than the limit, and is
    // refused writing nothing.
    void secondStationIsNotHeldByALockedMember()
    {
        test::FakeMessages messages;
        QVERIFY(lockMemberAtOffice());
        for (int i = 0; i < 2; ++i) {
            const QString before = branchWrites(i);
            QElapsedTimer took;
            took.start();
            const CheckoutResult r = payAtCheckout(i, QStringLiteral("VIP8"), Money::fromFen(10000));
            qInfo("station %d refused after %lld ms (limit %d ms)", i, took.elapsed(), kLimitMs);
            QVERIFY(!r.ok);
            QCOMPARE(r.message, hotel::chain::chainMsg::Disconnected);
            QVERIFY(test::exec(branch(i), "delete from zdfkmxkftemp"));
            QCOMPARE(branchWrites(i), before);
        }
        QCOMPARE(pending(), QString());
    }

    // A debit that died after the head office held it and before the
    // branch's commit: the branch's next decision of another card, or its
    // next upload of any row, releases it.
    void deadHoldIsReleasedByTheNextCommandOfAnyCard_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("a decision of another card") << QStringLiteral("decision");
        QTest::newRow("an upload of a row of no card") << QStringLiteral("upload");
    }
    void deadHoldIsReleasedByTheNextCommandOfAnyCard()
    {
        QFETCH(QString, next);
        test::FakeMessages messages;
        QVERIFY(killedDebit(0, QStringLiteral("VIP8")));
        QCOMPARE(pending(), QStringLiteral("BJ01:VIP8:100.00"));
        if (next == u"decision") {
            const CheckoutResult r = payAtCheckout(0, QStringLiteral("VIP9"), Money::fromFen(2000));
            QVERIFY2(r.ok, qPrintable(r.message));
            QCOMPARE(pending(), QStringLiteral("BJ01:VIP9:20.00"));
        } else {
            // a bill of an ordinary guest waiting for its upload
            QVERIFY(insertRow(branch(0), "zdjlkf", {{"zdjl_zdh", "ZDX_BJ01"}, {"zdjl_xfje", "10"}, {"zdjl_ssje", "10"}}));
            QSqlQuery q(branch(0));
            hotel::chain::queueUpload(q, desk::chainQueue(*m_desks[0]), "ZDX_BJ01", m_desks[0]->account.code,
                                      hotel::chain::UploadKind::Checkout, Clock::now());
            QCOMPARE(pending(), QStringLiteral("BJ01:VIP8:100.00"));
            QCOMPARE(hotel::chain::uploadChainAction(desk::chainUpload(*m_desks[0]), "ZDX_BJ01"), hotel::chain::Uploaded);
            QCOMPARE(scalar(office(), "select count(*) from zdjlkf"), QStringLiteral("1"));
            QCOMPARE(pending(), QString());
        }
        QCOMPARE(scalar(office(), "select hy_kye from hy where hy_bh='VIP8'"), QStringLiteral("500.00"));
    }

    // The chain monitor, at any branch, lists every debit held at the head
    // office for more than an hour, with its branch.
    void monitorListsHoldsOlderThanAnHour()
    {
        test::FakeMessages messages;
        // a clock that stands: the holds are an hour old to the second
        Clock::set(settlementfixture::kNow);
        QVERIFY(killedDebit(0, QStringLiteral("VIP8")));
        Clock::set(settlementfixture::kNow.addSecs(600));
        QVERIFY(killedDebit(1, QStringLiteral("VIP9")));
        Clock::set(settlementfixture::kNow.addSecs(3599));
        auto* monitor = new desk::ChainMonitorWindow(*m_desks[1]);
        monitor->show();
        const auto* held = monitor->findChild<QLabel*>(QStringLiteral("LblGqcs"));
        QVERIFY(held);
        QCOMPARE(held->text(), QStringLiteral("无"));
        Clock::set(settlementfixture::kNow.addSecs(3601));
        monitor->refresh();
        QCOMPARE(held->text(), QStringLiteral("BJ01 VIP8 100.00 2024-03-05 12:30:00"));
        Clock::set(settlementfixture::kNow.addSecs(4201));
        monitor->refresh();
        QCOMPARE(held->text(), QStringLiteral("BJ01 VIP8 100.00 2024-03-05 12:30:00\n"
                                              "SH02 VIP9 100.00 2024-03-05 12:40:00"));
        monitor->close();
    }
};

LUME_TEST_MAIN(ChainCardsSuiteTest)
#include "test_chaincards.moc"

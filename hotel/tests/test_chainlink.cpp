// The chain link: queue rows written with their operation, the replay into a
// head-office database on the same server, exactly once across a station
// that dies between the head office's commit and the local delete, a head
// office out of reach, a failing step, and the queue drained in order.
#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>
#include <barrier>
#include <latch>
#include <thread>

#include "foundation/db/datacontrol.h"
#include "foundation/db/pghandle.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/membermoney.h"
#include "testsupport/fakemessages.h"
#include "testsupport/headoffice.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::chain;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 30, 0));

// Member A1 of level G, whose plan earns 5 points a bill, in both databases;
// at the head office it holds 200.00 and 10 points.
bool seedMember(const QSqlDatabase& db, const QString& balance)
{
    // the plan, then its level, then the member naming it
    return insertRow(db, "hyjf",
                     {{"hyjf_bh", "F1"}, {"Hyjf_mc", "每单"}, {"Hyjf_zt", "Y"}, {"Hyjf_jffs", "X"}, {"Hyjf_je", "0"},
                      {"Hyjf_cs", "5"}})
           && insertRow(db, "hyjb", {{"hyjb_bh", "G"}, {"hyjb_mc", "金卡"}, {"hyjb_jffa", "F1"}})
           && insertRow(db, "hy",
                        {{"hy_bh", "A1"}, {"hy_mc", "甲会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                         {"hy_jbbh", "G"}, {"hy_kye", balance}, {"hy_ljcz", "0"}, {"hy_jf", "10"}, {"hy_xfje", "0"},
                         {"hy_xfcs", "0"}});
}

// A member's settled bill `bill` of 100.00, `card` of it from the card (no
// card line for 0) and the rest in cash; the lines' keys carry `tag`, as
// keys drawn in another database differ.
bool seedBill(const QSqlDatabase& db, const QString& bill, const QString& card = QStringLiteral("60"),
              const QString& tag = QString())
{
    const Money fromCard = Money::parse(card);
    return insertRow(db, "zdjlkf",
                     {{"zdjl_zdh", bill}, {"zdjl_ctbh", "B301"}, {"zdjl_xfje", "100"}, {"zdjl_ssje", "100"},
                      {"zdjl_hybh", "A1"}, {"zdjl_hyxm", "甲会员"}, {"zdjl_ldsj", "2024-03-05 10:00:00"}})
           && (fromCard.isZero()
               || insertRow(db, "zdfkmxkf",
                            {{"zdfkmx_bh", bill + tag + "-1"}, {"zdfkmx_zdh", bill}, {"zdfkmx_fkfs", "储值卡"},
                             {"zdfkmx_fkje", card}, {"zdfkmx_hybh", "A1"}}))
           && insertRow(db, "zdfkmxkf",
                        {{"zdfkmx_bh", bill + tag + "-2"}, {"zdfkmx_zdh", bill}, {"zdfkmx_fkfs", "现金"},
                         {"zdfkmx_fkje", (Money::fromFen(10000) - fromCard).toString()}, {"zdfkmx_hybh", " "}});
}

// A reverse checkout as the branch commits it: the bill and its lines gone, a row queued.
bool reverseBill(const QSqlDatabase& db, const ChainSettings& settings, const QString& bill, const QDateTime& at)
{
    QSqlQuery q(db);
    try {
        mustExec(q, QStringLiteral("delete from zdfkmxkf where zdfkmx_zdh=:a1"), {bill});
        mustExec(q, QStringLiteral("delete from zdjlkf where zdjl_zdh=:a1"), {bill});
        queueUpload(q, ChainQueue{settings, kDeskQueue}, bill, QStringLiteral("888"), UploadKind::Reverse, at);
    } catch (const DbError&) {
        return false;
    }
    return true;
}

// Closes and forgets the head-office connection of a branch connection.
void dropHeadOfficeConnection(const QSqlDatabase& branch)
{
    const QString name = headOfficeConnectionName(branch);
    if (QSqlDatabase::contains(name)) QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

// Every kind of row the replay knows: each has a failure text of its own.
QList<int> replayedKinds()
{
    QList<int> kinds;
    for (int kind = 1; failureText(kind) != chainMsg::UnknownKindFailed; ++kind) kinds << kind;
    return kinds;
}

// A row of `kind` queued in `queue` at the branch with what it changes, and
// the head office's count that is 1 once the row's effects reached it
// (bound to the row's number); no number for a kind without a fixture here.
// The rest of the branch's queue is empty.
struct StagedRow {
    QString number;
    QString arrivedSql;
};
StagedRow stageRow(int kind, const QSqlDatabase& local, const ChainQueue& queue)
{
    QSqlQuery q(local);
    try {
        switch (kind) {
        case int(UploadKind::Checkout):
            if (!seedBill(local, "ZD2")) return {};
            queueUpload(q, queue, "ZD2", "888", UploadKind::Checkout, kNow);
            return {"ZD2", "select count(*) from zdjlkf where zdjl_zdh=:a1"};
        case int(UploadKind::Repayment):
            if (!insertRow(local, "zdjlkf", {{"zdjl_zdh", "GZ1"}, {"zdjl_qkje", "0"}, {"zdjl_hybh", "A1"}})
                || !insertRow(local, "zdjlkf", {{"zdjl_zdh", "HK1"}, {"zdjl_ssje", "80"}, {"zdjl_hybh", "A1"}})
                || !insertRow(local, "zdfkmxkf",
                              {{"zdfkmx_bh", "P1"}, {"zdfkmx_zdh", "HK1"}, {"zdfkmx_fkfs", "储值卡"},
                               {"zdfkmx_fkje", "80"}, {"zdfkmx_hybh", "A1"}}))
                return {};
            queueUpload(q, queue, "HK1", "888", UploadKind::Repayment, kNow, {"GZ1"});
            return {"HK1", "select count(*) from zdjlkf where zdjl_zdh=:a1"};
        case int(UploadKind::TopUp): {
            const hotel::members::MoneyResult done = hotel::members::topUpMember(
                local, {QStringLiteral("A1"), Money::parse("24.57"), Money::parse("24.57"), QStringLiteral("现金"),
                        QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow, queue});
            if (!done.done) return {};
            return {done.id, "select count(*) from hycz where hycz_id=:a1"};
        }
        case int(UploadKind::Reverse): {
            // a bill the desk settled and sent, then reversed
            UploadContext sent;
            sent.local = local;
            sent.queue = ChainQueue{queue.settings, kDeskQueue};
            sent.rereads = 0;
            if (!seedBill(local, "ZD9")) return {};
            queueUpload(q, sent.queue, "ZD9", "888", UploadKind::Checkout, kNow);
            if (uploadChainAction(sent, "ZD9") != Uploaded || !exec(local, "delete from zdfkmxkf where zdfkmx_zdh='ZD9'")
                || !exec(local, "delete from zdjlkf where zdjl_zdh='ZD9'"))
                return {};
            queueUpload(q, queue, "ZD9", "888", UploadKind::Reverse, kNow.addSecs(60));
            return {"ZD9", "select 1-count(*) from zdjlkf where zdjl_zdh=:a1"};
        }
        default: return {};
        }
    } catch (const DbError&) {
        return {};
    }
}

// The server process of `con`'s session as the connection knows it, asking
// nothing: 0 when closed.
int sessionProcess(const QSqlDatabase& con)
{
    return con.isOpen() ? PQbackendPID(pgConnection(con.driver())) : 0;
}

// Runs the event loop until the kept connection `con` is open on a session
// other than `pid`'s, as after the station found its end and the head office
// again (what the desk's event loop does between two commands).
bool madeAgainWhileIdle(const QSqlDatabase& con, int pid)
{
    return QTest::qWaitFor([&] { return sessionProcess(con) > 0 && sessionProcess(con) != pid; });
}

} // namespace

class ChainLinkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_local, m_office;
    ChainSettings m_settings;

    QSqlDatabase local() const { return m_local->db(); }
    QSqlDatabase office() const { return m_office->db(); }
    UploadContext context(const QSqlDatabase& db = {}, const QString& table = kDeskQueue) const
    {
        UploadContext c;
        c.local = db.isValid() ? db : local();
        c.queue = ChainQueue{m_settings, table};
        c.rereads = 0;
        if (table == kMembershipQueue) {
            c.paymentTable.clear();
            c.topUpsOnly = true;
        }
        return c;
    }
    bool queue(const QString& number, UploadKind kind, const QDateTime& at = kNow, const QSqlDatabase& db = {})
    {
        QSqlQuery q(db.isValid() ? db : local());
        try {
            queueUpload(q, ChainQueue{m_settings, kDeskQueue}, number, QStringLiteral("888"), kind, at);
        } catch (const DbError&) {
            return false;
        }
        return true;
    }
    // The branch database as it stands, copied into another, as a copy made
    // beside it or a backup later restored is.
    std::unique_ptr<TestDatabase> copyOfBranch(const QString& connection)
    {
        QSqlDatabase db = local();
        db.close();
        auto copy = std::make_unique<TestDatabase>(connection, m_local->name());
        db.open();
        return copy;
    }
    QString tokenOf(const QSqlDatabase& db) const { return scalar(db, "select cb_token from ChainBranch"); }
    // The head office's database copied, as a backup is taken or restored
    // in place, the test's and the branch's connections to it closed first.
    bool copyOffice(const QString& from, const QString& to)
    {
        QSqlDatabase own = office();
        own.close();
        dropHeadOfficeConnection(local());
        const bool copied = test::copyServerDatabase(from, to);
        return own.open() && copied;
    }
    // A top-up of A1 in the chain, `amount` paid and credited, into `table`'s queue.
    hotel::members::TopUpRequest chainTopUp(const char* amount, const ChainSettings& settings,
                                            const QString& table = kDeskQueue) const
    {
        return {QStringLiteral("A1"), Money::parse(amount), Money::parse(amount), QStringLiteral("现金"),
                QStringLiteral("888"), table == kDeskQueue ? QStringLiteral("zdfkmxkf") : QStringLiteral("zdfkmx"),
                kNow, ChainQueue{settings, table}};
    }
    // A card payment as a settlement commits it in a chain: the member's
    // lock, the bill and its lines, the head office's decision, the row.
    bool payFromCard(const QSqlDatabase& db, const ChainSettings& settings, const QString& bill, const char* amount) const
    {
        const WriteOutcome w = runInOneTransaction(db, "a card payment", [&](QSqlQuery& q) {
            hotel::members::lockMember(q, QStringLiteral("A1"));
            const ChainQueue chain{settings, kDeskQueue};
            if (!spendFromHeadOffice(q, chain, headOfficeConnectionName(db), QStringLiteral("A1"), Money::parse(amount)))
                return false;
            mustExec(q, QStringLiteral("insert into zdjlkf (zdjl_zdh,zdjl_xfje,zdjl_hybh) values(:a1,:a2,'A1')"),
                     {bill, QString::fromLatin1(amount)});
            mustExec(q, QStringLiteral("insert into zdfkmxkf (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh) "
                                       "values(:a1,:a2,'储值卡',:a3,'A1')"),
                     {bill + u'_' + settings.branchId, bill, QString::fromLatin1(amount)});
            queueUpload(q, chain, bill, QStringLiteral("888"), UploadKind::Checkout, kNow);
            return true;
        });
        return w.ok();
    }
    QString pending() const { return scalar(office(), "select count(*)||'/'||coalesce(sum(cp_amount),0) from ChainPending"); }
    // The branch's first bill ZD1 uploaded, then the head office copied to
    // `backup`, as a backup is taken.
    bool firstBillUploadedThenBackedUp(const QString& backup)
    {
        return seedBill(local(), "ZD1") && queue("ZD1", UploadKind::Checkout)
               && uploadChainAction(context(), "ZD1") == Uploaded && copyOffice(m_office->name(), backup);
    }

    QString officeMember() const
    {
        return scalar(office(), "select hy_kye||'/'||hy_jf||'/'||hy_xfcs||'/'||hy_ljcz from hy where hy_bh='A1'");
    }
    int queued() const { return queuedRows(local(), kDeskQueue); }
    // A top-up of A1 in the chain, `amount` paid and credited.
    hotel::members::TopUpRequest chainTopUp(const char* amount) const
    {
        return {QStringLiteral("A1"), Money::parse(amount), Money::parse(amount), QStringLiteral("现金"),
                QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow, ChainQueue{m_settings, kDeskQueue}};
    }

private slots:
    void init()
    {
        m_local = std::make_unique<TestDatabase>(QStringLiteral("branch"));
        m_office = std::make_unique<TestDatabase>(QStringLiteral("office"));
        QVERIFY(m_local->isValid() && m_office->isValid());
        const test::TestServer server = test::testServer();
        m_settings = {QStringLiteral("Y"), server.serverName() + u'/' + m_office->name(), server.password,
                      QStringLiteral("BJ01")};
        QVERIFY(seedMember(local(), "0"));
        QVERIFY(seedMember(office(), "200"));
        QVERIFY(makeBranchToken(local()));
    }
    void cleanup()
    {
        const QString office = headOfficeConnectionName(local());
        if (QSqlDatabase::contains(office)) QSqlDatabase::database(office, false).close();
        QSqlDatabase::removeDatabase(office);
        m_local.reset();
        m_office.reset();
    }

    void commaLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("one") << "GZ1," << QStringList{"GZ1"};
        QTest::newRow("two") << "GZ1,GZ2," << QStringList{"GZ1", "GZ2"};
        QTest::newRow("text after the last comma") << "GZ1,GZ2" << QStringList{"GZ1"};
    }
    void commaLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QCOMPARE(splitCommaList(text), numbers);
        if (text.endsWith(u',')) QCOMPARE(joinCommaList(numbers), text);
    }

    void settingsFromTheRow_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("default catalogue") << "127.0.0.1" << "127.0.0.1" << "HQLsHYDB";
        QTest::newRow("port and catalogue") << "hq:5433/chainhq" << "hq:5433" << "chainhq";
    }
    void settingsFromTheRow()
    {
        QFETCH(QString, server);
        QVERIFY(insertRow(local(), "LsSet",
                          {{"LS_Softmc", "kf"}, {"LS_QyLs", "Y"}, {"LS_SqlIp", server}, {"Ls_SqlMm", "pw"},
                           {"LS_FdBs", "BJ01"}}));
        const ChainSettings s = readChainSettings(local(), QStringLiteral("kf"));
        QVERIFY(s.on());
        QTEST(s.serverAddress(), "address");
        QTEST(s.catalogue(), "catalogue");
        QCOMPARE(s.branchId, QStringLiteral("BJ01"));
        QVERIFY(!readChainSettings(local(), QStringLiteral("cy")).on());
    }

    // The chain off: a top-up raises the local balance and queues nothing.
    void chainOffQueuesNothing()
    {
        hotel::members::TopUpRequest r{QStringLiteral("A1"), Money::parse("50"), Money::parse("50"),
                                       QStringLiteral("现金"), QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow};
        QVERIFY(hotel::members::topUpMember(local(), r).done);
        QCOMPARE(queued(), 0);
        QCOMPARE(scalar(local(), "select hy_kye from hy where hy_bh='A1'"), QStringLiteral("50.00"));
    }

    // A top-up queues its row with it and reaches the head office once.
    void topUpReachesTheHeadOfficeOnce()
    {
        test::FakeMessages messages;
        hotel::members::TopUpRequest r{QStringLiteral("A1"), Money::parse("40"), Money::parse("50"),
                                       QStringLiteral("现金"), QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow,
                                       ChainQueue{m_settings, kDeskQueue}};
        const hotel::members::MoneyResult done = hotel::members::topUpMember(local(), r);
        QVERIFY(done.done);
        QVERIFY(done.id.endsWith(QStringLiteral("_BJ01")));
        QCOMPARE(scalar(local(), "select hy_kye from hy where hy_bh='A1'"), QStringLiteral("0.00"));
        QCOMPARE(scalar(local(), "select VA_zdh||'/'||VA_jzlx||'/'||VA_fdbs from VirtualActionkf"),
                 done.id + QStringLiteral("/3/BJ01"));

        QCOMPARE(uploadChainAction(context(), done.id), Uploaded);
        QCOMPARE(uploadChainAction(context(), done.id), Uploaded);
        QCOMPARE(officeMember(), QStringLiteral("250.00/10.00/0/40.00"));
        QCOMPARE(scalar(office(), "select hycz_czye||'/'||hycz_fdbs||'/'||(hycz_TjTime is not null) from hycz"),
                 QStringLiteral("250.00/BJ01/true"));
        QCOMPARE(scalar(office(), "select count(*) from zdfkmxkf where zdfkmx_zdh=:a1", {done.id}), QStringLiteral("1"));
        QCOMPARE(queued(), 0);
        QVERIFY(messages.shown().isEmpty());
    }

    // A settled member bill: the bill and its lines copied, the card debited,
    // the points credited; its reversal gives both back. Two rows of one
    // bill number coexist and go in one upload.
    void checkoutAndReversal()
    {
        test::FakeMessages messages;
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/1/0.00"));
        QCOMPARE(scalar(office(), "select zdjl_fdbs||'/'||zdjl_bcjf from zdjlkf where zdjl_zdh='ZD1'"),
                 QStringLiteral("BJ01/5.00"));
        QCOMPARE(scalar(office(), "select count(*) from zdfkmxkf where zdfkmx_zdh='ZD1'"), QStringLiteral("2"));
        QCOMPARE(scalar(local(), "select zdjl_bcjf from zdjlkf where zdjl_zdh='ZD1'"), QStringLiteral("5.00"));

        // checkout and reversal queued together, the bill gone locally
        QVERIFY(seedBill(local(), "ZD2"));
        QVERIFY(queue("ZD2", UploadKind::Checkout));
        QVERIFY(exec(local(), "delete from zdfkmxkf where zdfkmx_zdh='ZD2'"));
        QVERIFY(exec(local(), "delete from zdjlkf where zdjl_zdh='ZD2'"));
        QVERIFY(queue("ZD2", UploadKind::Reverse, kNow.addSecs(1)));
        QCOMPARE(queued(), 2);
        QCOMPARE(uploadChainAction(context(), "ZD2"), Uploaded);
        QCOMPARE(queued(), 0);
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/1/0.00"));

        QVERIFY(queue("ZD1", UploadKind::Reverse));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QCOMPARE(officeMember(), QStringLiteral("200.00/10.00/1/0.00"));
        QCOMPARE(scalar(office(), "select count(*) from zdjlkf"), QStringLiteral("0"));
        QCOMPARE(scalar(office(), "select count(*) from ChainApplied"), QStringLiteral("4"));
        QVERIFY(messages.shown().isEmpty());
    }

    // A station that dies after the head office's commit and before the
    // local delete: the replay only deletes the row.
    void replayAfterACrashAppliesOnce()
    {
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        UploadContext dying = context();
        dying.afterHeadOfficeCommit = [](const QueueRow&) { throw std::runtime_error("station killed"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, uploadChainAction(dying, "ZD1"));
        QCOMPARE(queued(), 1);
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/1/0.00"));
        QCOMPARE(scalar(local(), "select zdjl_bcjf from zdjlkf where zdjl_zdh='ZD1'"), QStringLiteral("<null>"));

        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QCOMPARE(queued(), 0);
        QCOMPARE(scalar(local(), "select zdjl_bcjf from zdjlkf where zdjl_zdh='ZD1'"), QStringLiteral("5.00"));
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/1/0.00"));
        QCOMPARE(scalar(office(), "select count(*) from zdjlkf"), QStringLiteral("1"));
        QCOMPARE(scalar(office(), "select count(*) from zdfkmxkf"), QStringLiteral("2"));
        QCOMPARE(scalar(office(), "select ca_fdbs||'/'||ca_queue||'/'||ca_zdh from ChainApplied"),
                 QStringLiteral("BJ01/VirtualActionkf/ZD1"));
    }

    // The same for a top-up, which the head office takes in one statement:
    // the replay finds the row recorded and only deletes it.
    void topUpReplayAfterACrashAppliesOnce()
    {
        test::FakeMessages messages;
        const hotel::members::MoneyResult done = hotel::members::topUpMember(local(), chainTopUp("40"));
        QVERIFY(done.done);
        UploadContext dying = context();
        dying.afterHeadOfficeCommit = [](const QueueRow&) { throw std::runtime_error("station killed"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, uploadChainAction(dying, done.id));
        QCOMPARE(queued(), 1);
        QCOMPARE(uploadChainAction(context(), done.id), Uploaded);
        QCOMPARE(queued(), 0);
        QCOMPARE(officeMember(), QStringLiteral("240.00/10.00/0/40.00"));
        QCOMPARE(scalar(office(), "select count(*)||'/'||max(hycz_czye) from hycz"), QStringLiteral("1/240.00"));
        QCOMPARE(scalar(office(), "select count(*) from zdfkmxkf where zdfkmx_zdh=:a1", {done.id}), QStringLiteral("1"));
        QVERIFY(messages.shown().isEmpty());
    }

    // Out of reach: the row stays with why, later operations queue behind
    // it and are told so; once back, the queue drains oldest first.
    void unreachableThenDrainedInOrder()
    {
        test::FakeMessages messages;
        const ChainSettings reachable = m_settings;
        m_settings.server = test::testServer().serverName() + QStringLiteral("/no_such_office");
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Unreachable);
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(oldestRow(local(), kDeskQueue)->failure, chainMsg::Unreachable);

        QVERIFY(seedBill(local(), "ZD2"));
        QVERIFY(queue("ZD2", UploadKind::Checkout, kNow.addSecs(60)));
        QVERIFY(queue("ZD1", UploadKind::Reverse, kNow.addSecs(120)));
        QCOMPARE(uploadChainAction(context(), "ZD2"), OlderWaiting);
        QCOMPARE(messages.last(), chainMsg::Waiting);
        // out of reach, the drain stops at its first row
        int failures = 0;
        QVERIFY(!drainQueue(context(), &failures));
        QCOMPARE(failures, 1);
        QCOMPARE(queued(), 3);
        QCOMPARE(officeMember(), QStringLiteral("200.00/10.00/0/0.00"));

        m_settings = reachable;
        QStringList order;
        UploadContext c = context();
        c.afterHeadOfficeCommit = [&order](const QueueRow& r) { order << r.number + u'/' + QString::number(r.kind); };
        QVERIFY(drainQueue(c, &failures));
        QCOMPARE(failures, 0);
        QCOMPARE(order, (QStringList{"ZD1/1", "ZD2/1", "ZD1/4"}));
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/2/0.00"));
        QCOMPARE(queued(), 0);
    }

    // A head office found out of reach is not asked again by the commands
    // that follow, even once it answers again: a card's decision is refused
    // and an upload leaves its row queued, noted out of reach, each at once,
    // until the program finds it back (its probe answered and it was idle
    // since). The chain monitor's upload asks whatever came before.
    void outOfReachIsNotAskedAgainAtOnce()
    {
        test::FakeMessages messages;
        // a long limit: the quiet it sets outlasts a slow machine's steps
        qputenv("LUME_CHAIN_TIMEOUT_MS", "100000");
        const auto limit = qScopeGuard([] { qunsetenv("LUME_CHAIN_TIMEOUT_MS"); });
        const QString kept = headOfficeConnectionName(local());
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QVERIFY(!foundOutOfReach(m_settings));
        QVERIFY(test::setOfficeReachable(*m_office, false));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Unreachable);
        QVERIFY(foundOutOfReach(m_settings));

        // answering again, but not found so: nothing connects, nothing is decided or sent
        QVERIFY(test::allowOfficeConnections(*m_office, true));
        const hotel::members::MoneyResult refused = hotel::members::topUpMember(local(), chainTopUp("10"));
        QCOMPARE(refused.message, chainMsg::Disconnected);
        QVERIFY(!HeadOffice(m_settings, kept).connect());
        QCOMPARE(uploadChainAction(context(), "ZD1"), Unreachable);
        QCOMPARE(oldestRow(local(), kDeskQueue)->failure, chainMsg::Unreachable);
        QVERIFY(!QSqlDatabase::database(kept, false).isOpen());
        QCOMPARE(officeMember(), QStringLiteral("200.00/10.00/0/0.00"));
        QCOMPARE(queued(), 1);
        // the monitor's upload by hand asks, and its connection ends the quiet
        QVERIFY(drainQueue(context()));
        QCOMPARE(queued(), 0);
        QVERIFY(!foundOutOfReach(m_settings));

        // found back by the probe: the connection made again and ready before any command needs it
        QVERIFY(seedBill(local(), "ZD2"));
        QVERIFY(queue("ZD2", UploadKind::Checkout, kNow.addSecs(60)));
        QVERIFY(test::setOfficeReachable(*m_office, false));
        QCOMPARE(uploadChainAction(context(), "ZD2"), Unreachable);
        QVERIFY(test::setOfficeReachable(*m_office, true));
        QVERIFY(!foundOutOfReach(m_settings));
        QVERIFY(QSqlDatabase::database(kept, false).isOpen());
        QVERIFY(scalar(QSqlDatabase::database(kept, false), "select current_setting('lume.warmed', true)") != QString());
        QCOMPARE(uploadChainAction(context(), "ZD2"), Uploaded);
        QVERIFY(hotel::members::topUpMember(local(), chainTopUp("10")).done);
        QCOMPARE(queued(), 1);
        QCOMPARE(officeMember(), QStringLiteral("80.00/20.00/2/0.00"));
    }

    // The station's head-office session made ready before its first member
    // command: connected, its table descriptions and reference checks run
    // once per server session; made again when it was lost; out of reach,
    // false within its limit and found out of reach.
    void headOfficeSessionMadeReady()
    {
        const QString kept = headOfficeConnectionName(local());
        QVERIFY(prepareHeadOfficeSession(m_settings, kept));
        QSqlDatabase con = QSqlDatabase::database(kept, false);
        QVERIFY(con.isOpen());
        const QString warmed = scalar(con, "select current_setting('lume.warmed', true)");
        QVERIFY2(warmed.split(u',').contains(QStringLiteral("hy")), qPrintable(warmed));
        const QString pid = scalar(con, "select pg_backend_pid()");
        // once per session: a second call keeps the session and runs nothing again
        QVERIFY(exec(con, "select set_config('lume.warmed', 'kept', false)"));
        QVERIFY(prepareHeadOfficeSession(m_settings, kept));
        QCOMPARE(scalar(con, "select pg_backend_pid()"), pid);
        QCOMPARE(scalar(con, "select current_setting('lume.warmed', true)"), QStringLiteral("kept"));

        // the head office's server restarted while the station was idle: a
        // new session, made ready
        QVERIFY(exec(office(), "select pg_terminate_backend(cast(:a1 as integer), 5000)", {pid}));
        QVERIFY(madeAgainWhileIdle(con, pid.toInt()));
        QVERIFY(prepareHeadOfficeSession(m_settings, kept));
        QVERIFY(scalar(con, "select pg_backend_pid()") != pid);
        QCOMPARE(scalar(con, "select current_setting('lume.warmed', true)"), warmed);

        QVERIFY(test::setOfficeReachable(*m_office, false));
        QVERIFY(!prepareHeadOfficeSession(m_settings, kept));
        QVERIFY(foundOutOfReach(m_settings));
        QVERIFY(test::setOfficeReachable(*m_office, true));
        QVERIFY(!foundOutOfReach(m_settings));
    }

    // The head office's server ends the kept session while the station is
    // idle: found between two commands, without one. Answering, the
    // connection is made again and ready, and the next top-up uses it; out of
    // reach, it is closed and the next top-up is refused at once, nothing
    // decided, until the head office is found back.
    void droppedSessionIsFoundBetweenCommands_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("the head office answers") << true;
        QTest::newRow("out of reach") << false;
    }
    void droppedSessionIsFoundBetweenCommands()
    {
        QFETCH(bool, reachable);
        test::FakeMessages messages;
        qputenv("LUME_CHAIN_TIMEOUT_MS", "100000");
        const auto limit = qScopeGuard([] { qunsetenv("LUME_CHAIN_TIMEOUT_MS"); });
        const QString kept = headOfficeConnectionName(local());
        QVERIFY(prepareHeadOfficeSession(m_settings, kept));
        QSqlDatabase con = QSqlDatabase::database(kept, false);
        const int pid = sessionProcess(con);
        QVERIFY(pid > 0);
        const QString member = officeMember();
        const int waiting = queued();
        if (reachable) QVERIFY(exec(office(), "select pg_terminate_backend(:a1, 5000)", {QString::number(pid)}));
        else QVERIFY(test::allowOfficeConnections(*m_office, false));

        if (reachable) {
            QVERIFY(madeAgainWhileIdle(con, pid));
            QVERIFY(!foundOutOfReach(m_settings));
            const int made = sessionProcess(con);
            QVERIFY(scalar(con, "select current_setting('lume.warmed', true)") != QString());
            QVERIFY(hotel::members::topUpMember(local(), chainTopUp("10")).done);
            QCOMPARE(sessionProcess(con), made);
            QCOMPARE(queued(), waiting + 1);
        } else {
            QVERIFY(QTest::qWaitFor([&] { return foundOutOfReach(m_settings); }));
            QVERIFY(!con.isOpen());
            QCOMPARE(hotel::members::topUpMember(local(), chainTopUp("10")).message, chainMsg::Disconnected);
            QVERIFY(!con.isOpen());
            QCOMPARE(officeMember(), member);
            QCOMPARE(queued(), waiting);
            QVERIFY(test::setOfficeReachable(*m_office, true));
            QVERIFY(sessionProcess(con) > 0);
            QVERIFY(scalar(con, "select current_setting('lume.warmed', true)") != QString());
        }
    }

    // The kept session lost while a top-up works at the head office, which
    // still answers: the top-up is refused at once as out of reach, nothing
    // decided, without a new connection that would wait for a refusal in an
    // outage; the probe finds the head office back and the next top-up goes.
    void sessionLostDuringACommandIsNotAskedAgain()
    {
        test::FakeMessages messages;
        qputenv("LUME_CHAIN_TIMEOUT_MS", "100000");
        const auto limit = qScopeGuard([] { qunsetenv("LUME_CHAIN_TIMEOUT_MS"); });
        const QString kept = headOfficeConnectionName(local());
        QVERIFY(prepareHeadOfficeSession(m_settings, kept));
        const QString member = officeMember();
        const int waiting = queued();
        std::latch holding(1);
        std::atomic_bool cut{false};
        // holds the member's row until the top-up waits for it, then ends the top-up's session
        std::thread holder([&] {
            const QString name = QStringLiteral("member-holder");
            {
                QSqlDatabase db = m_office->openSecondConnection(name);
                QSqlQuery q(db);
                const bool held = q.exec(QStringLiteral("begin")) && q.exec(QStringLiteral("select 1 from hy where hy_bh='A1' for update"));
                holding.count_down();
                std::atomic_bool never{false};
                if (held && test::holdUntilAnotherWaitsOrEnds(db, never))
                    cut = q.exec(QStringLiteral("select count(pg_terminate_backend(pid, 5000)) from pg_stat_activity where "
                                                "datname=current_database() and wait_event_type='Lock'"))
                          && q.next() && q.value(0).toInt() == 1;
                q.exec(QStringLiteral("rollback"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        holding.wait();
        const hotel::members::MoneyResult refused = hotel::members::topUpMember(local(), chainTopUp("10"));
        holder.join();
        QVERIFY(cut);
        QCOMPARE(refused.message, chainMsg::Disconnected);
        QVERIFY(foundOutOfReach(m_settings));
        QCOMPARE(officeMember(), member);
        QCOMPARE(queued(), waiting);

        QVERIFY(QTest::qWaitFor(
            [&] { return !foundOutOfReach(m_settings) && QSqlDatabase::database(kept, false).isOpen(); }));
        QVERIFY(hotel::members::topUpMember(local(), chainTopUp("10")).done);
        QCOMPARE(queued(), waiting + 1);
    }

    // A step the head office refuses rolls the whole row back and tells the step.
    void failingStepLeavesTheHeadOfficeAsItWas()
    {
        test::FakeMessages messages;
        QVERIFY(exec(office(), "alter table zdfkmxkf rename to zdfkmxkf_gone"));
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QCOMPARE(uploadChainAction(context(), "ZD1"), UploadFailed);
        QCOMPARE(messages.last(), chainMsg::BillFailed);
        QCOMPARE(messages.shown().last().caption, chainMsg::ErrorCaption);
        QCOMPARE(scalar(office(), "select count(*) from zdjlkf"), QStringLiteral("0"));
        QCOMPARE(scalar(office(), "select count(*) from ChainApplied"), QStringLiteral("0"));
        QCOMPARE(oldestRow(local(), kDeskQueue)->failure, chainMsg::BillFailed);
        QCOMPARE(queued(), 1);
    }

    // A second database given a branch id the head office bound to another:
    // refused with what to do, its queue stopped at once; bound to it by the
    // command, its rows go, its reversal takes back only its own bill of a
    // number the first database used too, and the first is refused from then on.
    void otherDatabaseUnderTheBranchId()
    {
        test::FakeMessages messages;
        TestDatabase other(QStringLiteral("second branch"));
        QVERIFY(other.isValid() && seedMember(other.db(), "0"));
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        // the same bill number there, a member's paid in cash
        QVERIFY(seedBill(other.db(), "ZD1", "0", "x"));
        QVERIFY(queue("ZD1", UploadKind::Checkout, kNow, other.db()));
        int failures = 0;
        QVERIFY(!drainQueue(context(other.db()), &failures));
        QCOMPARE(failures, 1);
        QCOMPARE(messages.last(), chainMsg::OtherDatabase.arg("BJ01"));
        QCOMPARE(oldestRow(other.db(), kDeskQueue)->failure, chainMsg::OtherDatabase.arg("BJ01").left(200));
        QCOMPARE(queuedRows(other.db(), kDeskQueue), 1);
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/1/0.00"));

        QVERIFY(bindBranchToThisDatabase(other.db(), m_settings, headOfficeConnectionName(other.db())));
        messages.clear();
        QVERIFY(drainQueue(context(other.db())));
        QCOMPARE(scalar(office(), "select count(*) from zdjlkf where zdjl_zdh='ZD1'"), QStringLiteral("2"));
        // reversed there: its own bill goes, the first database's stands
        QVERIFY(reverseBill(other.db(), m_settings, "ZD1", kNow.addSecs(60)));
        QVERIFY(drainQueue(context(other.db())));
        QCOMPARE(queuedRows(other.db(), kDeskQueue), 0);
        QVERIFY(messages.shown().isEmpty());
        // the first database's bill and the money it took stand
        QCOMPARE(scalar(office(), "select count(*)||'/'||min(zdjl_token) from zdjlkf where zdjl_zdh='ZD1'"),
                 QStringLiteral("1/") + tokenOf(local()));
        QCOMPARE(scalar(office(), "select count(*) from zdfkmxkf where zdfkmx_zdh='ZD1'"), QStringLiteral("2"));
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/2/0.00"));

        QVERIFY(reverseBill(local(), m_settings, "ZD1", kNow.addSecs(120)));
        QCOMPARE(uploadChainAction(context(), "ZD1"), UploadFailed);
        QCOMPARE(messages.last(), chainMsg::OtherDatabase.arg("BJ01"));
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/2/0.00"));
        QCOMPARE(queued(), 1);
        dropHeadOfficeConnection(other.db());
    }

    // A second database under a branch id the head office bound to the
    // first: every card debit it asks for (a payment, a negative top-up) is
    // refused with what to do and holds nothing back, so the bound branch
    // still pays the whole balance.
    void refusedDatabaseHoldsNothing()
    {
        test::FakeMessages messages;
        QVERIFY(bindBranchToThisDatabase(local(), m_settings, headOfficeConnectionName(local())));
        TestDatabase other(QStringLiteral("refused branch"));
        QVERIFY(other.isValid() && seedMember(other.db(), "0") && makeBranchToken(other.db()));
        QVERIFY(!payFromCard(other.db(), m_settings, "ZD9", "200"));
        const hotel::members::MoneyResult refund = hotel::members::topUpMember(other.db(), chainTopUp("-50", m_settings));
        QVERIFY(!refund.done);
        QCOMPARE(refund.message, chainMsg::OtherDatabase.arg("BJ01"));
        QCOMPARE(pending(), QStringLiteral("0/0"));
        QCOMPARE(scalar(other.db(), "select count(*) from ChainHold"), QStringLiteral("0"));
        QCOMPARE(queuedRows(other.db(), kDeskQueue), 0);
        QVERIFY(payFromCard(local(), m_settings, "ZD1", "200"));
        QCOMPARE(pending(), QStringLiteral("1/200.00"));
        dropHeadOfficeConnection(other.db());
    }

    // The refused database follows the advice and takes a branch id of its
    // own: its waiting rows go under it and upload, the first database's
    // binding stands. 绑定本库 binds the id it asks about only, never another
    // id a waiting row carries, which is the real branch's.
    void refusedDatabaseTakesAnIdOfItsOwn()
    {
        test::FakeMessages messages;
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        TestDatabase other(QStringLiteral("second branch"));
        QVERIFY(other.isValid() && seedMember(other.db(), "0"));
        QVERIFY(seedBill(other.db(), "ZD2", "0", "x"));
        QVERIFY(queue("ZD2", UploadKind::Checkout, kNow, other.db()));
        QVERIFY(seedBill(other.db(), "ZD3", "0", "x"));
        QVERIFY(queue("ZD3", UploadKind::Checkout, kNow.addSecs(1), other.db()));
        QVERIFY(!drainQueue(context(other.db())));
        QCOMPARE(messages.last(), chainMsg::OtherDatabase.arg("BJ01"));

        ChainSettings own = m_settings;
        own.branchId = QStringLiteral("BJ02");
        // asked while its rows still wait under the old id
        QVERIFY(bindBranchToThisDatabase(other.db(), own, headOfficeConnectionName(other.db())));
        QCOMPARE(scalar(office(), "select string_agg(cbd_fdbs||'/'||(cbd_token=:a1),',' order by cbd_fdbs) from "
                                  "ChainBinding",
                        {tokenOf(local())}),
                 QStringLiteral("BJ01/true,BJ02/false"));

        QSqlQuery q(other.db());
        moveWaitingRows(q, QStringLiteral("BJ01"), QStringLiteral("BJ02"));
        UploadContext c = context(other.db());
        c.queue.settings = own;
        messages.clear();
        QVERIFY(drainQueue(c));
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(queuedRows(other.db(), kDeskQueue), 0);
        QCOMPARE(scalar(office(), "select string_agg(zdjl_zdh||'/'||zdjl_fdbs,',' order by zdjl_zdh) from zdjlkf"),
                 QStringLiteral("ZD1/BJ01,ZD2/BJ02,ZD3/BJ02"));
        // the real branch goes on under its id
        QVERIFY(seedBill(local(), "ZD4"));
        QVERIFY(queue("ZD4", UploadKind::Checkout, kNow.addSecs(60)));
        QCOMPARE(uploadChainAction(context(), "ZD4"), Uploaded);
        dropHeadOfficeConnection(other.db());
    }

    // A row the head office applied before the station died, its branch id
    // changed before the row left the queue: its replay under the new id
    // finds it applied and only deletes it (a bill, and a top-up, which the
    // head office takes in one statement).
    void rowAppliedBeforeItsIdChangedAppliesOnce_data()
    {
        QTest::addColumn<bool>("topUp");
        QTest::addColumn<QString>("member");
        QTest::newRow("a bill") << false << "140.00/15.00/1/0.00";
        QTest::newRow("a top-up") << true << "240.00/10.00/0/40.00";
    }
    void rowAppliedBeforeItsIdChangedAppliesOnce()
    {
        QFETCH(bool, topUp);
        QFETCH(QString, member);
        test::FakeMessages messages;
        QString number = QStringLiteral("ZD1");
        if (topUp) {
            const hotel::members::MoneyResult done = hotel::members::topUpMember(local(), chainTopUp("40"));
            QVERIFY(done.done);
            number = done.id;
        } else {
            QVERIFY(seedBill(local(), number));
            QVERIFY(queue(number, UploadKind::Checkout));
        }
        UploadContext dying = context();
        dying.afterHeadOfficeCommit = [](const QueueRow&) { throw std::runtime_error("station killed"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, uploadChainAction(dying, number));
        QCOMPARE(queued(), 1);
        QCOMPARE(officeMember(), member);

        QSqlQuery q(local());
        moveWaitingRows(q, QStringLiteral("BJ01"), QStringLiteral("BJ05"));
        m_settings.branchId = QStringLiteral("BJ05");
        QVERIFY(drainQueue(context()));
        QCOMPARE(queued(), 0);
        QCOMPARE(officeMember(), member);
        QCOMPARE(scalar(office(), "select count(*)||'/'||min(ca_fdbs) from ChainApplied"), QStringLiteral("1/BJ01"));
        QVERIFY(messages.shown().isEmpty());
    }

    // A queue whose counter starts again (the table recreated): a row under
    // an applied identity with other content is another operation and goes
    // under a new token of the database, made from the old one.
    void restartedCounterGoesUnderItsOwnIdentity()
    {
        test::FakeMessages messages;
        const hotel::members::MoneyResult first = hotel::members::topUpMember(local(), chainTopUp("40"));
        QVERIFY(first.done);
        QCOMPARE(uploadChainAction(context(), first.id), Uploaded);
        const QString before = tokenOf(local());
        QVERIFY(exec(local(), "truncate VirtualActionkf restart identity"));
        const hotel::members::MoneyResult second = hotel::members::topUpMember(local(), chainTopUp("24.57"));
        QVERIFY(second.done);
        QCOMPARE(uploadChainAction(context(), second.id), Uploaded);
        QCOMPARE(uploadChainAction(context(), second.id), Uploaded);
        QCOMPARE(queued(), 0);
        QCOMPARE(officeMember(), QStringLiteral("264.57/10.00/0/64.57"));
        QCOMPARE(scalar(office(), "select count(*)||'/'||count(distinct ca_token)||'/'||max(ca_id) from ChainApplied"),
                 QStringLiteral("2/2/1"));
        QCOMPARE(scalar(local(), "select cb_lineage from ChainBranch"), tokenOf(local()) + u',' + before);
        QVERIFY(messages.shown().isEmpty());
    }

    // A branch database copied after uploads, both going on with the same
    // next queue key and bill number: every row of each reaches the head
    // office once, nothing waits; the bill number is two bills there, and
    // a bill from before the copy, reversed in both, gives its money back once.
    void copiedBranchGoesOnBeside()
    {
        test::FakeMessages messages;
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        const std::unique_ptr<TestDatabase> copy = copyOfBranch(QStringLiteral("copied branch"));
        QVERIFY2(copy->isValid(), qPrintable(copy->error()));
        const QSqlDatabase other = copy->db();
        QVERIFY(seedBill(local(), "ZD2", "50", "o"));
        QVERIFY(queue("ZD2", UploadKind::Checkout, kNow.addSecs(60)));
        QVERIFY(seedBill(other, "ZD2", "30", "c"));
        QVERIFY(queue("ZD2", UploadKind::Checkout, kNow.addSecs(61), other));
        QVERIFY(reverseBill(other, m_settings, "ZD1", kNow.addSecs(62)));

        QCOMPARE(uploadChainAction(context(), "ZD2"), Uploaded);
        QVERIFY(drainQueue(context(other)));
        QVERIFY(reverseBill(local(), m_settings, "ZD1", kNow.addSecs(120)));
        QVERIFY(drainQueue(context()));
        QCOMPARE(queued() + queuedRows(other, kDeskQueue), 0);
        QVERIFY(messages.shown().isEmpty());
        // 200 - 60 - 50 - 30 + 60; 10 points + 5 a bill, less the reversed bill's
        QCOMPARE(officeMember(), QStringLiteral("120.00/20.00/3/0.00"));
        QCOMPARE(scalar(office(), "select string_agg(zdjl_zdh||'='||s,',' order by s) from (select zdjl_zdh,(select "
                                  "sum(zdfkmx_fkje) from zdfkmxkf l where l.zdfkmx_zdh=b.zdjl_zdh and "
                                  "l.zdfkmx_token=b.zdjl_token and l.zdfkmx_fkfs='储值卡') s from zdjlkf b) x"),
                 QStringLiteral("ZD2=30.00,ZD2=50.00"));
        QCOMPARE(scalar(office(), "select count(*) from ChainApplied"), QStringLiteral("5"));
        QVERIFY(tokenOf(other) != tokenOf(local()));
        QCOMPARE(scalar(other, "select cb_lineage from ChainBranch"), tokenOf(other) + u',' + tokenOf(local()));
        QCOMPARE(scalar(office(), "select count(*) from ChainBinding"), QStringLiteral("1"));
        dropHeadOfficeConnection(other);
    }

    // A head office restored from a backup is sent again, by the branch's
    // next upload, each row it lost as the row went the first time: a
    // bill's points as counted then (the scheme has changed since and the
    // bill holds its points), a reversal of a bill sent before the backup
    // by the token the bill went under; each applied once.
    void restoredHeadOfficeIsSentWhatItLost()
    {
        test::FakeMessages messages;
        const QString backup = m_office->name() + QStringLiteral("_backup");
        const auto dropBackup = qScopeGuard([&backup] { test::dropServerDatabase(backup); });
        QVERIFY(firstBillUploadedThenBackedUp(backup));
        const QString atBackup = officeMember();
        QVERIFY(seedBill(local(), "ZD2", "50", "b"));
        QVERIFY(queue("ZD2", UploadKind::Checkout, kNow.addSecs(60)));
        QCOMPARE(uploadChainAction(context(), "ZD2"), Uploaded);
        QVERIFY(reverseBill(local(), m_settings, "ZD1", kNow.addSecs(120)));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        // 200 - 60 - 50 + 60; 10 points + 5 + 5 - 5
        const QString whole = officeMember();
        QCOMPARE(whole, QStringLiteral("150.00/15.00/2/0.00"));
        QVERIFY(exec(local(), "update hyjf set Hyjf_cs=7"));

        QVERIFY(copyOffice(backup, m_office->name()));
        QCOMPARE(officeMember(), atBackup);
        QVERIFY(drainQueue(context()));
        QCOMPARE(officeMember(), whole);
        QCOMPARE(scalar(local(), "select zdjl_bcjf from zdjlkf where zdjl_zdh='ZD2'"), QStringLiteral("5.00"));
        QCOMPARE(scalar(office(), "select string_agg(zdjl_zdh||':'||zdjl_bcjf,',') from zdjlkf"), QStringLiteral("ZD2:5.00"));
        QCOMPARE(scalar(office(), "select count(*) from ChainApplied"), QStringLiteral("3"));
        QCOMPARE(sentAgain(local()).rows, 2);
        QVERIFY(messages.shown().isEmpty());
        // whole again: nothing more goes
        QVERIFY(drainQueue(context()));
        QCOMPARE(officeMember(), whole);
        QCOMPARE(sentAgain(local()).rows, 2);
    }

    // Two stations of the branch upload by hand at once (behind a barrier)
    // to a head office restored from a backup: each puts back and sends
    // again what it lost, and the head office applies each row once.
    void twoStationsSendAgainAtOnce()
    {
        test::StationMessages messages;
        const QString backup = m_office->name() + QStringLiteral("_backup");
        const auto dropBackup = qScopeGuard([&backup] { test::dropServerDatabase(backup); });
        QVERIFY(firstBillUploadedThenBackedUp(backup));
        const hotel::members::MoneyResult topUp = hotel::members::topUpMember(local(), chainTopUp("40"));
        QVERIFY(topUp.done);
        QCOMPARE(uploadChainAction(context(), topUp.id), Uploaded);
        for (int i = 2; i <= 4; ++i) {
            const QString bill = QStringLiteral("ZD%1").arg(i);
            QVERIFY(seedBill(local(), bill, "10", bill));
            QVERIFY(queue(bill, UploadKind::Checkout, kNow.addSecs(60 * i)));
            QCOMPARE(uploadChainAction(context(), bill), Uploaded);
        }
        // 200 - 60 + 40 - 3 x 10; 10 points + 4 x 5
        const QString whole = officeMember();
        QCOMPARE(whole, QStringLiteral("150.00/30.00/4/40.00"));
        QVERIFY(copyOffice(backup, m_office->name()));

        std::barrier ready(2);
        bool drained[2] = {false, false};
        QVERIFY(test::runStations(*m_local, 2, [&](int i, QSqlDatabase db) {
            ready.arrive_and_wait();
            drained[i] = drainQueue(context(db));
            const QString office = headOfficeConnectionName(db);
            QSqlDatabase::database(office, false).close();
            QSqlDatabase::removeDatabase(office);
        }));
        QVERIFY(drained[0] && drained[1]);
        QCOMPARE(queued(), 0);
        QCOMPARE(officeMember(), whole);
        QCOMPARE(scalar(office(), "select count(*)||'/'||(select count(*) from hycz)||'/'||(select count(*) from zdjlkf) "
                                  "from ChainApplied"),
                 QStringLiteral("5/1/4"));
        QCOMPARE(sentAgain(local()).rows, 4);
    }

    // A branch restored from a backup after more uploads: a row the backup
    // held and the head office applied since only leaves the queue; the
    // restored database's operations under queue keys and a bill number the
    // lost ones used reach the head office under a token of their own, and
    // reversing the reissued bill gives back that bill's money only.
    void restoredBranchGoesOn()
    {
        test::FakeMessages messages;
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        const std::unique_ptr<TestDatabase> backup = copyOfBranch(QStringLiteral("restored branch"));
        QVERIFY2(backup->isValid(), qPrintable(backup->error()));
        // uploaded from the database that is then lost
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        const hotel::members::MoneyResult topUp = hotel::members::topUpMember(local(), chainTopUp("40"));
        QVERIFY(topUp.done);
        QCOMPARE(uploadChainAction(context(), topUp.id), Uploaded);
        QVERIFY(seedBill(local(), "ZD2", "50", "o"));
        QVERIFY(queue("ZD2", UploadKind::Checkout, kNow.addSecs(120)));
        QCOMPARE(uploadChainAction(context(), "ZD2"), Uploaded);
        QVERIFY(seedBill(local(), "ZD3", "20", "o"));
        QVERIFY(queue("ZD3", UploadKind::Checkout, kNow.addSecs(150)));
        QCOMPARE(uploadChainAction(context(), "ZD3"), Uploaded);
        const QString lost = tokenOf(local());

        const QSqlDatabase restored = backup->db();
        QVERIFY(seedBill(restored, "ZD2", "30", "r"));
        QVERIFY(queue("ZD2", UploadKind::Checkout, kNow.addSecs(180), restored));
        QVERIFY(drainQueue(context(restored)));
        QVERIFY(reverseBill(restored, m_settings, "ZD2", kNow.addSecs(240)));
        QVERIFY(drainQueue(context(restored)));
        // reversed before it was uploaded: nothing of it reached the head office, nothing goes
        QVERIFY(seedBill(restored, "ZD3", "10", "r"));
        QVERIFY(queue("ZD3", UploadKind::Checkout, kNow.addSecs(300), restored));
        QVERIFY(reverseBill(restored, m_settings, "ZD3", kNow.addSecs(360)));
        QVERIFY(drainQueue(context(restored)));
        QCOMPARE(queuedRows(restored, kDeskQueue), 0);
        QVERIFY(messages.shown().isEmpty());
        // 200 - 60 + 40 - 50 - 20, and the restored database's 30 taken and given back
        QCOMPARE(officeMember(), QStringLiteral("110.00/25.00/4/40.00"));
        QCOMPARE(scalar(office(), "select string_agg(zdjl_zdh||'/'||(zdjl_token=:a1),',' order by zdjl_zdh) from zdjlkf",
                        {lost}),
                 QStringLiteral("ZD1/true,ZD2/true,ZD3/true"));
        QCOMPARE(scalar(office(), "select count(*) from ChainApplied"), QStringLiteral("8"));
        QCOMPARE(scalar(restored, "select zdjl_bcjf from zdjlkf where zdjl_zdh='ZD1'"), QStringLiteral("5.00"));
        dropHeadOfficeConnection(restored);
    }

    // Two or three branches take from one card at once (a negative top-up
    // or a card payment each, 150.00 of the 200.00 the head office holds),
    // released together behind a barrier: the head office decides, one
    // takes it, and once every upload is in the card holds 50.00, whether
    // the uploads waited or went at once.
    void branchesSpendOneCardAtOnce_data()
    {
        QTest::addColumn<int>("branches");
        QTest::addColumn<bool>("uploadAtOnce");
        QTest::newRow("two branches, uploads waiting") << 2 << false;
        QTest::newRow("two branches, uploads at once") << 2 << true;
        QTest::newRow("three branches, uploads waiting") << 3 << false;
        QTest::newRow("three branches, uploads at once") << 3 << true;
    }
    void branchesSpendOneCardAtOnce()
    {
        QFETCH(int, branches);
        QFETCH(bool, uploadAtOnce);
        std::vector<std::unique_ptr<TestDatabase>> dbs;
        QList<ChainSettings> settings;
        for (int i = 0; i < branches; ++i) {
            dbs.push_back(std::make_unique<TestDatabase>(QStringLiteral("spending branch %1").arg(i)));
            QVERIFY(dbs.back()->isValid() && seedMember(dbs.back()->db(), "0"));
            settings << m_settings;
            settings.last().branchId = QStringLiteral("BJ0%1").arg(i + 1);
        }
        test::StationMessages messages;
        std::barrier ready(branches);
        QList<bool> spent(branches, false);
        QVERIFY(test::runStations(*m_office, branches, [&](int i, QSqlDatabase) {
            const QString name = QStringLiteral("spending_station_%1").arg(i);
            {
                const QSqlDatabase db = dbs[i]->openSecondConnection(name);
                UploadContext c = context(db);
                c.queue.settings = settings[i];
                ready.arrive_and_wait();
                if (i % 2 == 0) {
                    const hotel::members::MoneyResult r = hotel::members::topUpMember(db, chainTopUp("-150", settings[i]));
                    spent[i] = r.done;
                    if (r.done && uploadAtOnce) uploadChainAction(c, r.id);
                } else {
                    spent[i] = payFromCard(db, settings[i], QStringLiteral("ZD%1").arg(i), "150");
                    if (spent[i] && uploadAtOnce) uploadChainAction(c, QStringLiteral("ZD%1").arg(i));
                }
                dropHeadOfficeConnection(db);
            }
            QSqlDatabase::removeDatabase(name);
        }));
        QCOMPARE(spent.count(true), 1);
        QVERIFY(Money::parse(scalar(office(), "select hy_kye from hy where hy_bh='A1'")) >= Money());
        for (int i = 0; i < branches; ++i) {
            UploadContext c = context(dbs[i]->db());
            c.queue.settings = settings[i];
            QVERIFY(drainQueue(c));
            dropHeadOfficeConnection(dbs[i]->db());
        }
        QCOMPARE(scalar(office(), "select hy_kye from hy where hy_bh='A1'"), QStringLiteral("50.00"));
        QCOMPARE(pending(), QStringLiteral("0/0"));
    }

    // Within one branch a refund in the membership program counts the desk's
    // waiting card payment: 200.00 on the card, 60.00 paid and waiting, so
    // 200.00 back is refused and 140.00 taken, decided at the head office.
    // Out of its reach first, every refund stops with the chain's message and
    // writes nothing; back in reach they are decided as ever.
    void refundCountsTheDesksWaitingPayment_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("head office in reach") << true;
        QTest::newRow("head office out of reach first") << false;
    }
    void refundCountsTheDesksWaitingPayment()
    {
        QFETCH(bool, reachable);
        test::FakeMessages messages;
        QVERIFY(payFromCard(local(), m_settings, "ZD1", "60"));
        QCOMPARE(pending(), QStringLiteral("1/60.00"));
        if (!reachable) {
            const ChainSettings inReach = m_settings;
            m_settings.server = test::testServer().serverName() + QStringLiteral("/no_such_office");
            for (const char* amount : {"-200", "-140", "-0.01"}) {
                const hotel::members::MoneyResult r =
                    hotel::members::topUpMember(local(), chainTopUp(amount, m_settings, kMembershipQueue));
                QVERIFY(!r.done);
                QCOMPARE(r.message, chainMsg::Disconnected);
            }
            QCOMPARE(queuedRows(local(), kMembershipQueue), 0);
            QCOMPARE(scalar(local(), "select count(*) from hycz"), QStringLiteral("0"));
            QCOMPARE(pending(), QStringLiteral("1/60.00"));
            m_settings = inReach;
        }
        const hotel::members::MoneyResult tooMuch =
            hotel::members::topUpMember(local(), chainTopUp("-200", m_settings, kMembershipQueue));
        QVERIFY(!tooMuch.done);
        QCOMPARE(tooMuch.message, hotel::members::moneyMsg::BelowZero);
        const hotel::members::MoneyResult rest =
            hotel::members::topUpMember(local(), chainTopUp("-140", m_settings, kMembershipQueue));
        QVERIFY2(rest.done, qPrintable(rest.message));
        QVERIFY(!hotel::members::topUpMember(local(), chainTopUp("-0.01", m_settings)).done);
        QVERIFY(drainQueue(context()));
        QVERIFY(drainQueue(context(local(), kMembershipQueue)));
        QCOMPARE(officeMember(), QStringLiteral("0.00/15.00/1/-140.00"));
        QCOMPARE(pending(), QStringLiteral("0/0"));
    }

    // Out of reach a branch spends nothing and puts nothing on a card,
    // whatever the head office said of the card before and whatever the
    // branch's own row holds: a card payment, a negative top-up and a
    // top-up each stop with the chain's message, writing nothing.
    void outOfReachSpendsNothing()
    {
        test::FakeMessages messages;
        const ChainSettings inReach = m_settings;
        QVERIFY(exec(local(), "update hy set hy_kye=5000 where hy_bh='A1'"));
        QVERIFY(payFromCard(local(), m_settings, "ZD1", "10"));
        m_settings.server = test::testServer().serverName() + QStringLiteral("/no_such_office");
        const auto written = [this] {
            return scalar(local(), "select (select count(*) from VirtualActionkf)||'/'||(select count(*) from hycz)||'/'||"
                                   "(select count(*) from ChainHold)||'/'||(select count(*) from zdjlkf)");
        };
        const QString before = written();
        for (const char* amount : {"-10", "10"}) {
            const hotel::members::MoneyResult r = hotel::members::topUpMember(local(), chainTopUp(amount, m_settings));
            QVERIFY(!r.done);
            QCOMPARE(r.message, chainMsg::Disconnected);
        }
        QVERIFY(!payFromCard(local(), m_settings, "ZD2", "0.01"));
        QCOMPARE(written(), before);
        QCOMPARE(pending(), QStringLiteral("1/10.00"));

        m_settings = inReach;
        QVERIFY(drainQueue(context()));
        QCOMPARE(scalar(office(), "select hy_kye from hy where hy_bh='A1'"), QStringLiteral("190.00"));
        QCOMPARE(pending(), QStringLiteral("0/0"));
    }

    // A card debit held at the head office whose local transaction never
    // committed (the station failed after the hold) is released by the next
    // check of the card, which then has the whole balance.
    void holdOfAFailedTransactionIsReleased()
    {
        test::FakeMessages messages;
        const hotel::members::MoneyResult failed = hotel::members::topUpMember(
            local(), chainTopUp("-150"), [] { throw std::runtime_error("after the hold"); });
        QVERIFY(!failed.done);
        QCOMPARE(pending(), QStringLiteral("1/150.00"));
        QCOMPARE(scalar(local(), "select count(*) from ChainHold"), QStringLiteral("0"));
        const hotel::members::MoneyResult done = hotel::members::topUpMember(local(), chainTopUp("-200"));
        QVERIFY2(done.done, qPrintable(done.message));
        QCOMPARE(pending(), QStringLiteral("1/200.00"));
        QCOMPARE(uploadChainAction(context(), done.id), Uploaded);
        QCOMPARE(officeMember(), QStringLiteral("0.00/10.00/0/-200.00"));
        QCOMPARE(pending(), QStringLiteral("0/0"));
        QCOMPARE(scalar(local(), "select count(*) from ChainHold"), QStringLiteral("0"));
    }

    // A head office that holds the card's row and does not answer: the
    // check gives up within its time limit, out of reach, and nothing is paid.
    void hangingHeadOfficeIsOutOfReach()
    {
        test::FakeMessages messages;
        qputenv("LUME_CHAIN_TIMEOUT_MS", "300");
        const QSqlDatabase holder = m_office->openSecondConnection(QStringLiteral("hanging office"));
        // the server lets go of it by itself should the check hang
        QVERIFY(exec(holder, "set idle_in_transaction_session_timeout='20s'"));
        QVERIFY(exec(holder, "begin"));
        QVERIFY(exec(holder, "select hy_kye from hy where hy_bh='A1' for update"));
        const hotel::members::MoneyResult r = hotel::members::topUpMember(local(), chainTopUp("-10"));
        QVERIFY(!r.done);
        QCOMPARE(r.message, chainMsg::Disconnected);
        QVERIFY(exec(holder, "rollback"));
        qunsetenv("LUME_CHAIN_TIMEOUT_MS");
        QCOMPARE(pending(), QStringLiteral("0/0"));
    }

    // A reverse checkout committed on another connection while the replay
    // of the checkout runs: the replay sends the bill, its lines and its
    // card payment as they stood together, and the reversal gives back only
    // what was debited.
    void reverseCheckoutDuringTheReplay()
    {
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        const QSqlDatabase other = m_local->openSecondConnection(QStringLiteral("reversing station"));
        UploadContext c = context();
        int reversed = 0;
        c.afterBillCopied = [&](const QueueRow&) {
            if (reversed++) return;
            QSqlQuery q(other);
            QVERIFY(q.exec("begin"));
            QVERIFY(q.exec("delete from zdfkmxkf where zdfkmx_zdh='ZD1'"));
            QVERIFY(q.exec("delete from zdjlkf where zdjl_zdh='ZD1'"));
            try {
                queueUpload(q, ChainQueue{m_settings, kDeskQueue}, "ZD1", "888", UploadKind::Reverse, kNow.addSecs(1));
            } catch (const DbError&) {
                QFAIL("queueing the reversal");
            }
            QVERIFY(q.exec("commit"));
        };
        QCOMPARE(uploadChainAction(c, "ZD1"), Uploaded);
        QCOMPARE(reversed, 1);
        QCOMPARE(queued(), 0);
        QCOMPARE(officeMember(), QStringLiteral("200.00/10.00/1/0.00"));
        QCOMPARE(scalar(office(), "select count(*) from zdfkmxkf"), QStringLiteral("0"));
    }

    // A failure before any step names the row's own kind.
    void failureBeforeAStepNamesTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("checkout") << int(UploadKind::Checkout) << chainMsg::BillFailed;
        QTest::newRow("repayment") << int(UploadKind::Repayment) << chainMsg::RepaymentFailed;
        QTest::newRow("top-up") << int(UploadKind::TopUp) << chainMsg::TopUpFailed;
        QTest::newRow("reversal") << int(UploadKind::Reverse) << chainMsg::ReverseFailed;
    }
    void failureBeforeAStepNamesTheKind()
    {
        QFETCH(int, kind);
        test::FakeMessages messages;
        QVERIFY(exec(office(), "alter table ChainApplied rename to ChainApplied_gone"));
        QVERIFY(queue("N1", UploadKind(kind)));
        QCOMPARE(uploadChainAction(context(), "N1"), UploadFailed);
        QTEST(messages.last(), "text");
        QTEST(oldestRow(local(), kDeskQueue)->failure, "text");
    }

    // The station keeps one head-office connection: it is used again while
    // it answers and made again once the head office was restarted while
    // the station was idle.
    void oneHeadOfficeConnection()
    {
        HeadOffice office(m_settings, headOfficeConnectionName(local()));
        QVERIFY(office.connect());
        const QString pid = scalar(office.db(), "select pg_backend_pid()");
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QCOMPARE(scalar(office.db(), "select pg_backend_pid()"), pid);
        // the head office's server drops it, as a restart does
        QVERIFY(exec(this->office(), "select pg_terminate_backend(" + pid + ", 5000)"));
        QVERIFY(madeAgainWhileIdle(office.db(), pid.toInt()));
        QVERIFY(queue("ZD1", UploadKind::Reverse));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QVERIFY(scalar(office.db(), "select pg_backend_pid()") != pid);
        QCOMPARE(officeMember(), QStringLiteral("200.00/10.00/1/0.00"));
    }

    // The kept session ended by the head office's server just now, found
    // before the station's event loop ran (an outage beginning while the
    // station worked): the upload and the read of what the card may spend
    // are refused as out of reach at once, without a new connection that an
    // outage would keep waiting for its refusal, and nothing is decided;
    // once the probe found the head office back, the top-up is applied once.
    void sessionEndedJustNowIsOutOfReach()
    {
        test::FakeMessages messages;
        const QString name = headOfficeConnectionName(local());
        const auto balance = [&] {
            QSqlQuery q(local());
            return availableAtHeadOffice(q, ChainQueue{m_settings, kDeskQueue}, name, QStringLiteral("A1"), {})
                .value_or(Money::fromFen(-1))
                .toString();
        };
        QCOMPARE(balance(), QStringLiteral("200.00"));
        const QSqlDatabase kept = QSqlDatabase::database(name, false);
        const hotel::members::MoneyResult done = hotel::members::topUpMember(local(), chainTopUp("40"));
        QVERIFY(done.done);
        const QString dropped = scalar(kept, "select pg_backend_pid()");
        const QString member = officeMember();
        QVERIFY(exec(office(), "select pg_terminate_backend(" + dropped + ",5000)"));
        QCOMPARE(uploadChainAction(context(), done.id), Unreachable);
        QCOMPARE(oldestRow(local(), kDeskQueue)->failure, chainMsg::Unreachable);
        QVERIFY(!kept.isOpen());
        QVERIFY(foundOutOfReach(m_settings));
        QCOMPARE(officeMember(), member);
        QCOMPARE(queued(), 1);

        QVERIFY(madeAgainWhileIdle(kept, dropped.toInt()));
        const QString made = scalar(kept, "select pg_backend_pid()");
        QVERIFY(exec(office(), "select pg_terminate_backend(" + made + ",5000)"));
        QCOMPARE(balance(), QStringLiteral("-0.01"));
        QVERIFY(madeAgainWhileIdle(kept, made.toInt()));
        QCOMPARE(uploadChainAction(context(), done.id), Uploaded);
        QCOMPARE(uploadChainAction(context(), done.id), Uploaded);
        QCOMPARE(officeMember(), QStringLiteral("240.00/10.00/0/40.00"));
        QCOMPARE(scalar(office(), "select count(*)||'/'||max(hycz_czye) from hycz"), QStringLiteral("1/240.00"));
        QCOMPARE(scalar(office(), "select count(*) from ChainApplied"), QStringLiteral("1"));
        QCOMPARE(queued(), 0);

        QVERIFY(messages.shown().isEmpty());
    }

    // A repayment: its bill, shares and card payment, and the debt bills as
    // they stand after it replace the head office's.
    void repayment()
    {
        QVERIFY(insertRow(office(), "zdjlkf", {{"zdjl_zdh", "GZ1"}, {"zdjl_qkje", "80"}, {"zdjl_hybh", "A1"}}));
        QVERIFY(insertRow(local(), "zdjlkf", {{"zdjl_zdh", "GZ1"}, {"zdjl_qkje", "0"}, {"zdjl_hybh", "A1"}}));
        QVERIFY(insertRow(local(), "zdjlkf", {{"zdjl_zdh", "HK1"}, {"zdjl_ssje", "80"}, {"zdjl_hybh", "A1"}}));
        QVERIFY(insertRow(local(), "zdfkmxkf",
                          {{"zdfkmx_bh", "P1"}, {"zdfkmx_zdh", "HK1"}, {"zdfkmx_fkfs", "储值卡"}, {"zdfkmx_fkje", "80"},
                           {"zdfkmx_hybh", "A1"}}));
        QVERIFY(insertRow(local(), "Gzdhkmxkf",
                          {{"Gzdhkmx_hkdh", "HK1"}, {"Gzdhkmx_gzdh", "GZ1"}, {"Gzdhkmx_qkje", "80"},
                           {"Gzdhkmx_hkje", "80"}, {"Gzdhkmx_yhdhk", "0"}}));
        QSqlQuery q(local());
        queueUpload(q, ChainQueue{m_settings, kDeskQueue}, "HK1", "888", UploadKind::Repayment, kNow, {"GZ1"});
        QCOMPARE(scalar(local(), "select VA_gzdh from VirtualActionkf"), QStringLiteral("GZ1,"));
        QCOMPARE(uploadChainAction(context(), "HK1"), Uploaded);
        QCOMPARE(officeMember(), QStringLiteral("120.00/10.00/0/0.00"));
        QCOMPARE(scalar(office(), "select string_agg(zdjl_zdh||'='||zdjl_qkje,',' order by zdjl_zdh) from zdjlkf "
                                  "where zdjl_zdh like 'GZ%'"),
                 QStringLiteral("GZ1=0.00"));
        QCOMPARE(scalar(office(), "select count(*) from Gzdhkmxkf"), QStringLiteral("1"));
    }

    // A bill that already holds points (earned at the branch before it was
    // queued) carries them plus those the head office credits, there and
    // back at the branch; the member gains only those earned.
    void headOfficeBillPointsAddToTheBills_data()
    {
        QTest::addColumn<QString>("before");   // the branch bill's points; empty: none
        QTest::addColumn<QString>("after");
        QTest::newRow("none") << "" << "5.00";
        QTest::newRow("whole") << "3" << "8.00";
        QTest::newRow("fraction") << "2.5" << "7.50";
    }
    void headOfficeBillPointsAddToTheBills()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QVERIFY(seedBill(local(), "ZD1"));
        if (!before.isEmpty()) QVERIFY(exec(local(), "update zdjlkf set zdjl_bcjf=:a1 where zdjl_zdh='ZD1'", {before}));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QCOMPARE(scalar(office(), "select zdjl_bcjf from zdjlkf where zdjl_zdh='ZD1'"), after);
        QCOMPARE(scalar(local(), "select zdjl_bcjf from zdjlkf where zdjl_zdh='ZD1'"), after);
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/1/0.00"));
    }

    // The membership program's queue carries its top-ups: a row of any other
    // kind found there leaves it without reaching the head office.
    void membershipQueueCopiesTopUpsOnly_data()
    {
        QTest::addColumn<int>("kind");
        for (const int kind : replayedKinds())
            if (kind != int(UploadKind::TopUp)) QTest::addRow("kind %d", kind) << kind;
    }
    void membershipQueueCopiesTopUpsOnly()
    {
        QFETCH(int, kind);
        test::FakeMessages messages;
        const StagedRow row = stageRow(kind, local(), ChainQueue{m_settings, kMembershipQueue});
        QVERIFY2(!row.number.isEmpty(), "a kind the replay knows has no fixture here");
        QCOMPARE(queuedRows(local(), kMembershipQueue), 1);
        const QString member = officeMember();
        UploadContext c = context();
        c.queue.table = kMembershipQueue;
        c.topUpsOnly = true;
        QCOMPARE(uploadChainAction(c, row.number), Uploaded);
        QCOMPARE(queuedRows(local(), kMembershipQueue), 0);
        QCOMPARE(scalar(office(), row.arrivedSql, {row.number}), QStringLiteral("0"));
        QCOMPARE(officeMember(), member);
        QVERIFY(messages.shown().isEmpty());
    }

    // A row of any kind under an identity the head office recorded with
    // other content (the queue's counter started again) is never taken for
    // that row: it waits at the branch or its own effects reach the head
    // office, never gone from the branch with nothing arrived.
    void identityClashNeverLosesTheRow_data()
    {
        QTest::addColumn<int>("kind");
        for (const int kind : replayedKinds()) QTest::addRow("kind %d", kind) << kind;
    }
    void identityClashNeverLosesTheRow()
    {
        QFETCH(int, kind);
        test::FakeMessages messages;
        const hotel::members::MoneyResult first = hotel::members::topUpMember(local(), chainTopUp("40"));
        QVERIFY(first.done);
        const QString firstId = scalar(local(), "select VA_id from VirtualActionkf");
        QCOMPARE(uploadChainAction(context(), first.id), Uploaded);
        const StagedRow row = stageRow(kind, local(), ChainQueue{m_settings, kDeskQueue});
        QVERIFY2(!row.number.isEmpty(), "a kind the replay knows has no fixture here");
        QVERIFY(exec(local(), "update VirtualActionkf set VA_id=cast(:a1 as bigint)", {firstId}));
        const UploadResult result = uploadChainAction(context(), row.number);
        const bool waits = queued() == 1;
        const bool arrived = scalar(office(), row.arrivedSql, {row.number}) == u"1";
        QVERIFY2(waits || arrived, "the row left the branch and never reached the head office");
        QVERIFY(waits != arrived);
        QCOMPARE(result == Uploaded, arrived);
        QCOMPARE(scalar(office(), "select count(*) from hycz where hycz_id=:a1", {first.id}), QStringLiteral("1"));
    }

    // The chain is on only when exactly one row names the line: a database
    // whose rows were copied in twice is not guessed at.
    void settingsNeedOneRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("on");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("one") << 1 << true;
        QTest::newRow("two of one line") << 2 << false;
    }
    void settingsNeedOneRow()
    {
        QFETCH(int, rows);
        QVERIFY(exec(local(), "alter table LsSet drop constraint pk_lsset"));
        for (int i = 0; i < rows; ++i)
            QVERIFY(insertRow(local(), "LsSet",
                              {{"LS_Softmc", "kf"}, {"LS_QyLs", "Y"}, {"LS_SqlIp", "127.0.0.1"}, {"Ls_SqlMm", "pw"},
                               {"LS_FdBs", i ? "BJ02" : "BJ01"}}));
        QTEST(readChainSettings(local(), QStringLiteral("kf")).on(), "on");
    }

    // The oldest row is the one queued first in time, whatever its key: a
    // row written with an earlier time after a later one still goes first.
    void oldestRowByTime_data()
    {
        QTest::addColumn<QStringList>("queued");   // bill@seconds after kNow, in the order written
        QTest::addColumn<QStringList>("order");
        QTest::newRow("written in time order") << QStringList{"ZD1@0", "ZD2@60"} << QStringList{"ZD1/1", "ZD2/1"};
        QTest::newRow("written out of time order") << QStringList{"ZD2@60", "ZD1@0"} << QStringList{"ZD1/1", "ZD2/1"};
    }
    void oldestRowByTime()
    {
        QFETCH(QStringList, queued);
        QFETCH(QStringList, order);
        for (const QString& q : queued) {
            const QString bill = q.section(u'@', 0, 0);
            QVERIFY(seedBill(local(), bill));
            QVERIFY(queue(bill, UploadKind::Checkout, kNow.addSecs(q.section(u'@', 1).toInt())));
        }
        QCOMPARE(oldestRow(local(), kDeskQueue)->number, order.first().section(u'/', 0, 0));
        test::FakeMessages messages;
        QCOMPARE(uploadChainAction(context(), order.last().section(u'/', 0, 0)), OlderWaiting);
        QStringList uploaded;
        UploadContext c = context();
        c.afterHeadOfficeCommit = [&uploaded](const QueueRow& r) { uploaded << r.number + u'/' + QString::number(r.kind); };
        QVERIFY(drainQueue(c, nullptr));
        QCOMPARE(uploaded, order);
    }

    // A reversal takes back the bill's points only when they are whole, as
    // the upload credited them.
    void reversalTakesBackWholePoints_data()
    {
        QTest::addColumn<QString>("billPoints");
        QTest::addColumn<QString>("member");
        QTest::newRow("whole") << "5" << "200.00/5.00/0/0.00";
        QTest::newRow("fraction") << "2.5" << "200.00/10.00/0/0.00";
    }
    void reversalTakesBackWholePoints()
    {
        QFETCH(QString, billPoints);
        QVERIFY(insertRow(office(), "zdjlkf",
                          {{"zdjl_zdh", "ZD1"}, {"zdjl_xfje", "100"}, {"zdjl_hybh", "A1"}, {"zdjl_bcjf", billPoints}}));
        QVERIFY(queue("ZD1", UploadKind::Reverse));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QTEST(officeMember(), "member");
        QCOMPARE(scalar(office(), "select count(*) from zdjlkf"), QStringLiteral("0"));
    }

    // A row that fails at the head office, by a statement it refuses or by
    // a scheme without a number after the bill was copied, is rolled back
    // there at once: nothing stays written or locked, and once mended the
    // row goes whole.
    void failedRowIsRolledBackAtOnce_data()
    {
        QTest::addColumn<QString>("breakIt");   // on the branch: b, at the head office: o
        QTest::addColumn<QString>("mendIt");
        QTest::addColumn<QString>("message");
        QTest::newRow("statement refused") << "o:alter table zdfkmxkf rename to zdfkmxkf_gone"
                                           << "o:alter table zdfkmxkf_gone rename to zdfkmxkf" << chainMsg::BillFailed;
        QTest::newRow("thrown after the bill was copied") << "b:update hyjf set Hyjf_cs='x'"
                                                          << "b:update hyjf set Hyjf_cs='5'" << chainMsg::PointsFailed;
    }
    void failedRowIsRolledBackAtOnce()
    {
        QFETCH(QString, breakIt);
        QFETCH(QString, mendIt);
        QFETCH(QString, message);
        const auto run = [this](const QString& sql) {
            return exec(sql.startsWith(u"o:") ? office() : local(), sql.mid(2));
        };
        test::FakeMessages messages;
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QVERIFY(run(breakIt));
        QCOMPARE(uploadChainAction(context(), "ZD1"), UploadFailed);
        QCOMPARE(messages.last(), message);
        QCOMPARE(scalar(office(), "select count(*) from pg_stat_activity where datname=current_database() and "
                                  "state like 'idle in transaction%'"),
                 QStringLiteral("0"));
        QCOMPARE(scalar(office(), "select count(*) from zdjlkf"), QStringLiteral("0"));
        QCOMPARE(queued(), 1);
        QVERIFY(run(mendIt));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QCOMPARE(officeMember(), QStringLiteral("140.00/15.00/1/0.00"));
        QCOMPARE(queued(), 0);
    }

    // The replay credits points by the settlement's rule: a card not in use
    // at the head office earns nothing (no points, spend or visit) while its
    // payment is still debited; a usable card earns its scheme's points.
    void replayPointsByTheCardsState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("billPoints");
        QTest::newRow("usable") << "正常" << "140.00/15.00/1/0.00" << "5.00";
        QTest::newRow("lost") << "挂失" << "140.00/10.00/0/0.00" << "0.00";
        QTest::newRow("disabled") << "停用" << "140.00/10.00/0/0.00" << "0.00";
    }
    void replayPointsByTheCardsState()
    {
        QFETCH(QString, state);
        QVERIFY(exec(office(), "update hy set hy_zt=:a1 where hy_bh='A1'", {state}));
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QTEST(officeMember(), "member");
        QTEST(scalar(office(), "select coalesce(zdjl_bcjf,0.00) from zdjlkf where zdjl_zdh='ZD1'"), "billPoints");
        QTEST(scalar(local(), "select coalesce(zdjl_bcjf,0.00) from zdjlkf where zdjl_zdh='ZD1'"), "billPoints");
    }

    // A points scheme saved at the branch (its row first, then its left-out
    // lines, in one transaction) after the replay began and before it counts
    // the points: the bill earns the old scheme's points (10: 1 a 10.00 of
    // 100.00), the next bill the new one's (2: 1 a 20.00 of the 40.00 left
    // when category 115 is left out), never a mix (5 or 4).
    void schemeSavedDuringTheReplay()
    {
        QVERIFY(exec(local(), "update hyjf set Hyjf_jffs='J',Hyjf_je='10',Hyjf_cs='1'"));
        for (const char* bill : {"ZD1", "ZD2"}) {
            QVERIFY(seedBill(local(), bill));
            // items of the template's catalogue, in categories 115 and 116
            for (const auto& [key, item, category, price] :
                 {std::tuple{"-a", "1010", "115", "60"}, std::tuple{"-b", "1011", "116", "40"}})
                QVERIFY(insertRow(local(), "Xfxxkf",
                                  {{"Xfxx_xh", QString::fromUtf8(bill) + key}, {"Xfxx_jzdh", bill},
                                   {"Xfxx_xmbh", item}, {"Xfxx_xmlxbh", category},
                                   {"Xfxx_xmdj", price}, {"Xfxx_dzdj", price}, {"Xfxx_xfsl", "1"}}));
            QVERIFY(queue(bill, UploadKind::Checkout));
        }
        const QSqlDatabase other = m_local->openSecondConnection(QStringLiteral("scheme station"));
        UploadContext c = context();
        int saved = 0;
        c.afterBillCopied = [&](const QueueRow&) {
            if (saved++) return;
            QSqlQuery q(other);
            QVERIFY(q.exec("begin"));
            QVERIFY(q.exec("update hyjf set Hyjf_je='20' where hyjf_bh='F1'"));
            QVERIFY(q.exec("insert into bjfsp (Bjfsp_xh,Bjfsp_bh,Bjfsp_xmlx,Bjfsp_xmbh) values('X1','F1','0','115')"));
            QVERIFY(q.exec("commit"));
        };
        QCOMPARE(uploadChainAction(c, "ZD1"), Uploaded);
        QCOMPARE(saved, 1);
        QCOMPARE(scalar(office(), "select zdjl_bcjf from zdjlkf where zdjl_zdh='ZD1'"), QStringLiteral("10.00"));
        QCOMPARE(uploadChainAction(c, "ZD2"), Uploaded);
        QCOMPARE(scalar(office(), "select zdjl_bcjf from zdjlkf where zdjl_zdh='ZD2'"), QStringLiteral("2.00"));
        QCOMPARE(officeMember(), QStringLiteral("80.00/22.00/2/0.00"));
    }

    // A row of any kind naming a member the head office no longer has
    // (deleted there meanwhile) changes nothing there and never counts as
    // uploaded: it waits with its reason, a drain of the queue does not
    // report success, and once the member is back the row goes whole.
    void rowOfAMemberGoneWaits_data()
    {
        QTest::addColumn<int>("kind");
        for (const int kind : replayedKinds()) QTest::addRow("kind %d", kind) << kind;
    }
    void rowOfAMemberGoneWaits()
    {
        QFETCH(int, kind);
        test::FakeMessages messages;
        const StagedRow row = stageRow(kind, local(), ChainQueue{m_settings, kDeskQueue});
        QVERIFY2(!row.number.isEmpty(), "a kind the replay knows has no fixture here");
        const QString member = scalar(office(), "select row_to_json(hy)::text from hy where hy_bh='A1'");
        const QString applied = scalar(office(), "select count(*) from ChainApplied");
        QVERIFY(exec(office(), "delete from hy where hy_bh='A1'"));
        QCOMPARE(uploadChainAction(context(), row.number), UploadFailed);
        const QString why = chainMsg::MemberMissing.arg(QStringLiteral("A1"));
        QCOMPARE(messages.last(), why);
        QCOMPARE(oldestRow(local(), kDeskQueue)->failure, why);
        QVERIFY(!drainQueue(context()));
        QCOMPARE(queued(), 1);
        QCOMPARE(scalar(office(), row.arrivedSql, {row.number}), QStringLiteral("0"));
        QCOMPARE(scalar(office(), "select count(*) from ChainApplied"), applied);
        QCOMPARE(pending(), QStringLiteral("0/0"));

        QVERIFY(exec(office(), "insert into hy select * from json_populate_record(null::hy,cast(:a1 as json))", {member}));
        QCOMPARE(uploadChainAction(context(), row.number), Uploaded);
        QCOMPARE(queued(), 0);
        QCOMPARE(scalar(office(), row.arrivedSql, {row.number}), QStringLiteral("1"));
    }

    // A row of any kind waiting while the head office moves its member to
    // another card (A1 to N1, then N1 to P1) reaches the member on the card
    // it has now, and the copies it sends name that card.
    void rowFollowsTheCardChanges_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("member");   // at the head office afterwards: balance/points/visits/top-ups
        const QMap<int, QString> after = {{int(UploadKind::Checkout), "140.00/15.00/1/0.00"},
                                          {int(UploadKind::Repayment), "120.00/10.00/0/0.00"},
                                          {int(UploadKind::TopUp), "224.57/10.00/0/24.57"},
                                          {int(UploadKind::Reverse), "200.00/10.00/1/0.00"}};
        for (const int kind : replayedKinds()) QTest::addRow("kind %d", kind) << kind << after.value(kind);
    }
    void rowFollowsTheCardChanges()
    {
        QFETCH(int, kind);
        QFETCH(QString, member);
        QVERIFY2(!member.isEmpty(), "a kind the replay knows has no expected outcome here");
        test::FakeMessages messages;
        const StagedRow row = stageRow(kind, local(), ChainQueue{m_settings, kDeskQueue});
        QVERIFY2(!row.number.isEmpty(), "a kind the replay knows has no fixture here");
        for (const auto& [from, to] : {std::pair{"A1", "N1"}, std::pair{"N1", "P1"}})
            QVERIFY(hotel::members::changeCard(office(), {QString::fromLatin1(from), QString::fromLatin1(to), QString(),
                                                          QStringLiteral("888"), kNow})
                        .done);
        QCOMPARE(uploadChainAction(context(), row.number), Uploaded);
        QCOMPARE(queued(), 0);
        QCOMPARE(scalar(office(), "select hy_kye||'/'||hy_jf||'/'||hy_xfcs||'/'||hy_ljcz from hy where hy_bh='P1'"), member);
        QCOMPARE(scalar(office(), "select count(*) from hy"), QStringLiteral("1"));
        QCOMPARE(scalar(office(), "select string_agg(distinct trim(n),',') from (select zdjl_hybh n from zdjlkf union all "
                                  "select zdfkmx_hybh from zdfkmxkf where zdfkmx_fkfs='储值卡' union all select hycz_bh "
                                  "from hycz) m"),
                 kind == int(UploadKind::Reverse) ? QStringLiteral("<null>") : QStringLiteral("P1"));
        QVERIFY(messages.shown().isEmpty());
    }

    // Another branch's card debit waits (taken while the head office was
    // out of reach, so nothing holds it there) while the head office
    // changes the card: before the upload, after it, or at once behind a
    // hold of the member, the new card holds 200.00 less 60.00 to the fen.
    void cardChangedWhileADebitWaits_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("changed before the upload") << "before";
        QTest::newRow("changed after the upload") << "after";
        QTest::newRow("changed while the upload runs") << "at once";
    }
    void cardChangedWhileADebitWaits()
    {
        QFETCH(QString, when);
        test::StationMessages messages;
        QVERIFY(seedBill(local(), "ZD1"));
        QVERIFY(queue("ZD1", UploadKind::Checkout));
        const hotel::members::CardChangeRequest change{QStringLiteral("A1"), QStringLiteral("N1"), QString(),
                                                       QStringLiteral("888"), kNow};
        if (when == u"before") {
            QVERIFY(hotel::members::changeCard(office(), change).done);
            QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        } else if (when == u"after") {
            QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
            QVERIFY(hotel::members::changeCard(office(), change).done);
        } else {
            std::barrier held(3);
            UploadResult uploaded = UploadFailed;
            bool changed = false, waited = false;
            QVERIFY(test::runStations(*m_office, 3, [&](int i, QSqlDatabase db) {
                if (i == 0) {
                    waited = test::holdRowsUntilOthersWait(db, "select 1 from hy where hy_bh='A1' for update", held, 2);
                } else if (i == 1) {
                    held.arrive_and_wait();
                    changed = hotel::members::changeCard(db, change).done;
                } else {
                    const QString name = QStringLiteral("uploading_station");
                    {
                        UploadContext c = context(m_local->openSecondConnection(name));
                        held.arrive_and_wait();
                        uploaded = uploadChainAction(c, "ZD1");
                        dropHeadOfficeConnection(c.local);
                        c.local.close();
                    }
                    QSqlDatabase::removeDatabase(name);
                }
            }));
            QVERIFY(waited);
            QVERIFY(changed);
            QCOMPARE(uploaded, Uploaded);
        }
        QCOMPARE(queued(), 0);
        QCOMPARE(scalar(office(), "select string_agg(hy_bh||':'||hy_kye||'/'||hy_jf||'/'||hy_xfcs,',') from hy"),
                 QStringLiteral("N1:140.00/15.00/1"));
        QCOMPARE(scalar(office(), "select hyhk_oldbh||'>'||hyhk_newbh from hyhk"), QStringLiteral("A1>N1"));
        QCOMPARE(scalar(office(), "select string_agg(distinct trim(zdfkmx_hybh),',') from zdfkmxkf where "
                                  "zdfkmx_fkfs='储值卡'"),
                 QStringLiteral("N1"));
    }

    // While a branch holds a debit of the card at the head office (its
    // upload waiting) the head office neither moves the member to another
    // card nor lets it go: the debit is applied to the card it was decided on.
    void cardHeldByABranchStays()
    {
        test::FakeMessages messages;
        QVERIFY(payFromCard(local(), m_settings, QStringLiteral("ZD1"), "60"));
        QCOMPARE(pending(), QStringLiteral("1/60.00"));
        const hotel::members::MoneyResult changed = hotel::members::changeCard(
            office(), {QStringLiteral("A1"), QStringLiteral("N1"), QString(), QStringLiteral("888"), kNow});
        QVERIFY(!changed.done);
        QCOMPARE(changed.message, hotel::members::moneyMsg::BranchDebitWaiting);
        QCOMPARE(scalar(office(), "select count(*) from hyhk"), QStringLiteral("0"));
        QCOMPARE(uploadChainAction(context(), "ZD1"), Uploaded);
        QCOMPARE(pending(), QStringLiteral("0/0"));
        QCOMPARE(scalar(office(), "select hy_kye from hy where hy_bh='A1'"), QStringLiteral("140.00"));
        QVERIFY(hotel::members::changeCard(
                    office(), {QStringLiteral("A1"), QStringLiteral("N1"), QString(), QStringLiteral("888"), kNow})
                    .done);
    }

    // Two branches upload a top-up of one member at once, released together
    // from a hold on the member's row: each records the balance its own
    // top-up left, the second reading the first's.
    void twoBranchesTopUpOneMember()
    {
        TestDatabase second(QStringLiteral("branch2"));
        QVERIFY(second.isValid());
        QVERIFY(seedMember(second.db(), "0"));
        ChainSettings other = m_settings;
        other.branchId = QStringLiteral("BJ02");
        const ChainSettings settings[2] = {m_settings, other};
        QString ids[2];
        for (int i = 0; i < 2; ++i) {
            hotel::members::TopUpRequest r{QStringLiteral("A1"), Money::parse("50"), Money::parse("50"),
                                           QStringLiteral("现金"), QStringLiteral("888"), QStringLiteral("zdfkmxkf"), kNow,
                                           ChainQueue{settings[i], kDeskQueue}};
            const hotel::members::MoneyResult done = hotel::members::topUpMember(i ? second.db() : local(), r);
            QVERIFY(done.done);
            ids[i] = done.id;
        }
        test::StationMessages messages;
        std::barrier held(3);
        UploadResult results[2] = {UploadFailed, UploadFailed};
        bool waited = false;
        QVERIFY(test::runStations(*m_office, 3, [&](int i, QSqlDatabase db) {
            if (i == 2) {
                waited = test::holdRowsUntilOthersWait(db, "select hy_kye from hy where hy_bh='A1' for update",
                                                       held, 2);
                return;
            }
            const QString name = QStringLiteral("branch_station_%1").arg(i);
            {
                UploadContext c;
                c.local = (i ? second : *m_local).openSecondConnection(name);
                c.queue = ChainQueue{settings[i], kDeskQueue};
                c.rereads = 0;
                held.arrive_and_wait();
                results[i] = uploadChainAction(c, ids[i]);
                QSqlDatabase::database(headOfficeConnectionName(c.local), false).close();
                c.local.close();
            }
            QSqlDatabase::removeDatabase(name + QStringLiteral("#headoffice"));
            QSqlDatabase::removeDatabase(name);
        }));
        QVERIFY(waited);
        QCOMPARE(results[0], Uploaded);
        QCOMPARE(results[1], Uploaded);
        QCOMPARE(officeMember(), QStringLiteral("300.00/10.00/0/100.00"));
        QCOMPARE(scalar(office(), "select string_agg(hycz_czye::text,',' order by hycz_czye) from hycz"),
                 QStringLiteral("250.00,300.00"));
    }
};

LUME_TEST_MAIN(ChainLinkTest)
#include "test_chainlink.moc"

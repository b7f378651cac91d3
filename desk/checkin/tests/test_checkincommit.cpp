// The new check-in's commit against a real database: the rows of a walk-in, a
// member and an agreement unit, all or nothing under two kinds of failure, and
// two stations checking in one room at once.
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <latch>
#include <stdexcept>

#include "desk/checkin/checkincommit.h"
#include "desk/checkin/roompricing.h"
#include "checkinfixture.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "hotel/edits/references.h"
#include "testsupport/stations.h"
#include "testsupport/roundtrips.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using lume::test::TestDatabase;

namespace {

QString one(const QSqlDatabase& db, const QString& sql, const QStringList& p = {}) { return scalar(db, sql, p); }

} // namespace

class CheckInCommitTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void guestTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("price");      // charged per day, standard room listed at 288
        QTest::addColumn<QString>("rate");
        QTest::newRow("walk-in") << kWalkIn << "" << "288.00" << "1.0000";
        QTest::newRow("member of a 0.8 level") << kMember << "M001" << "230.40" << "0.8000";
        QTest::newRow("unit by agreed price") << kUnit << "U01" << "150.00" << "1.0000";
        QTest::newRow("unit by rate") << kUnit << "U02" << "259.20" << "0.9000";
    }
    void guestTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, payer);
        QFETCH(QString, price);
        QFETCH(QString, rate);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedPayersAndItems(t.db()));
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B300", "B301"}, 2);
        // B301 has an extra bed at 50 a day.
        QVERIFY(exec(t.db(), "update kfzl_temp set kfzl_mrf='Y', kfzl_jcf=50 where kfzl_fjh='B301'"));
        f.guestType = type;
        if (type == kMember) {
            const PriceTerms terms = memberTerms(t.db(), payer, "王会员");
            applyPrices(ctx, f.registrationNo, terms);
            f.payerCode = terms.payerCode;
            f.payerName = terms.payerName;
        } else if (type == kUnit) {
            const PriceTerms terms = unitTerms(t.db(), payer, "单位");
            applyPrices(ctx, f.registrationNo, terms);
            f.payerCode = terms.payerCode;
            f.payerName = terms.payerName;
        }

        const CommitResult r = commitNewCheckIn(ctx, f);
        QVERIFY2(r.outcome.ok, qPrintable(r.outcome.message));
        QCOMPARE(r.billNumber, QStringLiteral("JZ202403050001"));
        QCOMPARE(r.stayKeys.size(), 2);
        QVERIFY(r.stayKeys.at(0).startsWith("kfdj") && r.stayKeys.at(0).endsWith('0'));
        QVERIFY(r.stayKeys.at(1).endsWith('1'));

        const QSqlDatabase db = t.db();
        // Stays: one per room, main and companion marks, deposit on the first.
        QCOMPARE(
            one(db,
                "select string_agg(ktdjxx_ctbh||':'||Ktdjxx_zdbj||':'||Ktdjxx_yfk||':'||Ktdjxx_dzfj||':'||Ktdjxx_zkbl"
                "||':'||Ktdjxx_bklx||':'||ktdjxx_hybh||':'||Ktdjxx_bh||':'||Ktdjxx_xfzt_e, ',' order by ktdjxx_ctbh) "
                "from kfdjxx where Ktdjxx_detailbh=:a1",
                {f.registrationNo}),
            QStringLiteral("B300:Y:300.00:%1:%2:%3:%4:JZ202403050001:true,B301:N:0.00:%1:%2:%3:%4:JZ202403050001:true")
                .arg(price, rate, type, payer.isEmpty() ? "*" : payer));
        QCOMPARE(one(db, "select count(*) from UnionSplit where Us_Main=:a1 and Us_Cong=:a2",
                     {r.stayKeys[0], r.stayKeys[1]}),
                 QStringLiteral("1"));
        // Room charge of both rooms at the guest type's price, the extra bed
        // of B301, with the fixed department and warehouse.
        QCOMPARE(one(db,
                     "select string_agg(xfxx_ctbh||':'||xfxx_xmmc||':'||xfxx_xmdj||':'||xfxx_dzdj||':'||xfxx_xfje||':'"
                     "||xfxx_yfje||':'||xfxx_cpbm||':'||xfxx_cpck||':'||xfxx_xflx, ',' order by xfxx_ctbh, xfxx_xmmc) "
                     "from xfxxkf where xfxx_xflx='F'"),
                 QStringLiteral("B300:房间费:%1:%1:%1:%2:1001:1001:F,B301:加床费:50.00:50.00:50.00:0.00:1001:1001:F,"
                                "B301:房间费:%1:%1:%1:%2:1001:1001:F")
                     .arg(price, (Money::parse("288") - Money::parse(price)).toString()));
        // Automatic toiletries per guest: two each, with recipe rows and 2×2 of
        // M1 taken from stock per room.
        QCOMPARE(one(db,
                     "select string_agg(xfxx_ctbh||':'||xfxx_xmbh||':'||xfxx_xfsl||':'||xfxx_xfje||':'||xfxx_cpbm||':'"
                     "||xfxx_xflx, ',' order by xfxx_ctbh) from xfxxkf where xfxx_xflx='S'"),
                 QStringLiteral("B300:1009:2.000:20.00:1001:S,B301:1009:2.000:20.00:1001:S"));
        QCOMPARE(one(db, "select count(*) from xfxxcfkf where XfxxCf_YlCf='M1' and XfxxCf_xfsl=2 and XfxxCf_Ylcfsl=2"),
                 QStringLiteral("2"));
        QCOMPARE(one(db, "select Ckkc_kcsl from ckkc where Ckkc_wlbh='M1'"), QStringLiteral("92.000"));
        // Rooms occupied with the main guest, each showing the sum of its
        // stay's lines (amounts and given values): the room at its list
        // price 288, B301's extra bed, and the toiletries the type adds.
        QCOMPARE(one(db,
                     "select string_agg(ctxx_bh||':'||ctxx_zt||':'||ctxx_xfje||':'||ctxx_bkxm, ',' order by ctxx_bh) "
                     "from ctxxkf where ctxx_bh in ('B300','B301')"),
                 QStringLiteral("B300:0:308.00:客人1,B301:0:358.00:客人1"));
        QCOMPARE(one(db, "select count(*) from ctxxkf c where ctxx_bh in ('B300','B301') and ctxx_xfje<>(select "
                         "sum(xfxx_xfje+xfxx_yfje) from xfxxkf,kfdjxx where xfxx_ktlsh=ktdjxx_xh and ktdjxx_ctbh=c.ctxx_bh)"),
                 QStringLiteral("0"));
        // Guests, rooms, reminder, deposit.
        QCOMPARE(
            one(db, "select string_agg(cust_xm||':'||cust_main, ',' order by cust_xm) from cust where cust_khbh=:a1",
                {f.registrationNo}),
            QStringLiteral("客人1:Y,客人2:N"));
        QCOMPARE(one(db, "select count(*) from kfzl where kfzl_khbh=:a1", {f.registrationNo}), QStringLiteral("2"));
        QCOMPARE(one(db, "select khtx_txnr||':'||khtx_txdx||':'||khtx_txdatetime from khtx where khtx_bh=:a1",
                     {f.registrationNo}),
                 QStringLiteral("叫早:B301:2024-03-06 07:00:00"));
        QCOMPARE(
            one(db,
                "select zdfkmx_zdh||':'||zdfkmx_fkje||':'||zdfkmx_fjh||':'||zdfkmx_lx||':'||zdfkmx_fksm from zdfkmxkf"),
            QStringLiteral("JZ202403050001:300.00:B300:收取押金:开房预付押金"));
        QCOMPARE(one(db, "select zdh_bh from zdbhkf"), QStringLiteral("JZ202403050001"));
    }

    // An hourly room of a member: the line's unit price is the plan price and
    // its rate gives the member's price, so a charging pass keeps it.
    void hourlyLineKeepsTheMembersPrice()
    {
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B302"}, 1);
        QVERIFY(exec(t.db(), "update kfzl_temp set kfzl_kffs='1', kfzl_kffsmc='钟点房', kfzl_ysfj=60, kfzl_zkfj=60"));
        applyPrices(ctx, f.registrationNo, memberTerms(t.db(), "M001", "王会员"));
        f.guestType = kMember;
        QVERIFY(commitNewCheckIn(ctx, f).outcome.ok);
        QCOMPARE(one(t.db(), "select xfxx_xmdj||':'||xfxx_dzbl||':'||xfxx_dzdj||':'||xfxx_xfje||':'||xfxx_yfje||':'||"
                             "round(xfxx_xmdj*xfxx_dzbl,2) from xfxxkf where xfxx_xmmc='房间费'"),
                 QStringLiteral("60.00:0.8000:48.00:48.00:12.00:48.00"));
    }

    // A room whose type bills by no plan checks in: no plan is looked for.
    void typeWithoutABillingPlan_data() { noPlanCodes(); }
    void typeWithoutABillingPlan()
    {
        QFETCH(QString, plan);
        TestDatabase t;
        QVERIFY(billRoomsTypeBy(t.db(), "B300", plan));
        const CheckInContext ctx = station(t.db());
        const RegistrationFields f = prepare(ctx, {"B300"}, 1);
        QCOMPARE(one(t.db(), "select kfzl_jffsbh from kfzl_temp where kfzl_khbh=:a1", {f.registrationNo}), plan);
        const CommitResult r = commitNewCheckIn(ctx, f);
        QVERIFY2(r.outcome.ok, qPrintable(r.outcome.message));
        QCOMPARE(one(t.db(), "select count(*) from kfdjxx where ktdjxx_ctbh='B300' and Ktdjxx_xfzt_e='true'"),
                 QStringLiteral("1"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("guests");
        QTest::addColumn<QString>("occupy");     // a room already open
        QTest::addColumn<bool>("agentWithoutName");
        QTest::addColumn<QString>("message");
        QTest::newRow("no guest") << 0 << "" << false << "您还没有登记客人信息！";
        QTest::newRow("agent without a name") << 1 << "" << true << "您选择了代定房时必须输入一个“营销经理”！";
        QTest::newRow("room already open") << 1 << "B304" << false << "房间 [B304] 已开房，开房失败！";
    }
    void refusals()
    {
        QFETCH(int, guests);
        QFETCH(QString, occupy);
        QFETCH(bool, agentWithoutName);
        QFETCH(QString, message);
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B303", "B304"}, guests);
        f.agentBooked = agentWithoutName;
        if (!occupy.isEmpty())
            QVERIFY(insertRow(t.db(), "kfdjxx",
                              {{"ktdjxx_xh", "old"}, {"ktdjxx_ctbh", occupy}, {"Ktdjxx_xfzt_e", "true"}}));
        const QStringList before = snapshot(t.db());
        const CommitResult r = commitNewCheckIn(ctx, f);
        QVERIFY(!r.outcome.ok);
        QCOMPARE(r.outcome.message, message);
        QCOMPARE(snapshot(t.db()), before);
    }

    // A deposit the window would never let through is refused by the commit
    // itself, writing nothing.
    void depositThatIsNoAmount_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::newRow("less than nothing") << "-100";
        QTest::newRow("an exponent") << "1e5";
        QTest::newRow("full-width digits") << "\uFF11\uFF10\uFF10";
        QTest::newRow("a third decimal") << "0.001";
        QTest::newRow("more digits than the box takes") << "12345678901";
    }
    void depositThatIsNoAmount()
    {
        QFETCH(QString, deposit);
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B303"}, 1);
        f.deposit = deposit;
        const QStringList before = snapshot(t.db());
        const CommitResult r = commitNewCheckIn(ctx, f);
        QVERIFY(!r.outcome.ok);
        QCOMPARE(r.outcome.message, QStringLiteral("请输入正确的预收押金！"));
        QCOMPARE(r.outcome.focus, QStringLiteral("eyj"));
        QCOMPARE(snapshot(t.db()), before);
    }

    // A failure at the last statement leaves the database as it was: once a
    // statement the database refuses, once an exception after all succeeded.
    void allOrNothing_data() { failureKinds(); }
    void allOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B305", "B306"}, 2);
        if (refusedStatement)
            QVERIFY(
                exec(t.db(), "alter table zdfkmxkf add constraint lume_refuse check (zdfkmx_fksm <> '开房预付押金')"));
        const QStringList before = snapshot(t.db());
        bool reached = false;
        const CommitResult r = commitNewCheckIn(ctx, f, [&] {
            reached = true;
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        QVERIFY(!r.outcome.ok);
        QCOMPARE(r.outcome.message, QStringLiteral("开房失败"));
        QCOMPARE(reached, !refusedStatement);
        QCOMPARE(snapshot(t.db()), before);
        // The same registration commits once the fault is gone, with the
        // number the failed attempt gave back.
        if (refusedStatement) QVERIFY(exec(t.db(), "alter table zdfkmxkf drop constraint lume_refuse"));
        const CommitResult again = commitNewCheckIn(ctx, f);
        QVERIFY2(again.outcome.ok, qPrintable(again.outcome.message));
        QCOMPARE(again.billNumber, QStringLiteral("JZ202403050001"));
    }

    // A row the stay names, deleted by another station after the check-in
    // read it, is refused by the database at the commit: the map's message
    // naming it is told, and nothing is written.
    void namedRowDeletedMeanwhileIsRefusedByTheDatabase()
    {
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B305"}, 2);
        const QStringList before = snapshot(t.db());
        bool deleted = false;
        const CommitResult r = commitNewCheckIn(ctx, f, [&] {
            // the other station's delete of the time slot, as if it had come first
            deleted = exec(t.db(), "set local lume.holdmap='off'")
                      && exec(t.db(), "delete from bcxxkf where Cdxx_bh=:a1", {ctx.timeSlot})
                      && exec(t.db(), "set local lume.holdmap='on'");
        });
        QVERIFY(deleted);
        QVERIFY(!r.outcome.ok);
        QCOMPARE(r.outcome.message, hotel::edits::goneMessage(QStringLiteral("bcxxkf"), ctx.timeSlot));
        QCOMPARE(snapshot(t.db()), before);
    }

    // Two stations confirm a check-in of one room at the same moment: the
    // first holds its transaction until the second waits on a lock; one stay
    // is written and the other station is told.
    void twoStationsOneRoom()
    {
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        const RegistrationFields fa = prepare(station(t.db(), "8888"), {"B310"}, 2);
        const RegistrationFields fb = prepare(station(t.db(), "7777"), {"B310"}, 1);

        std::latch bothReady(2);
        std::atomic<bool> firstHolds{false};
        std::atomic<bool> secondWaited{false};
        CommitResult ra, rb;
        auto stationRun = [&](const QString& op, const RegistrationFields& f, CommitResult& out, bool first) {
            const QString name = QStringLiteral("station_") + op;
            {
                QSqlDatabase db = t.openSecondConnection(name);
                const CheckInContext ctx = station(db, op);
                bothReady.arrive_and_wait();
                if (!first) {
                    // The second station starts once the first has written
                    // everything and holds its transaction open.
                    QDeadlineTimer deadline(20000);
                    while (!firstHolds && !deadline.hasExpired()) QThread::msleep(2);
                }
                out = commitNewCheckIn(ctx, f, [&] {
                    if (!first) return;
                    firstHolds = true;
                    // Hold the commit until the other station waits on a lock.
                    QSqlQuery q(db);
                    QDeadlineTimer deadline(10000);
                    while (!deadline.hasExpired()) {
                        if (q.exec("select count(*) from pg_locks where not granted") && q.next() &&
                            q.value(0).toInt() > 0) {
                            secondWaited = true;
                            return;
                        }
                        QThread::msleep(5);
                    }
                });
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        };
        QThread* a = QThread::create([&] { stationRun("8888", fa, ra, true); });
        QThread* b = QThread::create([&] { stationRun("7777", fb, rb, false); });
        a->start();
        b->start();
        QVERIFY(a->wait(30000));
        QVERIFY(b->wait(30000));
        delete a;
        delete b;

        QVERIFY(secondWaited);
        QVERIFY2(ra.outcome.ok, qPrintable(ra.outcome.message));
        QVERIFY(!rb.outcome.ok);
        QCOMPARE(rb.outcome.message, QStringLiteral("房间 [B310] 已开房，开房失败！"));
        QCOMPARE(one(t.db(), "select count(*) from kfdjxx where ktdjxx_ctbh='B310'"), QStringLiteral("1"));
        QCOMPARE(one(t.db(), "select count(*) from cust where cust_khbh=:a1", {fb.registrationNo}),
                 QStringLiteral("0"));
        QCOMPARE(one(t.db(), "select count(*) from zdfkmxkf"), QStringLiteral("1"));
        QCOMPARE(one(t.db(), "select count(*) from xfxxkf"), QStringLiteral("2"));
    }

    // A check-in of two rooms, the higher key first, while a station holds
    // the lower as a move or a settlement locks rooms: the check-in takes
    // them in key order too.
    void aCheckInTakesRoomsInKeyOrder()
    {
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        const RegistrationFields f = prepare(station(t.db()), {"B311", "B310"}, 2);
        CommitResult r;
        QCOMPARE(test::holdFirstThenTakeTheRest(t, "ctxxkf", "Ctxx_bh", {"B311", "B310"},
                                                [&](QSqlDatabase other) { r = commitNewCheckIn(station(other), f); }),
                 QString());
        QVERIFY2(r.outcome.ok, qPrintable(r.outcome.message));
        QCOMPARE(one(t.db(), "select string_agg(ktdjxx_ctbh, ',' order by ktdjxx_ctbh) from kfdjxx "
                             "where Ktdjxx_xfzt_e='true'"),
                 QStringLiteral("B310,B311"));
    }

    // The bill counter is the last lock a check-in takes: while another
    // station holds it, a check-in whose room was taken meanwhile is refused
    // at once for its room instead of waiting for the counter (and failing
    // when the wait times out).
    void roomTakenMeanwhileRefusedWithoutWaitingForTheCounter()
    {
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        const CommitResult first = commitNewCheckIn(station(t.db()), prepare(station(t.db()), {"B310"}, 1));
        QVERIFY2(first.outcome.ok, qPrintable(first.outcome.message));
        const RegistrationFields f = prepare(station(t.db(), "7777"), {"B312"}, 1);
        QVERIFY(exec(t.db(), "update ctxxkf set Ctxx_zt='0' where Ctxx_bh='B312'"));

        QSqlDatabase holder = t.openSecondConnection(QStringLiteral("counter_holder"));
        QSqlQuery h(holder);
        QVERIFY(h.exec("begin") && h.exec("select * from zdbhkf for update") && h.next());
        CommitResult r;
        {
            QSqlDatabase db = t.openSecondConnection(QStringLiteral("second_station"));
            QSqlQuery q(db);
            QVERIFY(q.exec("set lock_timeout = '3s'"));
            r = commitNewCheckIn(station(db, "7777"), f);
        }
        QVERIFY(h.exec("rollback"));
        QCOMPARE(r.outcome.message, QStringLiteral("房间 [B312] 已开房，开房失败！"));
        QCOMPARE(one(t.db(), "select count(*) from kfdjxx where ktdjxx_ctbh='B312'"), QStringLiteral("0"));
    }

    // A session's first check-in prepares its write and takes its deposit's
    // moment before it draws the bill's number, so the counter every
    // check-in waits for is held for the write alone; a later check-in
    // prepares nothing.
    void writeMadeReadyBeforeTheCounter()
    {
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        const auto firstWith = [](const QStringList& sent, const char* text) {
            for (int i = 0; i < sent.size(); ++i)
                if (sent[i].contains(QLatin1String(text), Qt::CaseInsensitive)) return i;
            return -1;
        };
        const auto checkIn = [&](const char* room) {
            const RegistrationFields f = prepare(station(t.db()), {room}, 1);
            CommitResult r;
            const QStringList sent = sentQueries(t.db(), [&] { r = commitNewCheckIn(station(t.db()), f); });
            return r.outcome.ok ? sent : QStringList{r.outcome.message};
        };
        const QStringList first = checkIn("B310");
        const int prepared = firstWith(first, "insert into kfdjxx");
        const int moment = firstWith(first, "where czy_bh=$1 for share");
        const int counter = firstWith(first, "zdbhkf for update");
        QVERIFY2(moment >= 0 && prepared > moment && counter > prepared, qPrintable(first.join(u'\n')));
        const QStringList later = checkIn("B312");
        QVERIFY2(firstWith(later, "zdbhkf for update") >= 0, qPrintable(later.join(u'\n')));
        QCOMPARE(firstWith(later, "insert into kfdjxx"), -1);
    }

    // The database itself refuses a second open stay of a room.
    void secondOpenStayRefusedByTheDatabase()
    {
        TestDatabase t;
        QVERIFY(insertRow(t.db(), "kfdjxx", {{"ktdjxx_xh", "a"}, {"ktdjxx_ctbh", "B311"}, {"Ktdjxx_xfzt_e", "true"}}));
        QSqlQuery q(t.db());
        QVERIFY(!q.exec("insert into kfdjxx (ktdjxx_xh, ktdjxx_ctbh, Ktdjxx_xfzt_e) values ('b', 'B311', 'true')"));
        QVERIFY(q.exec("insert into kfdjxx (ktdjxx_xh, ktdjxx_ctbh, Ktdjxx_xfzt_e) values ('c', 'B311', 'false')"));
    }

    // A guest's photo travels from the work row into the guest row unchanged.
    void guestPhotoIsKept()
    {
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B313"}, 0);
        GuestEntry e;
        e.name = QStringLiteral("有照片");
        e.idNumber = QStringLiteral("P1");
        const QByteArray photo("\xff\xd8\x00\x01\\x'\"", 9);
        const GuestAdded added = addGuest(ctx, f.registrationNo, e, photo);
        QVERIFY(added.outcome.ok && added.becameMain);
        f.mainGuest = e;
        QVERIFY(commitNewCheckIn(ctx, f).outcome.ok);
        QCOMPARE(one(t.db(), "select encode(cust_zp,'hex')||':'||cust_main from cust"),
                 QString::fromLatin1(photo.toHex()) + QStringLiteral(":Y"));
    }

    // A typed text the database could not keep is refused before any
    // statement, with the field's caption, and nothing is written: at adding
    // a guest, and at the commit for the registration's own fields.
    void typedTextsThatCannotBeKept_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");   // empty: kept
        QTest::addColumn<QString>("focus");
        const QString nul = QStringLiteral("张") + QChar(0) + QStringLiteral("三");
        QTest::newRow("guest name with a NUL") << "guest name" << nul << "宾客姓名含有不能保存的字符！" << "exm1";
        QTest::newRow("guest name of 300 characters") << "guest name" << QString(300, QChar(u'a'))
                                                      << "宾客姓名不能超过50个字符！" << "exm1";
        QTest::newRow("guest name of 50 characters") << "guest name" << QString(50, QChar(u'张')) << "" << "";
        // a character outside the basic plane is one character, two halves
        QTest::newRow("guest name of 50 characters in two halves each")
            << "guest name" << QString::fromUcs4(U"𠀋").repeated(50) << "" << "";
        QTest::newRow("guest name with half a character") << "guest name" << QString(QChar(0xD840))
                                                          << "宾客姓名含有不能保存的字符！" << "exm1";
        QTest::newRow("guest address of 256 characters") << "guest address" << QString(256, QChar(u'路'))
                                                         << "联系地址不能超过255个字符！" << "edz1";
        QTest::newRow("remark of 256 characters") << "remark" << QString(256, QChar(u'备'))
                                                  << "备注信息不能超过255个字符！" << "ebz";
        QTest::newRow("remark of 255 characters") << "remark" << QString(255, QChar(u'备')) << "" << "";
        QTest::newRow("voucher with a control character") << "voucher" << QStringLiteral("A") + QChar(1) + QStringLiteral("1")
                                                           << "付款单号含有不能保存的字符！" << "efkdh";
        QTest::newRow("main guest's name of 51 characters") << "main guest name" << QString(51, QChar(u'x'))
                                                            << "宾客姓名不能超过50个字符！" << "exm1";
    }
    void typedTextsThatCannotBeKept()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B313"}, field.startsWith(u"guest") ? 0 : 1);
        if (field.startsWith(u"guest")) {
            GuestEntry e;
            e.name = QStringLiteral("张三");
            e.idNumber = QStringLiteral("P1");
            (field == u"guest name" ? e.name : e.address) = text;
            const QStringList before = snapshot(t.db());
            const GuestAdded added = addGuest(ctx, f.registrationNo, e);
            QCOMPARE(added.outcome.message, message);
            QCOMPARE(added.outcome.focus, focus);
            if (!message.isEmpty()) {
                QCOMPARE(snapshot(t.db()), before);
                return;
            }
            f.mainGuest = e;
            QVERIFY(commitNewCheckIn(ctx, f).outcome.ok);
            QCOMPARE(one(t.db(), "select cust_xm from cust"), text);
            QCOMPARE(one(t.db(), "select Ktdjxx_bkxm from kfdjxx"), text);
            return;
        }
        if (field == u"remark") f.remark = text;
        if (field == u"voucher") f.voucherNo = text;
        if (field == u"main guest name") f.mainGuest.name = text;
        const QStringList before = snapshot(t.db());
        const CommitResult r = commitNewCheckIn(ctx, f);
        QCOMPARE(r.outcome.message, message);
        QCOMPARE(r.outcome.focus, focus);
        if (!message.isEmpty())
            QCOMPARE(snapshot(t.db()), before);
        else
            QCOMPARE(one(t.db(), "select Ktdjxx_bz from kfdjxx"), text);
    }

    // Typed texts reach the database as values, never as SQL.
    void typedTextsAreBound()
    {
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B312"}, 1);
        const QString quote = QStringLiteral("O'B\"; drop table x; --");
        f.remark = quote;
        f.payerCode = quote;
        f.mainGuest.name = quote;
        QVERIFY(commitNewCheckIn(ctx, f).outcome.ok);
        QCOMPARE(one(t.db(), "select Ktdjxx_bz from kfdjxx"), quote);
        QCOMPARE(one(t.db(), "select ktdjxx_hybh from kfdjxx"), quote);
        QCOMPARE(one(t.db(), "select ctxx_bkxm from ctxxkf where ctxx_bh='B312'"), quote);
    }
};

LUME_TEST_MAIN(CheckInCommitTest)
#include "test_checkincommit.moc"

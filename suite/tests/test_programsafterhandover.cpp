// The programs the front desk starts act for the operator whose shift is
// open: a membership or reservations program started before the desk's
// shift handover writes nothing afterwards under the operator who handed
// over, whichever of its writes it tries; started again by the desk, it acts
// for the new operator.
#include <QSqlDatabase>
#include <QThread>
#include <barrier>

#include "desk/cashdesk/shiftmoney.h"
#include "desk/cashdesk/shiftrecords.h"
#include "desk/cashdesk/tests/shiftfixture.h"
#include "desk/shell/programlaunches.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "foundation/platform/launcher.h"
#include "hotel/members/membermoney.h"
#include "hotel/numbering/operatorshift.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/members/tests/memberfixture.h"
#include "reservations/bookings/bookingwrite.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "reservations/domain/startup.h"
#include "testsupport/desksession.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::members;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Everything a started program may write: members and their money, the
// payment lines, the bookings and customers, the log.
const char kWritten[] =
    "select concat_ws('/',(select string_agg(hy_bh||':'||hy_kye||':'||coalesce(hy_dz,''), ',' order by hy_bh) from hy),"
    "(select count(*) from hycz),(select count(*) from hyckxf),(select count(*) from hyzz),(select count(*) from hyhk),"
    "(select count(*) from zdfkmxkf),(select string_agg(hyjcmx_hybh||':'||hyjcmx_total, ',' order by hyjcmx_bh) "
    "from hyjcmx),(select count(*) from ydjlkf),(select count(*) from cust))";

// The desk's session for operator 888 on the test's server, with the member
// and booking rights.
std::unique_ptr<desk::Session> deskAs888(TestDatabase& t)
{
    auto desk = lume::test::deskSession(t.db());
    const lume::test::TestServer server = lume::test::testServer();
    desk->connection.server = server.serverName();
    desk->connection.password = server.password;
    desk->connection.catalogue = t.name();
    desk->account.code = QStringLiteral("888");
    desk->account.rightFlags.insert(QStringLiteral("kf_hygl"), QStringLiteral("222222222222"));
    desk->account.rightFlags.insert(QStringLiteral("kf_ydgl"), QStringLiteral("2222222222222"));
    return desk;
}

// What the started program finds in its environment.
void takeEnvironment(const LaunchCommand& c)
{
    for (auto it = c.environment.cbegin(); it != c.environment.cend(); ++it)
        qputenv(qPrintable(it.key()), it.value().toUtf8());
}

// Cardlume as the desk starts it now, on a connection of its own.
membership::MemberSession startCard(const desk::Session& desk, const QString& connection)
{
    const LaunchCommand launch = desk::membershipCommand(desk);
    takeEnvironment(launch);
    membership::MemberSession card;
    const membership::StartResult r = membership::startMembership(launch.arguments, connection, card);
    if (r.verdict != membership::StartVerdict::Run) qWarning("Cardlume did not start: %s", qPrintable(r.message));
    return card;
}

// Calllume as the desk starts it now, on a connection of its own.
reservations::RunValues startCall(const desk::Session& desk, const QString& connection)
{
    const LaunchCommand launch = desk::reservationsCommand(desk);
    takeEnvironment(launch);
    const reservations::StartArguments a = reservations::readStartArguments(launch.arguments);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    if (!reservations::connectWith(db, a)) qWarning("Calllume did not connect");
    reservations::RunValues run;
    run.db = db;
    run.operatorCode = a.operatorCode;
    run.rights = a.rights;
    return run;
}

// Members A1 (500.00 with the count card C10 and the password 123456) and B1.
bool seedMembers(const QSqlDatabase& db)
{
    return insertRow(db, "hy",
                     {{"hy_bh", "A1"}, {"hy_mc", "甲会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_kye", "500"},
                      {"hy_ljcz", "0"}, {"hy_ckbh", "C10"}, {"hy_mm", PasswordDigest(QStringLiteral("123456"))}})
           && insertRow(db, "hy", {{"hy_bh", "B1"}, {"hy_mc", "乙会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"},
                                   {"hy_kye", "0"}, {"hy_mm", " "}})
           && insertRow(db, "jsjc", {{"jsjc_bh", "C10"}, {"jsjc_mc", "十次卡"}, {"Jsjc_kkje", "50"}})
           && insertRow(db, "jsjcmx", {{"jsjcmx_xh", "9"}, {"jsjcmx_bh", "C10"}, {"jsjcmx_cpbh", "X"},
                                       {"Jsjcmx_xsxc", "Y"}, {"Jsjcmx_zsl", "10"}, {"Jsjcmx_ts", "0"}})
           && insertRow(db, "hyjcmx", {{"hyjcmx_bh", "H1"}, {"hyjcmx_hybh", "A1"}, {"hyjcmx_xmbm", "X"},
                                       {"hyjcmx_total", "4"}, {"hyjcmx_YNcx", "Y"}, {"hyjcmx_bcrq", "2024-01-01"}})
           && bookingfixture::setSlots(db, {{"1", "06:00"}});
}

// One write of a started program; the message it was refused with, empty
// when it was written.
QString write(const QString& what, const membership::MemberSession& card, const reservations::RunValues& call)
{
    const QString op = card.operatorCode;
    const QString cash = QStringLiteral("现金");
    const auto told = [](const MoneyResult& r) { return r.done ? QString() : r.message; };
    const auto saved = [](const membership::SaveResult& r) { return r.saved ? QString() : r.message; };
    if (what == u"top-up")
        return told(membership::topUp(card, TopUpRequest{"A1", Money::parse("100"), Money::parse("100"), cash, op,
                                                         card.line.paymentTable, Clock::now()}));
    if (what == u"negative top-up")
        return told(membership::topUp(card, TopUpRequest{"A1", Money::parse("-100"), Money::parse("-100"), cash, op,
                                                         card.line.paymentTable, Clock::now()}));
    if (what == u"renewal")
        return told(membership::renewCountCard(
            card, RenewalRequest{"A1", Money::parse("50"), Money::parse("50"), cash, op, card.line.paymentTable, Clock::now()}));
    if (what == u"transfer")
        return told(membership::transfer(card, TransferRequest{"A1", "B1", Money::parse("100"), "123456", op, Clock::now()}));
    if (what == u"card change")
        return told(membership::changeCard(card, CardChangeRequest{"A1", "A9", "123456", op, Clock::now()}));
    if (what == u"new member with an opening balance") {
        membership::MemberDraft d = memberfixture::draft(QStringLiteral("N1"));
        d.amount = QStringLiteral("300");
        return saved(membership::addMember(card, d));
    }
    if (what == u"member's details") {
        membership::MemberDraft d = memberfixture::draft(QStringLiteral("B1"));
        d.address = QStringLiteral("新地址");
        return saved(membership::changeMember(card, d, false));
    }
    if (what == u"booking with a deposit") {
        reservations::BookingDraft d = bookingfixture::draft({"B301"}, kNow.date().addDays(1), "11:30");
        d.deposit = QStringLiteral("200");
        const reservations::SaveOutcome r = reservations::saveBooking(call, d);
        return r.ok() ? QString() : r.message;
    }
    return QStringLiteral("no such write: ") + what;
}

// The cash-desk operators, their group granted the member and booking
// commands, so that 801 can take the shift over and work in both programs.
bool seedOperators(const QSqlDatabase& db)
{
    return shiftfixture::seedOperators(db) && shiftfixture::grantHandover(db)
           && lume::test::exec(db, "update czqx set kf_hygl='222222222222',kf_ydgl='2222222222222' where czqx_bh='1002'");
}

// The desk hands 888's shift over to 801, with what it shows in hand.
desk::cashdesk::ShiftWrite handOver(desk::Session& desk)
{
    using namespace desk::cashdesk;
    const QList<MethodMoney> shown = moneyInHand(desk.db, "888", dutyPeriod(desk.db, "888", Clock::now()));
    return desk::cashdesk::handOver(desk, HandoverRequest{"801", shiftfixture::kPassword, shown});
}

} // namespace

class ProgramsAfterHandoverTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup()
    {
        Clock::reset();
        qunsetenv(PasswordVariable);
        qunsetenv(ShiftVariable);
    }

    void writesNothingForTheOperatorWhoHandedOver_data()
    {
        QTest::addColumn<QString>("what");
        for (const char* w : {"top-up", "negative top-up", "renewal", "transfer", "card change",
                              "new member with an opening balance", "member's details", "booking with a deposit"})
            QTest::newRow(w) << QString::fromUtf8(w);
    }
    void writesNothingForTheOperatorWhoHandedOver()
    {
        QFETCH(QString, what);
        TestDatabase t;
        QVERIFY(seedOperators(t.db()));
        QVERIFY(memberfixture::seedLevelsAndCards(t.db()) && seedMembers(t.db()));
        auto desk = deskAs888(t);
        {
            const membership::MemberSession card = startCard(*desk, QStringLiteral("card_before"));
            const reservations::RunValues call = startCall(*desk, QStringLiteral("call_before"));
            QVERIFY(card.db.isOpen() && call.db.isOpen());
            QCOMPARE(card.operatorCode, QStringLiteral("888"));
            // while 888's shift is open, a started program writes for him
            QCOMPARE(write(QStringLiteral("top-up"), card, call), QString());

            Clock::set(kNow.addSecs(30));
            const desk::cashdesk::ShiftWrite handed = handOver(*desk);
            QVERIFY2(handed.ok, qPrintable(handed.message));
            QCOMPARE(desk->account.code, QStringLiteral("801"));
            const QString before = scalar(t.db(), kWritten);
            Clock::set(kNow.addSecs(60));
            QCOMPARE(write(what, card, call), hotel::shiftEndedText(QStringLiteral("888")));
            QCOMPARE(scalar(t.db(), kWritten), before);
            // what 888 took is what he handed over, nothing since
            QCOMPARE(scalar(t.db(), "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_czy='888'"),
                     scalar(t.db(), "select kcjb_yyje from kfjb where kcjb_bh=:a1", {handed.recordKey}));
        }
        // The desk starts them again: they act for 801.
        {
            const membership::MemberSession card = startCard(*desk, QStringLiteral("card_after"));
            const reservations::RunValues call = startCall(*desk, QStringLiteral("call_after"));
            QCOMPARE(card.operatorCode, QStringLiteral("801"));
            const QString before = scalar(t.db(), kWritten);
            QCOMPARE(write(what, card, call), QString());
            QVERIFY(scalar(t.db(), kWritten) != before);
            QCOMPARE(scalar(t.db(), "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_czy='888'"),
                     QStringLiteral("100.00"));
        }
        for (const char* c : {"card_before", "call_before", "card_after", "call_after"}) {
            QSqlDatabase::database(QLatin1String(c), false).close();
            QSqlDatabase::removeDatabase(QLatin1String(c));
        }
    }

    // A top-up racing the handover: either it comes first and the handover,
    // which no longer holds what it showed, is refused; or the handover comes
    // first and the top-up is refused. Never both, so the cash 888 hands
    // over is always what he holds.
    void topUpRacingTheHandover()
    {
        TestDatabase t;
        QVERIFY(seedOperators(t.db()));
        QVERIFY(memberfixture::seedLevelsAndCards(t.db()) && seedMembers(t.db()));
        auto desk = deskAs888(t);
        const membership::MemberSession card = startCard(*desk, QStringLiteral("card_race"));
        QVERIFY(card.db.isOpen());
        using namespace desk::cashdesk;
        const QList<MethodMoney> shown = moneyInHand(t.db(), "888", dutyPeriod(t.db(), "888", Clock::now()));
        const hotel::OperatorShift shift = hotel::openShift(t.db(), QStringLiteral("888"));
        std::barrier meet(2);
        QString topUpMessage;
        bool toppedUp = false;
        QThread* other = QThread::create([&] {
            const QString name = QStringLiteral("card_race_thread");
            {
                QSqlDatabase db = QSqlDatabase::cloneDatabase(card.db, name);
                db.open();
                hotel::writeOnlyInShift(db, shift, db);
                membership::MemberSession mine = card;
                mine.db = db;
                meet.arrive_and_wait();
                // taken a moment before the handover's second: a line of that
                // very second would belong to 888's next shift
                const MoneyResult r = membership::topUp(
                    mine, TopUpRequest{"A1", Money::parse("100"), Money::parse("100"), QStringLiteral("现金"), "888",
                                       mine.line.paymentTable, kNow.addSecs(-5)});
                toppedUp = r.done;
                topUpMessage = r.message;
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        other->start();
        meet.arrive_and_wait();
        const ShiftWrite handed = desk::cashdesk::handOver(*desk, HandoverRequest{"801", shiftfixture::kPassword, shown});
        other->wait();
        delete other;
        QVERIFY2(handed.ok != toppedUp, qPrintable(handed.message + u'|' + topUpMessage));
        if (handed.ok) QCOMPARE(topUpMessage, hotel::shiftEndedText(QStringLiteral("888")));
        else QCOMPARE(handed.message, desk::cashdesk::shiftMsg::Changed);
        QSqlDatabase::database(QStringLiteral("card_race"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("card_race"));
    }
};

LUME_TEST_MAIN(ProgramsAfterHandoverTest)
#include "test_programsafterhandover.moc"

// The programs the front desk starts act for the operator whose shift is
// open: a membership or reservations program started before the desk's
// shift handover writes nothing afterwards under the operator who handed
// over, whichever of its writes it tries; started again by the desk, it acts
// for the new operator. The writes tried are those of every command of the
// two programs, as their rights columns list them: a command the map gains
// is a failing row until its writes are added below or it is declared as
// writing nothing, with the reason.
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
#include "hotel/customers/customers.h"
#include "hotel/rights/rightsmap.h"
#include "hotel/members/membermoney.h"
#include "hotel/numbering/operatorshift.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/members/tests/memberfixture.h"
#include "reservations/bookings/bookingstates.h"
#include "reservations/bookings/bookingwrite.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "reservations/customers/customers.h"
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

// Runs each write of the two started programs on both sides of a shift handover and compares the
// whole database around it. A table of writes, keyed by rights column and caption, is matched
// against the rights map to make the test rows. Each row seeds a new database, starts both
// programs from the desk's launch commands, hands the shift from 888 to 801, expects the write to
// be refused, then starts the programs again and expects it to succeed. A second test lets a
// top-up and the handover run at once on two threads.
const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Every row of every table of the database, as one text: what a write changes.
QString everythingStored(const QSqlDatabase& db)
{
    // Just base tables of the current schema are listed, so views and sequences do not count as a
    // change. The fixed order by name makes two calls comparable.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select table_name from information_schema.tables where table_schema=current_schema() "
                               "and table_type='BASE TABLE' order by 1")))
        return QStringLiteral("the tables could not be listed");
    // Each table becomes one subselect giving its name and the md5 of its rows, sorted as text so
    // that their physical order does not matter. An empty table aggregates to null, and without
    // the coalesce that null would swallow the whole concatenation. Two tables a and b, with b
    // empty, give "a:", a's md5, then "/b:".
    QStringList parts;
    while (q.next())
        parts << QStringLiteral("(select '%1:'||coalesce(md5(string_agg(t::text,',' order by t::text)),'') from \"%1\" t)")
                     .arg(q.value(0).toString());
    // Joined into a single statement, so all the tables are read from one snapshot.
    return scalar(db, QStringLiteral("select ") + parts.join(QStringLiteral("||'/'||")));
}

// The desk's session for operator 888 on the test's server, with the member
// and booking rights.
std::unique_ptr<desk::Session> deskAs888(TestDatabase& t)
{
    // The connection's details are filled in because the launch commands are built from this
    // session and the started programs connect by themselves.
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
    // The programs are started inside the test's own process, so the launch's variables are set
    // there. A later start overwrites those it names again, which is how the second start gets the
    // values of the new operator.
    for (auto it = c.environment.cbegin(); it != c.environment.cend(); ++it)
        qputenv(qPrintable(it.key()), it.value().toUtf8());
}

// Cardlume as the desk starts it now, on a connection of its own.
membership::MemberSession startCard(const desk::Session& desk, const QString& connection)
{
    // The environment has to be in place before startMembership runs, since the command's
    // arguments are not all that the desk passes on.
    const LaunchCommand launch = desk::membershipCommand(desk);
    takeEnvironment(launch);
    membership::MemberSession card;
    const membership::StartResult r = membership::startMembership(launch.arguments, connection, card);
    // A failed start is just logged here, and the session is returned as it is. The callers find
    // out by checking that the connection is open or whose code the session carries.
    if (r.verdict != membership::StartVerdict::Run) qWarning("Cardlume did not start: %s", qPrintable(r.message));
    return card;
}

// Calllume as the desk starts it now, on a connection of its own.
reservations::RunValues startCall(const desk::Session& desk, const QString& connection)
{
    const LaunchCommand launch = desk::reservationsCommand(desk);
    takeEnvironment(launch);
    const reservations::StartArguments a = reservations::readStartArguments(launch.arguments);
    // Registers a named connection that outlives this function; the test closes and removes it by
    // the same name when the run values are gone.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    if (!reservations::connectWith(db, a)) qWarning("Calllume did not connect");
    // The run values are put together by hand from the connection and the arguments, so operator
    // and rights are those the desk passed in its command.
    reservations::RunValues run;
    run.db = db;
    run.operatorCode = a.operatorCode;
    run.rights = a.rights;
    return run;
}

// Members A1 (500.00 with the count card C10 and the password 123456), B1 and
// L1, whose card is reported lost.
bool seedMembers(const QSqlDatabase& db)
{
    // The inserts stop at the first that fails. A1's 500.00 covers the writes that take money, the
    // transfer and the negative top-up of 100 each, and its password is stored as a digest so that
    // the writes giving 123456 match it. The card C10 costs 50, the amount the renewal pays.
    return insertRow(db, "jsjc", {{"jsjc_bh", "C10"}, {"jsjc_mc", "十次卡"}, {"Jsjc_kkje", "50"}})
           && lume::test::insertItem(db, "X")
           && insertRow(db, "hy",
                        {{"hy_bh", "A1"}, {"hy_mc", "甲会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_kye", "500"},
                         {"hy_ljcz", "0"}, {"hy_ckbh", "C10"}, {"hy_mm", PasswordDigest(QStringLiteral("123456"))}})
           && insertRow(db, "hy", {{"hy_bh", "B1"}, {"hy_mc", "乙会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"},
                                   {"hy_kye", "0"}, {"hy_mm", " "}})
           && insertRow(db, "jsjcmx", {{"jsjcmx_xh", "9"}, {"jsjcmx_bh", "C10"}, {"jsjcmx_cpbh", "X"},
                                       {"Jsjcmx_xsxc", "Y"}, {"Jsjcmx_zsl", "10"}, {"Jsjcmx_ts", "0"}})
           && insertRow(db, "hyjcmx", {{"hyjcmx_bh", "H1"}, {"hyjcmx_hybh", "A1"}, {"hyjcmx_xmbm", "X"},
                                       {"hyjcmx_total", "4"}, {"hyjcmx_YNcx", "Y"}, {"hyjcmx_bcrq", "2024-01-01"}})
           && insertRow(db, "hy", {{"hy_bh", "L1"}, {"hy_mc", "丙会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "挂失"},
                                   {"hy_kye", "0"}, {"hy_mm", " "}})
           && bookingfixture::setSlots(db, {{"1", "06:00"}});
}

// Customers K1 and K2, the latter on the blacklist; booking `booked` of room
// B302 and booking `cancelled` of B303 for tomorrow, the latter cancelled.
struct Bookings {
    // The numbers are given out when the bookings are saved, so the writes have to carry them
    // instead of naming fixed ones.
    QString booked, cancelled;
};
std::optional<Bookings> seedCustomersAndBookings(const QSqlDatabase& db)
{
    if (!insertRow(db, "cust", {{"cust_bh", "K1"}, {"cust_xm", "王五"}, {"cust_lxdh", "13900000009"}, {"cust_hmd", "N"}})
        || !insertRow(db, "cust", {{"cust_bh", "K2"}, {"cust_xm", "赵六"}, {"cust_lxdh", "13900000008"}, {"cust_hmd", "Y"}}))
        return std::nullopt;
    // Saved through the program's own code, so the later changes work on bookings as it stores
    // them. The two take different rooms, B302 and B303, and leave B301 to the write that adds a
    // booking.
    const reservations::RunValues run = bookingfixture::runOn(db);
    const reservations::SaveOutcome booked =
        reservations::saveBooking(run, bookingfixture::draft({"B302"}, kNow.date().addDays(1), "11:30"));
    const reservations::SaveOutcome cancelled =
        reservations::saveBooking(run, bookingfixture::draft({"B303"}, kNow.date().addDays(1), "11:30"));
    // The conditions run from left to right, so nothing is cancelled unless both bookings were
    // saved. The cancelled one is what the restoring write needs to work on.
    if (!booked.ok() || !cancelled.ok() || !reservations::cancelBooking(run, cancelled.bookingNo).done) return std::nullopt;
    return Bookings{booked.bookingNo, cancelled.bookingNo};
}

// What a write is tried on.
struct Programs {
    // Both sessions are held by reference, so they must live as long as this struct is used; the
    // booking numbers are copied.
    const membership::MemberSession& card;
    const reservations::RunValues& call;
    Bookings bookings;
};

// One write of a started program; the message it was refused with, empty
// when it was written.
using Write = std::function<QString(const Programs&)>;

// This and the four functions below bring the different result types to one convention: empty text
// for a write that was done, the message otherwise. The test can then compare any write with the
// empty text or with the refusal it expects.
QString told(const MoneyResult& r) { return r.done ? QString() : r.message; }
QString saved(const membership::SaveResult& r) { return r.saved ? QString() : r.message; }
QString changed(const reservations::StateChange& r) { return r.done ? QString() : r.message; }
QString kept(const reservations::CustomerOutcome& r) { return r.ok ? QString() : r.message; }
QString booked(const reservations::SaveOutcome& r) { return r.ok() ? QString() : r.message; }

// The writes of each command of the two programs, by its rights column and
// the caption of its position there.
QHash<QString, QList<QPair<QString, Write>>> commandWrites()
{
    using namespace membership;
    // The writes that need this text capture a copy, because they run after this function has
    // returned.
    const QString cash = QStringLiteral("现金");
    // The keys are the column, a slash and the caption exactly as the rights map spells it. A
    // caption that differs by one character is taken for a command without a write.
    QHash<QString, QList<QPair<QString, Write>>> w;
    w[QStringLiteral("kf_hygl/添加会员")] = {
        {QStringLiteral("new member"), [](const Programs& p) { return saved(addMember(p.card, memberfixture::draft("N1"))); }},
        {QStringLiteral("new member with an opening balance"), [](const Programs& p) {
             // N1 is not among the seeded members. The amount of 300 is what sets this write apart
             // from the plain one above.
             MemberDraft d = memberfixture::draft(QStringLiteral("N1"));
             d.amount = QStringLiteral("300");
             return saved(addMember(p.card, d));
         }}};
    w[QStringLiteral("kf_hygl/修改会员")] = {{QStringLiteral("member's details"), [](const Programs& p) {
                                                  MemberDraft d = memberfixture::draft(QStringLiteral("B1"));
                                                  d.address = QStringLiteral("新地址");
                                                  return saved(changeMember(p.card, d, false));
                                              }}};
    w[QStringLiteral("kf_hygl/删除会员")] = {
        {QStringLiteral("member's deletion"), [](const Programs& p) { return saved(deleteMember(p.card, "B1")); }}};
    // The plain top-up has to stay first in this list: the test runs the first entry as its
    // control before the handover, and the 100.00 it expects for 888 at the end is this amount.
    w[QStringLiteral("kf_hygl/会员充值")] = {
        {QStringLiteral("top-up"), [cash](const Programs& p) {
             // Operator, payment table and time are read when the write runs, not when the table
             // is built. The same entry therefore serves 888 before the handover and 801 after it.
             return told(topUp(p.card, TopUpRequest{"A1", Money::parse("100"), Money::parse("100"), cash,
                                                    p.card.operatorCode, p.card.line.paymentTable, Clock::now()}));
         }},
        {QStringLiteral("negative top-up"), [cash](const Programs& p) {
             return told(topUp(p.card, TopUpRequest{"A1", Money::parse("-100"), Money::parse("-100"), cash,
                                                    p.card.operatorCode, p.card.line.paymentTable, Clock::now()}));
         }},
        {QStringLiteral("renewal"), [cash](const Programs& p) {
             // Renews the count card C10 that A1 was seeded with, at its seeded price of 50.
             return told(renewCountCard(p.card, RenewalRequest{"A1", Money::parse("50"), Money::parse("50"), cash,
                                                               p.card.operatorCode, p.card.line.paymentTable, Clock::now()}));
         }}};
    // The change gives the old password and the new one twice, while clearing needs just the
    // member's number.
    w[QStringLiteral("kf_hygl/修改密码")] = {
        {QStringLiteral("password change"),
         [](const Programs& p) { return told(changePassword(p.card, "A1", "123456", "654321", "654321")); }},
        {QStringLiteral("password cleared"), [](const Programs& p) { return saved(clearPassword(p.card, "A1")); }}};
    w[QStringLiteral("kf_hygl/会员转账")] = {{QStringLiteral("transfer"), [](const Programs& p) {
                                                  return told(transfer(p.card, TransferRequest{"A1", "B1", Money::parse("100"),
                                                                                               "123456", p.card.operatorCode,
                                                                                               Clock::now()}));
                                              }}};
    // toggleLoss is told the state the member is in, so there is one member for each direction: A1
    // seeded as normal and L1 as lost.
    w[QStringLiteral("kf_hygl/会员挂失")] = {
        {QStringLiteral("loss report"), [](const Programs& p) { return saved(toggleLoss(p.card, "A1", kStateNormal)); }},
        {QStringLiteral("loss report undone"), [](const Programs& p) { return saved(toggleLoss(p.card, "L1", kStateLost)); }}};
    // A9 is a number no seeded member has, so the card can move to it.
    w[QStringLiteral("kf_hygl/会员换卡")] = {{QStringLiteral("card change"), [](const Programs& p) {
                                                  return told(changeCard(p.card, CardChangeRequest{"A1", "A9", "123456",
                                                                                                   p.card.operatorCode,
                                                                                                   Clock::now()}));
                                              }}};
    using namespace reservations;
    w[QStringLiteral("kf_ydgl/增加预订")] = {{QStringLiteral("booking with a deposit"), [](const Programs& p) {
                                                  BookingDraft d = bookingfixture::draft({"B301"}, kNow.date().addDays(1), "11:30");
                                                  d.deposit = QStringLiteral("200");
                                                  return booked(saveBooking(p.call, d));
                                              }}};
    // Loads the stored booking and changes one field, so the rest is saved back as it was. A
    // booking that cannot be loaded gives a text of its own, which matches neither the refusal nor
    // the empty text, and the row fails.
    w[QStringLiteral("kf_ydgl/修改预订")] = {{QStringLiteral("booking changed"), [](const Programs& p) {
                                                  std::optional<BookingDraft> d = loadBooking(p.call, p.bookings.booked);
                                                  if (!d) return QStringLiteral("the booking could not be loaded");
                                                  d->remark = QStringLiteral("靠窗");
                                                  return booked(saveBooking(p.call, *d));
                                              }}};
    w[QStringLiteral("kf_ydgl/取消预订")] = {
        {QStringLiteral("booking cancelled"),
         [](const Programs& p) { return changed(cancelBooking(p.call, p.bookings.booked)); }},
        {QStringLiteral("room's reservation cancelled"), [](const Programs& p) {
             // The row's key is looked up when the write runs, by the booking's number. The
             // booking was made for one room, so the query has one row to find.
             return changed(cancelReservationRow(
                 p.call, scalar(p.call.db, "select ydjl_bh from ydjlkf where ydjl_pydbh=:a1", {p.bookings.booked})));
         }}};
    w[QStringLiteral("kf_ydgl/恢复预订")] = {
        {QStringLiteral("booking restored"),
         [](const Programs& p) { return changed(restoreBooking(p.call, p.bookings.cancelled)); }}};
    w[QStringLiteral("kf_ydgl/添加客户")] = {{QStringLiteral("customer added"), [](const Programs& p) {
                                                  CustomerFields f;
                                                  f.phone = QStringLiteral("13900000007");
                                                  f.name = QStringLiteral("孙七");
                                                  return kept(saveCustomer(p.call, f));
                                              }}};
    // The number is what makes this a change to K1, as the write above leaves it unset to add a
    // customer. The phone is the seeded one, so the name is the difference.
    w[QStringLiteral("kf_ydgl/修改客户")] = {{QStringLiteral("customer changed"), [](const Programs& p) {
                                                  CustomerFields f;
                                                  f.number = QStringLiteral("K1");
                                                  f.phone = QStringLiteral("13900000009");
                                                  f.name = QStringLiteral("王五五");
                                                  return kept(saveCustomer(p.call, f));
                                              }}};
    w[QStringLiteral("kf_ydgl/删除客户")] = {
        {QStringLiteral("customer deleted"), [](const Programs& p) { return kept(deleteCustomer(p.call, "K1")); }}};
    // K1 is seeded off the blacklist and K2 on it, so both this write and the next really alter a
    // row. The test demands that, as it requires the stored data to differ after the second start.
    w[QStringLiteral("kf_ydgl/入黑名单")] = {
        {QStringLiteral("customer blacklisted"), [](const Programs& p) { return kept(setBlacklisted(p.call, "K1", true)); }}};
    w[QStringLiteral("kf_ydgl/删除黑名单")] = {
        {QStringLiteral("customer taken off the blacklist"),
         [](const Programs& p) { return kept(setBlacklisted(p.call, "K2", false)); }}};
    return w;
}

// Commands of the two programs that write nothing, and why.
QHash<QString, QString> commandsWritingNothing()
{
    // A command listed here is passed over when the rows are made, even if it also has writes
    // above, so an entry here takes it out of the test. The texts are for the reader; the test
    // looks at the keys alone.
    const QString list = QStringLiteral("a page of the member window that lists records");
    return {
        {QStringLiteral("kf_hygl/会员充值查询"), list},
        {QStringLiteral("kf_hygl/会员转账查询"), list},
        {QStringLiteral("kf_hygl/储值余额查询"), list},
        {QStringLiteral("kf_hygl/会员换卡查询"), list},
        {QStringLiteral("kf_ydgl/房态预订状态一览"), QStringLiteral("the overview window reads the bookings")},
        {QStringLiteral("kf_ydgl/查看来电日志"), QStringLiteral("the call log window has nothing to query")},
        {QStringLiteral("kf_ydgl/便签记录"), QStringLiteral("the notepad keeps its document in a file of the station")},
        {QStringLiteral("kf_ydgl/加入会员"), QStringLiteral("the program offers no command of it")},
    };
}

// The two programs' rights columns: their commands.
const QStringList kProgramColumns{QStringLiteral("kf_hygl"), QStringLiteral("kf_ydgl")};

// The cash-desk operators, their group granted the member and booking
// commands, so that 801 can take the shift over and work in both programs.
bool seedOperators(const QSqlDatabase& db)
{
    // The flags of 888 are put straight into the desk's session, while these are stored with the
    // operators' group.
    return shiftfixture::seedOperators(db) && shiftfixture::grantHandover(db)
           && lume::test::exec(db, "update czqx set kf_hygl='222222222222',kf_ydgl='2222222222222' where czqx_bh='1002'");
}

// The desk hands 888's shift over to 801, with what it shows in hand.
desk::cashdesk::ShiftWrite handOver(desk::Session& desk)
{
    using namespace desk::cashdesk;
    // The amounts are worked out at the same clock time as the handover itself, because a handover
    // is refused when the money no longer agrees with what was shown.
    const QList<MethodMoney> shown = moneyInHand(desk.db, "888", dutyPeriod(desk.db, "888", Clock::now()));
    // The full qualification is needed: the plain name would find this helper, which hides the
    // desk's function of the same name.
    return desk::cashdesk::handOver(desk, HandoverRequest{"801", shiftfixture::kPassword, shown});
}

} // namespace

// Lets Qt Test keep a write as a column of the data table and fetch it back. It has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Write)

class ProgramsAfterHandoverTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup()
    {
        Clock::reset();
        qunsetenv(PasswordVariable);
        // Both variables were set by the starts in this process and would otherwise reach the next
        // row.
        qunsetenv(ShiftVariable);
    }

    void writesNothingForTheOperatorWhoHandedOver_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<Write>("write");
        // Makes one row for each write, so the command kf_hygl/会员充值 gives three: top-up, negative
        // top-up and renewal.
        const QHash<QString, QList<QPair<QString, Write>>> writes = commandWrites();
        const QHash<QString, QString> none = commandsWritingNothing();
        for (const QString& column : kProgramColumns) {
            const RightsColumn* rights = rightsColumn(column);
            QVERIFY(rights);
            for (const QString& caption : rights->positions) {
                const QString command = column + u'/' + caption;
                if (none.contains(command)) continue;
                // A command found in neither table gets a single row marked unknown with an empty
                // write. The loop below then has nothing to add for it.
                if (!writes.contains(command)) QTest::newRow(qPrintable(command)) << false << Write();
                for (const auto& [name, write] : writes.value(command))
                    QTest::newRow(qPrintable(command + u' ' + name)) << true << write;
            }
        }
    }
    void writesNothingForTheOperatorWhoHandedOver()
    {
        QFETCH(bool, known);
        QFETCH(Write, write);
        // This has to come before the write is used, since calling an empty std::function throws.
        QVERIFY2(known, "a command of the program with no write in the test, nor declared as writing nothing");
        // Each row has a database of its own, so a write meets the seeded data and not what
        // another write left behind.
        TestDatabase t;
        QVERIFY(seedOperators(t.db()));
        QVERIFY(memberfixture::seedLevelsAndCards(t.db()) && seedMembers(t.db()));
        const std::optional<Bookings> bookings = seedCustomersAndBookings(t.db());
        QVERIFY(bookings);
        auto desk = deskAs888(t);
        {
            // Both programs are started before the handover and keep their connections across it;
            // the refusal below is about these sessions.
            const membership::MemberSession card = startCard(*desk, QStringLiteral("card_before"));
            const reservations::RunValues call = startCall(*desk, QStringLiteral("call_before"));
            QVERIFY(card.db.isOpen() && call.db.isOpen());
            QCOMPARE(card.operatorCode, QStringLiteral("888"));
            const Programs programs{card, call, *bookings};
            // while 888's shift is open, a started program writes for him
            QCOMPARE(commandWrites().value(QStringLiteral("kf_hygl/会员充值")).first().second(programs), QString());

            // Puts the handover 30 seconds after the control top-up, so that payment, taken at
            // 12:30:00, falls inside the shift that ends at 12:30:30.
            Clock::set(kNow.addSecs(30));
            const desk::cashdesk::ShiftWrite handed = handOver(*desk);
            QVERIFY2(handed.ok, qPrintable(handed.message));
            // The handover also moves the desk's session on to 801, and the second start below
            // relies on that.
            QCOMPARE(desk->account.code, QStringLiteral("801"));
            // Taken after the handover, so that the handover's own records are not counted as a
            // change.
            const QString before = everythingStored(t.db());
            Clock::set(kNow.addSecs(60));
            // The exact text is compared, so a write refused for some other reason, such as data
            // that does not fit, fails the row. The stored data is then compared too, because a
            // refusal could still have left something written.
            QCOMPARE(write(programs), hotel::shiftEndedText(QStringLiteral("888")));
            QCOMPARE(everythingStored(t.db()), before);
            // what 888 took is what he handed over, nothing since
            QCOMPARE(scalar(t.db(), "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_czy='888'"),
                     scalar(t.db(), "select kcjb_yyje from kfjb where kcjb_bh=:a1", {handed.recordKey}));
        }
        // The desk starts them again: they act for 801.
        {
            // New connection names are used because the first two are still registered, and adding
            // a connection under a name in use would replace it.
            const membership::MemberSession card = startCard(*desk, QStringLiteral("card_after"));
            const reservations::RunValues call = startCall(*desk, QStringLiteral("call_after"));
            QCOMPARE(card.operatorCode, QStringLiteral("801"));
            const QString before = everythingStored(t.db());
            // The same write has to succeed now and change something. This shows that the earlier
            // refusal came from the ended shift and not from a write that could not have worked on
            // this data.
            QCOMPARE(write(Programs{card, call, *bookings}), QString());
            QVERIFY(everythingStored(t.db()) != before);
            // 888 is left with the control top-up of 100.00, so whatever money the second write
            // took was not booked under his name.
            QCOMPARE(scalar(t.db(), "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_czy='888'"),
                     QStringLiteral("100.00"));
        }
        // The connections are removed after both blocks have ended, because the sessions in them
        // hold copies and Qt wants none in use when a connection is removed.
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
        // Worked out before the other thread exists, so it cannot contain the racing top-up. If
        // that is stored first, the handover comes with amounts that are out of date.
        const QList<MethodMoney> shown = moneyInHand(t.db(), "888", dutyPeriod(t.db(), "888", Clock::now()));
        // The shift is read while it is surely still open, and the thread is given this value
        // instead of looking it up during the race.
        const hotel::OperatorShift shift = hotel::openShift(t.db(), QStringLiteral("888"));
        std::barrier meet(2);
        QString topUpMessage;
        bool toppedUp = false;
        QThread* other = QThread::create([&] {
            const QString name = QStringLiteral("card_race_thread");
            {
                // A Qt database connection may be used just in the thread that created it, so the
                // thread works on a clone under another name.
                QSqlDatabase db = QSqlDatabase::cloneDatabase(card.db, name);
                db.open();
                // The clone is a new connection, so it is tied to 888's shift here before any
                // write goes through it.
                hotel::writeOnlyInShift(db, shift, db);
                // A copy of the session takes the clone as its connection, which leaves the main
                // thread's session untouched.
                membership::MemberSession mine = card;
                mine.db = db;
                // Connecting and binding are finished before this point, so the top-up and the
                // handover start as close together as possible.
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
            // The inner block has ended by now, and with it the copies of the clone held by db and
            // mine.
            QSqlDatabase::removeDatabase(name);
        });
        other->start();
        meet.arrive_and_wait();
        const ShiftWrite handed = desk::cashdesk::handOver(*desk, HandoverRequest{"801", shiftfixture::kPassword, shown});
        // The thread writes its result into variables of this function, so they may be read, and
        // the thread object deleted, after this wait.
        other->wait();
        delete other;
        // Exactly one of the two may have gone through; both succeeding and both failing are
        // equally wrong. The lines below then check that the loser was refused for the reason that
        // belongs to the race.
        QVERIFY2(handed.ok != toppedUp, qPrintable(handed.message + u'|' + topUpMessage));
        if (handed.ok) QCOMPARE(topUpMessage, hotel::shiftEndedText(QStringLiteral("888")));
        else QCOMPARE(handed.message, desk::cashdesk::shiftMsg::Changed);
        QSqlDatabase::database(QStringLiteral("card_race"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("card_race"));
    }
};

LUME_TEST_MAIN(ProgramsAfterHandoverTest)
#include "test_programsafterhandover.moc"

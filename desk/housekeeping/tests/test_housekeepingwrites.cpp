// The housekeeping writes against a real database: room-state changes only
// from the state decided on, registers that change only what their dialogs
// show, self-use and repairs ended once, the deposit warning's balances as
// the settlement computes them, and the statistics on the schema's function.
#include <QSqlQuery>
#include <QThread>

#include <barrier>
#include <stdexcept>
#include <thread>

#include "desk/housekeeping/registers.h"
#include "desk/housekeeping/reports.h"
#include "desk/housekeeping/roomcommands.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/settlementtotals.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::housekeeping;
using namespace lume::test;

namespace {

// Runs the housekeeping commands, registers and reports against a test database and checks the
// returned outcome as well as the stored rows. The class sets the clock to kNow, and kWriter
// carries the same time, so expected timestamps can stand as literals. Helpers bring rooms and
// stays into a starting state; a test then calls the function it checks and reads the tables back
// with scalar. Table-driven tests take their rows from the slot of the same name ending in _data.
// One test uses two threads with their own connections to check simultaneous completion.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 0, 0));
// An operator holding the housekeeping rights.
Writer housekeeper(const QString& code, const QDateTime& now)
{
    Writer w{code, now, {}};
    w.account.rightFlags.insert(QStringLiteral("kf_fwzx"), QStringLiteral("222222222"));
    return w;
}
// Has to stay below kNow: constants at namespace scope in one file are initialised in the order of
// their definition, and this one copies kNow.
const Writer kWriter = housekeeper(QStringLiteral("888"), kNow);

QString state(const QSqlDatabase& db, const QString& room)
{
    // Returns the stored code itself, not a RoomState, so an unlisted code such as 7 can be told
    // from the 1 of an available room.
    return scalar(db, "select ctxx_zt from ctxxkf where ctxx_bh=:a1", {room});
}

bool setState(const QSqlDatabase& db, const QString& room, const QString& code)
{
    // Writes the code directly, past the checks of changeRoomState, so a test can create states
    // the commands refuse or play another station's change.
    return exec(db, "update ctxxkf set ctxx_zt=:a1 where ctxx_bh=:a2", {code, room});
}

QString count(const QSqlDatabase& db, const QString& table)
{
    // A table name cannot be a bound value in SQL, hence the concatenation; the callers pass names
    // fixed in the tests.
    return scalar(db, "select count(*) from " + table);
}

// An open stay in `room` (the room then occupied), as the check-in leaves it.
bool openStay(const QSqlDatabase& db, const QString& room, Money deposit = Money())
{
    StayOptions o;
    o.rooms = {StayRoom{.room = room}};
    o.deposit = deposit;
    // Gives up the keys registerStay returns; a test that needs them to add lines calls
    // registerStay itself, as depositWarningAsTheSettlement does.
    return registerStay(db, o).ok;
}

RoomEntry repairOf(const QString& room)
{
    // The time of 09:30 differs from kNow, which lets roomRegistration show that the stored begin
    // of 10:00:00 does not come from the entry.
    return RoomEntry{QStringLiteral("WX001"), room, QStringLiteral("空调漏水"), QStringLiteral("备注"),
                     QStringLiteral("王工"), QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0))};
}

} // namespace

// Qt Test calls initTestCase and cleanupTestCase once, and init and cleanup around each test
// function, for table-driven ones around each row. A row therefore cannot rely on what an earlier
// row stored.
class HousekeepingWritesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_t;
    // Usable between init and cleanup, while m_t is set; the returned object is a handle that
    // shares the connection.
    QSqlDatabase db() const { return m_t->db(); }

private slots:
    // Covers code that asks Clock for the time instead of taking it from the Writer.
    void initTestCase() { Clock::set(kNow); }
    void cleanupTestCase() { Clock::reset(); }
    void init()
    {
        m_t = std::make_unique<TestDatabase>();
        // A failed check in init makes Qt Test skip the test function, so no test runs on a null
        // or invalid database.
        QVERIFY2(m_t->isValid(), qPrintable(m_t->error()));
    }
    // Releases the database before the next init creates another.
    void cleanup() { m_t.reset(); }

    void boardCommand_data()
    {
        // The enum columns are carried as int, which needs no metatype registration; boardCommand
        // casts them back.
        QTest::addColumn<QString>("stored");      // the room's code before
        QTest::addColumn<bool>("stay");           // an open stay in it
        QTest::addColumn<int>("shown");           // the state the board showed
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("after");
        using S = RoomState;
        using C = BoardCommand;
        QTest::newRow("dirty made available") << "2" << false << int(S::ToClean) << int(C::MakeAvailable)
                                              << int(StateChange::Changed) << "1";
        QTest::newRow("out of service made available") << "4" << false << int(S::OutOfService) << int(C::MakeAvailable)
                                                       << int(StateChange::Changed) << "1";
        QTest::newRow("available out of service") << "1" << false << int(S::Available) << int(C::OutOfService)
                                                  << int(StateChange::Changed) << "4";
        QTest::newRow("available made dirty") << "1" << false << int(S::Available) << int(C::MakeDirty)
                                              << int(StateChange::Changed) << "2";
        // The guarded update has to accept the unlisted code 7 as Available, as the board does;
        // otherwise this change would come back as Moved.
        QTest::newRow("an unknown code shows available") << "7" << false << int(S::Available) << int(C::MakeDirty)
                                                         << int(StateChange::Changed) << "2";
        // Stored 0 no longer matches the state shown either, yet the outcome is OpenStay because
        // the stay is looked up before the state is compared.
        QTest::newRow("shown available, occupied since") << "0" << true << int(S::Available) << int(C::OutOfService)
                                                         << int(StateChange::OpenStay) << "0";
        // Stored and shown state agree here, so the refusal comes from commandAllowedFrom and not
        // from the update.
        QTest::newRow("pre-settled is never changed") << "5" << false << int(S::PreSettled) << int(C::MakeAvailable)
                                                      << int(StateChange::Moved) << "5";
        // ToClean is a permitted start state, so it is the update finding no matching row that
        // gives Moved and leaves the 4 in place.
        QTest::newRow("changed by another station") << "4" << false << int(S::ToClean) << int(C::MakeAvailable)
                                                    << int(StateChange::Moved) << "4";
        QTest::newRow("shown dirty, pre-settled since") << "5" << false << int(S::ToClean) << int(C::MakeAvailable)
                                                        << int(StateChange::Moved) << "5";
    }
    void boardCommand()
    {
        QFETCH(QString, stored);
        QFETCH(bool, stay);
        QFETCH(int, shown);
        QFETCH(int, command);
        QFETCH(int, outcome);
        QFETCH(QString, after);
        // The stay has to be registered before the update below, which then puts this row's own
        // code and column values over what the check-in wrote.
        if (stay) QVERIFY(openStay(db(), "B301"));
        // Fills the stay columns with recognisable values, without which an emptied room would
        // look the same as an untouched one.
        QVERIFY(exec(db(), "update ctxxkf set ctxx_zt=:a1,ctxx_xfje=12.5,ctxx_bkxm='李四',ctxx_lbrs=2 where ctxx_bh='B301'",
                     {stored}));
        QCOMPARE(int(changeRoomState(db(), "B301", RoomState(shown), BoardCommand(command))), outcome);
        QCOMPARE(state(db(), "B301"), after);
        // Emptying needs both a successful change and MakeAvailable. The refused MakeAvailable
        // rows must keep 12.50 and the guest, and so must a successful MakeDirty.
        const bool emptied = outcome == int(StateChange::Changed) && command == int(BoardCommand::MakeAvailable);
        QCOMPARE(scalar(db(), "select ctxx_xfje from ctxxkf where ctxx_bh='B301'"),
                 QString(emptied ? "0.00" : "12.50"));
        QCOMPARE(scalar(db(), "select ctxx_bkxm from ctxxkf where ctxx_bh='B301'"), QString(emptied ? "" : "李四"));
    }

    void enablingFollowsTheTile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("enabled");   // 可供 脏房 自用 停用; empty: left as they were
        // One digit per item in the order given above: a room already available loses the first
        // item and keeps the other three, hence 0111.
        QTest::newRow("可供") << "可供" << "0111";
        QTest::newRow("清理") << "清理" << "1011";
        QTest::newRow("停用") << "停用" << "1101";
        QTest::newRow("预结 allows nothing") << "预结" << "0000";
        QTest::newRow("占用") << "占用" << "0000";
        QTest::newRow("预订 keeps") << "预订" << "";
        QTest::newRow("自用 keeps") << "自用" << "";
    }
    void enablingFollowsTheTile()
    {
        QFETCH(QString, text);
        QFETCH(QString, enabled);
        const std::optional<CommandEnabling> e = enablingFor(text);
        // An empty expectation stands for the missing result and must be handled first, since the
        // comparison below dereferences e.
        if (enabled.isEmpty()) {
            QVERIFY(!e);
            return;
        }
        QVERIFY(e);
        // Each arg call fills the lowest placeholder left, so the digits come out in the order of
        // the enabled column.
        QCOMPARE(QString("%1%2%3%4").arg(int(e->makeAvailable)).arg(int(e->makeDirty)).arg(int(e->ownUse)).arg(int(e->outOfService)),
                 enabled);
    }

    void roomRegistration_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("stay");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("rows");
        const int m = int(Register::Maintenance), s = int(Register::SelfUse);
        QTest::newRow("repair of an available room") << m << "B301" << "1" << false << int(Outcome::Saved) << "4" << 1;
        QTest::newRow("repair of a reserved room") << m << "B301" << "3" << false << int(Outcome::Saved) << "4" << 1;
        QTest::newRow("repair of an occupied room") << m << "B301" << "0" << true << int(Outcome::OpenStay) << "0" << 0;
        // No stay is open in this room; the pre-settled code by itself makes the registration
        // answer StateMoved and write no record.
        QTest::newRow("repair of a pre-settled room") << m << "B301" << "5" << false << int(Outcome::StateMoved) << "5" << 0;
        // A room already out of service still accepts a repair, since the board may have set the
        // state before the record is written.
        QTest::newRow("repair of a room out of service") << m << "B301" << "4" << false << int(Outcome::Saved) << "4" << 1;
        QTest::newRow("repair of a room in self-use") << m << "B301" << "6" << false << int(Outcome::Saved) << "4" << 1;
        // Empty stored and after values switch off the two state steps of the test, as there is no
        // such room to set or read.
        QTest::newRow("repair of no room") << m << "X999" << "" << false << int(Outcome::NoSuchRoom) << "" << 0;
        // The blanks around the number must be trimmed: the test expects B301 in the record and
        // the state 6 on that room.
        QTest::newRow("self-use of a dirty room") << s << " B301 " << "2" << false << int(Outcome::Saved) << "6" << 1;
        QTest::newRow("self-use of an occupied room") << s << "B301" << "0" << true << int(Outcome::OpenStay) << "0" << 0;
        QTest::newRow("self-use of a room in self-use") << s << "B301" << "6" << false << int(Outcome::Saved) << "6" << 1;
    }
    void roomRegistration()
    {
        QFETCH(int, kind);
        QFETCH(QString, room);
        QFETCH(QString, stored);
        QFETCH(bool, stay);
        QFETCH(int, outcome);
        QFETCH(QString, after);
        QFETCH(int, rows);
        if (stay) QVERIFY(openStay(db(), "B301"));
        if (!stored.isEmpty()) QVERIFY(setState(db(), "B301", stored));
        QString key;
        // Without a state from the board the registration goes by the stored one, so rooms in
        // states 1 to 4 and 6 are accepted in these rows.
        QCOMPARE(int(saveRoomRecord(db(), Register(kind), repairOf(room), &key, std::nullopt, kWriter)), outcome);
        if (!after.isEmpty()) QCOMPARE(state(db(), "B301"), after);
        // The table name is also the prefix of its columns, which lets one query below serve both
        // registers.
        const QString table = kind == int(Register::SelfUse) ? "zydj" : "wxdj";
        QCOMPARE(count(db(), table), QString::number(rows));
        if (rows == 1) {
            // Joins four columns to compare them at once: the trimmed room, the open mark Y, the
            // operator taken from kWriter, and the begin at kNow instead of the entry's 09:30.
            QCOMPARE(scalar(db(), "select " + table + "_fjh||'|'||" + table + "_zt||'|'||" + table + "_czy||'|'||"
                                      + table + "_begin from " + table + " where " + table + "_bh=:a1",
                            {key}),
                     QStringLiteral("B301|Y|888|2024-03-05 10:00:00"));
        }
    }

    // The state the board decided on binds the registration too.
    void registrationFromTheBoardKeepsItsState()
    {
        QVERIFY(setState(db(), "B301", "2"));
        QString key;
        // The room is stored as 2 while the caller claims Available, so nothing may be written;
        // the count below confirms it.
        QCOMPARE(saveRoomRecord(db(), Register::SelfUse, repairOf("B301"), &key, RoomState::Available, kWriter),
                 Outcome::StateMoved);
        QCOMPARE(count(db(), "zydj"), QStringLiteral("0"));
        // The same entry succeeds once the claimed state is right, which shows that the state
        // alone caused the refusal before.
        QCOMPARE(saveRoomRecord(db(), Register::SelfUse, repairOf("B301"), &key, RoomState::ToClean, kWriter),
                 Outcome::Saved);
        QCOMPARE(state(db(), "B301"), QStringLiteral("6"));
        // the board's 变为停用 first, then its maintenance record of the room shown out of service
        QVERIFY(setState(db(), "B302", "4"));
        // Cleared so that the key looked up below can come from this registration alone and not
        // from the self-use before it.
        key.clear();
        QCOMPARE(saveRoomRecord(db(), Register::Maintenance, repairOf("B302"), &key, RoomState::OutOfService, kWriter),
                 Outcome::Saved);
        QCOMPARE(state(db(), "B302"), QStringLiteral("4"));
        QCOMPARE(scalar(db(), "select wxdj_fjh||'|'||wxdj_zt from wxdj where wxdj_bh=:a1", {key}), QStringLiteral("B302|Y"));
    }

    void registrationIsAllOrNothing_data()
    {
        // The two rows fail at opposite ends: one inside a statement, the other when the record
        // and the room state have both been written. Either way neither may remain.
        QTest::addColumn<bool>("throwAfter");
        QTest::newRow("a statement refused") << false;
        QTest::newRow("an exception after the last statement") << true;
    }
    void registrationIsAllOrNothing()
    {
        QFETCH(bool, throwAfter);
        test::FakeMessages messages;
        RoomEntry e = repairOf("B301");
        if (!throwAfter) e.reason = QString(300, u'长');   // longer than the column
        QString key, error;
        const Outcome o = saveRoomRecord(db(), Register::Maintenance, e, &key, std::nullopt, kWriter, &error,
                                         [throwAfter] {
                                             // This callback runs after the last statement but
                                             // before the transaction is final, so an exception
                                             // from it has to undo the writes already made.
                                             if (throwAfter) throw std::runtime_error("after the last statement");
                                         });
        QCOMPARE(o, Outcome::Failed);
        // The reason must reach the caller as text too, not just as the outcome.
        QVERIFY(!error.isEmpty());
        QCOMPARE(count(db(), "wxdj"), QStringLiteral("0"));
        // The room starts at 1 and a saved repair would have left 4, so a 1 here proves that the
        // state change was undone as well.
        QCOMPARE(state(db(), "B301"), QStringLiteral("1"));
    }

    // Completing a repair gives the room back once, and only while it is
    // still out of service.
    void repairCompletedOnce()
    {
        QString key, key2;
        QCOMPARE(saveRoomRecord(db(), Register::Maintenance, repairOf("B301"), &key, std::nullopt, kWriter), Outcome::Saved);
        QCOMPARE(saveRoomRecord(db(), Register::Maintenance, repairOf("B302"), &key2, std::nullopt, kWriter), Outcome::Saved);
        // Tells whether the room's state was changed, apart from the outcome: a repair can be
        // saved as completed while the room stays as it is.
        bool changed = false;
        QCOMPARE(completeRepair(db(), key, QStringLiteral(" 已修好 "), kWriter, &changed), Outcome::Saved);
        QVERIFY(changed);
        QCOMPARE(state(db(), "B301"), QStringLiteral("1"));
        // The result is stored without the blanks typed around it, the mark goes from Y to N, and
        // the end is the writer's time.
        QCOMPARE(scalar(db(), "select wxdj_zt||'|'||wxdj_wxjg||'|'||wxdj_end from wxdj where wxdj_bh=:a1", {key}),
                 QStringLiteral("N|已修好|2024-03-05 10:00:00"));
        // the room is made dirty meanwhile; a second completion changes nothing
        QVERIFY(setState(db(), "B301", "2"));
        // The flag still holds true from the first call, so the check after this one also proves
        // that a refused completion sets it back to false.
        QCOMPARE(completeRepair(db(), key, QStringLiteral("again"), kWriter, &changed), Outcome::AlreadyDone);
        QVERIFY(!changed);
        QCOMPARE(state(db(), "B301"), QStringLiteral("2"));
        // a room taken into own use since keeps it
        QVERIFY(setState(db(), "B302", "6"));
        // The repair itself closes, hence Saved, but the room has left state 4 and keeps its 6, so
        // the flag is false.
        QCOMPARE(completeRepair(db(), key2, QString(), kWriter, &changed), Outcome::Saved);
        QVERIFY(!changed);
        QCOMPARE(state(db(), "B302"), QStringLiteral("6"));
    }

    void selfUseEndedOnce()
    {
        QString key;
        QCOMPARE(saveRoomRecord(db(), Register::SelfUse, repairOf("B301"), &key, std::nullopt, kWriter), Outcome::Saved);
        bool changed = false;
        QCOMPARE(endSelfUse(db(), key, kWriter, &changed), Outcome::Saved);
        QVERIFY(changed);
        QCOMPARE(state(db(), "B301"), QStringLiteral("1"));
        // Puts a guest in the room between the two endings. If the second one still gave the room
        // back, the occupied 0 would turn into 1.
        QVERIFY(openStay(db(), "B301"));
        QCOMPARE(endSelfUse(db(), key, kWriter, &changed), Outcome::AlreadyDone);
        QCOMPARE(state(db(), "B301"), QStringLiteral("0"));
    }

    // Two stations complete the same repair at once: one completes it, the
    // other is told, and the room is given back once.
    void twoStationsCompleteOneRepair()
    {
        QString key;
        QCOMPARE(saveRoomRecord(db(), Register::Maintenance, repairOf("B301"), &key, std::nullopt, kWriter), Outcome::Saved);
        // Thread timing varies from run to run, so the race is repeated; the two statements below
        // reopen the same repair and take the room out of service again for each round.
        for (int round = 0; round < 3; ++round) {
            QVERIFY(exec(db(), "update wxdj set wxdj_zt='Y' where wxdj_bh=:a1", {key}));
            QVERIFY(setState(db(), "B301", "4"));
            // Holds both threads until each has its connection open, so that the time taken to
            // connect does not let one finish before the other begins.
            std::barrier both(2);
            Outcome results[2] = {Outcome::Failed, Outcome::Failed};
            bool changed[2] = {false, false};
            // Runs on its own thread and writes to the elements of its own index, so the two
            // threads share no result slot.
            auto station = [&](int i) {
                // Round and index make the name unique, as Qt keeps connections in one list for
                // the whole process.
                const QString name = QStringLiteral("repair_station_%1_%2").arg(round).arg(i);
                {
                    // Opened inside the thread because a Qt database connection may be used just
                    // by the thread that created it. The inner block destroys the handle before
                    // removeDatabase, which would otherwise find the connection still in use.
                    QSqlDatabase c = m_t->openSecondConnection(name);
                    both.arrive_and_wait();
                    // The 100 ms pause in the callback stretches the completion, so that the other
                    // station's call falls into it.
                    results[i] = completeRepair(c, key, QStringLiteral("修好"), kWriter, &changed[i], nullptr,
                                                [] { QThread::msleep(100); });
                    c.close();
                }
                QSqlDatabase::removeDatabase(name);
            };
            std::thread a(station, 0), b(station, 1);
            // Both threads must have ended before the results are read and before the barrier and
            // the arrays they use by reference go out of scope.
            a.join();
            b.join();
            QList<int> got{int(results[0]), int(results[1])};
            // Either station may win, so the outcomes are sorted before the comparison; the
            // expected list relies on Saved having the smaller enum value.
            std::sort(got.begin(), got.end());
            QCOMPARE(got, QList<int>({int(Outcome::Saved), int(Outcome::AlreadyDone)}));
            // One true and one false add up to 1. A sum of 2 would mean that both stations gave
            // the room back.
            QCOMPARE(int(changed[0]) + int(changed[1]), 1);
            QCOMPARE(state(db(), "B301"), QStringLiteral("1"));
        }
    }

    // A cleaning edit writes what its dialog shows: the guest, the cleaning
    // time and the operator of the registration stay.
    void cleaningEditKeepsWhatItDoesNotShow()
    {
        CleaningEntry e{"B301", "日常打扫", "小王", "Y01", " 擦窗 ", "BJ888001", "身份证", "110101", "张三", "138"};
        // An empty key asks for a new record; the returned key is what the edit below passes to
        // change that same record.
        const QString key = saveCleaning(db(), e, QString(), kWriter);
        QVERIFY(!key.isEmpty());
        QCOMPARE(count(db(), "fjql"), QStringLiteral("1"));
        const CleaningEntry edit{"B302", "离店清理", "小李", "Y02", "拖地", "", "", "", "", ""};
        // Another operator edits an hour later and leaves the guest fields empty, so anything
        // overwritten by mistake would show as a blank, a 999 or a later time.
        QCOMPARE(saveCleaning(db(), edit, key, housekeeper("999", kNow.addSecs(3600))), key);
        QCOMPARE(count(db(), "fjql"), QStringLiteral("1"));
        // Room, kind, staff and remark come from the edit, the guest fields and 888 at 10:00:00
        // from the first save. One time does follow the edit: fjql_now is 10:00 plus 3600 seconds,
        // 11:00:00.
        QCOMPARE(scalar(db(), "select concat_ws('|',fjql_fjh,fjql_lx,fjql_ygmc,fjql_ygbh,fjql_bz,fjql_khbh,fjql_zjlx,"
                              "fjql_zjbh,fjql_khxm,fjql_lxdh,fjql_czy,fjql_qldatetime,fjql_now,fjql_sh,fjql_sw) from fjql"),
                 QStringLiteral("B302|离店清理|小李|Y02|拖地|BJ888001|身份证|110101|张三|138|888|2024-03-05 10:00:00|"
                                "2024-03-05 11:00:00|N|N"));
    }

    void claimAndReturnOnce()
    {
        const QString lost = saveLost(db(), LostEntry{" B301 ", "", "身份证", "1101", "张三", "", "", "小王", "钱包",
                                                      QDate(2024, 3, 5)},
                                      QString(), kWriter);
        QVERIFY(!lost.isEmpty());
        // A new entry is stored with the room trimmed and the claim mark at N, the state from
        // which it can be claimed.
        QCOMPARE(scalar(db(), "select lostxx_fjh||lostxx_lqbj from lostxx"), QStringLiteral("B301N"));
        const ClaimEntry claim{"身份证", "1101", "张三", "138", "Y01", "小王", QDate(2024, 3, 6)};
        QCOMPARE(claimLost(db(), claim, lost, kWriter), Outcome::Saved);
        QCOMPARE(claimLost(db(), claim, lost, kWriter), Outcome::AlreadyDone);
        // The stored date is the 6 March of the claim entry and not the 5 March of kNow.
        QCOMPARE(scalar(db(), "select lostxx_lqbj||lostxx_lqdate from lostxx"), QStringLiteral("Y2024-03-06"));

        const QString loan = saveLoan(db(), LoanEntry{"B301", "宾客借用", "身份证", "1101", "张三", "", "Y01", "小王",
                                                      "雨伞", "", QDate(2024, 3, 5), QDate(2024, 3, 6)},
                                      QString(), kWriter);
        QVERIFY(!loan.isEmpty());
        const ReturnEntry back{"身份证", "1101", "张三", "", "Y01", "小王", QDate(2024, 3, 6)};
        QCOMPARE(returnLoan(db(), back, loan, kWriter), Outcome::Saved);
        QCOMPARE(returnLoan(db(), back, loan, kWriter), Outcome::AlreadyDone);
        // The return is signed with the writer's code 888, although the entry itself carries Y01.
        QCOMPARE(scalar(db(), "select loan_ghbj||loan_ghczy from loan"), QStringLiteral("Y888"));
    }

    void findsAndDeletes()
    {
        QVERIFY(!saveMatter(db(), MatterEntry{"客人意见", "未处理", "B301", "", "小王", "needs towels"}, QString(), kWriter)
                     .isEmpty());
        // The writer's time is a day earlier, which dates this matter 4 March and puts it outside
        // the first filter.
        QVERIFY(!saveMatter(db(), MatterEntry{"其它事项", "已处理", "B302", "", "小王", "noisy"},
                            QString(), Writer{"888", kNow.addDays(-1), {}})
                     .isEmpty());
        RegisterFilter today;
        today.begin = QDateTime(kNow.date(), QTime(0, 0));
        today.end = QDateTime(kNow.date(), QTime(23, 59, 59));
        QCOMPARE(findRegister(db(), Register::Matters, today).rows.size(), 1);
        RegisterFilter both = today;
        // Moving the begin back by one day is enough to take in yesterday's matter, so the count
        // goes from 1 to 2.
        both.begin = both.begin.addDays(-1);
        QCOMPARE(findRegister(db(), Register::Matters, both).rows.size(), 2);
        // Quotes in the search must count as plain text. Neither matter contains this text, so no
        // row is expected; as part of the statement it would match both.
        both.search = QStringLiteral("' or '1'='1");
        QCOMPARE(findRegister(db(), Register::Matters, both).rows.size(), 0);
        // The search has to be emptied first, because it would combine with the state filter and
        // leave nothing to find.
        both.search.clear();
        both.state = 2;   // 客人意见
        const RegisterRows opinion = findRegister(db(), Register::Matters, both);
        QCOMPARE(opinion.rows.size(), 1);
        QVERIFY(deleteRecord(db(), Register::Matters, opinion.rows.first(), "888", "1001"));
        QCOMPARE(count(db(), "sxgl"), QStringLiteral("1"));
        // The deletion leaves one log entry whose text ends with the content of the deleted
        // matter, so the log still tells what was removed.
        QCOMPARE(scalar(db(), "select count(*) from log where log_nr='删除事项needs towels' and log_lx='删除记录' and log_soft='客房前台'"), QStringLiteral("1"));
    }

    void presets_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        // Item 6 covers the whole previous month, so its end depends on that month's length: 29
        // February in 2024.
        QTest::newRow("上月 in a leap year") << 6 << QDate(2024, 3, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // Item 4 begins on the first day of the previous month, not one month before today: from
        // 15 March it goes back to 1 February.
        QTest::newRow("最近一月") << 4 << QDate(2024, 3, 15) << QDate(2024, 2, 1) << QDate(2024, 3, 15);
        // Seven days counting both ends: 9 to 15 March, so the begin is today less six days.
        QTest::newRow("最近七天") << 3 << QDate(2024, 3, 15) << QDate(2024, 3, 9) << QDate(2024, 3, 15);
        // The previous month of January lies in the year before, so the year has to step back
        // along with the month.
        QTest::newRow("上月 in January") << 6 << QDate(2024, 1, 10) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
        QTest::newRow("所有时间") << 7 << QDate(2024, 3, 15) << QDate(2000, 1, 1) << QDate(2024, 3, 15);
    }
    void presets()
    {
        QFETCH(int, item);
        QFETCH(QDate, today);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QCOMPARE(presetDates(item, today), qMakePair(begin, end));
    }

    // The warning lists exactly the stays below the line, with the balance
    // the settlement of each room computes.
    void depositWarningAsTheSettlement()
    {
        StayOptions a;
        a.rooms = {StayRoom{.room = "B301"}};
        // Amounts are given in fen: a deposit of 500.00 less the line of 480.00 leaves 20.00,
        // which is below the line of 50.00 used later.
        a.deposit = Money::fromFen(50000);
        const StayKeys ka = registerStay(db(), a);
        QVERIFY(ka.ok);
        QVERIFY(!addLines(db(), ka.stay(), {Line{.price = Money::fromFen(48000)}}).isEmpty());
        StayOptions b;
        b.rooms = {StayRoom{.room = "B302"}};
        // Here 100.00 against 300.00 gives -200.00, so the balance must be able to go negative
        // instead of stopping at zero.
        b.deposit = Money::fromFen(10000);
        const StayKeys kb = registerStay(db(), b);
        QVERIFY(kb.ok);
        QVERIFY(!addLines(db(), kb.stay(), {Line{.price = Money::fromFen(30000)}}).isEmpty());
        StayOptions c;
        c.rooms = {StayRoom{.room = "B303"}};
        // With neither line counted the balance stays at 1000.00. Counting both would leave 50.00,
        // which is still not below the line, so it is the comparison with the settlement further
        // down that catches such an error.
        c.deposit = Money::fromFen(100000);
        const StayKeys kc = registerStay(db(), c);
        QVERIFY(kc.ok);
        // a held line and a line an earlier bill settled owe nothing now
        QVERIFY(!addLines(db(), kc.stay(), {Line{.price = Money::fromFen(90000), .held = true},
                                            Line{.price = Money::fromFen(5000), .settled = true}})
                     .isEmpty());

        DepositFilter f;
        // The period takes in kNow, the day on which these stays are registered.
        f.begin = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        f.end = QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59));
        f.condition = DepositFilter::Below;
        f.line = Money::fromFen(5000);
        const DepositRows below = depositWarning(db(), f);
        QVERIFY2(below.ok, qPrintable(below.error));
        QStringList listed;
        for (const DepositRow& r : below.rows) listed << r.room + u'=' + r.balance.toString();
        // The report orders by room, so the list can be compared as it stands.
        QCOMPARE(listed, QStringList({"B301=20.00", "B302=-200.00"}));

        // The line of 50.00 is still set but must be ignored under All, which brings B303 back in.
        f.condition = DepositFilter::All;
        const DepositRows all = depositWarning(db(), f);
        QCOMPARE(all.rows.size(), 3);
        auto session = deskSession(db());
        session->account.code = "888";
        // Loads the settlement of each listed room separately, as a check on the balances the
        // report fetched for all of its stays in one call.
        for (const DepositRow& r : all.rows) {
            const settlement::LoadResult load = settlement::loadSettlement(*session, r.room);
            QVERIFY2(load.ok, qPrintable(load.message));
            settlement::SettlementInputs in;
            in.consumption = load.draft.consumption;
            in.lineDiscounts = load.draft.lineDiscounts;
            in.deposit = load.draft.deposit;
            const settlement::SettlementTotals t = settlement::computeTotals(in);
            // The settlement splits into two figures what the report gives as one signed balance:
            // for B302 change less stillDue has to come to -200.00.
            QCOMPARE(r.balance, t.change - t.stillDue);
            QCOMPARE(r.due, t.due);
        }
        f.room = QStringLiteral("B30");   // exact: no room listed
        QCOMPARE(depositWarning(db(), f).rows.size(), 0);
        QVERIFY(!warningLine("5.5"));
        QCOMPARE(warningLine("50"), std::optional<Money>(Money::fromFen(5000)));
    }

    void statisticsUseTheSchemasFunction()
    {
        // PostgreSQL folds unquoted names to lower case, hence f_strunite here. The oid identifies
        // the function itself, and dropping and creating it anew would give another one.
        const QString before = scalar(db(), "select oid::text from pg_proc where proname='f_strunite'");
        QVERIFY(!before.isEmpty());
        // B302 is changed before B301, yet the list expected below starts with B301, so it must
        // not follow the order of the updates.
        QVERIFY(setState(db(), "B302", "2"));
        QVERIFY(setState(db(), "B301", "2"));
        const StatisticsRows first = roomStatistics(db());
        QVERIFY2(first.ok, qPrintable(first.error));
        // A second run has to work like the first, which would fail if the report left something
        // behind in the schema.
        const StatisticsRows second = roomStatistics(db());
        QVERIFY(second.ok);
        QCOMPARE(second.rows.size(), first.rows.size());
        QStringList dirty;
        for (const StatisticsRow& r : first.rows)
            if (r.state == u"2") dirty << r.typeName + u':' + QString::number(r.count) + u':' + r.rooms;
        // Both rooms are of one type and form a single row: the count of 2 and the two numbers
        // listed have to agree.
        QCOMPARE(dirty, QStringList({"标准间:2:B301,B302"}));
        // An unchanged oid shows that neither run replaced the function by a newly created one.
        QCOMPARE(scalar(db(), "select oid::text from pg_proc where proname='f_strunite'"), before);
    }
};

LUME_TEST_MAIN(HousekeepingWritesTest)
#include "test_housekeepingwrites.moc"

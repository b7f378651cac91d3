// The shared room statements against the database: the room row's state,
// its conditional change and reset.
#include <QSqlQuery>

#include <memory>

#include "hotel/rooms/roomstatements.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/roomsandstays.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::scalar;

// Runs the shared room updates against a database and checks both the affected row count and what
// the row holds afterwards. Every test starts from the same three rooms and their stays, built
// anew by init, and sets the stored states it needs before the call. R2 has an open stay and R3
// has none, so the same state code can be tried with and without a stay holding the room. A count
// of 0 means the condition refused the change, and the row must then be unchanged.
class TestRoomStatements : public QObject {
    Q_OBJECT
    std::unique_ptr<lume::test::TestDatabase> m_db;
    // Only usable between init and cleanup, since m_db is empty outside them.
    QSqlDatabase db() const { return m_db->db(); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so what one row
    // changes never reaches the next.
    void init()
    {
        m_db = std::make_unique<lume::test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(lume::test::threeRoomsAndTheirStays(db()));
    }
    void cleanup() { m_db.reset(); }

    void stateAndReset()
    {
        QSqlQuery q = lume::newQuery(db());
        QVERIFY(exec(db(), "update ctxxkf set Ctxx_zt='0'"));
        // The state list holds the states the room may be in now, the last argument the one it
        // gets. R1 is occupied with an open stay, so one row changes from 0 to 5.
        QCOMPARE(changeHeldRoomState(q, "R1", {RoomState::Occupied}, RoomState::PreSettled), 1);
        QCOMPARE(scalar(db(), "select Ctxx_zt from ctxxkf where Ctxx_bh='R1'"), QString("5"));
        // The amount keeps its fixture value: this change touches the state and does not clear the
        // room as a reset does.
        QCOMPARE(scalar(db(), "select Ctxx_xfje from ctxxkf where Ctxx_bh='R1'"), QString("88.00"));

        // never over an open stay: the room is left as it is
        QCOMPARE(resetRoom(q, "R2", RoomState::Available), 0);
        // Guest name and state are read as one text, so a single comparison shows that neither was
        // cleared.
        QCOMPARE(scalar(db(), "select ctxx_bkxm||Ctxx_zt from ctxxkf where Ctxx_bh='R2'"), QString("张三0"));
        // once its stay has ended, from whatever state
        QVERIFY(exec(db(), "update kfdjxx set Ktdjxx_xfzt_e='false' where ktdjxx_xh='S2'"));
        // The state is still 0 here. The reset depends on the open stay alone and not on the state
        // the room is in.
        QCOMPARE(resetRoom(q, "R2", RoomState::Available), 1);
        // Joined into one text, where a single null would make the whole result null, hence the
        // coalesce calls. The expected value shows that the text columns are reset to empty and
        // not to null, which would read '-', while the two time columns do become null.
        QCOMPARE(scalar(db(),
                        "select Ctxx_zt||'|'||Ctxx_xfje||'|'||coalesce(Ctxx_xfsc,'-')||'|'||Ctxx_lbrs||'|'"
                        "||coalesce(Ctxx_bz,'-')||'|'||coalesce(Ctxx_ktcd,'-')||'|'||coalesce(ctxx_bkxm,'-')||'|'"
                        "||coalesce(ctxx_bkxb,'-')||'|'||coalesce(Ctxx_ktdate::text,'null')||'|'"
                        "||coalesce(ctxx_hcTime::text,'null') from ctxxkf where Ctxx_bh='R2'"),
                 QString("1|0.00||0|||||null|null"));
        // the other rooms are untouched
        QCOMPARE(scalar(db(), "select ctxx_bkxm from ctxxkf where Ctxx_bh='R3'"), QString("张三"));
    }

    // A state change decided on the room's state: only from those states,
    // never over an open stay, an occupied or a pre-settled room.
    void conditionalStateChange_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("stored");
        // The states travel as plain integers, a list type Qt can already carry in a data table,
        // and are cast back in the test.
        QTest::addColumn<QList<int>>("from");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("after");
        using S = RoomState;
        QTest::newRow("from the state expected") << "R3" << "2" << QList<int>{int(S::ToClean)} << 1 << "1";
        QTest::newRow("from one of several") << "R3" << "4" << QList<int>{int(S::ToClean), int(S::OutOfService)} << 1 << "1";
        QTest::newRow("moved since") << "R3" << "4" << QList<int>{int(S::ToClean)} << 0 << "4";
        // Code 9 belongs to no state and reads as available, so the statement's condition has to
        // accept such codes too and not just '1'.
        QTest::newRow("an unknown code reads available") << "R3" << "9" << QList<int>{int(S::Available)} << 1 << "1";
        // Here and in the next row the stored state is exactly the one asked for, and the change
        // is still refused: these two states are ruled out whatever the caller passes.
        QTest::newRow("pre-settled is never expected") << "R3" << "5" << QList<int>{int(S::PreSettled)} << 0 << "5";
        QTest::newRow("occupied is never expected") << "R3" << "0" << QList<int>{int(S::Occupied)} << 0 << "0";
        // State 2 is expected and stored, so only R2's open stay can be the reason for the
        // refusal.
        QTest::newRow("an open stay") << "R2" << "2" << QList<int>{int(S::ToClean)} << 0 << "2";
    }
    void conditionalStateChange()
    {
        QFETCH(QString, room);
        QFETCH(QString, stored);
        QFETCH(QList<int>, from);
        QFETCH(int, rows);
        QFETCH(QString, after);
        // Has no where clause on purpose: all rooms get the same code, so the last check can find
        // any other room that moved.
        QVERIFY(exec(db(), "update ctxxkf set Ctxx_zt=:a1", {stored}));
        QList<RoomState> states;
        for (int f : from) states << RoomState(f);
        QSqlQuery q = lume::newQuery(db());
        QCOMPARE(changeRoomStateFrom(q, room, states, RoomState::Available, true), rows);
        QCOMPARE(scalar(db(), "select Ctxx_zt from ctxxkf where Ctxx_bh=:a1", {room}), after);
        // A successful change also empties the guest name and sets the amount to 0.00, while a
        // refused one leaves both as the fixture wrote them.
        QCOMPARE(scalar(db(), "select ctxx_bkxm||Ctxx_xfje from ctxxkf where Ctxx_bh=:a1", {room}),
                 QString(rows == 1 ? "0.00" : "张三88.00"));
        // the other rooms keep their state
        QCOMPARE(scalar(db(), "select count(*) from ctxxkf where Ctxx_bh<>:a1 and Ctxx_zt<>:a2", {room, stored}),
                 QString("0"));
    }

    // Occupied and pre-settled pass between each other only while the room's
    // own open stay holds it and the state is the one expected.
    void heldRoomStateChange_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("rows");
        using S = RoomState;
        QTest::newRow("pre-settle an occupied room") << "R2" << "0" << int(S::PreSettled) << 1;
        QTest::newRow("reopen a pre-settled room") << "R2" << "5" << int(S::Occupied) << 1;
        // Going from 5 to 5 still counts as one row, because the database counts the rows matched
        // and not the values that differ. A caller repeating the change sees success.
        QTest::newRow("already in the state") << "R2" << "5" << int(S::PreSettled) << 1;
        QTest::newRow("freed meanwhile: no open stay") << "R3" << "0" << int(S::PreSettled) << 0;
        // R2's stay is open, but state 1 is not among the two expected, so the stay alone is not
        // enough.
        QTest::newRow("made available meanwhile") << "R2" << "1" << int(S::PreSettled) << 0;
    }
    void heldRoomStateChange()
    {
        QFETCH(QString, room);
        QFETCH(QString, stored);
        QFETCH(int, to);
        QFETCH(int, rows);
        QVERIFY(exec(db(), "update ctxxkf set Ctxx_zt=:a1", {stored}));
        QSqlQuery q = lume::newQuery(db());
        // Both states are allowed as the starting point in each row, so the outcome rests on the
        // stored code and the open stay.
        QCOMPARE(changeHeldRoomState(q, room, {RoomState::Occupied, RoomState::PreSettled}, RoomState(to)), rows);
        QCOMPARE(scalar(db(), "select Ctxx_zt from ctxxkf where Ctxx_bh=:a1", {room}),
                 rows == 1 ? roomStateCode(RoomState(to)) : stored);
        QCOMPARE(scalar(db(), "select count(*) from ctxxkf where Ctxx_bh<>:a1 and Ctxx_zt<>:a2", {room, stored}),
                 QString("0"));
    }

    // The same rule inside a caller's own statement on the aliased room
    // table, as a check-in occupies its rooms.
    void conditionInACallersStatement_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("rows");
        QTest::newRow("available") << "R3" << "1" << 1;
        QTest::newRow("reserved") << "R3" << "3" << 1;
        // A blank code reads as available, so the condition text must treat it like '1', just as
        // the code reader does.
        QTest::newRow("blank reads available") << "R3" << " " << 1;
        QTest::newRow("to clean") << "R3" << "2" << 0;
        QTest::newRow("out of service") << "R3" << "4" << 0;
        // Differs from the first row only in the room: R2's open stay blocks what R3 allows.
        QTest::newRow("available, but an open stay holds it") << "R2" << "1" << 0;
    }
    void conditionInACallersStatement()
    {
        QFETCH(QString, room);
        QFETCH(QString, stored);
        QFETCH(int, rows);
        QVERIFY(exec(db(), "update ctxxkf set Ctxx_zt=:a1 where Ctxx_bh=:a2", {stored, room}));
        QSqlQuery q = lume::newQuery(db());
        // The condition is pasted into an update that already joins the stay table as k, pinned to
        // the row S3. Its own look at the stays must therefore not clash with that join, and it
        // must refer to the room through the alias c. Only the room is bound, so the condition
        // brings its states within its text and needs no parameters from the caller.
        QVERIFY(lume::ExecWithParams(q,
                                     "update ctxxkf c set Ctxx_zt='0' from kfdjxx k where c.Ctxx_bh=:a1 and "
                                     "k.ktdjxx_xh='S3' and "
                                         + roomChangeCondition("c", {RoomState::Available, RoomState::Reserved}),
                                     {room}));
        // Must be read before q runs another statement, since the count belongs to the last one.
        QCOMPARE(q.numRowsAffected(), rows);
        QCOMPARE(scalar(db(), "select Ctxx_zt from ctxxkf where Ctxx_bh=:a1", {room}), rows == 1 ? QString("0") : stored);
    }

};

LUME_TEST_MAIN(TestRoomStatements)
#include "test_roomstatements.moc"

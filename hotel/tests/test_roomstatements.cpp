// The shared room and stay statements against the database: a room's open
// stays, removing them, the room row's state, its conditional change and
// reset, and a stay's lines.
#include <QSqlQuery>

#include <memory>

#include "hotel/rooms/roomstatements.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/legacystays.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

namespace {

bool room(const QSqlDatabase& db, const QString& no)
{
    return insertRow(db, "ctxxkf",
                     {{"Ctxx_bh", no}, {"Ctxx_mc", no}, {"Ctxx_lx", "1"}, {"Ctxx_qy", "11"}, {"Ctxx_zt", "0"},
                      {"Ctxx_xfje", "88"}, {"Ctxx_lbrs", "2"}, {"ctxx_bkxm", "张三"}, {"ctxx_bkxb", "男"},
                      {"Ctxx_ktdate", "2024-03-02 20:00:00"}, {"Ctxx_xfsc", "3小时"}, {"Ctxx_bz", "备注"},
                      {"Ctxx_ktcd", "x"}, {"ctxx_hcTime", "2024-03-05 10:00:00"}});
}

bool stay(const QSqlDatabase& db, const QString& key, const QString& roomNo, const QString& open,
          const QString& opened)
{
    return insertRow(db, "kfdjxx",
                     {{"ktdjxx_xh", key}, {"ktdjxx_ctbh", roomNo}, {"Ktdjxx_xfzt_e", open}, {"Ktdjxx_jdsj", opened}});
}

bool line(const QSqlDatabase& db, const QString& key, const QString& stayKey, const QString& qty,
          const QString& settled, const QString& at)
{
    return insertRow(db, "xfxxkf",
                     {{"xfxx_xh", key}, {"xfxx_ktlsh", stayKey}, {"xfxx_xmmc", key}, {"xfxx_xfsl", qty},
                      {"xfxx_yijie", settled}, {"xfxx_dctime", at}});
}

} // namespace

class TestRoomStatements : public QObject {
    Q_OBJECT
    std::unique_ptr<lume::test::TestDatabase> m_db;
    QSqlDatabase db() const { return m_db->db(); }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<lume::test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(exec(db(), "delete from ctxxkf"));
        // R1: two open stays and a closed one; R2: one open stay; R3: only a closed one
        QVERIFY(room(db(), "R1") && room(db(), "R2") && room(db(), "R3"));
        // two open stays of one room: data from before the database refused them
        QVERIFY(lume::test::allowTwoOpenStays(db()));
        QVERIFY(stay(db(), "S1a", "R1", "true", "2024-03-05 08:00:00"));
        QVERIFY(stay(db(), "S1b", "R1", "true", "2024-03-05 09:00:00"));
        QVERIFY(stay(db(), "S1c", "R1", "false", "2024-03-04 09:00:00"));
        QVERIFY(stay(db(), "S2", "R2", "true", "2024-03-05 10:00:00"));
        QVERIFY(stay(db(), "S3", "R3", "false", "2024-03-05 10:00:00"));
    }
    void cleanup() { m_db.reset(); }

    void openStaysOfARoom_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");   // latest opened first
        QTest::newRow("two open, one closed") << "R1" << 2 << "S1b";
        QTest::newRow("its open stay") << "R2" << 1 << "S2";
        QTest::newRow("only a closed one") << "R3" << 0 << "";
        QTest::newRow("no such room") << "R9" << 0 << "";
    }
    void openStaysOfARoom()
    {
        QFETCH(QString, room);
        QFETCH(int, count);
        QFETCH(QString, first);
        QSqlQuery q = lume::newQuery(db());
        QCOMPARE(openRoomStays(q, room, "ktdjxx_xh", " order by ktdjxx_jdsj desc"), count);
        if (count > 0) QCOMPARE(lume::fieldText(q, "ktdjxx_xh"), first);
        // the same rows through the statement text, joined to the room
        QVERIFY(lume::OpenWithParams(q, roomOpenStaysSql("count(*)", " join ctxxkf on Ctxx_bh=ktdjxx_ctbh"),
                                     roomOpenStayParams(room)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), count);
    }

    void failedQueryIsNotAnEmptyRoom()
    {
        QSqlQuery q = lume::newQuery(db());
        QCOMPARE(openRoomStays(q, "R1", "no_such_column"), -1);
    }

    void deletingOpenStaysKeepsTheRest()
    {
        QSqlQuery q = lume::newQuery(db());
        deleteRoomOpenStays(q, "R1");
        QCOMPARE(scalar(db(), "select string_agg(ktdjxx_xh, ',' order by ktdjxx_xh) from kfdjxx"),
                 QString("S1c,S2,S3"));
    }

    void stateAndReset()
    {
        QSqlQuery q = lume::newQuery(db());
        QVERIFY(setRoomState(q, "R1", RoomState::PreSettled));
        QCOMPARE(scalar(db(), "select Ctxx_zt from ctxxkf where Ctxx_bh='R1'"), QString("5"));
        QCOMPARE(scalar(db(), "select Ctxx_xfje from ctxxkf where Ctxx_bh='R1'"), QString("88.00"));

        // never over an open stay: the room is left as it is
        QCOMPARE(resetRoom(q, "R2", RoomState::Available), 0);
        QCOMPARE(scalar(db(), "select ctxx_bkxm||Ctxx_zt from ctxxkf where Ctxx_bh='R2'"), QString("张三0"));
        // once its stay has ended, from whatever state
        QVERIFY(exec(db(), "update kfdjxx set Ktdjxx_xfzt_e='false' where ktdjxx_xh='S2'"));
        QCOMPARE(resetRoom(q, "R2", RoomState::Available), 1);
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
        QTest::addColumn<QList<int>>("from");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("after");
        using S = RoomState;
        QTest::newRow("from the state expected") << "R3" << "2" << QList<int>{int(S::ToClean)} << 1 << "1";
        QTest::newRow("from one of several") << "R3" << "4" << QList<int>{int(S::ToClean), int(S::OutOfService)} << 1 << "1";
        QTest::newRow("moved since") << "R3" << "4" << QList<int>{int(S::ToClean)} << 0 << "4";
        QTest::newRow("an unknown code reads available") << "R3" << "9" << QList<int>{int(S::Available)} << 1 << "1";
        QTest::newRow("pre-settled is never expected") << "R3" << "5" << QList<int>{int(S::PreSettled)} << 0 << "5";
        QTest::newRow("occupied is never expected") << "R3" << "0" << QList<int>{int(S::Occupied)} << 0 << "0";
        QTest::newRow("an open stay") << "R2" << "2" << QList<int>{int(S::ToClean)} << 0 << "2";
    }
    void conditionalStateChange()
    {
        QFETCH(QString, room);
        QFETCH(QString, stored);
        QFETCH(QList<int>, from);
        QFETCH(int, rows);
        QFETCH(QString, after);
        QVERIFY(exec(db(), "update ctxxkf set Ctxx_zt=:a1", {stored}));
        QList<RoomState> states;
        for (int f : from) states << RoomState(f);
        QSqlQuery q = lume::newQuery(db());
        QCOMPARE(changeRoomStateFrom(q, room, states, RoomState::Available, true), rows);
        QCOMPARE(scalar(db(), "select Ctxx_zt from ctxxkf where Ctxx_bh=:a1", {room}), after);
        QCOMPARE(scalar(db(), "select ctxx_bkxm||Ctxx_xfje from ctxxkf where Ctxx_bh=:a1", {room}),
                 QString(rows == 1 ? "0.00" : "张三88.00"));
        // the other rooms keep their state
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
        QTest::newRow("blank reads available") << "R3" << " " << 1;
        QTest::newRow("to clean") << "R3" << "2" << 0;
        QTest::newRow("out of service") << "R3" << "4" << 0;
        QTest::newRow("available, but an open stay holds it") << "R2" << "1" << 0;
    }
    void conditionInACallersStatement()
    {
        QFETCH(QString, room);
        QFETCH(QString, stored);
        QFETCH(int, rows);
        QVERIFY(exec(db(), "update ctxxkf set Ctxx_zt=:a1 where Ctxx_bh=:a2", {stored, room}));
        QSqlQuery q = lume::newQuery(db());
        QVERIFY(lume::ExecWithParams(q,
                                     "update ctxxkf c set Ctxx_zt='0' from kfdjxx k where c.Ctxx_bh=:a1 and "
                                     "k.ktdjxx_xh='S3' and "
                                         + roomChangeCondition("c", {RoomState::Available, RoomState::Reserved}),
                                     {room}));
        QCOMPARE(q.numRowsAffected(), rows);
        QCOMPARE(scalar(db(), "select Ctxx_zt from ctxxkf where Ctxx_bh=:a1", {room}), rows == 1 ? QString("0") : stored);
    }

    void linesOfAStay_data()
    {
        QTest::addColumn<bool>("withReturned");
        QTest::addColumn<QString>("lines");   // name:jzzt in order time
        QTest::newRow("every line") << true << "L1:Y,L3:N,L2:N";
        QTest::newRow("without returned lines") << false << "L1:Y,L2:N";
    }
    void linesOfAStay()
    {
        QFETCH(bool, withReturned);
        QFETCH(QString, lines);
        QVERIFY(line(db(), "L1", "S2", "1", "Y", "2024-03-05 10:10:00"));
        QVERIFY(line(db(), "L2", "S2", "2", "N", "2024-03-05 10:30:00"));
        QVERIFY(line(db(), "L3", "S2", "-1", "", "2024-03-05 10:20:00"));
        QVERIFY(line(db(), "L4", "S1a", "1", "Y", "2024-03-05 10:00:00"));
        QSqlQuery q = lume::newQuery(db());
        openStayLines(q, "S2", withReturned);
        QStringList got;
        while (q.next()) got << lume::fieldText(q, "xfxx_xmmc") + u':' + lume::fieldText(q, "jzzt");
        QCOMPARE(got.join(u','), lines);
    }
};

LUME_TEST_MAIN(TestRoomStatements)
#include "test_roomstatements.moc"

// The stay statements against the database: a room's open stays, removing
// them, a stay's lines, and the stays of a stay group.
#include <QSqlQuery>

#include <memory>

#include "foundation/db/datacontrol.h"
#include "hotel/stays/openstays.h"
#include "hotel/stays/staygroups.h"
#include "testsupport/roomsandstays.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume::hotel;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

namespace {

// Tests the stay statements on the fixture's rooms, adding order lines and group rows where a test
// needs them. Queries are passed in by the test, run by the function called, and then read here,
// so each check depends on where that call leaves the query. Besides the rows found, the tests pin
// how failure is reported: a count of -1 for a room's stays and a cleared flag for a stay group,
// so that neither looks like an empty result.
bool line(const QSqlDatabase& db, const QString& key, const QString& stayKey, const QString& qty,
          const QString& settled, const QString& at)
{
    return insertRow(db, "xfxxkf",
                     {{"xfxx_xh", key}, {"xfxx_ktlsh", stayKey}, {"xfxx_xmmc", key}, {"xfxx_xfsl", qty},
                      {"xfxx_yijie", settled}, {"xfxx_dctime", at}});
}

} // namespace

class TestStays : public QObject {
    Q_OBJECT
    std::unique_ptr<lume::test::TestDatabase> m_db;
    QSqlDatabase db() const { return m_db->db(); }

private Q_SLOTS:
    // Runs before every data row as well, so deleted stays and the renamed table below do not
    // carry over to the next test.
    void init()
    {
        m_db = std::make_unique<lume::test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(lume::test::threeRoomsAndTheirStays(db()));
    }
    void cleanup() { m_db.reset(); }

    void openStaysOfARoom_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");   // latest opened first
        // S1a and S1b are open and S1c is closed. S1b was opened last and so comes first in the
        // descending order.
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
        // The arguments after the room are the column list and a tail for the statement. The call
        // returns the number of rows and leaves the query on the first one, which is why the next
        // line reads a field without calling next.
        QCOMPARE(openRoomStays(q, room, "ktdjxx_xh", " order by ktdjxx_jdsj desc"), count);
        // Guarded because a room without open stays leaves no row to read from.
        if (count > 0) QCOMPARE(lume::fieldText(q, "ktdjxx_xh"), first);
        // the same rows through the statement text, joined to the room
        QVERIFY(lume::OpenWithParams(q, roomOpenStaysSql("count(*)", " join ctxxkf on Ctxx_bh=ktdjxx_ctbh"),
                                     roomOpenStayParams(room)));
        // Unlike openRoomStays, this query has to be moved to its row first. A count always yields
        // one row, so this holds for R9 too, where the count is 0.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), count);
    }

    void failedQueryIsNotAnEmptyRoom()
    {
        QSqlQuery q = lume::newQuery(db());
        // A caller must tell -1 from 0: taking a failed query for a room without stays could lead
        // it to treat an occupied room as free.
        QCOMPARE(openRoomStays(q, "R1", "no_such_column"), -1);
    }

    void deletingOpenStaysKeepsTheRest()
    {
        QSqlQuery q = lume::newQuery(db());
        deleteRoomOpenStays(q, "R1");
        // Only S1a and S1b go. The closed stay S1c of the same room and the stays of other rooms
        // remain.
        QCOMPARE(scalar(db(), "select string_agg(ktdjxx_xh, ',' order by ktdjxx_xh) from kfdjxx"),
                 QString("S1c,S2,S3"));
    }

    void linesOfAStay_data()
    {
        QTest::addColumn<bool>("withReturned");
        QTest::addColumn<QString>("lines");   // name:jzzt in order time
        // The lines come by order time and not by key: L1 at 10:10, L3 at 10:20, L2 at 10:30.
        QTest::newRow("every line") << true << "L1:Y,L3:N,L2:N";
        QTest::newRow("without returned lines") << false << "L1:Y,L2:N";
    }
    void linesOfAStay()
    {
        QFETCH(bool, withReturned);
        QFETCH(QString, lines);
        QVERIFY(line(db(), "L1", "S2", "1", "Y", "2024-03-05 10:10:00"));
        QVERIFY(line(db(), "L2", "S2", "2", "N", "2024-03-05 10:30:00"));
        // The quantity below zero makes this a returned line, left out when withReturned is false.
        // Its settled mark is empty and reads as N.
        QVERIFY(line(db(), "L3", "S2", "-1", "", "2024-03-05 10:20:00"));
        // Belongs to another stay and has the earliest time, so it would head the list if the
        // filter by stay were lost.
        QVERIFY(line(db(), "L4", "S1a", "1", "Y", "2024-03-05 10:00:00"));
        QSqlQuery q = lume::newQuery(db());
        openStayLines(q, "S2", withReturned);
        QStringList got;
        while (q.next()) got << lume::fieldText(q, "xfxx_xmmc") + u':' + lume::fieldText(q, "jzzt");
        QCOMPARE(got.join(u','), lines);
    }
    // The stays completed together: a stay alone, or its group with the main
    // stay first and the merged ones in the order they were merged.
    void stayGroup_data()
    {
        QTest::addColumn<QString>("stay");
        QTest::addColumn<QString>("mergeFlag");
        QTest::addColumn<QString>("stays");
        QTest::newRow("not merged") << "S2" << "" << "S2";
        QTest::newRow("an unknown mark stays alone") << "S1a" << "X" << "S1a";
        QTest::newRow("the main stay") << "S1a" << "Y" << "S1a,S2,S3";
        // Starting from S3, the main stay S1a has to be found first and then the whole group, so
        // the list is the same as from the main stay.
        QTest::newRow("a stay merged in") << "S3" << "N" << "S1a,S2,S3";
        // The flag says main, but no group row names S1c, so it is completed alone and this is no
        // error.
        QTest::newRow("a main stay without a group row") << "S1c" << "Y" << "S1c";
    }
    void stayGroup()
    {
        QFETCH(QString, stay);
        QFETCH(QString, mergeFlag);
        QFETCH(QString, stays);
        // merged later but with the smaller key: time orders first
        QVERIFY(insertRow(db(), "UnionSplit",
                          {{"Us_Xh", "U2"}, {"Us_Main", "S1a"}, {"Us_Cong", "S3"}, {"Us_Time", "2024-03-05 12:00:00"}}));
        // U1 is written second but merged an hour earlier, so S2 comes before S3. Order by
        // insertion would give S3 first.
        QVERIFY(insertRow(db(), "UnionSplit",
                          {{"Us_Xh", "U1"}, {"Us_Main", "S1a"}, {"Us_Cong", "S2"}, {"Us_Time", "2024-03-05 11:00:00"}}));
        // Starts as false so that the call itself must set it; the failure test below starts from
        // true for the same reason.
        bool ok = false;
        QCOMPARE(stayGroupStays(db(), stay, mergeFlag, &ok).join(u','), stays);
        QVERIFY(ok);
    }

    void failedGroupReadEndsTheList()
    {
        // Renaming the table makes the group query fail while the stays themselves can still be
        // read.
        QVERIFY(exec(db(), "alter table UnionSplit rename to UnionSplitGone"));
        bool ok = true;
        // Not even S1a is returned. A list with just that stay would look like the valid answer
        // for a main stay without group rows.
        QVERIFY(stayGroupStays(db(), "S1a", "Y", &ok).isEmpty());
        QVERIFY(!ok);
    }
};

LUME_TEST_MAIN(TestStays)
#include "test_stays.moc"

// Merging and splitting bills against a real database: the flags and group
// rows written, a main stay bringing its group along, the lines staying with
// their stays, the log rows, and all or nothing.
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

#include "desk/domain/session.h"
#include "desk/settlement/billgroups.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::settlement;
using namespace lume::test;

namespace {

StayKeys stayIn(const QSqlDatabase& db, const QStringList& rooms)
{
    StayOptions o;
    o.rooms.clear();
    for (const QString& r : rooms) o.rooms << StayRoom{.room = r, .price = Money::fromFen(28800)};
    return registerStay(db, o);
}

GroupStay listed(const QList<GroupStay>& stays, const QString& key)
{
    for (const GroupStay& s : stays)
        if (s.stayKey == key) return s;
    return {};
}

QString rows(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) return QStringLiteral("<error>");
    QStringList out;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i) r << q.value(i).toString();
        out << r.join(u',');
    }
    return out.join(u'|');
}

// Flags of every stay and every group row, by room: what a merge or split changes.
QString groupState(const QSqlDatabase& db)
{
    return rows(db, "select ktdjxx_ctbh, Ktdjxx_zdbj from kfdjxx order by ktdjxx_ctbh") + u'#'
           + rows(db, "select m.ktdjxx_ctbh, c.ktdjxx_ctbh from UnionSplit, kfdjxx m, kfdjxx c "
                      "where Us_Main=m.ktdjxx_xh and Us_Cong=c.ktdjxx_xh order by 2");
}

QString linesByStay(const QSqlDatabase& db)
{
    return rows(db, "select Xfxx_ktlsh, Xfxx_xh, Xfxx_xfje from xfxxkf order by 1, 2");
}

} // namespace

class BillGroupsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)), true); }
    void cleanup() { Clock::reset(); }

    void mergeTwoRoomsThenSplitThemBack()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        session->account.code = "888";
        const StayKeys a = stayIn(t.db(), {"B301"});
        const StayKeys b = stayIn(t.db(), {"B302"});
        QVERIFY(a.ok && b.ok);
        QCOMPARE(addLines(t.db(), a.stay(), {Line{}, Line{.name = "可乐"}}).size(), 2);
        QCOMPARE(addLines(t.db(), b.stay(), {Line{.name = "啤酒"}}).size(), 1);
        const QString lines = linesByStay(t.db());

        const QList<GroupStay> open = mergeableStays(t.db());
        QCOMPARE(open.size(), 2);
        QCOMPARE(open.at(0).room, QStringLiteral("B301"));
        QCOMPARE(open.at(0).roomName, QStringLiteral("B301"));
        QVERIFY(mergeBills(*session, open, a.stay()).ok());
        QCOMPARE(groupState(t.db()), QStringLiteral("B301,Y|B302,N#B301,B302"));
        QCOMPARE(rows(t.db(), "select log_lx, log_nr, log_xtbj, log_soft from log"),
                 QStringLiteral("并台操作,将;B301;B302合并为一个账单,N,前台营业"));
        // A merged stay is offered no more; the main stay is.
        QCOMPARE(mergeableStays(t.db()).size(), 1);

        const QList<StayGroup> groups = mergedGroups(t.db());
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.at(0).main.stayKey, a.stay());
        QCOMPARE(groups.at(0).merged.size(), 1);
        QCOMPARE(groups.at(0).merged.at(0).stayKey, b.stay());

        QVERIFY(splitBills(*session, {a.stay()}, groups.at(0).merged, "B301").ok());
        QCOMPARE(groupState(t.db()), QStringLiteral("B301,*|B302,*#"));
        QCOMPARE(linesByStay(t.db()), lines);
        QCOMPARE(rows(t.db(), "select log_lx, log_nr from log where log_lx='拆分账单'"),
                 QStringLiteral("拆分账单,将;B302从主单B301中拆分!"));
        QVERIFY(mergedGroups(t.db()).isEmpty());
    }

    // A merged group settled from its main room: every line of both stays is
    // on the one bill, once; split back before settling, each stay keeps its own.
    void mergedGroupSettledBillsEveryLineOnce()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        session->account.code = "888";
        const StayKeys a = stayIn(t.db(), {"B301"});
        const StayKeys b = stayIn(t.db(), {"B302"});
        QVERIFY(a.ok && b.ok);
        QCOMPARE(addLines(t.db(), a.stay(), {Line{}, Line{.name = "可乐"}}).size(), 2);
        QCOMPARE(addLines(t.db(), b.stay(), {Line{.name = "啤酒"}}).size(), 1);
        const QString lineCount = rows(t.db(), "select count(*) from xfxxkf");
        QVERIFY(mergeBills(*session, mergeableStays(t.db()), a.stay()).ok());

        LoadResult load = loadSettlement(*session, "B301");
        QVERIFY2(load.ok, qPrintable(load.message));
        QCOMPARE(load.draft.stays, QStringList({a.stay(), b.stay()}));
        CheckoutRequest req;
        req.cash = currentTotals(*session, load.draft, req).stillDue;
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        // each line of both stays settled once, on this bill
        QCOMPARE(rows(t.db(), "select count(*) from xfxxkf where Xfxx_yijie='Y' and Xfxx_jzdh='" + r.billNumber + "' "
                              "and Xfxx_ktlsh in ('" + a.stay() + "','" + b.stay() + "')"),
                 lineCount);
        QCOMPARE(rows(t.db(), "select count(*) from xfxxkf where coalesce(Xfxx_yijie,'')<>'Y'"), QStringLiteral("0"));
        QCOMPARE(rows(t.db(), "select count(distinct Xfxx_xh) from xfxxkf"), lineCount);
        QCOMPARE(rows(t.db(), "select count(*) from zdjlkf"), QStringLiteral("1"));
    }

    void splitBeforeSettlingKeepsEachStaysLines()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        session->account.code = "888";
        const StayKeys a = stayIn(t.db(), {"B301"});
        const StayKeys b = stayIn(t.db(), {"B302"});
        QVERIFY(a.ok && b.ok);
        QCOMPARE(addLines(t.db(), b.stay(), {Line{.name = "啤酒"}}).size(), 1);
        const QString bLines = rows(t.db(), "select count(*) from xfxxkf where Xfxx_ktlsh='" + b.stay() + "'");
        QVERIFY(mergeBills(*session, mergeableStays(t.db()), a.stay()).ok());
        const QList<StayGroup> groups = mergedGroups(t.db());
        QVERIFY(splitBills(*session, {a.stay()}, groups.at(0).merged, "B301").ok());

        LoadResult load = loadSettlement(*session, "B301");
        QVERIFY2(load.ok, qPrintable(load.message));
        QCOMPARE(load.draft.stays, QStringList{a.stay()});
        CheckoutRequest req;
        req.cash = currentTotals(*session, load.draft, req).stillDue;
        const CheckoutResult r = settle(*session, load.draft, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(rows(t.db(), "select count(*) from xfxxkf where Xfxx_ktlsh='" + b.stay() + "' and coalesce(Xfxx_yijie,'')<>'Y'"),
                 bLines);
        QCOMPARE(rows(t.db(), "select count(*) from xfxxkf where Xfxx_jzdh='" + r.billNumber + "' and Xfxx_ktlsh<>'"
                              + a.stay() + "'"),
                 QStringLiteral("0"));
    }

    // Merging the main stay of a group into another stay moves the whole group.
    void mergingAMainStayMovesItsGroup()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        const StayKeys group = stayIn(t.db(), {"B301", "B302", "B303"});
        const StayKeys single = stayIn(t.db(), {"B305"});
        QVERIFY(group.ok && single.ok);
        QCOMPARE(groupState(t.db()), QStringLiteral("B301,Y|B302,N|B303,N|B305, #B301,B302|B301,B303"));

        const QList<GroupStay> open = mergeableStays(t.db());
        QVERIFY(mergeBills(*session, {listed(open, single.stay()), listed(open, group.stay())}, single.stay()).ok());
        QCOMPARE(groupState(t.db()),
                 QStringLiteral("B301,N|B302,N|B303,N|B305,Y#B305,B301|B305,B302|B305,B303"));
    }

    // Splitting one merged stay of two leaves the group with the other.
    void splittingOneOfTwoKeepsTheGroup()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        const StayKeys group = stayIn(t.db(), {"B301", "B302", "B303"});
        QVERIFY(group.ok);
        const StayGroup g = mergedGroups(t.db()).value(0);
        QCOMPARE(g.merged.size(), 2);
        QVERIFY(splitBills(*session, {}, {g.merged.at(1)}, "B301").ok());
        QCOMPARE(groupState(t.db()), QStringLiteral("B301,Y|B302,N|B303,*#B301,B302"));
    }

    // All or nothing for each command: a statement the database refuses, and
    // an exception after every statement succeeded.
    void failureChangesNothing_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QString>("refusal");   // empty: thrown before the commit
        // the group moving to the new main stay is refused
        QTest::newRow("merge, group row refused")
            << true << "alter table UnionSplit add constraint lume_refuse check (Us_Main <> '%1')";
        QTest::newRow("merge, thrown") << true << "";
        QTest::newRow("split, flag refused")
            << false << "alter table kfdjxx add constraint lume_refuse check (Ktdjxx_zdbj <> '*')";
        QTest::newRow("split, thrown") << false << "";
    }
    void failureChangesNothing()
    {
        QFETCH(bool, merge);
        QFETCH(QString, refusal);
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        const StayKeys group = stayIn(t.db(), {"B301", "B302"});
        const StayKeys single = stayIn(t.db(), {"B305"});
        QVERIFY(group.ok && single.ok);
        if (!refusal.isEmpty()) QVERIFY(exec(t.db(), refusal.contains("%1") ? refusal.arg(single.stay()) : refusal));
        const QString before = groupState(t.db());
        const BeforeCommit thrown = [&refusal] {
            if (refusal.isEmpty()) throw std::runtime_error("after the last statement");
        };

        WriteOutcome out;
        if (merge) {
            const QList<GroupStay> open = mergeableStays(t.db());
            out = mergeBills(*session, {listed(open, single.stay()), listed(open, group.stay())}, single.stay(),
                             thrown);
        } else {
            const StayGroup g = mergedGroups(t.db()).value(0);
            out = splitBills(*session, {g.main.stayKey}, g.merged, "B301", thrown);
        }
        QCOMPARE(out.result, WriteOutcome::Failed);
        QCOMPARE(groupState(t.db()), before);
        QCOMPARE(scalar(t.db(), "select count(*) from log"), QStringLiteral("0"));
    }

    // A stay settled by another station after the window listed it refuses
    // the merge: another station's work, not a database failure.
    void mergeOfAStayClosedMeanwhileIsRefused()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        const StayKeys a = stayIn(t.db(), {"B301"});
        const StayKeys b = stayIn(t.db(), {"B302"});
        const QList<GroupStay> open = mergeableStays(t.db());
        QVERIFY(exec(t.db(), "update kfdjxx set Ktdjxx_xfzt_e='false' where ktdjxx_xh=:a1", {b.stay()}));
        const QString before = groupState(t.db());
        QCOMPARE(mergeBills(*session, open, a.stay()).result, WriteOutcome::Refused);
        QCOMPARE(groupState(t.db()), before);
        QVERIFY(!openGroupStay(t.db(), b.stay()));
        QVERIFY(openGroupStay(t.db(), a.stay()));
    }

    // The chosen main stay was settled a moment before (its bill written,
    // its room pre-settled, the stay still open): the merge is refused and
    // writes nothing, so no stay's lines go unbilled into a settled group.
    void mergeOntoAMainStaySettledMeanwhileIsRefused()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        const StayKeys a = stayIn(t.db(), {"B301"});
        const StayKeys b = stayIn(t.db(), {"B302"});
        const QList<GroupStay> open = mergeableStays(t.db());
        QVERIFY(lume::test::settleBill(t.db(), {.stays = a.stays}).ok);
        const QString before = groupState(t.db());
        QCOMPARE(mergeBills(*session, open, a.stay()).result, WriteOutcome::Refused);
        QCOMPARE(groupState(t.db()), before);
        QVERIFY(openGroupStay(t.db(), b.stay()));
    }

    // Another station merged the chosen main stay into its own bill after the
    // list was read: the merge is refused and writes nothing, so no stay is a
    // main stay and a merged one at once.
    void mergeOfAStayMergedMeanwhileIsRefused()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        const StayKeys a = stayIn(t.db(), {"B301"});
        const StayKeys b = stayIn(t.db(), {"B302"});
        const StayKeys c = stayIn(t.db(), {"B303"});
        const QList<GroupStay> open = mergeableStays(t.db());
        QVERIFY(mergeBills(*session, {listed(open, c.stay()), listed(open, a.stay())}, c.stay()).ok());
        const QString before = groupState(t.db());
        QCOMPARE(mergeBills(*session, {listed(open, a.stay()), listed(open, b.stay())}, a.stay()).result,
                 WriteOutcome::Refused);
        QCOMPARE(groupState(t.db()), before);
    }
};

LUME_TEST_MAIN(BillGroupsTest)
#include "test_billgroups.moc"

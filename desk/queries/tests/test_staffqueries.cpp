// The staff queries: the shifts' cash records by kind and employee with
// their lines, and the commissions under a plan, per stay and per item,
// with the stays and lines behind an employee's totals.
#include <QTest>

#include "desk/queries/commissionqueries.h"
#include "desk/queries/shiftqueries.h"
#include "desk/queries/tests/queryfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::queries;
using queryfixture::kDay1;
using queryfixture::kDay2;

namespace {

// The rows keep the order of the query, so comparing with an expected list also checks the
// sorting.
QStringList rowTexts(const ResultRows& rows, const QStringList& fields)
{
    QStringList out;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const QString& f : fields) cells << rows.text(r, f);
        out << cells.join(u'/');
    }
    return out;
}

// Writes a record and its one cash line under the same key, with the same amount in both. The
// result is false if either insert fails, and the line is not tried when the record was refused.
bool shiftRecord(const QSqlDatabase& db, const QString& key, const QString& kind, const QString& from, const QDateTime& at,
                 const QString& cash)
{
    return test::insertRow(db, "kfjb",
                           {{"kcjb_bh", key}, {"kcjb_yg1", from}, {"kcjb_yg2", "CW"}, {"kcjb_date", at.toString("yyyy-MM-dd HH:mm:ss")},
                            {"kcjb_yyje", cash}, {"kcjb_sjje", cash}, {"kcjb_xbje", "0"}, {"kcjb_lx", kind}}) &&
           test::insertRow(db, "jbmxkf",
                           {{"jbmx_bh", key}, {"jbmx_fkfs", "现金"}, {"jbmx_fkje", cash}, {"jbmx_jkje", cash}});
}

} // namespace

// Each test creates its own database, so records and rules do not carry over between tests or data
// rows. Qt Test calls init and cleanup around each data row as well, which keeps the fixed clock
// from leaking.
class StaffQueriesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(queryfixture::kNow, true); }
    void cleanup() { Clock::reset(); }

    void recordsByKind_data()
    {
        // An index into shiftRecordKinds(), so the rows below depend on the order of that list.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QStringList>("records");
        // H1 at 08:00 comes before H2 at 20:00. H3 is a handover too, but at 00:00 on day two it
        // lies outside the range.
        QTest::newRow("handovers of everyone") << 0 << "" << QStringList{"H1", "H2"};
        // Employee 002 has both H2 and H3, so this row needs the employee and the range to work
        // together.
        QTest::newRow("handovers of one") << 0 << "002" << QStringList{"H2"};
        QTest::newRow("takings handed in") << 1 << "" << QStringList{"T1"};
        QTest::newRow("petty cash of another") << 2 << "001" << QStringList{};
    }
    // Each kind by its exact text, in the range, by time; midnight is the next day's.
    void recordsByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, employee);
        QFETCH(QStringList, records);
        test::TestDatabase t;
        QVERIFY(shiftRecord(t.db(), "H1", "交班", "001", QDateTime(kDay1, QTime(8, 0)), "100"));
        QVERIFY(shiftRecord(t.db(), "H2", "交班", "002", QDateTime(kDay1, QTime(20, 0)), "50"));
        QVERIFY(shiftRecord(t.db(), "H3", "交班", "002", QDateTime(kDay2, QTime(0, 0)), "70"));
        QVERIFY(shiftRecord(t.db(), "T1", "上交营业款", "001", QDateTime(kDay1, QTime(9, 0)), "30"));
        QVERIFY(shiftRecord(t.db(), "P1", "下放备用金 ", "001", QDateTime(kDay1, QTime(9, 0)), "30"));
        // The employee's code is passed on as it is; empty means everyone.
        const ResultRows rows = shiftRecords(t.db(), DayRange::days(kDay1, kDay1), shiftRecordKinds()[kind], employee);
        QCOMPARE(rowTexts(rows, {"kcjb_bh"}), records);
        // Lines are found by their record's key: H2 was written with 50, and the lines of the
        // other records stay out.
        QCOMPARE(rowTexts(shiftRecordLines(t.db(), "H2"), {"jbmx_fkfs", "jbmx_fkje"}), QStringList{"现金/50.00"});
        // A null key gives no lines, rather than the lines of all records.
        QCOMPARE(shiftRecordLines(t.db(), QString()).size(), 0);
    }

    // The logged-in operator is not offered in the employee lists.
    void otherOperatorsOnly()
    {
        test::TestDatabase t;
        // An empty code excludes no one, so this is the full list to compare with. It must not be
        // empty, because first() is called on it below.
        const QStringList all = otherOperators(t.db(), QString());
        QVERIFY(!all.isEmpty());
        const QStringList others = otherOperators(t.db(), all.first());
        // The first operator is gone and the others keep their order.
        QCOMPARE(others, all.mid(1));
    }

    void commissions_data()
    {
        QTest::addColumn<QString>("find");
        // E01 served stay B, of 60.00. The bill rules give 0.1 x 60.00 = 6.00 by amount and 5.00
        // by count. Its lines give 0.05 x 30.00 = 1.50 for the laundry and 3 x 1 = 3.00 for the
        // waters. By amount that is 7.50, by count 8.00, together 15.50.
        QTest::addColumn<QStringList>("summary");
        // code/total/by amount/by count/bill/bill amount/bill count/item/item amount/item count
        QTest::newRow("everyone") << ""
                                  << QStringList{"E01/15.50/7.50/8.00/11.00/6.00/5.00/4.50/1.50/3.00",
                                                 "E02/3.50/1.50/2.00////3.50/1.50/2.00"};
        // E02 has bill A's lines but not its stay, so the bill columns are empty, not 0.00. The 2
        // waters earn 2.00 and the laundry 1.50; the returned water is not deducted.
        QTest::newRow("by a part of the name") << "李" << QStringList{"E02/3.50/1.50/2.00////3.50/1.50/2.00"};
        QTest::newRow("by a part of the code") << "01" << QStringList{"E01/15.50/7.50/8.00/11.00/6.00/5.00/4.50/1.50/3.00"};
        // The quote has to reach the database as plain text: no name contains it, so the result is
        // empty and the statement still runs.
        QTest::newRow("a quote is a character") << "'" << QStringList{};
    }
    // Whole-bill commission per stay and rule, item commission on the net
    // quantity (returns and gifts earn nothing), by settlement time.
    void commissions()
    {
        QFETCH(QString, find);
        QFETCH(QStringList, summary);
        test::TestDatabase t;
        test::FakeMessages messages;
        const queryfixture::TwoDays days = queryfixture::twoDays(t.db());
        QVERIFY(days.ok);
        const QSqlDatabase db = t.db();
        // The employee type links the two sides: a rule applies to the employees whose Ygxx_lb
        // equals the rule's type.
        QVERIFY(test::insertRow(db, "yglb", {{"Yglb_bh", "测试服务员"}, {"Yglb_mc", "测试服务员"}}));
        QVERIFY(test::insertRow(db, "ygxx", {{"Ygxx_bh", "E01"}, {"Ygxx_xm", "张服务"}, {"Ygxx_lb", "测试服务员"}}));
        QVERIFY(test::insertRow(db, "ygxx", {{"Ygxx_bh", "E02"}, {"Ygxx_xm", "李服务"}, {"Ygxx_lb", "测试服务员"}}));
        QVERIFY(test::insertRow(db, "tcfa", {{"tcfa_bh", "P1"}, {"tcfa_mc", "测试方案"}}));
        QVERIFY(test::insertRow(db, "tcfa", {{"tcfa_bh", "P2"}, {"tcfa_mc", "别的方案"}}));
        // Mode C pays je per stay here and per piece in the item rules; J pays je as a fraction of
        // the amount.
        auto billRule = [&](const char* key, const char* plan, const char* mode, const char* je, const char* saved) {
            return test::insertRow(db, "billtc", {{"billtc_bh", key}, {"billtc_tcfabh", plan}, {"billtc_yglx", "测试服务员"},
                                                  {"billtc_fsmc", mode}, {"billtc_fsbh", mode}, {"billtc_je", je},
                                                  {"billtc_bcbs", saved}});
        };
        auto itemRule = [&](const char* key, const char* item, const char* mode, const char* je) {
            return test::insertRow(db, "foodtc", {{"foodtc_bh", key}, {"foodtc_tcfabh", "P1"}, {"foodtc_yglx", "测试服务员"},
                                                  {"foodtc_fsmc", mode}, {"foodtc_fsbh", mode}, {"foodtc_je", je},
                                                  {"foodtc_foodbh", item}, {"foodtc_bcbs", "Y"}});
        };
        QVERIFY(billRule("B1", "P1", "C", "5", "Y"));
        QVERIFY(billRule("B2", "P1", "J", "0.1", "Y"));
        QVERIFY(billRule("B3", "P1", "C", "100", "N"));   // not saved: pays nothing
        QVERIFY(billRule("B4", "P2", "C", "100", "Y"));   // another plan
        QVERIFY(itemRule("F1", "1001", "C", "1"));
        QVERIFY(itemRule("F2", "2001", "J", "0.05"));
        // E01 served stay B and its lines, E02 the lines of bill A
        QVERIFY(test::exec(db, "update kfdjxx set Ktdjxx_fws='E01' where Ktdjxx_jzdh=:a1", {days.billB}));
        // The stay's employee and the lines' employee are stored separately: the first earns by
        // the bill rules, the second by the item rules. E01 therefore needs both updates.
        QVERIFY(test::exec(db, "update Xfxxedkf set Xfxx_fwsbh='E01' where Xfxx_jzdh=:a1", {days.billB}));
        QVERIFY(test::exec(db, "update Xfxxedkf set Xfxx_fwsbh='E02' where Xfxx_jzdh=:a1", {days.billA}));

        // Bill A's waters were entered the day before, yet they count in this range because the
        // bill was settled on day one.
        const DayRange day1 = DayRange::days(kDay1, kDay1);
        const QStringList fields = {"Ygxx_bh", "YgTcJe_Total", "YgTcJe_Total_J", "YgTcJe_Total_C", "YgTcJe_Total_ZD",
                                    "YgTcJe_Total_ZD_J", "YgTcJe_Total_ZD_C", "YgTcJe_Total_CP", "YgTcJe_Total_CP_J",
                                    "YgTcJe_Total_CP_C"};
        QStringList shown;
        const ResultRows rows = commissionSummary(db, "P1", day1, find);
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            // A null amount stays an empty cell, while a number is written as money with two
            // decimals; the employee's code is not an amount and is taken as text.
            for (const QString& f : fields)
                cells << (f == u"Ygxx_bh" || rows.value(r, f).isNull() ? rows.text(r, f) : rows.money(r, f).toString());
            shown << cells.join(u'/');
        }
        QCOMPARE(shown, summary);
        // The checks below do not depend on the search text, so they run for the empty one alone.
        if (!find.isEmpty()) return;
        // Stay B gives one row for each rule that pays, B1 and B2; the unsaved B3 and B4 of the
        // other plan add none.
        QCOMPARE(rowTexts(billCommissionDetail(db, "P1", day1, "E01"), {"billtc_fsbh", "YgTcJe"}).size(), 2);
        // The detail has to add up to the same 3.50 as E02's row in the summary.
        QCOMPARE(itemCommissionDetail(db, "P1", day1, "E02").total("YgTcJe"), Money::fromFen(350));
        // nothing settled on day two was served by them
        QCOMPARE(commissionSummary(db, "P1", DayRange::days(kDay2, kDay2), {}).size(), 0);
        QStringList plans;
        for (const CommissionPlan& p : commissionPlans(db)) plans << p.code + u'/' + p.name;
        // Checked with contains, so plans that a new database may already hold do not matter.
        QVERIFY(plans.contains("P1/测试方案") && plans.contains("P2/别的方案"));
    }
};

LUME_TEST_MAIN(StaffQueriesTest)
#include "test_staffqueries.moc"

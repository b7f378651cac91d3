// Receipt layouts as the designer writes them: own layouts replaced whole,
// the built-in ones never overwritten or deleted, new names refused when
// taken, and the preview drawn from the connection's own work rows.
#include <QtTest>

#include "desk/settings/receiptlayouts.h"
#include "foundation/db/datacontrol.h"
#include "hotel/layouts/layouts.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::settings;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// The two blanks after 58 are part of the stored name; with one blank it would be another layout.
const QString kBuiltIn = QStringLiteral("58  mm小票样式");

// Puts every item row of a layout into one text, ordered by item name, so equal texts mean that
// the compared columns are unchanged whatever order the rows were written in.
QString rowsOf(const QSqlDatabase& db, const QString& name)
{
    return scalar(db,
                  "select string_agg(ZdStyle_nr||':'||ZdStyle_Width||':'||ZdStyle_show||':'||ZdStyle_nrcd||':'||"
                  "ZdStyle_hang||':'||ZdStyle_sx, ',' order by ZdStyle_nr) from ZdStyle where ZdStyle_ycmc=:a1",
                  {name});
}

// The built-in 58 mm layout with its title item widened.
LayoutDraft widened(const QSqlDatabase& db)
{
    // Relies on a new test database already holding the built-in layout. Changing one width makes
    // the draft differ from it, so a write that wrongly went through would show.
    LayoutDraft d = *loadLayout(db, kBuiltIn);
    d.items[0].width = QStringLiteral("30");
    return d;
}

} // namespace

class ReceiptLayoutsTest : public QObject {
    Q_OBJECT
private slots:
    void builtInLayoutsStayAsTheyAre()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QString before = rowsOf(t.db(), kBuiltIn);
        // With no rows to begin with, the comparison at the end would hold without proving
        // anything.
        QVERIFY(!before.isEmpty());
        // The second spelling adds blanks at both ends only. It must be recognised as the same
        // built-in name, or a layout that looks identical in the list could get past the
        // protection.
        for (const QString& name : {kBuiltIn, QStringLiteral(" 58  mm小票样式 ")}) {
            QCOMPARE(saveLayout(t.db(), name, widened(t.db())), LayoutWrite::BuiltIn);
            QCOMPARE(deleteLayout(t.db(), name), LayoutWrite::BuiltIn);
            // a built-in name is taken for a new layout too
            QCOMPARE(saveLayoutAs(t.db(), name, widened(t.db())), LayoutWrite::NameTaken);
        }
        QCOMPARE(rowsOf(t.db(), kBuiltIn), before);
    }

    void newNameThenReplacedWhole()
    {
        TestDatabase t;
        // The blanks around the new name are dropped on saving; the queries below look for it
        // without them.
        QCOMPARE(saveLayoutAs(t.db(), QStringLiteral("  前台窄票 "), widened(t.db())), LayoutWrite::Done);
        // A layout is stored as one row per item, 19 in all, matching draft items 0 to 18.
        QCOMPARE(scalar(t.db(), "select count(*) from ZdStyle where ZdStyle_ycmc='前台窄票'"), QStringLiteral("19"));
        QVERIFY(layoutNamesByWidth(t.db()).contains(QStringLiteral("前台窄票")));
        LayoutDraft d = *loadLayout(t.db(), QStringLiteral("前台窄票"));
        QCOMPARE(d.items[0].width, QStringLiteral("30"));
        d.lineWidth = QStringLiteral("40");
        d.items[9].shown = false;   // xmmc
        // Saving under an existing own name replaces all its rows, even though only the line width
        // and one item were changed in the draft.
        QCOMPARE(saveLayout(t.db(), QStringLiteral("前台窄票"), d), LayoutWrite::Done);
        // The line width belongs to the layout but is repeated on each of its rows, so all 19 must
        // carry the new 40.
        QCOMPARE(scalar(t.db(), "select count(*) from ZdStyle where ZdStyle_ycmc='前台窄票' and ZdStyle_Width=40"),
                 QStringLiteral("19"));
        // The flag is stored as the text 'false', and it reached the row of the item it was set
        // on.
        QCOMPARE(scalar(t.db(), "select ZdStyle_show from ZdStyle where ZdStyle_ycmc='前台窄票' and ZdStyle_nr='xmmc'"),
                 QStringLiteral("false"));
        QCOMPARE(layoutWidth(t.db(), QStringLiteral("前台窄票")), std::optional<int>(40));
    }

    void aWriteThatFailsLeavesTheOldRows_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("a number that is not whole") << "number";
        QTest::newRow("a statement the database refuses") << "refused";
    }
    // Saves a layout, makes its next save fail and compares the rows. The refusing constraint is
    // added as "not valid", since the stored layout already has a qianzi row that would otherwise
    // block the alter; rows inserted later are still checked.
    void aWriteThatFailsLeavesTheOldRows()
    {
        QFETCH(QString, failure);
        TestDatabase t;
        QCOMPARE(saveLayoutAs(t.db(), QStringLiteral("自用"), widened(t.db())), LayoutWrite::Done);
        const QString before = rowsOf(t.db(), QStringLiteral("自用"));
        LayoutDraft d = widened(t.db());
        // Even in the refused case the rows written before the failure differ from the old ones,
        // so a missing rollback would be seen.
        d.lineWidth = QStringLiteral("44");
        // Spoils the last item, so the first 18 are fine and the bad value is met at the very end.
        if (failure == u"number") d.items[18].order = QString();
        // the last row refused after the delete and 18 rows went in
        if (failure == u"refused")
            QVERIFY(lume::test::exec(
                t.db(), "alter table ZdStyle add constraint no_qianzi check (ZdStyle_nr<>'qianzi') not valid"));
        QCOMPARE(saveLayout(t.db(), QStringLiteral("自用"), d), LayoutWrite::Failed);
        QCOMPARE(rowsOf(t.db(), QStringLiteral("自用")), before);
    }

    // Plays a designer still open on a layout that was deleted in the meantime: saving its draft
    // must report Missing and not bring the layout back.
    void aLayoutDeletedElsewhereIsNotWrittenAgain()
    {
        TestDatabase t;
        QCOMPARE(saveLayoutAs(t.db(), QStringLiteral("自用"), widened(t.db())), LayoutWrite::Done);
        QCOMPARE(deleteLayout(t.db(), QStringLiteral("自用")), LayoutWrite::Done);
        QCOMPARE(saveLayout(t.db(), QStringLiteral("自用"), widened(t.db())), LayoutWrite::Missing);
        QCOMPARE(scalar(t.db(), "select count(*) from ZdStyle where ZdStyle_ycmc='自用'"), QStringLiteral("0"));
    }

    void detailWidths_data()
    {
        QTest::addColumn<QString>("lineWidth");
        QTest::addColumn<QString>("nameWidth");
        // Carried as an int, so the column needs no metatype for the enum.
        QTest::addColumn<int>("check");
        // shown detail items of the design: xmmc, dj, zhdj, sl, hhje; the other four are 1 each
        QTest::newRow("exactly the line") << "32" << "28" << int(DraftCheck::Ok);
        // The widths of the shown items add up: 28 + 1 + 1 + 1 + 1 = 32 just fits, while 29 gives
        // 33 and is too wide for 32.
        QTest::newRow("one byte more") << "32" << "29" << int(DraftCheck::TooWide);
        QTest::newRow("not a number") << "32" << "2a" << int(DraftCheck::NotNumber);
        // An empty width isn't taken as zero, which would have fitted the line.
        QTest::newRow("empty width") << "32" << "" << int(DraftCheck::NotNumber);
    }
    void detailWidths()
    {
        QFETCH(QString, lineWidth);
        QFETCH(QString, nameWidth);
        QFETCH(int, check);
        // No database is needed: the check works on the draft alone. Item 9 is xmmc, the item name
        // column.
        LayoutDraft d = defaultDraft();
        d.lineWidth = lineWidth;
        d.items[9].width = nameWidth;
        QCOMPARE(int(checkDetailWidths(d)), check);
    }

    void previewLines_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("returns");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("in order") << 0 << false << QStringList{"项目名称", "沸腾羊肉", "雪花啤酒"}
                                  << QStringList{"川菜小计", "[退]"};
        QTest::newRow("in order, returns") << 0 << true << QStringList{"[退]雪花啤酒"} << QStringList{"川菜小计"};
        QTest::newRow("subtotals per minor category") << 1 << false << QStringList{"沸腾羊肉", "川菜小计：70.00"}
                                                      << QStringList{};
        // Mode 6 drops the dishes and the column heading too, leaving the subtotals: 70.00 and
        // 50.00. Mode 0 is the opposite, dishes without subtotals, and mode 1 shows both.
        QTest::newRow("subtotals only") << 6 << true << QStringList{"川菜小计：70.00", "酒水类小计：50.00"}
                                        << QStringList{"沸腾羊肉", "项目名称"};
    }
    void previewLines()
    {
        QFETCH(int, mode);
        QFETCH(bool, returns);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        TestDatabase t;
        // One heading and three closing lines, the middle one empty to see what becomes of it.
        PreviewTexts texts{QStringLiteral("欢迎光临"), {QStringLiteral("订座电话：1234"), QString(), QStringLiteral("再见")},
                           mode, returns};
        // The full name is needed: inside the class, plain previewLines would find this test slot
        // and not the function under test.
        const auto lines = lume::desk::settings::previewLines(t.db(), QStringLiteral("888"), widened(t.db()), texts);
        QVERIFY(lines);
        const QString all = lines->join(u'\n');
        QCOMPARE(lines->first(), QStringLiteral("  欢迎光临"));
        QVERIFY(all.contains(QStringLiteral("  标识：结账单")));
        QVERIFY(all.contains(QStringLiteral("  ") + QString(32, u'-')));
        // The total is the same in all four data rows, so neither the mode nor showing returns may
        // change it.
        QVERIFY(all.contains(QStringLiteral("  总金额: 178.00")));
        // The two filled closing lines end the preview side by side: the empty one between them is
        // left out, not printed as a blank line.
        QCOMPARE(lines->mid(lines->size() - 2), QStringList({"  订座电话：1234", "  再见"}));
        for (const QString& s : shown) QVERIFY2(all.contains(s), qPrintable(s + u'\n' + all));
        for (const QString& s : notShown) QVERIFY2(!all.contains(s), qPrintable(s + u'\n' + all));
    }

    void thePreviewCreatesNoTableOfItsOwn()
    {
        TestDatabase t;
        QVERIFY(lume::desk::settings::previewLines(t.db(), QStringLiteral("888"), defaultDraft(), {}));
        // A second preview on the same connection has to cope with whatever work rows the first
        // one left there.
        QVERIFY(lume::desk::settings::previewLines(t.db(), QStringLiteral("888"), defaultDraft(), {}));
        // nothing in the shared schema, and no row in the layouts
        QCOMPARE(scalar(t.db(), "select count(*) from pg_tables where schemaname='public' and tablename like 'zdstyletemp%'"),
                 QStringLiteral("0"));
        // The preview must not store its draft among the real layouts, where other stations would
        // be offered it.
        QCOMPARE(scalar(t.db(), "select count(*) from ZdStyle where ZdStyle_ycmc like 'Ycmc%'"), QStringLiteral("0"));
    }
};

LUME_TEST_MAIN(ReceiptLayoutsTest)
#include "test_receiptlayouts.moc"

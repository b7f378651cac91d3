// The query hub reached through the desk's command registry as the main
// window's 营业查询 reaches it: each window opens with the hub's range and
// only with its right; the money windows over two days of bills show what
// the tables hold, and their exports hold what their grids show.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

#include "desk/queries/tests/queryfixture.h"
#include "desk/queries/ui/dailysummarywindow.h"
#include "desk/queries/ui/paymentlineswindow.h"
#include "desk/queries/ui/queryhub.h"
#include "desk/bills/ui/billcommands.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/queries/ui/querycommands.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"
#include "foundation/ui/listwindow.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "testsupport/xlsxcontent.h"

using namespace lume;
using namespace lume::desk;
using queryfixture::kDay1;
using queryfixture::kDay2;

namespace {

// Opens the query windows by running the registry's butcx command, with an openWindow callback in
// place of modal display. The callback hands the hub to one lambda, whose button clicks lead
// straight back into the callback with the chosen window for a second lambda. Rights come from the
// digits put into the session's account, and ranges from the hub's editors. The last checks of
// paging and column widths build their window directly instead. The pinned clock and the temporary
// home are shared by the tests, while each builds its own database.
const QString kDenied = QStringLiteral("操作权限受限！");
// One digit for each position used below, 1 to 23, where 2 grants and 1 refuses.
const QString kAll = QString(23, u'2');

// The hub's four editors set to a range of its own.
void setHubRange(QWidget* hub, const DayRange& r)
{
    hub->findChild<QDateEdit*>("DateBegin")->setDate(r.beginDate);
    hub->findChild<QTimeEdit*>("TimeBegin")->setTime(r.beginTime);
    hub->findChild<QDateEdit*>("DateEnd")->setDate(r.endDate);
    hub->findChild<QTimeEdit*>("TimeEnd")->setTime(r.endTime);
}

// "begin|time|end|time" of the editors with `suffix`; a missing editor is empty.
QString editors(QWidget* w, const QString& suffix = {})
{
    // The suffix is joined to the name, so "2" looks up DateBegin2. A missing editor keeps its
    // empty place between the bars: a window with just a begin date gives "2024-03-04|||".
    auto date = [&](const char* name) {
        auto* d = w->findChild<QDateEdit*>(QLatin1String(name) + suffix);
        return d ? d->date().toString("yyyy-MM-dd") : QString();
    };
    auto time = [&](const char* name) {
        auto* t = w->findChild<QTimeEdit*>(QLatin1String(name) + suffix);
        return t ? t->time().toString("HH:mm:ss") : QString();
    };
    return QStringList{date("DateBegin"), time("TimeBegin"), date("DateEnd"), time("TimeEnd")}.join(u'|');
}

// Every cell a grid shows, headers first.
QList<QStringList> gridCells(const QTableView* view)
{
    // Reads the display texts through the model, so columns scrolled out of sight count too, but
    // rows the model has not loaded yet do not.
    const QAbstractItemModel* m = view->model();
    QList<QStringList> out;
    QStringList header;
    for (int c = 0; c < m->columnCount(); ++c) header << m->headerData(c, Qt::Horizontal).toString();
    out << header;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c) row << m->index(r, c).data().toString();
        out << row;
    }
    return out;
}

// The sheet's cells as texts, numbers with the grid's two decimals where it shows them.
QList<QStringList> sheetCells(const QString& path, const QList<QStringList>& like)
{
    QList<QStringList> out;
    const QList<QVariantList> rows = test::xlsxSheetCells(path);
    for (int r = 0; r < rows.size(); ++r) {
        QStringList row;
        // The grid's row sets the width: a cell missing from the sheet becomes an empty text, and
        // a sheet row beyond the grid's last becomes an empty list, so surplus rows still break
        // the comparison.
        for (int c = 0; c < like.value(r).size(); ++c) {
            const QVariant v = rows[r].value(c);
            const QString shown = like[r][c];
            if (v.typeId() == QMetaType::Double) {
                // Counts the digits after the point in the grid's text: "60.00" has five
                // characters with the point at index 2, so 5 - 2 - 1 = 2 and the sheet's 60
                // becomes "60.00". A text without a point gives no decimals.
                const int decimals = shown.contains(u'.') ? int(shown.size() - shown.indexOf(u'.') - 1) : 0;
                row << QString::number(v.toDouble(), 'f', decimals);
            } else {
                row << v.toString();
            }
        }
        out << row;
    }
    return out;
}

} // namespace

class QueryWindowsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

    // Opens the hub by the tool bar's command as `digits` of kf_yycx allow;
    // `inHub` runs on the hub, `inWindow` on every window it opens.
    void throughTheHub(const QSqlDatabase& db, const QString& digits, const std::function<void(QWidget*)>& inHub,
                       const std::function<void(QWidget*)>& inWindow, bool* hubOpened = nullptr)
    {
        auto here = test::deskSession(db);
        here->account.code = QStringLiteral("888");
        here->account.name = QStringLiteral("管理员");
        // The digits go in before any command is registered or run, so every check of the right
        // sees them.
        here->account.rightFlags.insert(QStringLiteral("kf_yycx"), digits);
        CommandRegistry registry;
        registry.setAccount(&here->account);
        DeskServices services;
        if (hubOpened) *hubOpened = false;
        // Must be filled in before the commands are registered below, which works whether they
        // copy the services or refer to them. Calls nest: a click made in inHub comes back here
        // for the opened window and returns before inHub goes on.
        services.openWindow = [&](QWidget* w) {
            w->deleteLater();
            if (w->objectName() == u"Tfcxfx") {
                if (hubOpened) *hubOpened = true;
                inHub(w);
                // Closes the hub once inHub is done. hubRemembersItsTimes depends on this close to
                // have the changed times written.
                static_cast<QDialog*>(w)->reject();
                return;
            }
            inWindow(w);
        };
        registerBillCommands(registry, *here, services);
        registerQueryCommands(registry, *here, services);
        // A failed check here leaves just this helper and the calling test runs on, so callers
        // also compare what the lambdas collected.
        QVERIFY(registry.available(QStringLiteral("butcx")));
        QCOMPARE(registry.find(QStringLiteral("butcx"))->toolBarSlot, 3);
        registry.run(QStringLiteral("butcx"));
    }

private slots:
    void initTestCase()
    {
        // Puts the hub's kfOpen.ini into the temporary directory, where hubRemembersItsTimes
        // writes and reads it.
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        Clock::set(queryfixture::kNow, true);
    }
    void cleanupTestCase() { Clock::reset(); }
    // Runs before each data row as well as each test, so times stored by one closing of the hub do
    // not become the next row's starting times, and "first run" really finds no file.
    void init() { QFile::remove(m_home.filePath("kfOpen.ini")); }

    void hubOpensEachWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("position");       // 0: no right of its own
        QTest::addColumn<QStringList>("suffixes");   // the editor sets that get the range
        QTest::addColumn<bool>("beginDateOnly");
        // Positions count from 1 within kf_yycx. With 0 there is nothing to take away, so this
        // window must open in both cases the test tries.
        QTest::newRow("日综合报表") << "Button28" << "Tfrbb" << 0 << QStringList{""} << false;
        QTest::newRow("收/退款明细") << "Button4" << "Tfskmx" << 9 << QStringList{""} << false;
        QTest::newRow("收款方式汇总") << "Button15" << "Tfskfshz" << 11 << QStringList{""} << false;
        QTest::newRow("消费明细") << "Button10" << "Tfxfmx" << 12 << QStringList{""} << false;
        QTest::newRow("消费明细分类统计") << "Button17" << "Tfxfmxtj" << 13 << QStringList{""} << false;
        QTest::newRow("挂账单回款查询") << "Button26" << "TFqkhktj" << 14 << QStringList{""} << false;
        // Three sets of editors, DateBegin, DateBegin1 and DateBegin2 with their companions, must
        // all receive the hub's range.
        QTest::newRow("交班、交款查询") << "Button23" << "Tfjbcx" << 15 << QStringList{"", "1", "2"} << false;
        QTest::newRow("日营业统计") << "Button18" << "Tfdaytj" << 16 << QStringList{""} << true;
        QTest::newRow("月营业统计") << "Button19" << "Tfmmtj" << 17 << QStringList{""} << false;
        QTest::newRow("赠单情况统计") << "Button25" << "TFzcXstj" << 18 << QStringList{"", "2"} << false;
        QTest::newRow("退单情况统计") << "Button24" << "TFtuicXstj" << 19 << QStringList{"", "2"} << false;
        QTest::newRow("协议单位业务统计") << "Button20" << "Tfxydwyw" << 20 << QStringList{""} << false;
        QTest::newRow("员工提成统计") << "BtnYgtctj" << "TFygtctj" << 23 << QStringList{""} << false;
        QTest::newRow("来宾个人信息") << "Button7" << "Tfbkxx" << 1 << QStringList{""} << false;
        QTest::newRow("入住登记信息") << "Button3" << "Tflbdjxx" << 2 << QStringList{""} << false;
        QTest::newRow("预离宾客信息") << "Button5" << "Tfylbk" << 3 << QStringList{""} << false;
        QTest::newRow("含早餐客房") << "Button14" << "Tfhzckf" << 4 << QStringList{""} << false;
        QTest::newRow("已过预离期客房") << "Button13" << "Tfgqkf" << 5 << QStringList{""} << false;
        // No suffixes means no range is compared, just that the window opens or is refused.
        QTest::newRow("夜审房态") << "Button12" << "Tfysft" << 6 << QStringList{} << false;
        QTest::newRow("夜审报告") << "Button11" << "Tfysbg" << 7 << QStringList{""} << true;
        QTest::newRow("在店客人账务一览") << "Button22" << "Tfzwyl" << 8 << QStringList{""} << false;
        QTest::newRow("押金预警") << "Button6" << "Tfyjyj" << 10 << QStringList{""} << false;
        QTest::newRow("门锁制卡记录") << "Button21" << "Tffkjl" << 21 << QStringList{""} << false;
        QTest::newRow("话费详单查询") << "Button9" << "Tfhfxd" << 22 << QStringList{""} << false;
    }
    // With its position a window opens with the hub's range; without it the
    // hub says so and opens nothing; a string too short refuses too.
    void hubOpensEachWindow()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(int, position);
        QFETCH(QStringList, suffixes);
        QFETCH(bool, beginDateOnly);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        test::FakeMessages messages;
        // Crosses midnight with odd times, so a window that fell back to whole days or swapped the
        // ends would show a different text.
        const DayRange range{kDay1, QTime(6, 0, 0), kDay2, QTime(5, 59, 59)};

        QStringList granted = {kAll};
        QString refused = kAll;
        // Takes away one position and leaves the other 22 granted: position 9 puts a 1 at index 8.
        // A window that checked a neighbouring position would open and fail the test.
        if (position > 0) refused[position - 1] = u'1';
        // Ends just before the needed digit: position 9 gives eight 2s. Position 1 would give an
        // empty string, which is not tried, since the hub itself needs one granted digit before
        // its button can be clicked.
        const QString shortString = position > 1 ? QString(position - 1, u'2') : QString();
        struct Case { QString digits; bool opens; };
        QList<Case> cases = {{kAll, true}, {refused, position == 0}};
        if (!shortString.isEmpty()) cases << Case{shortString, false};
        for (const Case& c : cases) {
            QStringList opened;
            QStringList ranges;
            messages.clear();
            throughTheHub(
                db.db(), c.digits,
                [&](QWidget* hub) {
                    setHubRange(hub, range);
                    hub->findChild<QPushButton*>(button)->click();
                },
                [&](QWidget* w) {
                    opened << w->objectName();
                    for (const QString& s : suffixes) ranges << editors(w, s);
                });
            if (!c.opens) {
                QCOMPARE(opened, QStringList{});
                // Exactly one refusal, so the hub itself must have opened without complaint.
                QCOMPARE(messages.texts(), QStringList{kDenied});
                continue;
            }
            QCOMPARE(opened, QStringList{window});
            // Other messages are tolerated here, the refusal alone is not.
            QVERIFY(!messages.texts().contains(kDenied));
            const QString whole = beginDateOnly ? QStringLiteral("2024-03-04|||") : QStringLiteral("2024-03-04|06:00:00|2024-03-05|05:59:59");
            // Expects one text per set of editors; for an empty list of suffixes both sides are
            // empty.
            QCOMPARE(ranges, QStringList(suffixes.size(), whole));
        }
    }

    // The hub itself needs one query right; 日综合报表 then opens for anyone.
    void hubNeedsOneRight()
    {
        test::TestDatabase db;
        test::FakeMessages messages;
        bool hub = false;
        QStringList opened;
        auto open = [&](QWidget* h) { h->findChild<QPushButton*>("Button28")->click(); };
        // With every digit refused the hub is not built, so the click in the first lambda does not
        // run and the single message comes from the command itself.
        throughTheHub(db.db(), QString(23, u'1'), open, [&](QWidget* w) { opened << w->objectName(); }, &hub);
        QVERIFY(!hub);
        QCOMPARE(messages.texts(), QStringList{kDenied});
        messages.clear();
        // The last position alone is enough for the hub, and Tfrbb then opens although none of the
        // granted digits is its own.
        throughTheHub(db.db(), QString(22, u'1') + u'2', open, [&](QWidget* w) { opened << w->objectName(); }, &hub);
        QVERIFY(hub);
        QCOMPARE(opened, QStringList{"Tfrbb"});
    }

    void hubRemembersItsTimes_data()
    {
        QTest::addColumn<QString>("stored");     // TimeB|TimeE, empty: no file
        QTest::addColumn<QString>("shown");      // the hub's editors when shown
        QTest::newRow("first run") << "" << "2024-03-05|00:00:00|2024-03-05|23:59:59";
        // An end time earlier than the begin time moves the end date on a day: 05:59:59 is before
        // 06:00:00, so it falls on 6 March. Equal times, in the next row, stay on one day.
        QTest::newRow("past midnight") << "06:00:00|05:59:59" << "2024-03-05|06:00:00|2024-03-06|05:59:59";
        QTest::newRow("equal times") << "08:00:00|08:00:00" << "2024-03-05|08:00:00|2024-03-05|08:00:00";
    }
    // The hub shows its stored times; closing stores the changed ones; a
    // preset sets only the dates.
    void hubRemembersItsTimes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        if (!stored.isEmpty()) {
            // Both times are written before the hub is built, in a block of their own so that the
            // IniFile is gone by then.
            IniFile ini(m_home.filePath("kfOpen.ini"));
            QVERIFY(ini.writeString("memory", "TimeB", stored.section(u'|', 0, 0)));
            QVERIFY(ini.writeString("memory", "TimeE", stored.section(u'|', 1, 1)));
        }
        test::TestDatabase db;
        test::FakeMessages messages;
        QString seen, afterPreset;
        throughTheHub(
            db.db(), kAll,
            [&](QWidget* hub) {
                // The stored times are expected in the editors once the hub is shown, and the
                // helper does not show it.
                hub->show();
                seen = editors(hub);
                hub->findChild<QAction*>("chx2")->trigger();
                afterPreset = editors(hub);
                // Changed after both readings, so it affects nothing but what closing the hub
                // stores.
                hub->findChild<QTimeEdit*>("TimeBegin")->setTime(QTime(7, 30, 0));
            },
            [](QWidget*) {});
        QCOMPARE(seen, shown);
        // The sections are begin date, begin time, end date and end time. With the clock on 5
        // March the preset moves both dates to the 4th, even where the end date had stood on the
        // 6th.
        QCOMPARE(afterPreset.section(u'|', 0, 0), QStringLiteral("2024-03-04"));
        QCOMPARE(afterPreset.section(u'|', 2, 2), QStringLiteral("2024-03-04"));
        QCOMPARE(afterPreset.section(u'|', 1, 1), shown.section(u'|', 1, 1));
        QCOMPARE(IniFile(m_home.filePath("kfOpen.ini")).readString("memory", "TimeB"), QStringLiteral("07:30:00"));
    }

    void moneyWindowsOverTwoDays_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("tab");          // -1: no tabs
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QStringList>("column");   // the grid's cells of `field`, in order
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("footer");
        // The amounts add up to the footer: 60 + 0 + 0 + 15 + 25 = 100.00.
        QTest::newRow("payment lines of day one")
            << "Button4" << "cxGrid2" << -1 << "收款明细.xls" << QStringList{"60.00", "0.00", "0.00", "15.00", "25.00"}
            << "zdfkmx_fkje" << "共5条记录    收款金额：100.00";
        // Four rows stand for five payments, and 现金 takes two of the rows, so the method's name
        // alone does not identify a row.
        QTest::newRow("method totals of day one")
            << "Button15" << "cxGrid2" << -1 << "收款方式汇总.xls" << QStringList{"储值卡", "现金", "现金", "银行卡"}
            << "zdfkmx_fkfs" << "收款笔数：5    收款金额：100.00";
        // The footer's amount is not the sum of this column, which would be 300.00; its counts
        // differ too, 4 rows against 5 payments.
        QTest::newRow("daily summary's payments") << "Button28" << "cxGrid1" << 0 << "收款信息.xls"
                                                 << QStringList{"0.00", "100.00", "100.00", "100.00"} << "sumje"
                                                 << "记录数:4    金额：100.00    笔数：5";
        // The column c0 holds 洗衣, 30.00 on each bill and 60.00 in the footer; with 酒水 at 40.00 the
        // items make up the 100.00 consumed.
        QTest::newRow("daily summary's departed bills")
            << "Button28" << "cxGrid2" << 1 << "离店账单.xls" << QStringList{"30.00", "30.00"} << "c0"
            << "记录数:2    消费金额：100.00    优惠金额：0.00    实收金额：100.00    洗衣：60.00    酒水：40.00";
        QTest::newRow("settled consumption of day one")
            << "Button10" << "cxGrid2" << -1 << "消费明细.xls" << QStringList{"30.00", "30.00", "30.00"} << "Xfxx_xfje"
            << "共3条记录";
    }
    // Each money window over day one (00:00:00 to 23:59:59) shows the rows
    // the tables hold, and its export holds exactly the grid's cells.
    void moneyWindowsOverTwoDays()
    {
        QFETCH(QString, button);
        QFETCH(QString, grid);
        QFETCH(int, tab);
        QFETCH(QString, offered);
        QFETCH(QStringList, column);
        QFETCH(QString, field);
        QFETCH(QString, footer);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        test::FakeMessages messages;
        QVERIFY(queryfixture::twoDays(db.db()).ok);
        // Set as the last step in the window's lambda. A failed check there leaves the lambda
        // alone, and a window that did not open would check nothing; either way the test is caught
        // at its end.
        bool checked = false;
        throughTheHub(
            db.db(), kAll,
            [&](QWidget* hub) {
                setHubRange(hub, DayRange::days(kDay1, kDay1));
                hub->findChild<QPushButton*>(button)->click();
            },
            [&](QWidget* w) {
                auto* window = qobject_cast<ListWindow*>(w);
                QVERIFY(window);
                // The settled lines need the second choice of this box, and it must be made before
                // find() runs. The window's name is tested so that a box of the same name
                // elsewhere keeps its default.
                if (auto* box = w->findChild<QComboBox*>("CbxZdlx"); box && w->objectName() == u"Tfxfmx")
                    box->setCurrentIndex(1);
                window->find();
                // The daily summary exports its active tab, so the tab is chosen before the export
                // button is clicked.
                if (tab >= 0) w->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(tab);
                auto* view = w->findChild<QTableView*>(grid);
                QVERIFY(view);
                // Lives until the lambda ends, so it also watches the model through the export
                // below.
                QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
                const int c = static_cast<const RowsModel*>(view->model())->columnOf(field);
                QStringList cells;
                for (int r = 0; r < view->model()->rowCount(); ++r) cells << view->model()->index(r, c).data().toString();
                if (w->objectName() == u"Tfskmx") {
                    // newest first; the two lines of 08:00 in either order
                    QCOMPARE(cells.value(0), column.value(0));
                    // The newest line has been checked in its place; the rest are compared as a
                    // set, because rows of equal time have no fixed order. Both sides are sorted
                    // as text.
                    cells.sort();
                    column.sort();
                }
                QCOMPARE(cells, column);
                QCOMPARE(w->findChild<QLabel*>(grid + "Footer")->text(), footer);

                const QString path = m_home.filePath("export.xls");
                QString asked;
                // Stands in for the file dialog, keeping the offered name and answering with a
                // path in the temporary home. The path ends in .xls, yet the export is written
                // beside it as export.xlsx.
                window->setExportFileChooser([&](const QString& name) {
                    asked = name;
                    return path;
                });
                // The home is shared by the data rows, so a file left by an earlier row could
                // otherwise pass for this one's export.
                QFile::remove(m_home.filePath("export.xlsx"));
                w->findChild<QPushButton*>(w->objectName() == u"Tfrbb" ? "TransparentButton23" : "BtnDc")->click();
                QCOMPARE(asked, offered);
                const QList<QStringList> shown = gridCells(view);
                QCOMPARE(sheetCells(m_home.filePath("export.xlsx"), shown), shown);
                checked = true;
            });
        QVERIFY(checked);
    }

    // At 1366×768 the payment lines show their times and bill numbers whole.
    void paymentLinesShowTimesAndBillsWhole()
    {
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        test::FakeMessages messages;
        QVERIFY(queryfixture::twoDays(db.db()).ok);
        auto here = test::deskSession(db.db());
        desk::queries::PaymentLinesWindow w(*here);
        w.setRange(DayRange::days(kDay1, kDay2));
        w.resize(1366, 768);
        w.show();
        // Column widths mean something once the window has its real size on screen; the events
        // processed after find() let the layout settle.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.find();
        QApplication::processEvents();
        auto* view = w.findChild<QTableView*>(QStringLiteral("cxGrid2"));
        QVERIFY(view);
        QVERIFY(view->model()->rowCount() > 0);
        const auto* rows = static_cast<const RowsModel*>(view->model());
        for (const char* whole : {"zdfkmx_fksj", "zdfkmx_zdh"}) {
            const int at = rows->columnOf(QLatin1String(whole));
            // QTableView makes sizeHintForColumn protected while its base class leaves it public,
            // hence the cast. The column must hold the wider of its cells and its header.
            const int needed = std::max(static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(at),
                                        view->horizontalHeader()->sectionSizeHint(at));
            QVERIFY2(view->columnWidth(at) >= needed,
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(whole).arg(view->columnWidth(at)).arg(needed)));
        }
    }

    // A day of more bills than a page: the departed bills show their first
    // page at once and the footer counts and sums every bill with settled
    // lines of the range, as the export holds every one of them in order.
    void departedBillsBeyondAPage()
    {
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        test::FakeMessages messages;
        // More than one page whatever the page size, so the first page and the full set differ.
        const int n = RowPages::kPage + 40;
        // bill i: consumption i.00, discount 1.00; a line of laundry at 1.00,
        // and on even bills a drink at 2.00; seven bills share each second
        QSqlQuery q(db.db());
        // Integer division gives the shared seconds: bills 7 to 13 all leave at 08:00:01. The
        // number padded with zeros sorts as text in the order of i, which the row checks below
        // rely on to tell such bills apart.
        const QStringList steps = {
            "insert into zdjlkf (zdjl_zdh,zdjl_ctbh,zdjl_jdsj,zdjl_ldsj,zdjl_xfje,zdjl_yhje,zdjl_ssje) select "
            "'ZT'||lpad(g::text,5,'0'),'B301',timestamp '2024-03-03 12:00',timestamp '2024-03-04 08:00'+make_interval(secs=>g/7),"
            "g,1,g-1 from generate_series(1,:a1) g",
            "insert into xfxxedkf (xfxx_xh,xfxx_jzdh,xfxx_xmlxmc,xfxx_xfje) select 'LT'||g,'ZT'||lpad(g::text,5,'0'),'洗衣',1 "
            "from generate_series(1,:a1) g",
            "insert into xfxxedkf (xfxx_xh,xfxx_jzdh,xfxx_xmlxmc,xfxx_xfje) select 'DT'||g,'ZT'||lpad(g::text,5,'0'),'酒水',2 "
            "from generate_series(2,:a1,2) g",
            // neither a bill without settled lines nor one of another day counts
            "insert into zdjlkf (zdjl_zdh,zdjl_ctbh,zdjl_ldsj,zdjl_xfje,zdjl_yhje,zdjl_ssje) values "
            "('ZU00001','B301','2024-03-04 09:00',5,0,5),('ZU00002','B301','2024-03-05 09:00',7,0,7)",
            "insert into xfxxedkf (xfxx_xh,xfxx_jzdh,xfxx_xmlxmc,xfxx_xfje) values ('LU2','ZU00002','洗衣',7)",
        };
        for (const QString& step : steps) {
            QVERIFY(q.prepare(step));
            // The steps with fixed rows have no placeholder to bind.
            if (step.contains(":a1")) q.bindValue(":a1", n);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        auto here = test::deskSession(db.db());
        desk::queries::DailySummaryWindow w(*here);
        w.setRange(DayRange::days(kDay1, kDay1));
        QTemporaryDir dir;
        w.setExportFileChooser([&](const QString&) { return dir.filePath("bills.xls"); });
        w.find();
        const RowsModel& bills = w.departed();
        // One page is loaded at this point, so the footer checked next cannot have been summed
        // from the model's rows.
        QCOMPARE(bills.rowCount(), RowPages::kPage);
        const auto yuan = [](qint64 v) { return Money::fromFen(v * 100).toString(); };
        // Consumption is 1 + 2 + … + n, the discount 1.00 a bill and the receipt i - 1. For n = 5
        // that would be 15.00, 5.00 and 10.00, with laundry at 5.00 and drinks at 4.00, since n /
        // 2 * 2 drops the odd bill. Counting ZU00001 or ZU00002 would change both the number and
        // the sums.
        QCOMPARE(w.findChild<QLabel*>("cxGrid2Footer")->text(),
                 QStringLiteral("记录数:%1    消费金额：%2    优惠金额：%3    实收金额：%4    洗衣：%5    酒水：%6")
                     .arg(n)
                     .arg(yuan(qint64(n) * (n + 1) / 2), yuan(n), yuan(qint64(n) * (n - 1) / 2), yuan(n), yuan(n / 2 * 2)));
        w.tabs()->setCurrentIndex(1);
        w.exportActiveTab();
        // The reference is to the window's live model: exporting has loaded the remaining pages
        // into it.
        QCOMPARE(bills.rowCount(), n);
        const QList<QVariantList> cells = test::xlsxSheetCells(dir.filePath("bills.xlsx"));
        // One row more than the bills, for the headers.
        QCOMPARE(cells.size(), n + 1);
        const int drink = bills.columnOf("c1");
        for (int i = 1; i <= n; ++i) {
            QCOMPARE(bills.text(i - 1, bills.columnOf("zdjl_xfje")), yuan(i));
            // Row i - 1 holds bill i. An odd bill has no drink, and its cell is empty rather than
            // 0.00.
            QCOMPARE(bills.text(i - 1, drink), i % 2 ? QString() : yuan(2));
        }
        QVERIFY(messages.texts().isEmpty());
    }

    // Printing hands the report the grid's rows and the range; an empty
    // totals window prints nothing.
    void printing()
    {
        test::TestDatabase db;
        test::FakeMessages messages;
        QVERIFY(queryfixture::twoDays(db.db()).ok);
        QList<int> printedRows;
        QStringList ranges;
        // The second range is 28 February 2024, five days before day one, where the fixture has no
        // payments.
        for (const DayRange& r : {DayRange::days(kDay1, kDay1), DayRange::days(kDay1.addDays(-5), kDay1.addDays(-5))}) {
            throughTheHub(
                db.db(), kAll,
                [&](QWidget* hub) {
                    setHubRange(hub, r);
                    hub->findChild<QPushButton*>("Button4")->click();
                    hub->findChild<QPushButton*>("Button15")->click();
                },
                [&](QWidget* w) {
                    auto* window = static_cast<ListWindow*>(w);
                    // Takes the place of the preview and keeps what the report would be given, the
                    // row count and one range variable per window.
                    window->setReportPreviewer([&](const report::ReportTemplate&, const report::ReportData& data) {
                        printedRows << int(data.rows().size());
                        ranges << data.variable(w->objectName() == u"Tfskmx" ? "jdsj" : "date1");
                    });
                    window->find();
                    w->findChild<QPushButton*>(w->objectName() == u"Tfskmx" ? "TransparentButton21" : "BtnPrint")->click();
                });
        }
        // Day one gives 5 payment lines and then 4 totals. The empty day adds a single entry: the
        // payment lines still print with 0 rows, while the totals window does not reach the
        // previewer. The ranges below have three entries for the same reason, with date1 holding
        // the begin alone.
        QCOMPARE(printedRows, (QList<int>{5, 4, 0}));
        QCOMPARE(ranges, (QStringList{"2024-03-04 00:00:00-2024-03-04 23:59:59", "2024-03-04 00:00:00",
                                      "2024-02-28 00:00:00-2024-02-28 23:59:59"}));
    }
};

LUME_TEST_MAIN(QueryWindowsTest)
#include "test_querywindows.moc"

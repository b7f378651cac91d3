// The revenue statistics windows.
#include "desk/queries/ui/revenuewindows.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"

namespace lume::desk::queries {

namespace {

// Shows revenue in two list windows, one for a single day with comparison periods and one for a
// range split by category. Each window's find() reads its period and has load() put the query's
// rows into m_model, which the grid and the footer sums draw on. The daily window uses this fixed
// column list for both grid and printout. The monthly window builds its columns once, in its
// constructor, from the categories it reads there, and hands the same categories to each search so
// that rows and columns agree.
const QList<ColumnSpec> kDailyColumns = {
    {QStringLiteral("Xfxx_xmlxmc"), QStringLiteral("项目")},
    {QStringLiteral("xfje"), QStringLiteral("今日营业额"), ColumnFormat::AmountOrZero},
    {QStringLiteral("xfje1"), QStringLiteral("本月初至今累计营业额"), ColumnFormat::AmountOrZero},
    {QStringLiteral("bybz"), QStringLiteral("本月初至今累计比重"), ColumnFormat::Percent},
    {QStringLiteral("xfje2"), QStringLiteral("上月同期累计营业额"), ColumnFormat::AmountOrZero},
    {QStringLiteral("sybz"), QStringLiteral("上月同期累计比重"), ColumnFormat::Percent},
    {QStringLiteral("xfje3"), QStringLiteral("上年同月同期累计营业额"), ColumnFormat::AmountOrZero},
    {QStringLiteral("snbz"), QStringLiteral("上年同月同期累计比重"), ColumnFormat::Percent},
    {QStringLiteral("xfje4"), QStringLiteral("本年累计"), ColumnFormat::AmountOrZero},
    {QStringLiteral("xfje5"), QStringLiteral("上年同期累计"), ColumnFormat::AmountOrZero},
};

} // namespace

DailyRevenueWindow::DailyRevenueWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfdaytj"), QStringLiteral("日营业统计"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &DailyRevenueWindow::exportList);
    connect(addTopButton(QStringLiteral("BtnPrint"), QStringLiteral("打印")), &QPushButton::clicked, this,
            &DailyRevenueWindow::printList);
    connect(addTopButton(QStringLiteral("TransparentButton1"), QStringLiteral("退出")), &QPushButton::clicked, this,
            &QDialog::reject);
    topBar()->addStretch();
    addPeriod({QStringLiteral("统计日期："), QString()},
              {DatePreset::Today, DatePreset::Yesterday, DatePreset::DayBefore}, false, false);
    // Grouping by category is the starting choice. find() asks only m_byItem, so this button
    // counts through the other one being off.
    m_byCategory = addFilter<QRadioButton>(QString(), QStringLiteral("check1"));
    m_byCategory->setText(QStringLiteral("按类显示"));
    m_byCategory->setChecked(true);
    m_byItem = addFilter<QRadioButton>(QString(), QStringLiteral("check2"));
    m_byItem->setText(QStringLiteral("按明细显示"));
    panel()->addStretch();
    m_model = new RowsModel(kDailyColumns, this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model, false);
    body()->addWidget(m_grid, 1);
    // The footer adds up the six amount columns. The shares bybz, sybz and snbz are left out,
    // since they are percentages and not amounts.
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model,
              {QStringLiteral("合计：%1"),
               {QStringLiteral("xfje"), QStringLiteral("xfje1"), QStringLiteral("xfje2"), QStringLiteral("xfje3"),
                QStringLiteral("xfje4"), QStringLiteral("xfje5")}});
}

void DailyRevenueWindow::find()
{
    // One day is all the query takes, so the end of the range and both times are ignored. The
    // comparison periods are worked out from this day by dailyRevenue().
    const QDate day = period().range().beginDate;
    const bool byItem = m_byItem->isChecked();
    load(m_model, [&] { return dailyRevenue(m_session.db, day, byItem); });
}

void DailyRevenueWindow::exportList() { exportView(m_grid, QStringLiteral("日营业统计.xls")); }

void DailyRevenueWindow::printList()
{
    // An empty list gives no preview at all.
    if (m_model->rowCount() == 0) return;
    report::ReportData data;
    // The variable names must match the bracketed ones in the template lines below: date1 fills
    // [date1] and cname fills [cname].
    data.setVariable(QStringLiteral("date1"), period().range().beginDate.toString(QStringLiteral("yyyy-MM-dd")));
    // Code and name are joined with a bar: code 12 and name A print as "12 | A".
    data.setVariable(QStringLiteral("cname"), m_session.account.code + QStringLiteral(" | ") + m_session.account.name);
    setGridData(data, *m_model);
    // Passing kDailyColumns again gives the printout the same columns, captions and formats as the
    // grid.
    preview(gridReportTemplate(QStringLiteral("日营业统计"),
                               {QStringLiteral("统计日期：[date1]"), QStringLiteral("操 作 员：[cname]")}, kDailyColumns),
            data);
}

MonthlyRevenueWindow::MonthlyRevenueWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfmmtj"), QStringLiteral("月营业统计"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &MonthlyRevenueWindow::exportList);
    topBar()->addStretch();
    addPeriod({}, {DatePreset::LastSevenDays, DatePreset::LastMonth, DatePreset::ThisMonth, DatePreset::PreviousMonth,
                   DatePreset::AllTime});
    panel()->addStretch();
    const QDate today = Clock::today();
    // The range opens on the current month up to the end of today: on 15 March it runs from 1
    // March 00:00:00 to 15 March 23:59:59.
    mainPeriod().setRange({QDate(today.year(), today.month(), 1), QTime(0, 0, 0), today, QTime(23, 59, 59)});
    // The category columns are those of the lines when the window opens.
    try {
        // If the read fails, m_categories stays empty and the window still opens, with just the
        // date and the total.
        m_categories = revenueCategories(session.db);
    } catch (const DbError&) {
    }
    QList<ColumnSpec> columns = {{QStringLiteral("xfdate"), QStringLiteral("日期"), ColumnFormat::Date},
                                 {QStringLiteral("xfje"), QStringLiteral("营业额"), ColumnFormat::Amount}};
    QStringList sums = {QStringLiteral("xfje")};
    // Each category adds an amount column named by its code and a share column named by the code
    // plus "sp". Code "A" gives "A" and "Asp"; three categories make 2 + 3 * 2 = 8 columns. The
    // rows of monthlyRevenue() have to use the same field names.
    for (const RevenueCategory& c : m_categories) {
        columns << ColumnSpec{c.code, c.name + QStringLiteral("营业额"), ColumnFormat::Amount}
                << ColumnSpec{c.code + QStringLiteral("sp"), c.name + QStringLiteral("比重"), ColumnFormat::Amount};
        // Only the amounts are summed, so three categories give four sums with the total.
        sums << c.code;
    }
    // Built after the loop because the model receives its columns here, complete.
    m_model = new RowsModel(columns, this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model, false);
    body()->addWidget(m_grid, 1);
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model, {QStringLiteral("合计：%1"), sums});
}

void MonthlyRevenueWindow::find()
{
    const DayRange r = period().range();
    // m_categories is the list the columns were made from. Reading the categories anew here could
    // bring fields for which the grid has no column.
    load(m_model, [&] { return monthlyRevenue(m_session.db, r, m_categories); });
}

void MonthlyRevenueWindow::exportList() { exportView(m_grid, QStringLiteral("月营业统计.xls")); }

} // namespace lume::desk::queries

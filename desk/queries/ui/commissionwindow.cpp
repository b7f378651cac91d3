// The staff commission statistics.
#include "desk/queries/ui/commissionwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::queries {

// Puts a summary of commission per employee above two tabs that explain one employee's figures, by
// whole bill and by dish. On first showing, the plan box is filled and a search follows; find()
// loads the summary and opens the details of its first row, and a click on another row takes the
// same path through showDetails(). Searches and details both read the plan and the period from the
// controls at the moment they run. Without a chosen plan neither does anything.
CommissionWindow::CommissionWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("TFygtctj"), QStringLiteral("员工提成统计"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &CommissionWindow::exportSummary);
    topBar()->addStretch();
    addPeriod();
    m_plan = addFilter<QComboBox>(QStringLiteral("提成方案："), QStringLiteral("CbxTcfa"));
    m_find = addFilter<QLineEdit>(QStringLiteral("员工编号\\姓名："), QStringLiteral("EtFind"));
    panel()->addStretch();
    // Field names are plain ASCII and pass as Latin-1, but the captions are Chinese and must go
    // through fromUtf8 or they would come out garbled.
    const auto amount = [](const char* field, const char* caption) {
        return ColumnSpec{QLatin1String(field), QString::fromUtf8(caption), ColumnFormat::Amount};
    };
    // Ygxx_bh is more than a shown column: showDetails() reads that field by name from the clicked
    // row to learn whose details to fetch.
    m_summary = new RowsModel({{QStringLiteral("Ygxx_bh"), QStringLiteral("员工编号")},
                               {QStringLiteral("Ygxx_lb"), QStringLiteral("员工类型")},
                               {QStringLiteral("Ygxx_xm"), QStringLiteral("员工姓名")},
                               amount("YgTcJe_Total", "提成总额"), amount("YgTcJe_Total_J", "按金额提成"),
                               amount("YgTcJe_Total_C", "按次数提成"), amount("YgTcJe_Total_ZD", "整单提成小计"),
                               amount("YgTcJe_Total_ZD_J", "整单按金额提成"), amount("YgTcJe_Total_ZD_C", "整单按次数提成"),
                               amount("YgTcJe_Total_CP", "菜品提成小计"), amount("YgTcJe_Total_CP_J", "菜品按金额提成"),
                               amount("YgTcJe_Total_CP_C", "菜品按次数提成")},
                              this);
    m_summaryGrid = addListGrid(this, QStringLiteral("cxGrid1"), m_summary);
    body()->addWidget(m_summaryGrid, 1);
    // These nine fields are the nine amount columns of the grid above, so a new amount column has
    // to be named here as well to reach the footer.
    addFooter(body(), QStringLiteral("cxGrid1Footer"), m_summary,
              {QStringLiteral("记录数:%1"),
               {QStringLiteral("YgTcJe_Total"), QStringLiteral("YgTcJe_Total_J"), QStringLiteral("YgTcJe_Total_C"),
                QStringLiteral("YgTcJe_Total_ZD"), QStringLiteral("YgTcJe_Total_ZD_J"), QStringLiteral("YgTcJe_Total_ZD_C"),
                QStringLiteral("YgTcJe_Total_CP"), QStringLiteral("YgTcJe_Total_CP_J"), QStringLiteral("YgTcJe_Total_CP_C")}});
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    // The same stretch of 1 as the summary grid lets the two halves share the spare height
    // equally.
    body()->addWidget(pages, 1);
    // By its caption billtc_je is either a rate or a sum of money, so its values can't be added
    // up; the footer takes only YgTcJe and Ktdjxx_xfje.
    m_bills = new RowsModel({{QStringLiteral("Ygxx_xm"), QStringLiteral("员工姓名")},
                             {QStringLiteral("ktdjxx_ctbh"), QStringLiteral("餐台编号")},
                             amount("Ktdjxx_xfje", "消费金额"),
                             {QStringLiteral("billtc_fsmc"), QStringLiteral("提成方式")},
                             {QStringLiteral("billtc_je"), QStringLiteral("提成比例\\金额"), ColumnFormat::Quantity},
                             amount("YgTcJe", "提成金额"),
                             {QStringLiteral("Ktdjxx_czy"), QStringLiteral("操作员")},
                             {QStringLiteral("Ktdjxx_gzzd"), QStringLiteral("工作站点")},
                             {QStringLiteral("Ktdjxx_jdsj"), QStringLiteral("进店时间"), ColumnFormat::DateTime},
                             {QStringLiteral("Ktdjxx_ldsj"), QStringLiteral("离店时间"), ColumnFormat::DateTime}},
                            this);
    auto* billPage = new QWidget(pages);
    auto* billLayout = new QVBoxLayout(billPage);
    billLayout->addWidget(addListGrid(billPage, QStringLiteral("cxGrid15"), m_bills), 1);
    addFooter(billLayout, QStringLiteral("cxGrid15Footer"), m_bills,
              {QStringLiteral("记录数:%1"), {QStringLiteral("YgTcJe"), QStringLiteral("Ktdjxx_xfje")}});
    pages->addTab(billPage, QStringLiteral("整单提成明细"));
    m_items = new RowsModel({{QStringLiteral("Ygxx_xm"), QStringLiteral("员工姓名")},
                             {QStringLiteral("Xfxx_xmbh"), QStringLiteral("菜品编号")},
                             {QStringLiteral("Xfxx_xmmc"), QStringLiteral("菜品名称")},
                             {QStringLiteral("Xfxx_xmlxmc"), QStringLiteral("菜品类型")},
                             amount("Xfxx_xmdj", "单价"),
                             {QStringLiteral("xfxx_xfsl"), QStringLiteral("数量"), ColumnFormat::Quantity},
                             amount("xfxx_total_Yj", "消费金额"),
                             {QStringLiteral("foodtc_fsmc"), QStringLiteral("提成方式")},
                             {QStringLiteral("foodtc_je"), QStringLiteral("提成比例\\金额"), ColumnFormat::Quantity},
                             amount("YgTcJe", "提成金额"),
                             {QStringLiteral("Xfxx_czy"), QStringLiteral("操作员")},
                             {QStringLiteral("Xfxx_gzzd"), QStringLiteral("工作站点")},
                             {QStringLiteral("Xfxx_dctime"), QStringLiteral("消费时间"), ColumnFormat::DateTime}},
                            this);
    auto* itemPage = new QWidget(pages);
    auto* itemLayout = new QVBoxLayout(itemPage);
    itemLayout->addWidget(addListGrid(itemPage, QStringLiteral("cxGrid22"), m_items), 1);
    addFooter(itemLayout, QStringLiteral("cxGrid22Footer"), m_items,
              {QStringLiteral("记录数:%1"), {QStringLiteral("YgTcJe"), QStringLiteral("xfxx_total_Yj"), QStringLiteral("xfxx_xfsl")}});
    pages->addTab(itemPage, QStringLiteral("菜品提成明细"));
    // The signal comes from the mouse only; moving through the summary with the arrow keys leaves
    // the details as they are.
    connect(m_summaryGrid, &QTableView::clicked, this, [this](const QModelIndex& i) { showDetails(i.row()); });
}

void CommissionWindow::loadPlans()
{
    m_plan->clear();
    try {
        m_plans = commissionPlans(m_session.db);
    } catch (const DbError&) {
        // A failed read counts as having no plans: the box stays empty, its index becomes -1, and
        // find() returns at once.
        m_plans.clear();
    }
    // The name is what the user sees, while the code travels as item data; the queries are given
    // the code through currentData().
    for (const CommissionPlan& p : m_plans) m_plan->addItem(p.name, p.code);
    m_plan->setCurrentIndex(m_plans.isEmpty() ? -1 : 0);
}

void CommissionWindow::firstShown()
{
    // The plans must come first, because find() gives up while the box has no current entry.
    loadPlans();
    find();
}

void CommissionWindow::find()
{
    if (m_plan->currentIndex() < 0) return;
    const QString plan = m_plan->currentData().toString();
    const DayRange r = period().range();
    const QString text = m_find->text();
    // The query borrows plan, r and text by reference, so it has to run before find() returns. If
    // loading fails, focus and details stay untouched.
    if (!load(m_summary, [&] { return commissionSummary(m_session.db, plan, r, text); })) return;
    if (m_summary->rowCount() > 0) {
        m_summaryGrid->setFocus();
        showDetails(0);
    }
}

void CommissionWindow::showDetails(int row)
{
    const QString employee = m_summary->rows().text(row, QStringLiteral("Ygxx_bh"));
    // A row without an employee number has nothing to look up, so both detail queries are skipped.
    if (employee.isEmpty() || m_plan->currentIndex() < 0) return;
    const QString plan = m_plan->currentData().toString();
    const DayRange r = period().range();
    // The dish lines are asked for only after the bills have loaded, so a failure in the first
    // query is not followed by a second one.
    if (load(m_bills, [&] { return billCommissionDetail(m_session.db, plan, r, employee); }))
        load(m_items, [&] { return itemCommissionDetail(m_session.db, plan, r, employee); });
}

// Only the summary grid is exported; the two detail tabs are not part of the file.
void CommissionWindow::exportSummary() { exportView(m_summaryGrid, QStringLiteral("员工提成统计.xls")); }

} // namespace lume::desk::queries

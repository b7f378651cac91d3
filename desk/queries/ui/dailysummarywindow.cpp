// The daily summary.
#include "desk/queries/ui/dailysummarywindow.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/queries/paymentqueries.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::queries {

namespace {

// Lays out a report of three tabs: payments by kind and method, bills of departed guests, and
// stays still open. The last two get one extra amount column per consumption category, and the
// category names are read once, in the constructor. find() passes those same lists to its queries,
// so the columns and the data must keep the same order for as long as the window lives. The tabs
// are filled in sequence, and a failure in one of the first two leaves the rest unloaded.
QList<ColumnSpec> withCategories(QList<ColumnSpec> columns, const QStringList& categories, QStringList* sums)
{
    for (int i = 0; i < categories.size(); ++i) {
        // A column's field is named by its position and only its heading shows the category. With
        // categories A and B the grid gains c0 headed A and c1 headed B, and both names also join
        // the footer's list.
        columns << ColumnSpec{QStringLiteral("c%1").arg(i), categories[i], ColumnFormat::Amount};
        *sums << QStringLiteral("c%1").arg(i);
    }
    return columns;
}

} // namespace

DailySummaryWindow::DailySummaryWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfrbb"), QStringLiteral("日综合报表"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("TransparentButton23"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &DailySummaryWindow::exportActiveTab);
    topBar()->addStretch();
    addPeriod({QStringLiteral("起始时间："), QStringLiteral("至：")});
    panel()->addStretch();
    // The category columns are those of the lines when the window opens.
    try {
        // If this first read throws, both lists stay empty; if only the second does, the settled
        // names are kept. Either way the window opens, and a tab without names shows just its
        // fixed columns.
        m_settledCategories = settledCategories(session.db);
        m_openCategories = openCategories(session.db);
    } catch (const DbError&) {
    }
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    body()->addWidget(m_tabs, 1);

    m_payments = new RowsModel({{QStringLiteral("zdfkmx_lx"), QStringLiteral("收款类型")},
                                {QStringLiteral("zdfkmx_fkfs"), QStringLiteral("收款方式")},
                                {QStringLiteral("je"), QStringLiteral("金额"), ColumnFormat::Amount},
                                {QStringLiteral("sl"), QStringLiteral("笔数"), ColumnFormat::Quantity},
                                {QStringLiteral("sumje"), QStringLiteral("小计"), ColumnFormat::Amount}},
                               this);
    // The subtotal sumje stays out of the footer, because adding it to the total would count the
    // same money again.
    addTab(QStringLiteral("收款信息"), QStringLiteral("cxGrid1"), m_payments,
           {QStringLiteral("记录数:%1"), {QStringLiteral("je"), QStringLiteral("sl")}});

    // withCategories() appends to this list while the model is being built, so the tab can only be
    // added afterwards. With two categories it grows from three names to five, ending in c0 and
    // c1.
    QStringList departedSums = {QStringLiteral("zdjl_xfje"), QStringLiteral("zdjl_yhje"), QStringLiteral("zdjl_ssje")};
    m_departed = new RowsModel(withCategories({{QStringLiteral("zdjl_ctbh"), QStringLiteral("房间号")},
                                               {QStringLiteral("zdjl_jdsj"), QStringLiteral("进店时间"), ColumnFormat::DateTime},
                                               {QStringLiteral("zdjl_ldsj"), QStringLiteral("离店时间"), ColumnFormat::DateTime},
                                               {QStringLiteral("zdjl_xfje"), QStringLiteral("消费金额"), ColumnFormat::Amount},
                                               {QStringLiteral("zdjl_yhje"), QStringLiteral("优惠金额"), ColumnFormat::Amount},
                                               {QStringLiteral("zdjl_ssje"), QStringLiteral("实收金额"), ColumnFormat::Amount}},
                                              m_settledCategories, &departedSums),
                               this);
    addTab(QStringLiteral("离店账单"), QStringLiteral("cxGrid2"), m_departed, {QStringLiteral("记录数:%1"), departedSums});

    QStringList stayingSums = {QStringLiteral("Ktdjxx_yfk"), QStringLiteral("Ktdjxx_xfje"), QStringLiteral("ce")};
    // The open stays have a category list of their own, so c0 here may be a different category
    // from c0 on the departed tab.
    m_staying = new RowsModel(withCategories({{QStringLiteral("ktdjxx_ctbh"), QStringLiteral("房间号")},
                                              {QStringLiteral("Ktdjxx_jdsj"), QStringLiteral("进店时间"), ColumnFormat::DateTime},
                                              {QStringLiteral("Ktdjxx_yfk"), QStringLiteral("预付押金"), ColumnFormat::Amount},
                                              {QStringLiteral("Ktdjxx_xfje"), QStringLiteral("消费金额"), ColumnFormat::Amount},
                                              {QStringLiteral("ce"), QStringLiteral("押金余额"), ColumnFormat::Amount}},
                                             m_openCategories, &stayingSums),
                              this);
    addTab(QStringLiteral("在店账单"), QStringLiteral("cxGrid3"), m_staying, {QStringLiteral("记录数:%1"), stayingSums});
}

QTableView* DailySummaryWindow::addTab(const QString& caption, const QString& gridName, RowsModel* model,
                                       FooterSpec footer)
{
    auto* page = new QWidget(m_tabs);
    auto* layout = new QVBoxLayout(page);
    // The last argument is true only for narrow tables: always for the five payment columns, for
    // departed bills with up to two categories, and for open stays with up to three.
    QTableView* grid = addListGrid(page, gridName, model, model->columnCount() <= 8);
    // columns fitted to the first rows: two hundred category columns measured
    // over a whole page take longer than reading it
    grid->horizontalHeader()->setResizeContentsPrecision(50);
    layout->addWidget(grid, 1);
    addFooter(layout, gridName + QStringLiteral("Footer"), model, std::move(footer));
    m_tabs->addTab(page, caption);
    // The grid joins the list in the same call that adds its page, which keeps both in one order;
    // exportActiveTab() depends on that to find the grid by tab index.
    m_grids << grid;
    return grid;
}

void DailySummaryWindow::find()
{
    const DayRange r = period().range();
    // a failure of the payments stops the others, as they would show a half picture
    if (!load(m_payments, [&] { return paymentKindTotals(m_session.db, r); })) return;
    // The category list has to be the one the columns were built from, since the fields c0, c1 and
    // so on have meaning only by position in it.
    if (!loadPaged(m_departed, [&] { return pagedDepartedBills(m_session.db, r, m_settledCategories); })) return;
    loadHeld(m_staying, [&] { return heldStayingGuests(m_session.db, r, m_openCategories); });
}

void DailySummaryWindow::exportActiveTab()
{
    const int i = m_tabs->currentIndex();
    // value() yields a null pointer for an index outside the list, where operator[] would not be
    // allowed. The tab's caption becomes the file name, so the second tab is written as 离店账单.xls.
    exportView(m_grids.value(i), m_tabs->tabText(i) + QStringLiteral(".xls"));
}

} // namespace lume::desk::queries

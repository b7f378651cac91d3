// The shift handover query.
#include "desk/queries/ui/shiftquerywindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/queries/shiftqueries.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::queries {

namespace {

// Shows shift records on three tabs: handovers, takings paid in and reserve cash paid out. Each
// tab has its own period, employee filter, record grid and a second grid with the lines of one
// record. tabSpecs() describes what differs between the tabs, and the constructor builds each page
// from it and keeps the page's parts in m_tabsState. The tab number t ties together the spec, the
// state and the record kind. findTab() loads the records and then calls showLines() for the first
// one; a click on another record calls it again.
struct TabSpec {
    const char* caption;
    const char* exportName;
    QList<ColumnSpec> columns;
    const char* lineAmount;
    QString sumField;
};

// The order matters: entry t becomes page t and is searched with entry t of shiftRecordKinds(), so
// the two lists must stay in step.
QList<TabSpec> tabSpecs()
{
    // These three columns are shared by the second and third tab. The first uses the same fields
    // under other captions, so it spells them out.
    const ColumnSpec date{QStringLiteral("kcjb_date"), QStringLiteral("交款时间"), ColumnFormat::DateTime};
    const ColumnSpec payer{QStringLiteral("kcjb_yg1"), QStringLiteral("交款员工")};
    const ColumnSpec finance{QStringLiteral("kcjb_yg2"), QStringLiteral("经手财务")};
    return {
        {"交班查询", "交班信息",
         {{QStringLiteral("kcjb_date"), QStringLiteral("交班时间"), ColumnFormat::DateTime},
          {QStringLiteral("kcjb_yg1"), QStringLiteral("交班员工")},
          {QStringLiteral("kcjb_yg2"), QStringLiteral("接班员工")},
          {QStringLiteral("kcjb_yyje"), QStringLiteral("当班营业款"), ColumnFormat::Amount},
          {QStringLiteral("kcjb_sjje"), QStringLiteral("上交财务"), ColumnFormat::Amount}},
         "jbmx_fkje", QStringLiteral("kcjb_sjje")},
        {"上交营业款查询", "上交营业款信息",
         {date, payer, finance, {QStringLiteral("kcjb_sjje"), QStringLiteral("上交金额"), ColumnFormat::Amount}},
         "jbmx_jkje", QStringLiteral("kcjb_sjje")},
        {"下放备用金查询", "下放备用金信息",
         {date, payer, finance, {QStringLiteral("kcjb_sjje"), QStringLiteral("下放金额"), ColumnFormat::Amount}},
         "jbmx_jkje", QStringLiteral("kcjb_sjje")},
    };
}

} // namespace

ShiftQueryWindow::ShiftQueryWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfjbcx"), QStringLiteral("交班查询"), parent), m_session(session)
{
    // The first entry means no filter; findTab() recognises it by its index 0 and not by its text.
    QStringList employees = {QStringLiteral("所有员工")};
    // If the names cannot be read, the window still opens and offers all employees as the one
    // choice.
    try {
        employees << otherOperators(session.db, session.account.code);
    } catch (const DbError&) {
    }
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    body()->addWidget(m_tabs, 1);
    const QList<TabSpec> specs = tabSpecs();
    for (int t = 0; t < specs.size(); ++t) {
        const TabSpec& spec = specs[t];
        // Keeps object names distinct: the first tab has BtnDc, the next two BtnDc1 and BtnDc2.
        const QString suffix = t == 0 ? QString() : QString::number(t);
        auto* page = new QWidget(m_tabs);
        auto* layout = new QHBoxLayout(page);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        layout->addLayout(left, 1);
        layout->addLayout(right);
        auto* exportButton = new QPushButton(QStringLiteral("导出"), page);
        exportButton->setObjectName(QStringLiteral("BtnDc") + suffix);
        left->addWidget(exportButton, 0, Qt::AlignLeft);
        Tab tab;
        // The callback copies t, because it runs long after the loop variable is gone.
        tab.period = addPeriodBox(page, right, suffix, {QStringLiteral("交班时间："), QStringLiteral("至："), QStringLiteral("查询")},
                                  allPresets(), [this, t] { findTab(t); });
        // Label and combo box go in before the column's last item. With five items the label takes
        // index 4, the count becomes 6, and the combo box takes index 5, leaving the former last
        // item below both.
        right->insertWidget(right->count() - 1, new QLabel(QStringLiteral("交班员工"), page));
        tab.employees = new QComboBox(page);
        tab.employees->setObjectName(QStringLiteral("comyg") + suffix);
        tab.employees->addItems(employees);
        right->insertWidget(right->count() - 1, tab.employees);
        right->addStretch();
        tab.records = new RowsModel(spec.columns, this);
        tab.grid = addListGrid(page, QStringLiteral("cxGridMaster") + suffix, tab.records);
        left->addWidget(tab.grid, 2);
        addFooter(left, QStringLiteral("cxGridMasterFooter") + suffix, tab.records, {QStringLiteral("记录数:%1"), {spec.sumField}});
        left->addWidget(new QLabel(QStringLiteral("［交接明细］"), page));
        // The amount field differs by tab: jbmx_fkje for handovers, jbmx_jkje for the other two.
        tab.lines = new RowsModel({{QStringLiteral("jbmx_fkfs"), QStringLiteral("收款方式")},
                                   {QLatin1String(spec.lineAmount), QStringLiteral("金额"), ColumnFormat::Amount}},
                                  this);
        left->addWidget(addListGrid(page, QStringLiteral("cxGridDetail") + suffix, tab.lines), 1);
        addFooter(left, QStringLiteral("cxGridDetailFooter") + suffix, tab.lines, {QStringLiteral("记录数:%1"), {}});
        connect(tab.grid, &QTableView::clicked, this, [this, t](const QModelIndex& i) { showLines(t, i.row()); });
        connect(exportButton, &QPushButton::clicked, this, [this, t] { exportTab(t); });
        m_tabs->addTab(page, QString::fromUtf8(spec.caption));
        // The position in m_tabsState must equal the page index, since findTab() and the other
        // methods index it by tab number.
        m_tabsState << tab;
    }
    // Connected only after the loop. Adding the first page already changes the current tab, and
    // findTab(0) would then index m_tabsState while it is still empty.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int t) { findTab(t); });
    setFindOnShow(true);
}

void ShiftQueryWindow::setRange(const DayRange& range)
{
    // Sets the same range on all tabs, hidden ones too, so a tab opened later searches with it.
    // Afterwards each period can be changed on its own.
    for (const Tab& t : m_tabsState) t.period.setRange(range);
}

void ShiftQueryWindow::find() { findTab(m_tabs->currentIndex()); }

void ShiftQueryWindow::findTab(int t)
{
    const Tab& tab = m_tabsState[t];
    // An empty name stands for all employees.
    const QString employee = tab.employees->currentIndex() > 0 ? tab.employees->currentText() : QString();
    const DayRange r = tab.period.range();
    const QString kind = shiftRecordKinds().value(t);
    // When the load does not succeed, the lines are left alone, as there is no new first record to
    // follow.
    if (!load(tab.records, [&] { return shiftRecords(m_session.db, r, kind, employee); })) return;
    // the lines follow the first record, so the grid never shows another tab's lines
    showLines(t, 0);
}

void ShiftQueryWindow::showLines(int t, int row)
{
    const Tab& tab = m_tabsState[t];
    const QString record = tab.records->rows().text(row, QStringLiteral("kcjb_bh"));
    // Without a record key, as after a search that found nothing, the lines are cleared instead of
    // queried, so none remain from an earlier record.
    if (record.isEmpty()) {
        tab.lines->clear();
        return;
    }
    load(tab.lines, [&] { return shiftRecordLines(m_session.db, record); });
}

void ShiftQueryWindow::exportTab(int t)
{
    // The names are UTF-8 literals, so they are converted before the extension is added; the first
    // tab exports as 交班信息.xls.
    exportView(m_tabsState[t].grid, QString::fromUtf8(tabSpecs()[t].exportName) + QStringLiteral(".xls"));
}

} // namespace lume::desk::queries

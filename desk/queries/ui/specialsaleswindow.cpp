// The return and gift statistics.
#include "desk/queries/ui/specialsaleswindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/domain/session.h"

namespace lume::desk::queries {

// Builds a statistics window for returned or given-away lines, with a summary page and a detail
// page that have their own period box, grid, footer and export. The kind is set once at
// construction and decides titles, captions, the gift amount columns and what the queries are
// asked for. The summary runs from the grouping combo through summaryColumns() and find(), the
// detail from its search combo and text through findDetail(); both pass load() a model and a query
// for it. The signals are connected last, because their slots use models and widgets built before.
SpecialSalesWindow::SpecialSalesWindow(Session& session, SpecialLines kind, QWidget* parent)
    : ListWindow(kind == SpecialLines::Returns ? QStringLiteral("TFtuicXstj") : QStringLiteral("TFzcXstj"),
                 kind == SpecialLines::Returns ? QStringLiteral("退单销售统计") : QStringLiteral("赠单销售统计"), parent),
      m_session(session), m_kind(kind)
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    body()->addWidget(m_pages, 1);

    // 汇总统计
    auto* summaryPage = new QWidget(m_pages);
    auto* sLayout = new QHBoxLayout(summaryPage);
    auto* sLeft = new QVBoxLayout;
    auto* sRight = new QVBoxLayout;
    sLayout->addLayout(sLeft, 1);
    sLayout->addLayout(sRight);
    auto* sTools = new QHBoxLayout;
    sLeft->addLayout(sTools);
    auto* exportSummaryButton = new QPushButton(QStringLiteral("导出"), summaryPage);
    exportSummaryButton->setObjectName(QStringLiteral("BtnDc"));
    auto* closeButton = new QPushButton(QStringLiteral("退出"), summaryPage);
    closeButton->setObjectName(QStringLiteral("BtnClose"));
    sTools->addWidget(exportSummaryButton);
    sTools->addWidget(closeButton);
    sTools->addStretch();
    // The summary's box is stored through the base class's mainPeriod(), the detail's in
    // m_detailPeriod, so the two pages can hold different ranges.
    mainPeriod() = addPeriodBox(summaryPage, sRight, QString(), {}, allPresets(), [this] { find(); });
    m_grouping = new QComboBox(summaryPage);
    m_grouping->setObjectName(QStringLiteral("CBXtjlx"));
    m_grouping->addItems({QStringLiteral("按工作站点统计"), QStringLiteral("按行政部门统计")});
    // Index count() - 1 puts a widget ahead of the last item addPeriodBox() left in the column.
    // The count grows with the insertion, so the label lands first and the combo after it.
    sRight->insertWidget(sRight->count() - 1, new QLabel(QStringLiteral("统计类型："), summaryPage));
    sRight->insertWidget(sRight->count() - 1, m_grouping);
    sRight->addStretch();
    // summaryColumns() reads m_grouping, so the combo is filled first. A newly filled combo stands
    // at item 0, and the model therefore starts with the business point column.
    m_summary = new RowsModel(summaryColumns(), this);
    m_summaryGrid = addListGrid(summaryPage, QStringLiteral("cxGrid2"), m_summary);
    sLeft->addWidget(m_summaryGrid, 1);
    // The sums must name fields the model has: yhje is a column for gifts but not for returns.
    QStringList summarySums = {QStringLiteral("sl")};
    if (kind == SpecialLines::Gifts) summarySums << QStringLiteral("yhje");
    addFooter(sLeft, QStringLiteral("cxGrid2Footer"), m_summary, {QString(), summarySums});
    m_pages->addTab(summaryPage, QStringLiteral("汇总统计"));

    // 明细查询
    auto* detailPage = new QWidget(m_pages);
    auto* dLayout = new QHBoxLayout(detailPage);
    auto* dLeft = new QVBoxLayout;
    auto* dRight = new QVBoxLayout;
    dLayout->addLayout(dLeft, 1);
    dLayout->addLayout(dRight);
    auto* dTools = new QHBoxLayout;
    dLeft->addLayout(dTools);
    auto* exportDetailButton = new QPushButton(QStringLiteral("导出"), detailPage);
    exportDetailButton->setObjectName(QStringLiteral("BtnDc2"));
    auto* closeButton2 = new QPushButton(QStringLiteral("退出"), detailPage);
    closeButton2->setObjectName(QStringLiteral("BtnClose2"));
    dTools->addWidget(exportDetailButton);
    dTools->addWidget(closeButton2);
    dTools->addStretch();
    m_detailPeriod = addPeriodBox(detailPage, dRight, QStringLiteral("2"), {}, allPresets(), [this] { findDetail(); });
    m_search = new QComboBox(detailPage);
    m_search->setObjectName(QStringLiteral("CBXcxfs"));
    // The order of these entries is part of the logic: findDetail() casts the index, so 按账单号查询 at
    // index 3 becomes SpecialSearch(3). Moving an entry means changing the enumeration too.
    m_search->addItems({QStringLiteral("按项目编码\\名称查询"), QStringLiteral("按站点编码\\名称查询"),
                        QStringLiteral("按部门编码\\名称查询"), QStringLiteral("按账单号查询")});
    m_text = new QLineEdit(detailPage);
    m_text->setObjectName(QStringLiteral("EtNr"));
    dRight->insertWidget(dRight->count() - 1, new QLabel(QStringLiteral("查询方式："), detailPage));
    dRight->insertWidget(dRight->count() - 1, m_search);
    dRight->insertWidget(dRight->count() - 1, new QLabel(QStringLiteral("查询内容:"), detailPage));
    dRight->insertWidget(dRight->count() - 1, m_text);
    dRight->addStretch();
    const QString quantity = kind == SpecialLines::Returns ? QStringLiteral("销售数量") : QStringLiteral("赠送数量");
    // The seventh column depends on the kind: a reason text for returns, an amount for gifts. The
    // kind does not change later, so these columns, unlike the summary's, are set once.
    m_detail = new RowsModel({{QStringLiteral("Xfxx_jzdh"), QStringLiteral("账单号")},
                              {QStringLiteral("Xfxx_ctbh"), QStringLiteral("房间号")},
                              {QStringLiteral("Xfxx_xmbh"), QStringLiteral("项目编码")},
                              {QStringLiteral("Xfxx_xmmc"), QStringLiteral("项目名称")},
                              {QStringLiteral("Xfxx_xmdj"), QStringLiteral("单价"), ColumnFormat::Amount},
                              {QStringLiteral("Xfxx_xfsl"), quantity, ColumnFormat::Quantity},
                              kind == SpecialLines::Returns
                                  ? ColumnSpec{QStringLiteral("Xfxx_tcbz"), QStringLiteral("退菜原因")}
                                  : ColumnSpec{QStringLiteral("Xfxx_yfje"), QStringLiteral("优惠金额"), ColumnFormat::Amount},
                              {QStringLiteral("Xfxx_ldsj"), QStringLiteral("结账时间"), ColumnFormat::DateTime},
                              {QStringLiteral("Xfxx_czy"), QStringLiteral("操作员")},
                              {QStringLiteral("yyd_mc"), QStringLiteral("工作站点")},
                              {QStringLiteral("bm_mc"), QStringLiteral("部门名称")}},
                             this);
    m_detailGrid = addListGrid(detailPage, QStringLiteral("cxGrid1"), m_detail);
    dLeft->addWidget(m_detailGrid, 1);
    QStringList detailSums = {QStringLiteral("Xfxx_xfsl")};
    if (kind == SpecialLines::Gifts) detailSums << QStringLiteral("Xfxx_yfje");
    addFooter(dLeft, QStringLiteral("cxGrid1Footer"), m_detail, {QString(), detailSums});
    m_pages->addTab(detailPage, QStringLiteral("明细查询"));

    // The columns are switched before the search, so that the new rows meet the name column of
    // their own grouping. Connecting after addItems() keeps the filling of the combo from starting
    // a search.
    connect(m_grouping, &QComboBox::currentIndexChanged, this, [this] {
        m_summary->setColumns(summaryColumns());
        find();
    });
    // Enter in the text field searches the details; picking another search type does not search by
    // itself.
    connect(m_text, &QLineEdit::returnPressed, this, &SpecialSalesWindow::findDetail);
    connect(exportSummaryButton, &QPushButton::clicked, this, &SpecialSalesWindow::exportSummary);
    connect(exportDetailButton, &QPushButton::clicked, this, &SpecialSalesWindow::exportDetail);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(closeButton2, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives the columns for the current grouping. It is called once while the window is built and
// again at each change of the combo.
QList<ColumnSpec> SpecialSalesWindow::summaryColumns() const
{
    // Without a combo the business point is assumed. The test for index 0 has to match the one in
    // find(), or the first column would name a field of the other grouping.
    const bool point = !m_grouping || m_grouping->currentIndex() == 0;
    QList<ColumnSpec> c = {point ? ColumnSpec{QStringLiteral("yyd_mc"), QStringLiteral("工作站点")}
                                 : ColumnSpec{QStringLiteral("bm_mc"), QStringLiteral("部门名称")},
                           {QStringLiteral("Xfxx_xmlxmc"), QStringLiteral("项目类型")},
                           {QStringLiteral("Xfxx_xmbh"), QStringLiteral("项目编码")},
                           {QStringLiteral("Xfxx_xmmc"), QStringLiteral("项目名称")},
                           {QStringLiteral("sl"),
                            m_kind == SpecialLines::Returns ? QStringLiteral("销售数量") : QStringLiteral("赠送数量"),
                            ColumnFormat::Quantity}};
    if (m_kind == SpecialLines::Gifts) c << ColumnSpec{QStringLiteral("yhje"), QStringLiteral("优惠金额"), ColumnFormat::Amount};
    return c;
}

// Sets the ranges without starting a search here.
void SpecialSalesWindow::setRange(const DayRange& range)
{
    period().setRange(range);
    m_detailPeriod.setRange(range);
}

void SpecialSalesWindow::find()
{
    const DayRange r = period().range();
    const SpecialGrouping g = m_grouping->currentIndex() == 0 ? SpecialGrouping::BusinessPoint : SpecialGrouping::Department;
    // The lambda refers to the locals r and g, so it must not be kept beyond this call.
    load(m_summary, [&] { return specialLineSummary(m_session.db, m_kind, g, r); });
}

void SpecialSalesWindow::findDetail()
{
    const DayRange r = m_detailPeriod.range();
    // The index is cast directly, without a table in between; the text goes to the query as typed,
    // not trimmed.
    const SpecialSearch s = SpecialSearch(m_search->currentIndex());
    const QString text = m_text->text();
    load(m_detail, [&] { return specialLineDetail(m_session.db, m_kind, r, s, text); });
}

// Runs both searches, so the detail page has been queried before the user turns to it, then brings
// the summary to the front.
void SpecialSalesWindow::firstShown()
{
    find();
    findDetail();
    m_pages->setCurrentIndex(0);
}

void SpecialSalesWindow::exportSummary()
{
    // With no rows the button does nothing and gives no message.
    if (m_summary->rowCount() == 0) return;
    // The suffix keeps this file apart from the detail export, which builds its name from the same
    // window title.
    exportView(m_summaryGrid, windowTitle() + QStringLiteral("（汇总）.xls"));
}

void SpecialSalesWindow::exportDetail()
{
    // Tests the detail model, not the summary's: either page may be empty while the other has
    // rows.
    if (m_detail->rowCount() == 0) return;
    exportView(m_detailGrid, windowTitle() + QStringLiteral("（明细）.xls"));
}

} // namespace lume::desk::queries

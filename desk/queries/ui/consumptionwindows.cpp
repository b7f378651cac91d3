// The consumption windows.
#include "desk/queries/ui/consumptionwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/queries/consumptionqueries.h"
#include "foundation/base/clock.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"

namespace lume::desk::queries {

namespace {

// Serves two windows over the same consumption lines: one lists them singly, the other totals them
// per category and per item. Both offer these two bill types, and bookOf() turns the chosen
// position into the book to read, so the order of the texts matters. In either window find()
// collects the controls into plain values and hands a query to load(). The line list also starts
// from the caller's kept choices, writes them back when it closes, and prints the rows its grid
// holds.
const QStringList kBooks = {QStringLiteral("在店客人消费"), QStringLiteral("离店客人消费")};

// The grid and the printout share this list, and printList() takes its first twelve entries by
// position. A column inserted before the end therefore pushes another one off the paper.
const QList<ColumnSpec> kLineColumns = {
    {QStringLiteral("Xfxx_ctbh"), QStringLiteral("房间号")},
    {QStringLiteral("Xfxx_xmbh"), QStringLiteral("项目编码")},
    {QStringLiteral("Xfxx_xmmc"), QStringLiteral("项目名称")},
    {QStringLiteral("Xfxx_dw"), QStringLiteral("单位")},
    {QStringLiteral("Xfxx_xmdj"), QStringLiteral("项目单价"), ColumnFormat::Amount},
    {QStringLiteral("Xfxx_dzbl"), QStringLiteral("打折比例"), ColumnFormat::Quantity},
    {QStringLiteral("Xfxx_dzdj"), QStringLiteral("折后单价"), ColumnFormat::Amount},
    {QStringLiteral("Xfxx_xfsl"), QStringLiteral("消费数量"), ColumnFormat::Quantity},
    {QStringLiteral("Xfxx_xfje"), QStringLiteral("消费金额"), ColumnFormat::Amount},
    {QStringLiteral("Xfxx_yxygbh"), QStringLiteral("营销员工")},
    {QStringLiteral("Xfxx_czy"), QStringLiteral("记账人")},
    {QStringLiteral("Xfxx_jzdh"), QStringLiteral("账单号")},
    {QStringLiteral("Xfxx_dctime"), QStringLiteral("记账时间"), ColumnFormat::DateTime},
};

// Index 1 is the settled book; anything else, including -1 for no selection, reads the open one.
LineBook bookOf(const QComboBox* box) { return box->currentIndex() == 1 ? LineBook::Settled : LineBook::Open; }

} // namespace

// The window holds kept by reference and writes to it on closing, so the caller's object must
// outlive the window.
ConsumptionListWindow::ConsumptionListWindow(Session& session, ConsumptionListChoices& kept, QWidget* parent)
    : ListWindow(QStringLiteral("Tfxfmx"), QStringLiteral("消费明细查询"), parent), m_session(session), m_kept(kept)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &ConsumptionListWindow::exportList);
    connect(addTopButton(QStringLiteral("TransparentButton21"), QStringLiteral("打印")), &QPushButton::clicked, this,
            &ConsumptionListWindow::printList);
    connect(addTopButton(QStringLiteral("TransparentButton1"), QStringLiteral("退出")), &QPushButton::clicked, this,
            &QDialog::reject);
    topBar()->addStretch();
    addPeriod({QStringLiteral("消费时间："), QStringLiteral("至：")});
    // the range caption follows the bill type
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == u"消费时间：") {
            // The label is recognised by its text alone, so the caption given to addPeriod() and
            // the one compared here must stay identical. Without a match the pointer stays null,
            // which the handler below checks for.
            m_timeCaption = l;
            l->setObjectName(QStringLiteral("Label5"));
        }
    m_book = addFilter<QComboBox>(QStringLiteral("账单类型："), QStringLiteral("CbxZdlx"));
    m_book->addItems(kBooks);
    m_item = addFilter<QLineEdit>(QStringLiteral("消费项目："), QStringLiteral("ekhbh"));
    m_roomOrBill = addFilter<QLineEdit>(QStringLiteral("房间号、账单号："), QStringLiteral("eskr"));
    panel()->addStretch();
    // This is connected before the kept choices are restored. If kept.book is 1, setCurrentIndex()
    // changes the index from 0 to 1 and the caption turns to the departure time; if it is 0, no
    // signal comes and the caption is already right.
    connect(m_book, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_timeCaption) m_timeCaption->setText(i == 1 ? QStringLiteral("离店时间：") : QStringLiteral("消费时间："));
    });
    m_book->setCurrentIndex(kept.book);
    m_item->setText(kept.item);
    m_roomOrBill->setText(kept.roomOrBill);

    m_model = new RowsModel(kLineColumns, this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model);
    body()->addWidget(m_grid, 1);
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model, {QStringLiteral("共%1条记录"), {}});
    setFindOnShow(true);
}

// QDialog sends accept, reject and the close button of the title bar through done(), so this one
// place catches the filters however the user leaves. The period is not among the kept values.
void ConsumptionListWindow::done(int result)
{
    // The values are matched by position, so their order has to follow the fields of
    // ConsumptionListChoices: book, item, roomOrBill.
    m_kept = {m_book->currentIndex(), m_item->text(), m_roomOrBill->text()};
    ListWindow::done(result);
}

void ConsumptionListWindow::find()
{
    ConsumptionFilter f;
    f.range = period().range();
    f.book = bookOf(m_book);
    f.item = m_item->text();
    f.roomOrBill = m_roomOrBill->text();
    load(m_model, [&] { return consumptionLines(m_session.db, f); });
}

void ConsumptionListWindow::exportList() { exportView(m_grid, QStringLiteral("消费明细.xls")); }

void ConsumptionListWindow::printList()
{
    // The heading takes the range and bill type from the controls as they stand now, while the
    // rows come from the model as last loaded.
    const DayRange r = period().range();
    report::ReportData data;
    // The names czy, sklx and jdsj must match the bracketed fields in the template lines below, or
    // the heading would lack its values.
    data.setVariable(QStringLiteral("czy"), m_session.account.code);
    data.setVariable(QStringLiteral("sklx"), m_book->currentText());
    data.setVariable(QStringLiteral("jdsj"), r.fromText() + u'-' + QDateTime(r.endDate, r.endTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    setGridData(data, *m_model);
    // Twelve of the thirteen columns go to paper; the one left out is the last, the booking time.
    preview(gridReportTemplate(m_book->currentText(),
                               {QStringLiteral("时间范围：[jdsj]"), QStringLiteral("账单类型：[sklx]"),
                                QStringLiteral("操作员：[czy]")},
                               kLineColumns.mid(0, 12)),
            data);
}

ConsumptionStatsWindow::ConsumptionStatsWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfxfmxtj"), QStringLiteral("消费明细分类统计"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &ConsumptionStatsWindow::exportList);
    // printing was never given a report of its own
    addTopButton(QStringLiteral("TransparentButton21"), QStringLiteral("打印"))->setEnabled(false);
    topBar()->addStretch();
    addPeriod({QStringLiteral("点单时间："), QStringLiteral("至")}, allPresets());
    mainPeriod().find->setText(QStringLiteral("统计"));
    m_book = addFilter<QComboBox>(QStringLiteral("账单类型："), QStringLiteral("CbxZdlx"));
    m_book->addItems(kBooks);
    // The filter caption is empty because the check box carries its own text.
    m_withoutRoomCharges = addFilter<QCheckBox>(QString(), QStringLiteral("check_fj"));
    m_withoutRoomCharges->setText(QStringLiteral("不显示房间费"));
    m_categories = new RowsModel({{QStringLiteral("Xfxx_xmlxmc"), QStringLiteral("项目类型")},
                                  {QStringLiteral("xfje"), QStringLiteral("消费金额"), ColumnFormat::Amount},
                                  {QStringLiteral("yfje"), QStringLiteral("打折金额"), ColumnFormat::Amount},
                                  {QStringLiteral("ysje"), QStringLiteral("折后金额"), ColumnFormat::Amount}},
                                 this);
    // The category totals sit in the side panel under the filters, which leaves the whole body to
    // the wider item grid.
    panel()->addWidget(addListGrid(this, QStringLiteral("cxGrid2"), m_categories), 1);
    addFooter(panel(), QStringLiteral("cxGrid2Footer"), m_categories,
              {QStringLiteral("共%1条记录"), {QStringLiteral("xfje"), QStringLiteral("yfje"), QStringLiteral("ysje")}});
    m_items = new RowsModel({{QStringLiteral("Xfxx_xmlxmc"), QStringLiteral("项目类型")},
                             {QStringLiteral("xfxx_xmbh"), QStringLiteral("项目编码")},
                             {QStringLiteral("Xfxx_xmmc"), QStringLiteral("项目名称")},
                             {QStringLiteral("Xfxx_dw"), QStringLiteral("单位")},
                             {QStringLiteral("dzdj"), QStringLiteral("平均单价"), ColumnFormat::Amount},
                             {QStringLiteral("xfsl"), QStringLiteral("数量"), ColumnFormat::Quantity},
                             {QStringLiteral("xfje"), QStringLiteral("消费金额"), ColumnFormat::Amount},
                             {QStringLiteral("yfje"), QStringLiteral("优惠金额"), ColumnFormat::Amount},
                             {QStringLiteral("ysje"), QStringLiteral("优惠后金额"), ColumnFormat::Amount}},
                            this);
    m_itemGrid = addListGrid(this, QStringLiteral("cxGrid3"), m_items);
    body()->addWidget(m_itemGrid, 1);
    const QDate today = Clock::today();
    // The window starts with the whole of today, from 00:00:00 to 23:59:59.
    mainPeriod().setRange({today, QTime(0, 0, 0), today, QTime(23, 59, 59)});
}

void ConsumptionStatsWindow::find()
{
    const DayRange r = period().range();
    const LineBook book = bookOf(m_book);
    const bool without = m_withoutRoomCharges->isChecked();
    ConsumptionTotals totals;
    // One query feeds both grids. The first load runs it, keeps the full result in totals and
    // passes on the items; the second only hands over the categories already read. They can't be
    // swapped, since totals is empty until the query has run, and sharing one result keeps the two
    // grids in agreement.
    if (load(m_items, [&] { return (totals = consumptionTotals(m_session.db, r, book, without)).items; }))
        load(m_categories, [&] { return totals.categories; });
}

void ConsumptionStatsWindow::exportList() { exportView(m_itemGrid, QStringLiteral("消费明细.xls")); }

} // namespace lume::desk::queries

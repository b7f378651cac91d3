// The room-state summary and the night-audit report.
#include "desk/queries/ui/nightauditwindows.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/queries/stayqueries.h"

namespace lume::desk::queries {

namespace {

// The summary's rows with the state code shown as its text.
class StateTextModel : public RowsModel {
public:
    using RowsModel::RowsModel;
    // Two night-audit windows: a summary of room states and a report of one audited day. Both fill
    // a row model through load() in find(), and the grid shows that model. The summary uses a
    // model subclass that swaps the stored state code for readable text at display time, then
    // merges neighbouring cells of one state. The report takes a single date from its period boxes
    // and adds a footer of totals.
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The state column is found by field name, so it may move; other roles still get what the
        // base model returns.
        if (role == Qt::DisplayRole && columns().value(index.column()).field == u"Ctxx_zt")
            return roomStateText(RowsModel::data(index, role).toString());
        // Unlike the state text, centring goes by position: columns 0 to 2 are state, room type
        // and count, and the room numbers after them keep the base alignment.
        if (role == Qt::TextAlignmentRole && index.column() < 3) return int(Qt::AlignCenter);
        return RowsModel::data(index, role);
    }
};

} // namespace

RoomStateSummaryWindow::RoomStateSummaryWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfysft"), QStringLiteral("当前房态清单"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { exportView(m_grid, QStringLiteral("夜审房态.xls")); });
    // The button runs the same find() as the search at show, so a refresh also rebuilds the merged
    // cells.
    connect(addTopButton(QStringLiteral("TransparentButton1"), QStringLiteral("刷新")), &QPushButton::clicked, this,
            &RoomStateSummaryWindow::find);
    topBar()->addStretch();
    m_model = new StateTextModel({{QStringLiteral("Ctxx_zt"), QStringLiteral("房间状态")},
                                  {QStringLiteral("Ctlx_mc"), QStringLiteral("房间类型")},
                                  {QStringLiteral("sl"), QStringLiteral("数量")},
                                  {QStringLiteral("value"), QStringLiteral("房间号")}},
                                 this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid5"), m_model, false);
    body()->addWidget(m_grid, 1);
    setFindOnShow(true);
}

// Reloads the rows and then merges the state column again. Spans belong to the view and not to the
// rows, so the old ones are cleared before new ones are set.
void RoomStateSummaryWindow::find()
{
    load(m_model, [&] { return roomStateSummary(m_session.db); });
    // neighbouring cells of one state read as one
    m_grid->clearSpans();
    // r has no step in the loop head; it moves on by the length of the run just measured. States
    // A, A, B give a span of two rows at row 0, then r = 2 and a run of one.
    for (int r = 0; r < m_model->rowCount();) {
        int n = 1;
        while (r + n < m_model->rowCount() && m_model->text(r + n, 0) == m_model->text(r, 0)) ++n;
        // A run of one row needs no span, and Qt warns when asked for a single-cell one.
        if (n > 1) m_grid->setSpan(r, 0, n, 1);
        r += n;
    }
}

NightAuditReportWindow::NightAuditReportWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfysbg"), QStringLiteral("夜审报告"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { exportView(m_grid, QStringLiteral("夜审报告")); });
    topBar()->addStretch();
    PeriodCaptions captions;
    captions.begin = QStringLiteral("夜审日期：");
    captions.find = QStringLiteral("统计");
    addPeriod(captions, {}, false, false);
    mainPeriod().find->setObjectName(QStringLiteral("Button1"));
    panel()->addStretch();
    // One format shared by the six money columns below, to keep them alike.
    const auto amount = ColumnFormat::AmountOrZero;
    m_model = new RowsModel({{QStringLiteral("ktdjxx_ctbh"), QStringLiteral("房间号")},
                             {QStringLiteral("Ktdjxx_bkxm"), QStringLiteral("客户名称")},
                             {QStringLiteral("xftotal"), QStringLiteral("消费金额"), amount},
                             {QStringLiteral("Ktdjxx_yfk"), QStringLiteral("预付押金"), amount},
                             {QStringLiteral("fj"), QStringLiteral("房费"), amount},
                             {QStringLiteral("sp"), QStringLiteral("其它消费"), amount},
                             {QStringLiteral("tel"), QStringLiteral("电话费"), amount},
                             {QStringLiteral("xfje"), QStringLiteral("小计"), amount},
                             {QStringLiteral("Ktdjxx_jdsj"), QStringLiteral("进店时间"), ColumnFormat::DateTime},
                             {QStringLiteral("Ktdjxx_ylsj"), QStringLiteral("预离时间"), ColumnFormat::DateTime}},
                            this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid1"), m_model);
    body()->addWidget(m_grid, 1);
    // Five of the six money columns are totalled; the deposit, Ktdjxx_yfk, is left out.
    addFooter(body(), QStringLiteral("cxGrid1Footer"), m_model,
              {QStringLiteral("合计：%1"),
               {QStringLiteral("fj"), QStringLiteral("tel"), QStringLiteral("xftotal"), QStringLiteral("sp"),
                QStringLiteral("xfje")}});
}

void NightAuditReportWindow::find()
{
    // Only the begin date counts: a range set from outside contributes its first day, and its
    // times and end date are not read.
    const QDate day = period().dateBegin->date();
    load(m_model, [&] { return nightAuditReport(m_session.db, day); });
}

} // namespace lume::desk::queries

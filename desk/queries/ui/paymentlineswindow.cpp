// The payment-line list.
#include "desk/queries/ui/paymentlineswindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/queries/paymentqueries.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"

namespace lume::desk::queries {

namespace {
// A searchable list of payment lines that can be exported and printed. One column table serves
// both the grid and the printed report, so a column added here appears in both. find() gathers the
// period and filter boxes into a filter and loads the model through loadHeld(); exportList() hands
// over the grid, while printList() fills report data from the model and previews it with a
// generated template.
const QList<ColumnSpec> kPaymentLineColumns = {
    {QStringLiteral("zdfkmx_lx"), QStringLiteral("收款类型")},
    {QStringLiteral("zdfkmx_fkfs"), QStringLiteral("收款方式")},
    {QStringLiteral("zdfkmx_fkje"), QStringLiteral("收款金额"), ColumnFormat::Amount},
    {QStringLiteral("zdfkmx_fksj"), QStringLiteral("收款时间"), ColumnFormat::DateTime},
    {QStringLiteral("zdfkmx_czy"), QStringLiteral("收款人")},
    {QStringLiteral("zdfkmx_zdh"), QStringLiteral("账单号")},
    {QStringLiteral("zdfkmx_hybh"), QStringLiteral("会员卡号")},
    {QStringLiteral("zdfkmx_fksm"), QStringLiteral("收款说明")},
};
} // namespace

PaymentLinesWindow::PaymentLinesWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfskmx"), QStringLiteral("收款明细查询"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &PaymentLinesWindow::exportList);
    connect(addTopButton(QStringLiteral("TransparentButton21"), QStringLiteral("打印")), &QPushButton::clicked, this,
            &PaymentLinesWindow::printList);
    topBar()->addStretch();

    addPeriod();
    m_kind = addFilter<QComboBox>(QStringLiteral("收款类型："), QStringLiteral("CbxZdlx"));
    // The items come from the payment queries, and find() passes back the chosen index, so the
    // list must be shown in the order given, with nothing inserted or sorted.
    m_kind->addItems(paymentKindItems());
    m_operator = addFilter<QLineEdit>(QStringLiteral("收款人："), QStringLiteral("eskr"));
    m_guestOrRoom = addFilter<QLineEdit>(QStringLiteral("姓名、房间号："), QStringLiteral("ekhbh"));
    panel()->addStretch();

    m_model = new RowsModel(kPaymentLineColumns, this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model);
    body()->addWidget(m_grid, 1);
    // The footer takes the record count and the payment amount, the one money column of the table.
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model,
              {QStringLiteral("共%1条记录"), {QStringLiteral("zdfkmx_fkje")}});
    setFindOnShow(true);
}

void PaymentLinesWindow::find()
{
    PaymentLineFilter f;
    f.range = period().range();
    // An index and not the caption, unlike the kind boxes of the log windows.
    f.kindItem = m_kind->currentIndex();
    f.operatorCode = m_operator->text();
    f.guestOrRoom = m_guestOrRoom->text();
    loadHeld(m_model, [&] { return heldPaymentLines(m_session.db, f); });
}

void PaymentLinesWindow::exportList() { exportView(m_grid, QStringLiteral("收款明细.xls")); }

// Builds the report from the model's rows and heads it with the period, the kind and the operator
// signed in, not the one typed into the filter.
void PaymentLinesWindow::printList()
{
    const DayRange r = period().range();
    report::ReportData data;
    data.setVariable(QStringLiteral("czy"), m_session.account.code);
    data.setVariable(QStringLiteral("sklx"), m_kind->currentText());
    data.setVariable(QStringLiteral("jdsj"), r.fromText() + u'-' + QDateTime(r.endDate, r.endTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Must come before setGridData(), so that rows the model has not fetched yet are in the print
    // too.
    m_model->fetchAll();
    setGridData(data, *m_model);
    // The names in square brackets must match the variables set above; the chosen kind also serves
    // as the title.
    preview(gridReportTemplate(m_kind->currentText(),
                               {QStringLiteral("时间范围：[jdsj]"), QStringLiteral("收款类型：[sklx]"),
                                QStringLiteral("操作员：[czy]")},
                               kPaymentLineColumns),
            data);
}

} // namespace lume::desk::queries

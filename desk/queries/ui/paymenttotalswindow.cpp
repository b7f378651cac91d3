// The payment-method totals.
#include "desk/queries/ui/paymenttotalswindow.h"

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/queries/paymentqueries.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"

namespace lume::desk::queries {

namespace {
// Payment totals per method and kind over a period, with export and print. find() loads the rows
// for the period, and the grid, the footer and the report all work from that one model. The column
// table is shared by grid and print, but the print takes only its first four entries, so their
// order matters.
const QList<ColumnSpec> kColumns = {
    {QStringLiteral("zdfkmx_fkfs"), QStringLiteral("收款方式")},
    {QStringLiteral("zdfkmx_lx"), QStringLiteral("收款类型")},
    {QStringLiteral("sl"), QStringLiteral("收款笔数"), ColumnFormat::Quantity},
    {QStringLiteral("je"), QStringLiteral("收款金额"), ColumnFormat::Amount},
    {QStringLiteral("sumje"), QStringLiteral("小计"), ColumnFormat::Amount},
};
} // namespace

PaymentTotalsWindow::PaymentTotalsWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfskfshz"), QStringLiteral("收款方式汇总"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &PaymentTotalsWindow::exportList);
    connect(addTopButton(QStringLiteral("BtnPrint"), QStringLiteral("打印")), &QPushButton::clicked, this,
            &PaymentTotalsWindow::printList);
    // Leaves through QDialog's reject(), the same way Escape does.
    connect(addTopButton(QStringLiteral("TransparentButton1"), QStringLiteral("退出")), &QPushButton::clicked, this,
            &QDialog::reject);
    topBar()->addStretch();
    addPeriod();
    panel()->addStretch();
    m_model = new RowsModel(kColumns, this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model);
    body()->addWidget(m_grid, 1);
    // The subtotal sumje stays out of the footer because it repeats on each row of a method: rows
    // of 100 and 50 both carry 150, and adding those would give 300 instead of 150.
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model, {QString(), {QStringLiteral("sl"), QStringLiteral("je")}});
    setFindOnShow(true);
}

void PaymentTotalsWindow::find()
{
    const DayRange r = period().range();
    load(m_model, [&] { return paymentMethodTotals(m_session.db, r); });
}

void PaymentTotalsWindow::exportList() { exportView(m_grid, QStringLiteral("收款方式汇总.xls")); }

void PaymentTotalsWindow::printList()
{
    // With no rows there is nothing to print, and the preview does not open.
    if (m_model->rowCount() == 0) return;
    const DayRange r = period().range();
    report::ReportData data;
    data.setVariable(QStringLiteral("date1"), r.fromText());
    data.setVariable(QStringLiteral("date2"), QDateTime(r.endDate, r.endTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // A fixed text, since this window has no operator filter; the person printing goes into cname.
    data.setVariable(QStringLiteral("skr"), QStringLiteral("所有操作员"));
    data.setVariable(QStringLiteral("cname"), m_session.account.code + QStringLiteral(" | ") + m_session.account.name);
    setGridData(data, *m_model);
    // mid(0, 4) keeps method, kind, count and amount and drops the subtotal column, though the
    // data is filled from the whole model.
    preview(gridReportTemplate(QStringLiteral("收款方式汇总"),
                               {QStringLiteral("起始时间：[date1]"), QStringLiteral("结束时间：[date2]"),
                                QStringLiteral("收款人：[skr]"), QStringLiteral("操 作 员：[cname]")},
                               kColumns.mid(0, 4)),
            data);
}

} // namespace lume::desk::queries

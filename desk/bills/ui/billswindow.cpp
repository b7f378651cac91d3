// The bill management window.
#include "desk/bills/ui/billswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/accounts/ui/debtlistreport.h"
#include "desk/bills/billreprint.h"
#include "desk/bills/reversecheckout.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/printing/receiptprinter.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/report/reportrenderer.h"
#include "foundation/ui/listwindow.h"

namespace lume::desk {

using namespace bills;

namespace {

// Shows settled bills in a grid and lets the operator export, reprint, total or reverse them.
// search() reads the controls into a BillSearch and replaces m_rows; showRows() copies those rows
// into the grid's model and takes the footer's sums from it. The other actions go from the grid's
// current row to the entry at the same position in m_rows, so list and model must stay in step. A
// reversal passes its checks and the question before the bill is touched, then searches again to
// show the new state.
const QList<ListReportColumn> kStatisticsColumns = {
    {"序号", "#line", 10, false, false},          {"账单号", "zdjl_zdh", 30, false, false},
    {"房间名称", "zdjl_ctbh", 18, false, false},  {"人数", "zdjl_rs", 10, false, false},
    {"消费金额", "zdjl_xfje", 20, true, true},    {"实收金额", "zdjl_ssje", 20, true, true},
    {"优惠金额", "zdjl_Allyhje", 20, true, true}, {"欠款金额", "zdjl_qkje", 20, true, true},
    {"收银员", "zdjl_czy", 15, false, false},     {"进店时间", "zdjl_jdsj", 35, false, false},
    {"结算时间", "zdjl_ldsj", 35, false, false},  {"结账备注", "zdjl_jzbz", 44, false, false},
};

using F = ColumnFormat;
// showBills() reads these fields by name through billValue(), so a field added here also needs an
// entry in that table; without one its cells stay empty.
const QList<ColumnSpec> kBillColumns = {
    {QStringLiteral("zdjl_zdh"), QStringLiteral("账单号")},
    {QStringLiteral("zdjl_ctbh"), QStringLiteral("房间名称")},
    {QStringLiteral("zdjl_rs"), QStringLiteral("人数"), F::Quantity},
    {QStringLiteral("zdjl_yhfa"), QStringLiteral("优惠方案")},
    {QStringLiteral("zdjl_xfje"), QStringLiteral("消费金额"), F::Amount},
    {QStringLiteral("zdjl_ssje"), QStringLiteral("实收金额"), F::Amount},
    {QStringLiteral("zdjl_allyhje"), QStringLiteral("优惠金额"), F::Amount},
    {QStringLiteral("zdjl_qkje"), QStringLiteral("欠款金额"), F::Amount},
    {QStringLiteral("zdjl_czy"), QStringLiteral("收银员")},
    {QStringLiteral("zdjl_jdsj"), QStringLiteral("进店时间"), F::DateTime},
    {QStringLiteral("zdjl_ldsj"), QStringLiteral("结算时间"), F::DateTime},
    {QStringLiteral("zdjl_jzbz"), QStringLiteral("结账备注")},
};

} // namespace

// Builds the controls first, then applies the Today preset, which runs the first search, so the
// window opens with today's bills listed. The title of the detail part is set last and names no
// bill, since none has been clicked yet.
BillsWindow::BillsWindow(Session& session, const DeskServices& services, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("TFdjxx"));
    setWindowTitle(QStringLiteral("账单管理"));
    setWindowState(windowState() | Qt::WindowMaximized);
    build();
    // The right is read once, when the window opens; the button's visibility is not worked out
    // again later.
    reopenButton->setVisible(holdsRight(m_session.account, GuardedAction::ReverseCheckout));
    m_period.apply(accounts::DatePreset::Today);
    lines.clear(QStringLiteral("［账单消费明细：］"));
}

// Creates the controls and connects them. The object names serve as lookup keys for findChild(),
// which the window's tests use, so renaming one breaks those lookups.
void BillsWindow::build()
{
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    root->addLayout(tools);
    reopenButton = namedButton("BtnFjz", QStringLiteral("反结帐"), this);
    exportButton = namedButton("BtnDc", QStringLiteral("导出"), this);
    printButton = new QToolButton(this);
    printButton->setObjectName(QStringLiteral("BtnPrint"));
    printButton->setText(QStringLiteral("打印"));
    // A press opens the menu at once; the button has no action of its own.
    printButton->setPopupMode(QToolButton::InstantPopup);
    printMenu = new QMenu(printButton);
    QAction* reprint = printMenu->addAction(QStringLiteral("补打账单"));
    reprint->setObjectName(QStringLiteral("NBdzd"));
    QAction* statistics = printMenu->addAction(QStringLiteral("账单统计打印"));
    statistics->setObjectName(QStringLiteral("NZdtjPrint"));
    printButton->setMenu(printMenu);
    // "修改账单" has no action; both stay hidden
    editBillButton = namedButton("BtnXgzd", QStringLiteral("修改账单"), this);
    editBillButton->hide();
    exitButton = namedButton("BtnTc", QStringLiteral("退出"), this);
    exitButton->hide();
    tools->addWidget(reopenButton);
    tools->addWidget(exportButton);
    tools->addWidget(printButton);
    tools->addWidget(editBillButton);
    tools->addWidget(exitButton);
    tools->addStretch();

    auto* find = new QHBoxLayout;
    root->addLayout(find);
    // search() also reads the type box and the number box, which are created further down, so
    // nothing may trigger this callback before build() has finished.
    m_period = addPeriodControls(this, find, QStringLiteral("起始时间："), QStringLiteral("结束时间："),
                                 [this] { search(); });
    billTypeCombo = new QComboBox(this);
    billTypeCombo->setObjectName(QStringLiteral("CbxZdlx"));
    // search() casts the index to BillKind, so the order of these texts must follow the values of
    // that enum: the third text, index 2, becomes BillKind(2), the bills with a debt above zero.
    billTypeCombo->addItems({QStringLiteral("所有账单"), QStringLiteral("免单大于零账单"), QStringLiteral("欠款大于零账单")});
    billNumberEdit = new QLineEdit(this);
    billNumberEdit->setObjectName(QStringLiteral("EtZdh"));
    find->addWidget(new QLabel(QStringLiteral("账单类型："), this));
    find->addWidget(billTypeCombo);
    find->addWidget(new QLabel(QStringLiteral("账单号\\结账备注、房间号："), this));
    find->addWidget(billNumberEdit);
    // addPeriodControls() leaves this button out of the row, so it can stand here after the last
    // filter.
    find->addWidget(m_period.find);

    // The model has to exist before the grid that shows it; the window is its parent and deletes
    // it.
    m_bills = new RowsModel(kBillColumns, this);
    billGrid = addListGrid(this, QStringLiteral("cxGridDBTableView4"), m_bills, false);
    root->addWidget(billGrid, 3);
    billFooter = new QLabel(QStringLiteral("记录数:0"), this);
    billFooter->setObjectName(QStringLiteral("billFooter"));
    root->addWidget(billFooter);
    lines = SettledLinesView::addTo(root, this, 2);

    connect(reopenButton, &QPushButton::clicked, this, [this] { reverseCurrent(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportList(); });
    connect(reprint, &QAction::triggered, this, [this] { reprintCurrent(); });
    connect(statistics, &QAction::triggered, this, [this] {
        if (m_rows.isEmpty()) return;
        report::previewReport(listReportTemplate(QStringLiteral("账单统计"), kStatisticsColumns), statisticsData(),
                              this);
    });
    connect(billNumberEdit, &QLineEdit::returnPressed, this, [this] { search(); });
    // clicked comes from the mouse alone: moving through the grid with the arrow keys changes the
    // current bill but leaves the lines below as they are.
    connect(billGrid, &QTableView::clicked, this, [this](const QModelIndex& at) { showLines(at.row()); });
}

// Collects the filters from the controls, runs the query and shows the result. The search button,
// Enter in the number box, the date presets and a finished reversal all lead here.
void BillsWindow::search()
{
    BillSearch s;
    s.from = m_period.range().from();
    s.to = periodEnd(m_period);
    // A combo box without a selection reports -1; qMax turns that into 0, the entry for all bills.
    s.kind = BillKind(qMax(0, billTypeCombo->currentIndex()));
    s.text = billNumberEdit->text();
    try {
        // The assignment happens after the query has returned, so a DbError leaves m_rows as it
        // was and still matching the grid.
        m_rows = searchBills(m_session.db, s);
    } catch (const DbError&) {
        return;   // the grids stay as they were
    }
    showRows();
}

void BillsWindow::showRows()
{
    showBills(*m_bills, m_rows);
    // The sums come from the model's columns, so the footer adds up exactly the rows on show.
    const auto sum = [this](const char* field) { return m_bills->total(QLatin1String(field)).toString(); };
    billFooter->setText(QStringLiteral("记录数:%1    消费金额:%2    实收金额:%3    优惠金额:%4    欠款金额:%5")
                            .arg(m_rows.size())
                            .arg(sum("zdjl_xfje"), sum("zdjl_ssje"), sum("zdjl_allyhje"), sum("zdjl_qkje")));
    // Selecting the first row gives reversal and reprint a current bill without a click. It does
    // not emit clicked, so the lines are not loaded by it.
    if (!m_rows.isEmpty()) billGrid->setCurrentIndex(m_bills->index(0, 0));
}

void BillsWindow::showLines(int row)
{
    if (row >= 0 && row < m_rows.size()) lines.show(m_session.db, m_rows[row].number);
}

// Gives the position in m_rows of the selected bill, or -1 when nothing is selected or the row
// lies outside the list. Callers must test for -1 before they index m_rows.
int BillsWindow::currentRow() const
{
    const int row = billGrid->currentIndex().row();
    return row >= 0 && row < m_rows.size() ? row : -1;
}

// Reverses the checkout of the current bill in fixed steps: right, refusal check, question,
// reversal. Any step that fails ends the method before the next one, and the desk is refreshed and
// the upload started after a successful reversal.
void BillsWindow::reverseCurrent()
{
    const int row = currentRow();
    if (row < 0) return;
    // the button is hidden without the right; the click asks again
    if (!checkRight(m_session.account, GuardedAction::ReverseCheckout)) return;
    // A copy, not a reference: search() below replaces m_rows, and the number is still needed for
    // the upload after it.
    const QString bill = m_rows[row].number;
    QString refusal;
    try {
        refusal = reversalRefusal(m_session.db, bill);
    } catch (const DbError&) {
        // A failed read counts as a refusal, so a bill that could not be checked does not get as
        // far as the question.
        refusal = reverseMsg::BadBill;
    }
    if (!refusal.isEmpty()) {
        showInfo(refusal);
        return;
    }
    if (!ShowMessageKind(QStringLiteral("a"), reverseMsg::Question)) return;
    const ReversalResult r = reverseCheckout(m_session, bill);
    if (!r.ok) {
        showError(r.message);
        return;
    }
    showInfo(reverseMsg::Done);
    m_services.refresh();
    search();
    m_services.changed();
    uploadReversal(m_session, bill);
}

// Gathers the bill's receipt data again and prints it. Outside a chain `office` stays empty and is
// passed on like that; in a chain an unreachable head office ends the method before anything is
// read.
void BillsWindow::reprintCurrent()
{
    const int row = currentRow();
    if (row < 0) return;
    // in a chain the cards printed are the head office's: no reprint without it
    std::optional<QSqlDatabase> office;
    if (m_session.chain.on()) {
        office = reachHeadOffice(m_session);
        if (!office) return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<printing::BillToPrint> bill;
    try {
        bill = reprintOf(m_session.db, m_rows[row].number, office);
    } catch (const DbError&) {
    }
    // Stands after the catch so that the wait cursor is taken off on failure too. With a DbError
    // `bill` stays empty and nothing is printed.
    QApplication::restoreOverrideCursor();
    if (bill) printing::printBillReceipt(m_session, *bill);
}

// Builds the report's data from m_rows rather than from the grid, with the period and the operator
// as variables for the heading.
report::ReportData BillsWindow::statisticsData() const
{
    report::ReportData d;
    d.setVariable(QStringLiteral("date1"), dateTimeText(m_period.range().from()));
    d.setVariable(QStringLiteral("date2"), dateTimeText(periodEnd(m_period)));
    d.setVariable(QStringLiteral("cname"), m_session.account.code + QStringLiteral(" | ") + m_session.account.name);
    QStringList columns;
    // "#line" is no field of a bill and is left out, so twelve report columns give eleven names.
    // The values below are matched to them by position: a column added to or moved in
    // kStatisticsColumns needs the same change there.
    for (const ListReportColumn& c : kStatisticsColumns)
        if (QLatin1String(c.field) != QLatin1String("#line")) columns << QLatin1String(c.field);
    QList<QVariantList> values;
    for (const BillRow& r : m_rows)
        values << QVariantList{r.number,
                               r.room,
                               r.guests,
                               r.consumption.toString(),
                               r.due.toString(),
                               r.discounts.toString(),
                               r.owed.toString(),
                               r.cashier,
                               dateTimeText(r.arrivedAt),
                               dateTimeText(r.settledAt),
                               r.remark};
    d.setDataSet(columns, values);
    return d;
}

QString BillsWindow::exportList()
{
    if (m_rows.isEmpty()) return {};
    return exportRows(this, m_chooser, QStringLiteral("账单信息.xls"), *m_bills);
}

// Keys that handleWindowKey() takes must not reach QDialog, which would answer Enter by clicking a
// default button, and push buttons in a dialog can become that by themselves.
void BillsWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleWindowKey(this, event)) QDialog::keyPressEvent(event);
}

// Esc and the title bar's close button both come here through reject(), so the desk is refreshed
// whichever way the window is closed.
void BillsWindow::done(int result)
{
    m_services.refresh();
    QDialog::done(result);
}

} // namespace lume::desk

// The shift handover window.
#include "desk/cashdesk/ui/shifthandoverwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/cashdesk/shiftlists.h"
#include "desk/cashdesk/shiftrecords.h"
#include "desk/cashdesk/shiftslips.h"
#include "desk/cashdesk/ui/handoverreport.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/report/reportrenderer.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::cashdesk {

namespace {

using F = ColumnFormat;
// Shows the operator's shift on six list pages and hands it over to a chosen colleague. The
// constructor builds the pages and ends with load(), which reads the duty period first and then
// fills the pages. m_takings is the state they share: load() sets it, and the total, the report
// preview and the handover all work from that same list instead of reading it again. handOver()
// goes from the checks to the write, and only a successful write leads on to the slip, the change
// of operator and the closing of the window.
ColumnSpec col(const char* field, const char* caption, ColumnFormat format = F::Text)
{
    return {QLatin1String(field), QString::fromUtf8(caption), format};
}

// The two field names are the ones takingsRows gives its rows, so they have to change together.
const QList<ColumnSpec> kTakingsColumns = {col("method", "收款方式"), col("inhand", "营业款", F::AmountOrZero)};
const QList<ColumnSpec> kBillColumns = {col("zdjl_zdh", "单号"),
                                        col("zdjl_ldsj", "消费时间", F::DateTime),
                                        col("zdjl_xfje", "消费金额", F::AmountOrZero),
                                        col("zdjl_yhje", "优惠金额", F::AmountOrZero),
                                        col("zdjl_hyxm", "会员姓名"),
                                        col("zdjl_skr", "收款人")};
const QList<ColumnSpec> kDebtBillColumns = {col("zdjl_zdh", "账单号"),
                                            col("zdjl_hybh", "客户卡号"),
                                            col("zdjl_hyxm", "客户名称"),
                                            col("zdjl_xfje", "消费金额", F::AmountOrZero),
                                            col("zdjl_ssje", "应收金额", F::AmountOrZero),
                                            col("zdjl_allyhje", "优惠金额", F::AmountOrZero),
                                            col("zdjl_qkje", "欠款金额", F::AmountOrZero),
                                            col("hkje", "部分回款", F::AmountOrZero),
                                            col("zdjl_czy", "收银员"),
                                            col("zdjl_ldsj", "挂账时间", F::DateTime),
                                            col("zdjl_jzbz", "结账备注")};
const QList<ColumnSpec> kGuestColumns = {col("ktdjxx_ctbh", "房间号"),
                                         col("ktdjxx_bkxm", "主客姓名"),
                                         col("ktdjxx_jdsj", "进店时间", F::DateTime),
                                         col("ktdjxx_xfje", "应付款", F::AmountOrZero),
                                         col("ktdjxx_yfk", "预付押金", F::AmountOrZero),
                                         col("ye", "预付款余额", F::AmountOrZero)};
const QList<ColumnSpec> kSalesLineColumns = {col("xfxx_xmbh", "商品编号"),
                                             col("xfxx_xmmc", "商品名称"),
                                             col("xfxx_dw", "单位"),
                                             col("xfxx_dzdj", "单价", F::AmountOrZero),
                                             col("xfxx_xfsl", "数量", F::Quantity),
                                             col("xfxx_xfje", "金额", F::AmountOrZero)};
const QList<ColumnSpec> kSalesSummaryColumns = {col("xfxx_xmbh", "商品编号"), col("xfxx_xmmc", "商品名称"),
                                                col("xfxx_xfsl", "数量", F::Quantity),
                                                col("xfxx_xfje", "金额", F::AmountOrZero)};

// Puts the takings into the same row form that the other pages' models receive, so the first page
// can use a RowsModel as well. The values in each row follow the order of the field names.
ResultRows takingsRows(const QList<MethodMoney>& takings)
{
    ResultRows rows;
    rows.fields = {QStringLiteral("method"), QStringLiteral("inhand")};
    for (const MethodMoney& l : takings) rows.rows << QVariantList{l.method, l.inHand.toString()};
    return rows;
}

} // namespace

ShiftHandoverWindow::ShiftHandoverWindow(Session& session, const DeskServices& services, QWidget* parent)
    : ShiftWindow(session, services, QStringLiteral("Tfjbgl"), QStringLiteral("员工交班"), QStringLiteral("交班员工："),
                  parent)
{
    resize(900, 600);
    // These labels are created before load() runs at the end of the constructor, since it writes
    // to all three.
    takingsLabel = namedLabel("lsum", this);
    handedOnLabel = namedLabel("esjje", this);
    leftOverLabel = namedLabel("exb", this);
    // Hidden labels are still kept up to date by load(): takings of 300 and 200 put 500 in
    // handedOnLabel and zero in leftOverLabel.
    for (QLabel* hidden : {handedOnLabel, leftOverLabel}) hidden->hide();

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    root()->addWidget(pages, 1);
    // Each call creates the model, keeps it in a member for load() to fill later, and adds its
    // page. The tabs appear in the order of these calls.
    takingsGrid = addPage("takingsGrid", QStringLiteral("当班收款情况"), m_takingsRows = new RowsModel(kTakingsColumns, this));
    billsGrid = addPage("billsGrid", QStringLiteral("结账记录"), m_bills = new RowsModel(kBillColumns, this));
    debtBillsGrid = addPage("debtBillsGrid", QStringLiteral("挂账记录"), m_debtBills = new RowsModel(kDebtBillColumns, this));
    guestsGrid = addPage("guestsGrid", QStringLiteral("在店宾客"), m_guests = new RowsModel(kGuestColumns, this));
    salesLinesGrid = addPage("salesLinesGrid", QStringLiteral("商品销售明细"),
                             m_salesLines = new RowsModel(kSalesLineColumns, this));
    salesSummaryGrid = addPage("salesSummaryGrid", QStringLiteral("商品销售汇总"),
                               m_salesSummary = new RowsModel(kSalesSummaryColumns, this));

    auto* sumRow = new QHBoxLayout;
    root()->addLayout(sumRow);
    sumRow->addWidget(new QLabel(QStringLiteral("营业款合计："), this));
    sumRow->addWidget(takingsLabel);
    sumRow->addStretch();

    auto* foot = new QHBoxLayout;
    root()->addLayout(foot);
    addColleague(foot, QStringLiteral("接班员工"));
    makeButtons(QStringLiteral("打印交班小票 [F5]"), QStringLiteral("交班 [F9]"));
    foot->addWidget(printSlipCheck);
    foot->addStretch();
    previewButton = namedButton("Button3", QStringLiteral("打印交班报表"), this);
    foot->addWidget(previewButton);
    foot->addWidget(confirmButton);
    foot->addWidget(cancelButton);
    // The report data is gathered at the click, so the preview carries the colleague chosen by
    // then. It does not pass through handOver(), and so neither asks for a choice nor records a
    // handover.
    connect(previewButton, &QPushButton::clicked, this,
            [this] { report::previewReport(handoverReportTemplate(), reportData(), this); });
    connect(confirmButton, &QPushButton::clicked, this, &ShiftHandoverWindow::handOver);

    // Has to come last, as it fills the labels and models made above.
    load();
}

// Adds the model's grid as the next tab and returns the view for the caller to keep. The tab
// widget must already exist.
QTableView* ShiftHandoverWindow::addPage(const char* objectName, const QString& caption, RowsModel* model)
{
    QTableView* view = addListGrid(this, QLatin1String(objectName), model, false);
    pages->addTab(view, caption);
    return view;
}

// Reads everything the window shows for the current operator. If readPeriod() returns false,
// nothing else is read and the takings, labels and pages stay as they were, which on the first
// load means empty.
void ShiftHandoverWindow::load()
{
    if (!readPeriod()) return;
    const QString op = m_session.account.code;
    // One try covers all the reads, so the first failure ends the loading with a single warning.
    // If the debt bills fail, for example, the takings and bills are already new, while the debt
    // bill, guest and sales pages keep their former rows.
    try {
        m_takings = moneyInHand(m_session.db, op, m_period);
        m_takingsRows->setRows(takingsRows(m_takings));
        // The total comes from the list just loaded, so it agrees with the rows on the first page.
        const Money sum = totalInHand(m_takings);
        takingsLabel->setText(sum.toString());
        handedOnLabel->setText(sum.toString());
        leftOverLabel->setText(Money().toString());
        m_bills->setRows(shiftBills(m_session.db, op, m_period));
        // No operator is passed here, unlike for the bills above: debt bills are read by period
        // alone, and the guests below by neither period nor operator. These two pages are
        // therefore not limited to the takings of the operator handing over.
        m_debtBills->setRows(shiftDebtBills(m_session.db, m_period));
        m_guests->setRows(guestsInHouse(m_session.db));
        m_salesLines->setRows(shiftSalesLines(m_session.db, op, m_period));
        m_salesSummary->setRows(shiftSalesSummary(m_session.db, op, m_period));
    } catch (const DbError& e) {
        showWarning(failureMessage(e, kReadFailed), shiftMsg::Caption);
    }
}

report::ReportData ShiftHandoverWindow::reportData() const
{
    // Takes the operator and period from the labels and the takings from the last load, so the
    // report matches the window without another database read.
    return handoverReportData(operatorLabel->text(), chosenColleague(), dateLabel->text(), m_takings);
}

void ShiftHandoverWindow::handOver()
{
    // The colleague is checked before the question is asked, and both come before the write, so
    // leaving at either point records nothing.
    if (!colleagueChosen(shiftMsg::ChooseNext)) return;
    if (!askYesNo(shiftMsg::AskHandover, shiftMsg::Caption)) return;
    // Copied before the write, so that the slip names the operator who handed over whatever the
    // session holds afterwards.
    const QString from = m_session.account.code;
    const QString next = chosenColleague();
    // The namespace is needed because a plain handOver would find this member function first. The
    // takings sent are those loaded into the window. On success the slip takes its time and lines
    // from the result w, not from the labels, and its period runs from m_period.start to w.at.
    const ShiftWrite w = cashdesk::handOver(m_session, HandoverRequest{next, passwordEdit->text(), m_takings});
    if (!w.ok) {
        showInfo(w.message, shiftMsg::Caption);
        // A refusal keeps the window open with the takings and the chosen colleague as they were,
        // so the operator can correct the named field and confirm again.
        if (w.focus == u"emm") {
            passwordEdit->setFocus();
            passwordEdit->selectAll();
        } else if (w.focus == u"comyg") {
            nextOperatorCombo->setFocus();
        }
        return;
    }
    // The handover stands; the slip and the desk follow it.
    if (printSlipCheck->isChecked())
        printHandoverSlip(m_session.db, ShiftSlip{from, DutyPeriod{m_period.start, w.at, m_period.handoverKey}.text(), next, w.at, w.lines});
    // Reached only once the handover is recorded, whether or not a slip was wanted. The window is
    // still open here and is passed along; accept() closes it afterwards.
    m_services.newOperator(this);
    accept();
}

} // namespace lume::desk::cashdesk

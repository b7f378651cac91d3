// The repayment query window.
#include "desk/bills/ui/repaymentquerywindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/accounts/ui/memberpickpanel.h"
#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/listwindow.h"

namespace lume::desk {

using namespace bills;

namespace {
using F = ColumnFormat;
// a repayment's amount is its bill's due, its discount the bill's discounts
const QList<ColumnSpec> kRepaymentColumns = {
    {QStringLiteral("zdjl_zdh"), QStringLiteral("回款单号")},  {QStringLiteral("zdjl_hybh"), QStringLiteral("客户卡号")},
    {QStringLiteral("zdjl_hyxm"), QStringLiteral("客户名称")}, {QStringLiteral("zdjl_ssje"), QStringLiteral("回款金额"), F::Amount},
    {QStringLiteral("zdjl_allyhje"), QStringLiteral("优惠金额"), F::Amount},
    {QStringLiteral("zdjl_czy"), QStringLiteral("收银员")},    {QStringLiteral("zdjl_ldsj"), QStringLiteral("回款时间"), F::DateTime},
    {QStringLiteral("zdjl_jzbz"), QStringLiteral("回款说明")}};
// showDebts() fills these columns by position, so their order must match the list it builds there.
// The names "owed" and "repaid" are also used to total the footer.
const QList<ColumnSpec> kDebtColumns = {
    {QStringLiteral("number"), QStringLiteral("账单号")},         {QStringLiteral("customer_code"), QStringLiteral("客户卡号")},
    {QStringLiteral("customer_name"), QStringLiteral("客户名称")}, {QStringLiteral("owed"), QStringLiteral("欠款金额"), F::Amount},
    {QStringLiteral("repaid"), QStringLiteral("回款金额"), F::Amount},
    {QStringLiteral("discount"), QStringLiteral("优惠抵回款"), F::Amount}};
} // namespace

// The preset comes after build() because it runs the first search, which needs the search box, the
// member panel and the models.
RepaymentQueryWindow::RepaymentQueryWindow(Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TFqkhktj"));
    setWindowTitle(QStringLiteral("挂账回款查询"));
    setWindowState(windowState() | Qt::WindowMaximized);
    build();
    m_period.apply(accounts::DatePreset::Today);
}

// Creates the controls from top to bottom and connects them. Two grids share the height 3 to 2:
// the repayments above, the debts paid by the clicked one below.
void RepaymentQueryWindow::build()
{
    auto* root = new QVBoxLayout(this);
    const QueryTop top = addQueryTop(this, root, [this] { search(); });
    exportButton = top.exportButton;
    // The copy points to the same boxes, so it reads whatever the user sets in them.
    m_period = top.period;
    QHBoxLayout* find = top.searchRow;
    searchModeCombo = new QComboBox(this);
    searchModeCombo->setObjectName(QStringLiteral("CbxZdlx"));
    // The positions matter: search() switches on the index, and index 1, the customer entry, is
    // what turns on the member mode elsewhere in this window.
    searchModeCombo->addItems({QStringLiteral("按账单号查询"), QStringLiteral("按单位客户查询"), QStringLiteral("按回款说明查询")});
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("EtFind"));
    // From here on eventFilter() may be called while memberPanel is still null, which is why it
    // tests the pointer.
    searchEdit->installEventFilter(this);
    memberPickButton = namedButton("BtnFind2", QStringLiteral("…"), this);
    // The box starts on bill numbers, where no member can be picked; choosing another mode decides
    // about the button again.
    memberPickButton->hide();
    find->addWidget(new QLabel(QStringLiteral("查询条件："), this));
    find->addWidget(searchModeCombo);
    find->addWidget(new QLabel(QStringLiteral("查找内容："), this));
    find->addWidget(searchEdit);
    find->addWidget(memberPickButton);
    find->addWidget(m_period.find);

    memberPanel = new MemberPickPanel(m_session, searchEdit, this);
    root->addWidget(memberPanel);

    m_repayments = new RowsModel(kRepaymentColumns, this);
    repaymentGrid = addListGrid(this, QStringLiteral("cxGridDBTableView4"), m_repayments, false);
    root->addWidget(repaymentGrid, 3);
    repaymentFooter = new QLabel(QStringLiteral("记录数:0"), this);
    repaymentFooter->setObjectName(QStringLiteral("repaymentFooter"));
    root->addWidget(repaymentFooter);
    debtTitleLabel = new QLabel(this);
    debtTitleLabel->setObjectName(QStringLiteral("LblTitle"));
    root->addWidget(debtTitleLabel);
    m_debtRows = new RowsModel(kDebtColumns, this);
    debtGrid = addListGrid(this, QStringLiteral("cxGridDBTableView1"), m_debtRows, false);
    root->addWidget(debtGrid, 2);
    debtFooter = new QLabel(QStringLiteral("记录数:0"), this);
    debtFooter->setObjectName(QStringLiteral("debtFooter"));
    root->addWidget(debtFooter);

    connect(exportButton, &QPushButton::clicked, this, [this] { exportList(); });
    connect(repaymentGrid, &QTableView::clicked, this, [this](const QModelIndex& at) { showDebts(at.row()); });
    // activated is sent for a choice by the user and not for setCurrentIndex(). The old text is
    // selected so that typing replaces it.
    connect(searchModeCombo, &QComboBox::activated, this, [this](int index) {
        memberPickButton->setVisible(index == 1 && memberPanel->offered());
        searchEdit->setFocus();
        searchEdit->selectAll();
    });
    // textEdited reports typing alone, so text set by code does not open the panel.
    connect(searchEdit, &QLineEdit::textEdited, this, [this] {
        if (searchModeCombo->currentIndex() != 1 || !memberPanel->offered()) return;
        memberPanel->refresh(searchEdit->text());
        memberPanel->show();
    });
    // An open panel is left as it is. Otherwise it opens with an empty filter, whatever the search
    // box contains.
    connect(memberPickButton, &QPushButton::clicked, this, [this] {
        if (memberPanel->isVisible()) return;
        memberPanel->refresh(QString());
        memberPanel->show();
    });
}

// Turns the controls into a RepaymentSearch, runs it and shows the repayments found. The debts on
// show belonged to a row of the old list, so they are dropped with it.
void RepaymentQueryWindow::search()
{
    RepaymentSearch s;
    s.from = m_period.range().from();
    s.to = periodEnd(m_period);
    // With an empty or blank box the mode keeps its default, whichever entry is chosen in the
    // combo box.
    if (!searchEdit->text().trimmed().isEmpty()) {
        switch (searchModeCombo->currentIndex()) {
        case 0: s.mode = RepaymentSearchMode::BillNumber; break;
        case 1: s.mode = RepaymentSearchMode::Customer; break;
        case 2: s.mode = RepaymentSearchMode::Remark; break;
        default: break;
        }
    }
    // A customer is searched by the code the panel holds, not by the text in the box.
    if (s.mode == RepaymentSearchMode::Customer) {
        s.text = memberPanel->customerCode();
    } else {
        s.text = searchEdit->text();
    }
    try {
        m_rows = searchRepayments(m_session.db, s);
    } catch (const DbError&) {
        // Leaves before anything is shown or cleared, so the old repayments and their debts stay
        // together on screen.
        return;
    }
    showBills(*m_repayments, m_rows);
    repaymentFooter->setText(QStringLiteral("记录数:%1    回款金额:%2    优惠金额:%3")
                                 .arg(m_rows.size())
                                 .arg(m_repayments->total(QStringLiteral("zdjl_ssje")).toString(),
                                      m_repayments->total(QStringLiteral("zdjl_allyhje")).toString()));
    m_debts.clear();
    m_debtRows->clear();
    debtTitleLabel->setText(QStringLiteral("［回款的挂账单据明细］"));
}

// Loads the debt bills that the repayment in `row` paid. The row is an index into m_rows, so the
// grid must show that list in the same order.
void RepaymentQueryWindow::showDebts(int row)
{
    if (row < 0 || row >= m_rows.size()) return;
    try {
        m_debts = debtsOfRepayment(m_session.db, m_rows[row].number);
    } catch (const DbError&) {
        // m_debts is assigned after the query succeeds, so the earlier debts, their sums and their
        // title remain.
        return;
    }
    // Six values for the six entries of kDebtColumns, in the same order. The amounts go in as
    // Money texts, like those of the bills.
    setRecords(*m_debtRows, m_debts, [](const RepaidDebt& d) {
        return QVariantList{d.number, d.customerCode, d.customerName, d.owed.toString(), d.repaid.toString(),
                            d.discount.toString()};
    });
    debtFooter->setText(QStringLiteral("记录数:%1    欠款金额:%2    回款金额:%3")
                            .arg(m_debts.size())
                            .arg(m_debtRows->total(QStringLiteral("owed")).toString(),
                                 m_debtRows->total(QStringLiteral("repaid")).toString()));
    debtTitleLabel->setText(QStringLiteral("［单号：") + m_rows[row].number + QStringLiteral(" 回款的挂账单据明细］"));
}

// Writes the upper grid; the debts below it are not part of the file. Without repayments no file
// name is asked for.
QString RepaymentQueryWindow::exportList()
{
    if (m_rows.isEmpty()) return {};
    return exportRows(this, m_chooser, QStringLiteral("挂账回款信息.xls"), *m_repayments);
}

// Catches Enter before the search box sees it, since in the member mode it may mean picking a
// member instead of searching.
bool RepaymentQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool memberMode = searchModeCombo && searchModeCombo->currentIndex() == 1 && memberPanel && memberPanel->offered();
    // in the member mode Enter picks while the members show, else searches
    if (watched == searchEdit && isEnterPress(event)) {
        // enterFromBox() is asked in the member mode alone; when it returns false, nothing was
        // picked and the search runs.
        if (!memberMode || !memberPanel->enterFromBox()) search();
        // Returning true ends the event here, so Enter does not travel on to the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RepaymentQueryWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleWindowKey(this, event)) QDialog::keyPressEvent(event);
}

} // namespace lume::desk

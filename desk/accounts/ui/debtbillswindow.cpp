// The debt-bill list window.
#include "desk/accounts/ui/debtbillswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/accounts/ui/debtlistreport.h"
#include "desk/accounts/ui/memberpickpanel.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/report/reportrenderer.h"
#include "foundation/report/spreadsheetexport.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

using namespace accounts;

namespace {

// A read-only grid whose focused row is drawn bold in white on teal.
QTableWidget* grid(const char* name, const QStringList& headers, QWidget* parent)
{
    auto* g = new QTableWidget(0, headers.size(), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row, single selection means that at most one row takes the selected-row style.
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setStyleSheet(selectedRowStyle(QStringLiteral("QTableWidget")));
    return g;
}

QString sumText(const char* caption, Money m) { return QString::fromUtf8(caption) + m.toString(); }

} // namespace

// The order in the body matters. build creates the editors that applyPreset writes and search
// reads, and the final clear replaces the title that this first search put on the lines view. The
// services are kept by reference, so they must outlive the window.
DebtBillsWindow::DebtBillsWindow(Session& session, const DeskServices& services, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("TFqkdjgl"));
    setWindowTitle(QStringLiteral("挂账单管理"));
    setWindowState(windowState() | Qt::WindowMaximized);
    build();
    applyPreset(DatePreset::Today);
    lines.clear(QStringLiteral("［账单消费明细：］"));
}

void DebtBillsWindow::build()
{
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    root->addLayout(tools);
    settleButton = namedButton("BtnJz", QStringLiteral("结帐"), this);
    exportButton = namedButton("BtnDc", QStringLiteral("导出"), this);
    repaymentQueryButton = namedButton("BtnHkcx", QStringLiteral("回款查询"), this);
    printButton = namedButton("TransparentButton1", QStringLiteral("打印"), this);
    closeButton = namedButton("TransparentButton2", QStringLiteral("退出"), this);
    // the repayment query is another area's, handed in by the desk
    repaymentQueryButton->setEnabled(false);
    for (QPushButton* b : {settleButton, exportButton, repaymentQueryButton, printButton, closeButton})
        tools->addWidget(b);
    tools->addStretch();

    auto* find = new QHBoxLayout;
    root->addLayout(find);
    fromDate = new QDateEdit(this);
    fromDate->setObjectName(QStringLiteral("DateBegin"));
    // With 23:59:59 as the end time, the default range covers whole days. Presets change the dates
    // alone, so times the user has typed survive them.
    fromTime = new QTimeEdit(QTime(0, 0, 0), this);
    fromTime->setObjectName(QStringLiteral("TimeBegin"));
    toDate = new QDateEdit(this);
    toDate->setObjectName(QStringLiteral("DateEnd"));
    toTime = new QTimeEdit(QTime(23, 59, 59), this);
    toTime->setObjectName(QStringLiteral("TimeEnd"));
    for (QDateEdit* d : {fromDate, toDate}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    for (QTimeEdit* t : {fromTime, toTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    searchModeBox = new QComboBox(this);
    searchModeBox->setObjectName(QStringLiteral("CbxZdlx"));
    // The positions are what mode() switches on, so a new entry must be matched there. The empty
    // fourth entry falls to its default and searches without a text condition.
    searchModeBox->addItems({QStringLiteral("按账单号查询"), QStringLiteral("按单位客户查询"), QStringLiteral("按结账备注查询"),
                       QString()});
    findEdit = new QLineEdit(this);
    findEdit->setObjectName(QStringLiteral("EtFind"));
    // From this line on, eventFilter can be called while later widgets are still null, which is
    // why it tests memberPanel before using it.
    findEdit->installEventFilter(this);
    findButton = new QToolButton(this);
    findButton->setObjectName(QStringLiteral("BtnFind"));
    findButton->setText(QStringLiteral("查询"));
    presetMenu = addPresetMenu(findButton, allPresets(), [this](DatePreset p) { applyPreset(p); });
    memberListButton = namedButton("BtnFind2", QStringLiteral("…"), this);
    memberListButton->hide();
    find->addWidget(new QLabel(QStringLiteral("起始时间："), this));
    find->addWidget(fromDate);
    find->addWidget(fromTime);
    find->addWidget(new QLabel(QStringLiteral("结束时间："), this));
    find->addWidget(toDate);
    find->addWidget(toTime);
    find->addWidget(new QLabel(QStringLiteral("查询条件："), this));
    find->addWidget(searchModeBox);
    find->addWidget(new QLabel(QStringLiteral("查找内容："), this));
    find->addWidget(findEdit);
    find->addWidget(memberListButton);
    find->addWidget(findButton);

    memberPanel = new MemberPickPanel(m_session, findEdit, this);
    root->addWidget(memberPanel);

    // Column 0 is the tick and the data starts at column 1. showRows, toggleTick and exportList
    // all count on these positions, so inserting or moving a column means changing them too.
    bills = grid("cxGridDBTableView4",
                 {QStringLiteral("选中"), QStringLiteral("账单号"), QStringLiteral("客户卡号"), QStringLiteral("客户名称"),
                  QStringLiteral("消费金额"), QStringLiteral("应收金额"), QStringLiteral("优惠金额"),
                  QStringLiteral("欠款金额"), QStringLiteral("部分回款"), QStringLiteral("收银员"),
                  QStringLiteral("挂账时间"), QStringLiteral("结账备注")},
                 this);
    root->addWidget(bills, 3);
    billFooter = new QLabel(QStringLiteral("记录数:0"), this);
    billFooter->setObjectName(QStringLiteral("billFooter"));
    root->addWidget(billFooter);
    lines = SettledLinesView::addTo(root, this, 2);

    connect(settleButton, &QPushButton::clicked, this, [this] { repayTicked(); });
    connect(repaymentQueryButton, &QPushButton::clicked, this, [this] {
        if (m_openRepaymentQuery) m_openRepaymentQuery();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportList(); });
    connect(printButton, &QPushButton::clicked, this, [this] {
        if (m_rows.isEmpty()) return;
        // The wait cursor covers gathering the data and is restored before the preview opens, so
        // the preview doesn't inherit it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const report::ReportData data = printData();
        QApplication::restoreOverrideCursor();
        report::previewReport(debtListTemplate(), data, this);
    });
    connect(findButton, &QToolButton::clicked, this, [this] { search(); });
    // A click anywhere in a row both shows that bill's lines and flips its tick, so looking at a
    // second bill also ticks it. Moving through the rows with the keyboard does neither, as
    // cellClicked comes from the mouse.
    connect(bills, &QTableWidget::cellClicked, this, [this](int row, int) {
        showLines(row);
        toggleTick(row);
    });
    // activated fires for the user's choice, not for changes made by code. The old text is
    // selected so that typing replaces it.
    connect(searchModeBox, &QComboBox::activated, this, [this](int index) {
        memberListButton->setVisible(index != 0 && memberPanel->offered());
        findEdit->setFocus();
        findEdit->selectAll();
    });
    // textEdited is not sent for setText, so text that code puts into the box does not open or
    // filter the panel again.
    connect(findEdit, &QLineEdit::textEdited, this, [this] {
        if (searchModeBox->currentIndex() == 0 || !memberPanel->offered()) return;
        memberPanel->refresh(findEdit->text());
        memberPanel->show();
    });
    connect(memberListButton, &QPushButton::clicked, this, [this] {
        // A panel already open keeps its current filter; otherwise it opens with an empty one,
        // whatever the box holds.
        if (memberPanel->isVisible()) return;
        memberPanel->refresh(QString());
        memberPanel->show();
    });
}

void DebtBillsWindow::setRepaymentQuery(std::function<void()> open)
{
    m_openRepaymentQuery = std::move(open);
    // Passing an empty function disables the button again.
    repaymentQueryButton->setEnabled(bool(m_openRepaymentQuery));
}

DebtSearchMode DebtBillsWindow::mode() const
{
    // Blank text overrides the chosen entry: with 按单位客户查询 selected and only spaces typed, the
    // result is None.
    if (findEdit->text().trimmed().isEmpty()) return DebtSearchMode::None;
    switch (searchModeBox->currentIndex()) {
    case 0: return DebtSearchMode::BillNumber;
    case 1: return DebtSearchMode::Customer;
    case 2: return DebtSearchMode::Remark;
    default: return DebtSearchMode::None;
    }
}

void DebtBillsWindow::search()
{
    DebtSearch s;
    s.from = QDateTime(fromDate->date(), fromTime->time());
    s.to = QDateTime(toDate->date(), toTime->time());
    s.mode = mode();
    if (s.mode == DebtSearchMode::Customer) {
        // the member on which the member list stands (in a chain, the text typed)
        s.text = memberPanel->customerCode();
    } else {
        s.text = findEdit->text().trimmed();
    }
    try {
        // If this throws, m_rows has not been assigned yet and the ticks and grid below are not
        // touched, so the three still agree with each other.
        m_rows = searchDebtBills(m_session.db, s);
    } catch (const DbError&) {
        return;   // the list stays as it was
    }
    // m_ticks runs parallel to m_rows, one flag per bill at the same index. Whatever replaces the
    // rows must reset it, or ticks would point at other bills.
    m_ticks = QList<bool>(m_rows.size(), false);
    showRows();
    lines.title->setText(QStringLiteral("［消费明细］"));
}

void DebtBillsWindow::applyPreset(DatePreset preset)
{
    // The range is worked out from today's date at the moment of the call, so the same preset
    // gives other dates on another day.
    const auto [from, to] = presetRange(preset, Clock::today());
    fromDate->setDate(from);
    toDate->setDate(to);
    search();
}

void DebtBillsWindow::showRows()
{
    // Rows that remain keep their old items until setItem below replaces and deletes them, so no
    // separate clearing is needed.
    bills->setRowCount(m_rows.size());
    Money consumption, due, discounts, owed, repaid;
    for (int i = 0; i < m_rows.size(); ++i) {
        const DebtBillRow& r = m_rows[i];
        auto* tick = new QTableWidgetItem(QStringLiteral("0"));
        tick->setCheckState(Qt::Unchecked);
        // Without this, a click on the box itself would let Qt change the check state as well as
        // toggleTick, and the cell could drift away from m_ticks.
        tick->setFlags(tick->flags() & ~Qt::ItemIsUserCheckable);
        bills->setItem(i, 0, tick);
        // The order must follow the grid's headers after the tick: these eleven values fill
        // columns 1 to 11.
        const QStringList cells = {r.number,
                                   r.customerCode,
                                   r.customerName,
                                   r.consumption.toString(),
                                   r.due.toString(),
                                   r.discounts.toString(),
                                   r.owed.toString(),
                                   r.repaid,
                                   r.cashier,
                                   dateTimeText(r.departedAt),
                                   r.remark};
        for (int c = 0; c < cells.size(); ++c) bills->setItem(i, c + 1, new QTableWidgetItem(cells[c]));
        consumption += r.consumption;
        due += r.due;
        discounts += r.discounts;
        owed += r.owed;
        // The repaid amount arrives as text and is shown as such, so it has to be parsed for the
        // total, unlike the other four sums.
        repaid += Money::parse(r.repaid);
    }
    billFooter->setText(QStringLiteral("记录数:") + QString::number(m_rows.size()) + QStringLiteral("    ")
                        + QStringList{sumText("消费金额:", consumption), sumText("应收金额:", due),
                                      sumText("优惠金额:", discounts), sumText("欠款金额:", owed),
                                      sumText("部分回款:", repaid)}
                              .join(QStringLiteral("    ")));
}

void DebtBillsWindow::showLines(int row)
{
    // The bill number comes from m_rows, not from the cell, so grid row and list index must match;
    // the grid must not be sorted on its own.
    if (row >= 0 && row < m_rows.size()) lines.show(m_session.db, m_rows[row].number);
}

void DebtBillsWindow::toggleTick(int row)
{
    if (row < 0 || row >= m_ticks.size()) return;
    // m_ticks is what tickedBills reads. The cell's text and check state are copies for display
    // and are updated after it.
    m_ticks[row] = !m_ticks[row];
    QTableWidgetItem* tick = bills->item(row, 0);
    tick->setText(m_ticks[row] ? QStringLiteral("1") : QStringLiteral("0"));
    tick->setCheckState(m_ticks[row] ? Qt::Checked : Qt::Unchecked);
}

QStringList DebtBillsWindow::tickedBills() const
{
    QStringList out;
    // value(i) gives false for an index beyond the list, so a missing flag counts as not ticked.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_ticks.value(i)) out << m_rows[i].number;
    return out;
}

void DebtBillsWindow::repayTicked()
{
    if (m_rows.isEmpty()) return;
    const QStringList ticked = tickedBills();
    if (ticked.isEmpty()) {
        showInfo(QStringLiteral("请先选中要进行结账的挂账单据!"));
        return;
    }
    auto* window = new RepaymentWindow(m_session, ticked, this);
    // A window that did not open is never shown, so nothing else would dispose of it before this
    // one closes.
    if (!window->opened()) {
        delete window;
        return;
    }
    bool repaid = false;
    // The outcome is copied while the window is finishing, so nothing has to touch it once
    // showModal returns. The lambda writes to a local variable by reference, which requires
    // showModal to block until the window is done.
    connect(window, &QDialog::finished, this, [&repaid, window] { repaid = window->repaid(); });
    showModal(window, m_services.openWindow);
    // Searching again brings in the new repaid amounts and drops the ticks. After a cancelled
    // repayment the list and its ticks stay, so the user can go on from there.
    if (repaid) search();
}

report::ReportData DebtBillsWindow::printData() const
{
    const auto moment = [](const QDateEdit* d, const QTimeEdit* t) {
        return d->date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + t->time().toString(QStringLiteral("HH:mm:ss"));
    };
    return debtListData(m_rows, moment(fromDate, fromTime), moment(toDate, toTime),
                        m_session.account.code + QStringLiteral(" | ") + m_session.account.name);
}

QString DebtBillsWindow::exportList()
{
    // An empty list returns before any file is asked for.
    if (m_rows.isEmpty()) return {};
    const QString offered = QStringLiteral("挂账单信息.xls");
    // the bills' columns without the tick, which is the list's own mark
    QList<int> columns;
    for (int c = 1; c < bills->columnCount(); ++c) columns << c;
    // The last list marks the amount columns, numbered as in the grid with the tick as 0: 4 is
    // 消费金额 and 8 is 部分回款.
    return exportModelAs(this, *bills->model(), m_chooseExportFile, offered, columns, {4, 5, 6, 7, 8});
}

bool DebtBillsWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool memberMode = searchModeBox && searchModeBox->currentIndex() == 1 && memberPanel && memberPanel->offered();
    if (watched == findEdit && event->type() == QEvent::MouseButtonDblClick && memberMode) {
        // click() works on a hidden button too, so this opens the panel even while the button is
        // not visible. The event then goes on to the box as usual.
        memberListButton->click();
    }
    if (watched == findEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // In member mode the Down key acts like Enter and moves into the panel; in the other modes
        // it is left to the box.
        const bool enter = isEnterPress(event) || (memberMode && key->key() == Qt::Key_Down);
        if (enter) {
            if (!memberMode) search();
            else memberPanel->enterFromBox();
            // Consumes the key, so the box does not handle the same press a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog would answer Enter by clicking its default button, which could start a repayment or an
// export from a stray key press. Swallowing it here prevents that.
void DebtBillsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter runs nothing of its own: the search box and grids handle it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk

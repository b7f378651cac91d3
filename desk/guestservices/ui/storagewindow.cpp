// The storage desk window.
#include "desk/guestservices/ui/storagewindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/domain/deskservices.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/guestservices/ui/belongingsdepositdialog.h"
#include "desk/guestservices/ui/goodsdepositdialog.h"
#include "desk/guestservices/ui/takeoutdialog.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

using namespace guestservices;

namespace {

// Builds a two-tab desk window and runs its searches, commands and exports. Each search reads its
// page's filter controls into a query, replaces the page's record list and then refills the table
// model in the same order, so a grid row number is also an index into the list. Commands look up
// the current grid row in that list, act through a dialog or a storage call, and search again to
// show the outcome. The pages must be built before the dates are set and the first searches run,
// because those use the controls and models directly.
QDateEdit* dateEdit(const char* name, QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

using F = ColumnFormat;
ColumnSpec col(const char* field, const char* caption, ColumnFormat format = F::Text)
{
    // Field names are plain ASCII, but the captions are Chinese UTF-8 literals and would come out
    // garbled if read as Latin-1.
    return {QLatin1String(field), QString::fromUtf8(caption), format};
}

// Only the caption of the date column depends on `open`. The order has to match the values that
// searchBelongings() puts in each row.
QList<ColumnSpec> belongingsColumns(bool open)
{
    return {col("voucher", "寄存单号"), col("cabinet", "寄存柜号"), col("guest", "客户姓名"), col("phone", "联系电话"),
            col("day", open ? "寄存日期" : "取走日期", F::Date), col("operator", "操作员"), col("remark", "备注")};
}
// Eleven columns, filled by position from the list built in searchGoods(). Adding or moving one
// here needs the same change there.
const QList<ColumnSpec> kGoodsColumns = {
    col("voucher", "寄存单号"),           col("cabinet", "寄存柜号"),         col("guest", "客户姓名"),
    col("phone", "联系电话"),             col("item", "商品名称"),            col("unit", "单位"),
    col("deposited", "寄存数量", F::Quantity), col("remaining", "剩余数量", F::Quantity),
    col("deposit_date", "寄存日期", F::Date),  col("expiry", "到期日期", F::Date), col("operator", "操作员")};
// Filled by position in showTakeOuts(), so both orders must stay the same.
const QList<ColumnSpec> kTakeOutColumns = {col("voucher", "寄存单号"), col("guest", "宾客姓名"),
                                           col("item", "商品名称"),    col("unit", "单位"),
                                           col("quantity", "取出数量", F::Quantity), col("day", "取出日期", F::Date),
                                           col("operator", "操作员")};

// Gives -1 when the grid has no current cell, which the callers' range checks turn away.
int currentRowOf(const QTableView* grid) { return grid->currentIndex().row(); }

// Whether the operator's storage rights hold "2" at `position` (from 1).
bool grants(const OperatorAccount& account, int position)
{
    // Positions count from 1 and mid() from 0. With rights "21", position 1 yields "2" and is
    // granted, while position 2 yields "1" and is not. A rights string that is too short yields an
    // empty piece, which counts as not granted.
    return operatorRights(account, QStringLiteral("kf_jcgl")).mid(position - 1, 1) == u"2";
}

} // namespace

// Both date ranges start as today only. Both searches run whatever the operator's rights are; the
// rights then decide which tabs remain.
StorageWindow::StorageWindow(Session& session, const DeskServices& services, QWidget* parent)
    : FormDialog(parent), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("TFwpjc"));
    setWindowTitle(QStringLiteral("寄存管理"));
    build();
    // The date edits have no change handler, so setting them starts no search; the two calls below
    // do that once.
    for (QDateEdit* d : {belongingsFromEdit, belongingsToEdit, goodsFromEdit, goodsToEdit}) d->setDate(Clock::today());
    searchBelongings();
    searchGoods();
    // each page only for its own right
    if (!grants(session.account, 1)) pages->removeTab(pages->indexOf(belongingsPage));
    // The index is looked up afresh because removing the first page moves this one from 1 to 0.
    // removeTab() does not delete the page, so its controls and models stay valid for the other
    // methods.
    if (!grants(session.account, 2)) pages->removeTab(pages->indexOf(goodsPage));
    if (pages->count()) pages->setCurrentIndex(0);
}

void StorageWindow::build()
{
    auto* root = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    root->addWidget(pages);
    belongingsPage = buildBelongingsPage();
    goodsPage = buildGoodsPage();
    pages->addTab(belongingsPage, QStringLiteral("随身物品寄存"));
    pages->addTab(goodsPage, QStringLiteral("商品寄存"));
}

QWidget* StorageWindow::buildBelongingsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabWp"));
    auto* v = new QVBoxLayout(page);
    auto* tools = new QHBoxLayout;
    v->addLayout(tools);
    depositBelongingsButton = namedButton("BtnWpcr", QStringLiteral("物品存入"), page);
    takeAwayBelongingsButton = namedButton("BtnWpqz", QStringLiteral("物品取走"), page);
    exportBelongingsButton = namedButton("BtnWpdc", QStringLiteral("导出XLS"), page);
    printBelongingsButton = namedButton("BtnPrint", QStringLiteral("打印"), page);
    printBelongingsButton->setEnabled(false);   // shown without an action
    for (QPushButton* b : {depositBelongingsButton, takeAwayBelongingsButton, exportBelongingsButton, printBelongingsButton}) tools->addWidget(b);
    tools->addStretch();

    auto* find = new QHBoxLayout;
    v->addLayout(find);
    belongingsFromEdit = dateEdit("DateBegin", page);
    belongingsToEdit = dateEdit("DateEnd", page);
    belongingsFindEdit = new QLineEdit(page);
    // Typing here does not search; Enter or the find button does. The goods page instead searches
    // on each change of its text.
    belongingsFindEdit->setObjectName(QStringLiteral("EtFind"));
    onEnter(belongingsFindEdit, [this] { searchBelongings(); });
    belongingsTypeCombo = new QComboBox(page);
    belongingsTypeCombo->setObjectName(QStringLiteral("CbxDjlx"));
    // The items go in before currentIndexChanged is connected below. The first item moves the
    // index from -1 to 0, and a connected handler would then use m_belongingsRows before it
    // exists. The order matters too: belongingsOpenFilter() takes index 0 as not yet taken away.
    belongingsTypeCombo->addItems({QStringLiteral("没有取走"), QStringLiteral("已经取走")});
    belongingsFindButton = new QToolButton(page);
    belongingsFindButton->setObjectName(QStringLiteral("BtnFind"));
    belongingsFindButton->setText(QStringLiteral("查询"));
    addPresetMenu(belongingsFindButton, allPresets(), [this](DatePreset p) { applyPreset(p); });
    find->addWidget(new QLabel(QStringLiteral("寄存日期"), page));
    find->addWidget(belongingsFromEdit);
    find->addWidget(new QLabel(QStringLiteral("至"), page));
    find->addWidget(belongingsToEdit);
    find->addWidget(new QLabel(QStringLiteral("查找内容"), page));
    find->addWidget(belongingsFindEdit);
    find->addWidget(new QLabel(QStringLiteral("过滤类型"), page));
    find->addWidget(belongingsTypeCombo);
    find->addWidget(belongingsFindButton);

    // Starts with the columns for open deposits, matching the combo's initial index 0.
    m_belongingsRows = new RowsModel(belongingsColumns(true), this);
    belongingsGrid = addListGrid(page, QStringLiteral("cxGridJcwp"), m_belongingsRows, false);
    v->addWidget(belongingsGrid);
    belongingsFooter = new QLabel(QStringLiteral("共0条记录"), page);
    belongingsFooter->setObjectName(QStringLiteral("belongingsFooter"));
    v->addWidget(belongingsFooter);

    connect(depositBelongingsButton, &QPushButton::clicked, this, &StorageWindow::depositBelongings);
    connect(takeAwayBelongingsButton, &QPushButton::clicked, this, &StorageWindow::takeAwayBelongings);
    connect(belongingsGrid, &QTableView::doubleClicked, this, &StorageWindow::takeAwayBelongings);
    connect(exportBelongingsButton, &QPushButton::clicked, this, [this] { exportBelongings(); });
    connect(belongingsFindButton, &QToolButton::clicked, this, [this] { searchBelongings(); });
    // The columns are switched before the search because the date caption differs between open and
    // taken-away deposits.
    connect(belongingsTypeCombo, &QComboBox::currentIndexChanged, this, [this] {
        m_belongingsRows->setColumns(belongingsColumns(belongingsOpenFilter()));
        searchBelongings();
    });
    return page;
}

QWidget* StorageWindow::buildGoodsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSp"));
    auto* v = new QVBoxLayout(page);
    auto* tools = new QHBoxLayout;
    v->addLayout(tools);
    depositGoodsButton = namedButton("BtnSpcr", QStringLiteral("商品存入"), page);
    takeOutGoodsButton = namedButton("BtnSpqc", QStringLiteral("商品取出"), page);
    exportGoodsButton = namedButton("BtnSpdc", QStringLiteral("导出XLS"), page);
    printGoodsButton = namedButton("BtnPrint2", QStringLiteral("打印"), page);
    printGoodsButton->setEnabled(false);   // shown without an action
    for (QPushButton* b : {depositGoodsButton, takeOutGoodsButton, exportGoodsButton, printGoodsButton}) tools->addWidget(b);
    tools->addStretch();

    auto* find = new QHBoxLayout;
    v->addLayout(find);
    goodsFromEdit = dateEdit("DateBegin2", page);
    goodsToEdit = dateEdit("DateEnd2", page);
    goodsFindEdit = new QLineEdit(page);
    goodsFindEdit->setObjectName(QStringLiteral("EtFind2"));
    goodsTypeCombo = new QComboBox(page);
    goodsTypeCombo->setObjectName(QStringLiteral("CBXgllx"));
    // The item order is part of the logic: searchGoods() casts the index straight to GoodsFilter,
    // so items and enumerators must be changed together.
    goodsTypeCombo->addItems({QStringLiteral("剩余寄存数量 > 0"), QStringLiteral("剩余寄存数量 = 0"),
                       QStringLiteral("到期的商品(提前七天)")});
    goodsFindButton = new QToolButton(page);
    goodsFindButton->setObjectName(QStringLiteral("BtnFind2"));
    goodsFindButton->setText(QStringLiteral("查询"));
    addPresetMenu(goodsFindButton, allPresets(), [this](DatePreset p) { applyPreset(p); });
    find->addWidget(new QLabel(QStringLiteral("寄存日期"), page));
    find->addWidget(goodsFromEdit);
    find->addWidget(new QLabel(QStringLiteral("至"), page));
    find->addWidget(goodsToEdit);
    find->addWidget(new QLabel(QStringLiteral("查找内容"), page));
    find->addWidget(goodsFindEdit);
    find->addWidget(new QLabel(QStringLiteral("过滤类型"), page));
    find->addWidget(goodsTypeCombo);
    find->addWidget(goodsFindButton);

    m_goodsRows = new RowsModel(kGoodsColumns, this);
    goodsGrid = addListGrid(page, QStringLiteral("cxGridJcxfxm"), m_goodsRows, false);
    // The stretch factors 3 and 2 share the spare height, giving this grid three fifths and the
    // take-out details below two fifths.
    v->addWidget(goodsGrid, 3);
    auto* title = new QLabel(QStringLiteral("【 寄存商品取出明细 】"), page);
    title->setObjectName(QStringLiteral("LblMx"));
    v->addWidget(title);
    m_takeOutRows = new RowsModel(kTakeOutColumns, this);
    takeOutGrid = addListGrid(page, QStringLiteral("cxGridJcxfxmMx"), m_takeOutRows, false);
    v->addWidget(takeOutGrid, 2);

    connect(depositGoodsButton, &QPushButton::clicked, this, &StorageWindow::depositGoods);
    connect(takeOutGoodsButton, &QPushButton::clicked, this, &StorageWindow::takeOutGoods);
    connect(goodsGrid, &QTableView::doubleClicked, this, &StorageWindow::takeOutGoods);
    // Only mouse clicks arrive here. Rows selected by code do not emit clicked(), which is why
    // searchGoods() calls showTakeOuts() itself.
    connect(goodsGrid, &QTableView::clicked, this, [this](const QModelIndex& at) { showTakeOuts(at.row()); });
    connect(exportGoodsButton, &QPushButton::clicked, this, [this] { exportGoods(); });
    connect(goodsFindButton, &QToolButton::clicked, this, [this] { searchGoods(); });
    // The lambda drops the signal's text on purpose. Connected directly, the typed text would
    // arrive as searchGoods()'s `focusKey` argument and be compared with row keys.
    connect(goodsFindEdit, &QLineEdit::textChanged, this, [this] { searchGoods(); });
    connect(goodsTypeCombo, &QComboBox::currentIndexChanged, this, [this] { searchGoods(); });
    return page;
}

bool StorageWindow::belongingsOpenFilter() const { return belongingsTypeCombo->currentIndex() == 0; }

void StorageWindow::searchBelongings(const QString& focusVoucher)
{
    BelongingsSearch s;
    s.from = belongingsFromEdit->date();
    s.to = belongingsToEdit->date();
    s.takenAway = !belongingsOpenFilter();
    s.text = belongingsFindEdit->text();
    try {
        // The qualifier is needed because the member function of the same name hides the storage
        // function. If the call throws, the assignment never happens, so m_belongings still
        // matches what the grid shows.
        m_belongings = guestservices::searchBelongings(m_session.db, s);
    } catch (const DbError&) {
        return;   // the list stays as it was
    }
    setRecords(*m_belongingsRows, m_belongings, [&s](const StoredRow& r) {
        // The taken-away list shows the day of removal, falling back to the deposit date when no
        // valid removal date is stored. Open deposits show the deposit date.
        const QDate day = s.takenAway && r.takenAwayDate.isValid() ? r.takenAwayDate : r.depositDate;
        return QVariantList{r.voucher, r.cabinet, r.guest, r.phone, day, r.operatorCode, r.remark};
    });
    // The first row is the default, and -1 means an empty list. With three rows and the wanted
    // voucher at index 2, focus ends at 2; a voucher that is not listed leaves it at 0. If several
    // rows share the voucher, the last one wins.
    int focus = m_belongings.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_belongings.size(); ++i)
        if (!focusVoucher.isEmpty() && m_belongings[i].voucher == focusVoucher) focus = i;
    if (focus >= 0) belongingsGrid->selectRow(focus);
    belongingsFooter->setText(QStringLiteral("共") + QString::number(m_belongings.size()) + QStringLiteral("条记录"));
}

// Refills the goods list and then the take-out details, so the lower grid follows the row that
// becomes current. On a database error it returns before touching either grid.
void StorageWindow::searchGoods(const QString& focusKey)
{
    GoodsSearch s;
    s.from = goodsFromEdit->date();
    s.to = goodsToEdit->date();
    s.filter = GoodsFilter(goodsTypeCombo->currentIndex());
    s.text = goodsFindEdit->text();
    // The search is handed the current day along with the filter, so it follows Clock instead of
    // the system date.
    s.today = Clock::today();
    try {
        m_goods = guestservices::searchGoods(m_session.db, s);
    } catch (const DbError&) {
        return;
    }
    setRecords(*m_goodsRows, m_goods, [](const StoredRow& r) {
        return QVariantList{r.voucher, r.cabinet, r.guest, r.phone, r.itemName, r.unit, quantityText(r.deposited),
                            quantityText(r.remaining), r.depositDate, r.expiry, r.operatorCode};
    });
    // The same fallback as in searchBelongings(): the wanted key if it is listed, otherwise the
    // first row, and -1 for an empty list.
    int focus = m_goods.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_goods.size(); ++i)
        if (!focusKey.isEmpty() && m_goods[i].key == focusKey) focus = i;
    if (focus >= 0) goodsGrid->selectRow(focus);
    // the take-outs of the first row, or of the row found again
    showTakeOuts(focusKey.isEmpty() ? (m_goods.isEmpty() ? -1 : 0) : focus);
}

// Shows the take-outs matching the voucher and item code of one goods row. Both are needed because
// a voucher alone does not name the item.
void StorageWindow::showTakeOuts(int goodsRow)
{
    // Any row outside m_goods, such as the -1 passed for an empty list, is accepted and queries
    // with an empty voucher and item code.
    const bool any = goodsRow >= 0 && goodsRow < m_goods.size();
    QList<TakeOutRecord> records;
    try {
        records = takeOutsOf(m_session.db, any ? m_goods[goodsRow].voucher : QString(),
                             any ? m_goods[goodsRow].itemCode : QString());
    } catch (const DbError&) {
        // On a database error the previous details stay in the grid.
        return;
    }
    setRecords(*m_takeOutRows, records, [](const TakeOutRecord& t) {
        return QVariantList{t.voucher, t.guest, t.itemName, t.unit, quantityText(t.quantity), t.date, t.operatorCode};
    });
}

// Both find buttons' menus lead here, so the visible page decides which date pair is set and which
// search runs.
void StorageWindow::applyPreset(DatePreset preset)
{
    const auto [from, to] = presetRange(preset, Clock::today());
    if (pages->currentWidget() == goodsPage) {
        goodsFromEdit->setDate(from);
        goodsToEdit->setDate(to);
        searchGoods();
    } else {
        belongingsFromEdit->setDate(from);
        belongingsToEdit->setDate(to);
        searchBelongings();
    }
}

// The result comes back through the dialog's signal, so it has to be connected before the dialog
// is shown. The new voucher is passed on and its row becomes current if the present filter lists
// it.
void StorageWindow::depositBelongings()
{
    auto* dialog = new BelongingsDepositDialog(m_session, this);
    connect(dialog, &BelongingsDepositDialog::deposited, this,
            [this](const QString& voucher) { searchBelongings(voucher); });
    showModal(dialog, m_services.openWindow);
}

void StorageWindow::takeAwayBelongings()
{
    const int row = currentRowOf(belongingsGrid);
    // Reached by the button and by a double click. While the list shows deposits already taken
    // away, both do nothing.
    if (!belongingsOpenFilter() || row < 0 || row >= m_belongings.size()) return;
    // A copy, because any search replaces m_belongings and a reference into it would not survive
    // one.
    const StoredRow r = m_belongings[row];
    if (!ShowMessageKind(QStringLiteral("a"),
                         QStringLiteral("确定要取走寄存单据 ") + r.voucher + QStringLiteral(" 中的物品吗？")))
        return;
    // The list is searched again after a refusal as well as after success, so the grid shows what
    // the database now holds.
    const StorageResult done = guestservices::takeAwayBelongings(m_session, r.key);
    if (!done.ok) showInfo(done.message);
    searchBelongings();
}

void StorageWindow::depositGoods()
{
    auto* dialog = new GoodsDepositDialog(m_session, this);
    connect(dialog, &GoodsDepositDialog::deposited, this, [this] { searchGoods(); });
    showModal(dialog, m_services.openWindow);
}

void StorageWindow::takeOutGoods()
{
    const int row = currentRowOf(goodsGrid);
    if (row < 0 || row >= m_goods.size()) return;
    const StoredRow r = m_goods[row];
    // Rows with nothing left can be current, for instance under the second filter, and are refused
    // before a dialog opens.
    if (r.remaining <= 0) {
        showInfo(storageMsg::AlreadyTaken);
        return;
    }
    auto* dialog = new TakeOutDialog(m_session, r, this);
    // The key comes back so that the same row is current again after a partial take-out. If the
    // row is no longer listed, the first one is chosen.
    connect(dialog, &TakeOutDialog::finishedWith, this, [this](const QString& key) { searchGoods(key); });
    showModal(dialog, m_services.openWindow);
}

// With no rows it returns an empty path before any file name is asked for. The offered name
// follows the current filter, as the date column's caption does.
QString StorageWindow::exportBelongings()
{
    if (m_belongingsRows->rowCount() == 0) return {};
    return exportModelAs(this, *m_belongingsRows, m_chooseFile,
                         belongingsOpenFilter() ? QStringLiteral("随身物品寄存信息.xls") : QStringLiteral("随身物品取走信息.xls"));
}

// Works like exportBelongings(), but also passes the model's number columns, since this list has
// quantities.
QString StorageWindow::exportGoods()
{
    if (m_goodsRows->rowCount() == 0) return {};
    return exportModelAs(this, *m_goodsRows, m_chooseFile, QStringLiteral("商品寄存信息.xls"), {},
                         m_goodsRows->numberColumns());
}

} // namespace lume::desk

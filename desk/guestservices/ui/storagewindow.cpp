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
    return {QLatin1String(field), QString::fromUtf8(caption), format};
}

QList<ColumnSpec> belongingsColumns(bool open)
{
    return {col("voucher", "寄存单号"), col("cabinet", "寄存柜号"), col("guest", "客户姓名"), col("phone", "联系电话"),
            col("day", open ? "寄存日期" : "取走日期", F::Date), col("operator", "操作员"), col("remark", "备注")};
}
const QList<ColumnSpec> kGoodsColumns = {
    col("voucher", "寄存单号"),           col("cabinet", "寄存柜号"),         col("guest", "客户姓名"),
    col("phone", "联系电话"),             col("item", "商品名称"),            col("unit", "单位"),
    col("deposited", "寄存数量", F::Quantity), col("remaining", "剩余数量", F::Quantity),
    col("deposit_date", "寄存日期", F::Date),  col("expiry", "到期日期", F::Date), col("operator", "操作员")};
const QList<ColumnSpec> kTakeOutColumns = {col("voucher", "寄存单号"), col("guest", "宾客姓名"),
                                           col("item", "商品名称"),    col("unit", "单位"),
                                           col("quantity", "取出数量", F::Quantity), col("day", "取出日期", F::Date),
                                           col("operator", "操作员")};

int currentRowOf(const QTableView* grid) { return grid->currentIndex().row(); }

// Whether the operator's storage rights hold "2" at `position` (from 1).
bool grants(const OperatorAccount& account, int position)
{
    return operatorRights(account, QStringLiteral("kf_jcgl")).mid(position - 1, 1) == u"2";
}

} // namespace

StorageWindow::StorageWindow(Session& session, const DeskServices& services, QWidget* parent)
    : FormDialog(parent), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("TFwpjc"));
    setWindowTitle(QStringLiteral("寄存管理"));
    build();
    for (QDateEdit* d : {DateBegin, DateEnd, DateBegin2, DateEnd2}) d->setDate(Clock::today());
    searchBelongings();
    searchGoods();
    // each page only for its own right
    if (!grants(session.account, 1)) pages->removeTab(pages->indexOf(TabWp));
    if (!grants(session.account, 2)) pages->removeTab(pages->indexOf(TabSp));
    if (pages->count()) pages->setCurrentIndex(0);
}

void StorageWindow::build()
{
    auto* root = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    root->addWidget(pages);
    TabWp = buildBelongingsPage();
    TabSp = buildGoodsPage();
    pages->addTab(TabWp, QStringLiteral("随身物品寄存"));
    pages->addTab(TabSp, QStringLiteral("商品寄存"));
}

QWidget* StorageWindow::buildBelongingsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabWp"));
    auto* v = new QVBoxLayout(page);
    auto* tools = new QHBoxLayout;
    v->addLayout(tools);
    BtnWpcr = namedButton("BtnWpcr", QStringLiteral("物品存入"), page);
    BtnWpqz = namedButton("BtnWpqz", QStringLiteral("物品取走"), page);
    BtnWpdc = namedButton("BtnWpdc", QStringLiteral("导出XLS"), page);
    BtnPrint = namedButton("BtnPrint", QStringLiteral("打印"), page);
    for (QPushButton* b : {BtnWpcr, BtnWpqz, BtnWpdc, BtnPrint}) tools->addWidget(b);
    tools->addStretch();

    auto* find = new QHBoxLayout;
    v->addLayout(find);
    DateBegin = dateEdit("DateBegin", page);
    DateEnd = dateEdit("DateEnd", page);
    EtFind = new QLineEdit(page);
    EtFind->setObjectName(QStringLiteral("EtFind"));
    onEnter(EtFind, [this] { searchBelongings(); });
    CbxDjlx = new QComboBox(page);
    CbxDjlx->setObjectName(QStringLiteral("CbxDjlx"));
    CbxDjlx->addItems({QStringLiteral("没有取走"), QStringLiteral("已经取走")});
    BtnFind = new QToolButton(page);
    BtnFind->setObjectName(QStringLiteral("BtnFind"));
    BtnFind->setText(QStringLiteral("查询"));
    addPresetMenu(BtnFind, allPresets(), [this](DatePreset p) { applyPreset(p); });
    find->addWidget(new QLabel(QStringLiteral("寄存日期"), page));
    find->addWidget(DateBegin);
    find->addWidget(new QLabel(QStringLiteral("至"), page));
    find->addWidget(DateEnd);
    find->addWidget(new QLabel(QStringLiteral("查找内容"), page));
    find->addWidget(EtFind);
    find->addWidget(new QLabel(QStringLiteral("过滤类型"), page));
    find->addWidget(CbxDjlx);
    find->addWidget(BtnFind);

    m_belongingsRows = new RowsModel(belongingsColumns(true), this);
    belongingsGrid = addListGrid(page, QStringLiteral("cxGridJcwp"), m_belongingsRows, false);
    v->addWidget(belongingsGrid);
    belongingsFooter = new QLabel(QStringLiteral("共0条记录"), page);
    belongingsFooter->setObjectName(QStringLiteral("belongingsFooter"));
    v->addWidget(belongingsFooter);

    connect(BtnWpcr, &QPushButton::clicked, this, &StorageWindow::depositBelongings);
    connect(BtnWpqz, &QPushButton::clicked, this, &StorageWindow::takeAwayBelongings);
    connect(belongingsGrid, &QTableView::doubleClicked, this, &StorageWindow::takeAwayBelongings);
    connect(BtnWpdc, &QPushButton::clicked, this, [this] { exportBelongings(); });
    connect(BtnFind, &QToolButton::clicked, this, [this] { searchBelongings(); });
    connect(CbxDjlx, &QComboBox::currentIndexChanged, this, [this] {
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
    BtnSpcr = namedButton("BtnSpcr", QStringLiteral("商品存入"), page);
    BtnSpqc = namedButton("BtnSpqc", QStringLiteral("商品取出"), page);
    BtnSpdc = namedButton("BtnSpdc", QStringLiteral("导出XLS"), page);
    BtnPrint2 = namedButton("BtnPrint2", QStringLiteral("打印"), page);
    for (QPushButton* b : {BtnSpcr, BtnSpqc, BtnSpdc, BtnPrint2}) tools->addWidget(b);
    tools->addStretch();

    auto* find = new QHBoxLayout;
    v->addLayout(find);
    DateBegin2 = dateEdit("DateBegin2", page);
    DateEnd2 = dateEdit("DateEnd2", page);
    EtFind2 = new QLineEdit(page);
    EtFind2->setObjectName(QStringLiteral("EtFind2"));
    CBXgllx = new QComboBox(page);
    CBXgllx->setObjectName(QStringLiteral("CBXgllx"));
    CBXgllx->addItems({QStringLiteral("剩余寄存数量 > 0"), QStringLiteral("剩余寄存数量 = 0"),
                       QStringLiteral("到期的商品(提前七天)")});
    BtnFind2 = new QToolButton(page);
    BtnFind2->setObjectName(QStringLiteral("BtnFind2"));
    BtnFind2->setText(QStringLiteral("查询"));
    addPresetMenu(BtnFind2, allPresets(), [this](DatePreset p) { applyPreset(p); });
    find->addWidget(new QLabel(QStringLiteral("寄存日期"), page));
    find->addWidget(DateBegin2);
    find->addWidget(new QLabel(QStringLiteral("至"), page));
    find->addWidget(DateEnd2);
    find->addWidget(new QLabel(QStringLiteral("查找内容"), page));
    find->addWidget(EtFind2);
    find->addWidget(new QLabel(QStringLiteral("过滤类型"), page));
    find->addWidget(CBXgllx);
    find->addWidget(BtnFind2);

    m_goodsRows = new RowsModel(kGoodsColumns, this);
    goodsGrid = addListGrid(page, QStringLiteral("cxGridJcxfxm"), m_goodsRows, false);
    v->addWidget(goodsGrid, 3);
    auto* title = new QLabel(QStringLiteral("【 寄存商品取出明细 】"), page);
    title->setObjectName(QStringLiteral("LblMx"));
    v->addWidget(title);
    m_takeOutRows = new RowsModel(kTakeOutColumns, this);
    takeOutGrid = addListGrid(page, QStringLiteral("cxGridJcxfxmMx"), m_takeOutRows, false);
    v->addWidget(takeOutGrid, 2);

    connect(BtnSpcr, &QPushButton::clicked, this, &StorageWindow::depositGoods);
    connect(BtnSpqc, &QPushButton::clicked, this, &StorageWindow::takeOutGoods);
    connect(goodsGrid, &QTableView::doubleClicked, this, &StorageWindow::takeOutGoods);
    connect(goodsGrid, &QTableView::clicked, this, [this](const QModelIndex& at) { showTakeOuts(at.row()); });
    connect(BtnSpdc, &QPushButton::clicked, this, [this] { exportGoods(); });
    connect(BtnFind2, &QToolButton::clicked, this, [this] { searchGoods(); });
    connect(EtFind2, &QLineEdit::textChanged, this, [this] { searchGoods(); });
    connect(CBXgllx, &QComboBox::currentIndexChanged, this, [this] { searchGoods(); });
    return page;
}

bool StorageWindow::belongingsOpenFilter() const { return CbxDjlx->currentIndex() == 0; }

void StorageWindow::searchBelongings(const QString& focusVoucher)
{
    BelongingsSearch s;
    s.from = DateBegin->date();
    s.to = DateEnd->date();
    s.takenAway = !belongingsOpenFilter();
    s.text = EtFind->text();
    try {
        m_belongings = guestservices::searchBelongings(m_session.db, s);
    } catch (const DbError&) {
        return;   // the list stays as it was
    }
    setRecords(*m_belongingsRows, m_belongings, [&s](const StoredRow& r) {
        const QDate day = s.takenAway && r.takenAwayDate.isValid() ? r.takenAwayDate : r.depositDate;
        return QVariantList{r.voucher, r.cabinet, r.guest, r.phone, day, r.operatorCode, r.remark};
    });
    int focus = m_belongings.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_belongings.size(); ++i)
        if (!focusVoucher.isEmpty() && m_belongings[i].voucher == focusVoucher) focus = i;
    if (focus >= 0) belongingsGrid->selectRow(focus);
    belongingsFooter->setText(QStringLiteral("共") + QString::number(m_belongings.size()) + QStringLiteral("条记录"));
}

void StorageWindow::searchGoods(const QString& focusKey)
{
    GoodsSearch s;
    s.from = DateBegin2->date();
    s.to = DateEnd2->date();
    s.filter = GoodsFilter(CBXgllx->currentIndex());
    s.text = EtFind2->text();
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
    int focus = m_goods.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_goods.size(); ++i)
        if (!focusKey.isEmpty() && m_goods[i].key == focusKey) focus = i;
    if (focus >= 0) goodsGrid->selectRow(focus);
    // the take-outs of the first row, or of the row found again
    showTakeOuts(focusKey.isEmpty() ? (m_goods.isEmpty() ? -1 : 0) : focus);
}

void StorageWindow::showTakeOuts(int goodsRow)
{
    const bool any = goodsRow >= 0 && goodsRow < m_goods.size();
    QList<TakeOutRecord> records;
    try {
        records = takeOutsOf(m_session.db, any ? m_goods[goodsRow].voucher : QString(),
                             any ? m_goods[goodsRow].itemCode : QString());
    } catch (const DbError&) {
        return;
    }
    setRecords(*m_takeOutRows, records, [](const TakeOutRecord& t) {
        return QVariantList{t.voucher, t.guest, t.itemName, t.unit, quantityText(t.quantity), t.date, t.operatorCode};
    });
}

void StorageWindow::applyPreset(DatePreset preset)
{
    const auto [from, to] = presetRange(preset, Clock::today());
    if (pages->currentWidget() == TabSp) {
        DateBegin2->setDate(from);
        DateEnd2->setDate(to);
        searchGoods();
    } else {
        DateBegin->setDate(from);
        DateEnd->setDate(to);
        searchBelongings();
    }
}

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
    if (!belongingsOpenFilter() || row < 0 || row >= m_belongings.size()) return;
    const StoredRow r = m_belongings[row];
    if (!ShowMessageKind(QStringLiteral("a"),
                         QStringLiteral("确定要取走寄存单据 ") + r.voucher + QStringLiteral(" 中的物品吗？")))
        return;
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
    if (r.remaining <= 0) {
        showInfo(storageMsg::AlreadyTaken);
        return;
    }
    auto* dialog = new TakeOutDialog(m_session, r, this);
    connect(dialog, &TakeOutDialog::finishedWith, this, [this](const QString& key) { searchGoods(key); });
    showModal(dialog, m_services.openWindow);
}

QString StorageWindow::exportBelongings()
{
    if (m_belongingsRows->rowCount() == 0) return {};
    return exportModelAs(this, *m_belongingsRows, m_chooseFile,
                         belongingsOpenFilter() ? QStringLiteral("随身物品寄存信息.xls") : QStringLiteral("随身物品取走信息.xls"));
}

QString StorageWindow::exportGoods()
{
    if (m_goodsRows->rowCount() == 0) return {};
    return exportModelAs(this, *m_goodsRows, m_chooseFile, QStringLiteral("商品寄存信息.xls"), {},
                         m_goodsRows->numberColumns());
}

} // namespace lume::desk

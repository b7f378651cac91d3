// Order entry window.
#include "desk/orders/ui/orderwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desk/domain/recipes.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/orders/addline.h"
#include "desk/orders/lineedits.h"
#include "desk/orders/servingstates.h"
#include "desk/orders/ui/linedialogs.h"
#include "desk/orders/ui/orderdialogs.h"
#include "desk/orders/ui/soldoutwindow.h"
#include "foundation/base/appdir.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"

namespace lume::desk::orders {

namespace {

// Runs the order entry dialog for one room: the left half lists what can be ordered, the right
// half the lines booked on the stay. Buttons, context menus and the keys caught by the event
// filter lead to the same command methods. A command that changes lines passes m_ctx to the
// ordering functions or to a dialog, then afterLineChange reads lines and totals back from the
// database, so the grids are not patched by hand. m_ctx is only partly filled by the constructor;
// loadAll completes it on the first show. However the dialog ends, done() settles the order before
// it closes.
const QColor kNewLineColour(244, 113, 4);

// The item has no owner until setItem hands it to a grid, which then deletes it.
QTableWidgetItem* cell(const QString& text) { return new QTableWidgetItem(text); }
QString tick(bool on) { return on ? QStringLiteral("√") : QString(); }

// Opened anew for each use, so loadAll and the checkbox handlers reach the same file without
// sharing an object.
IniFile orderIni() { return IniFile(appPath(QStringLiteral("kfOpen.ini"))); }

// Row r must show items[r]: addChosenItem takes the grid's current row as an index into the same
// list, so sorting or skipping rows here would book the wrong item.
void fillItems(QTableWidget* g, const QList<CatalogueItem>& items, CataloguePage page)
{
    // Holds back repainting until the rows are complete; the matching call at the end must be
    // reached on every path.
    g->setUpdatesEnabled(false);
    g->clearContents();
    g->setRowCount(items.size());
    for (int r = 0; r < items.size(); ++r) {
        const CatalogueItem& i = items[r];
        QStringList v;
        // The value order must match the column titles given in buildControls. The pages differ:
        // the unit comes before the price on the specials and recommended pages, but after it in
        // the catalogue.
        switch (page) {
        case CataloguePage::Specials:
            v = {i.code, i.name, i.unit, i.price.toString(), i.memberPrice.toString()};
            break;
        case CataloguePage::Recommended: v = {i.code, i.name, i.unit, i.price.toString()}; break;
        case CataloguePage::Catalogue: v = {i.code, i.name, i.price.toString(), i.unit, tick(i.package)}; break;
        }
        for (int c = 0; c < v.size(); ++c) g->setItem(r, c, cell(v[c]));
    }
    // With the first row current, F2 or Enter can add an item without a row being picked first. An
    // empty list has current row -1, which the add commands reject.
    if (!items.isEmpty()) g->setCurrentCell(0, 0);
    g->setUpdatesEnabled(true);
}

} // namespace

// Builds the controls but reads nothing from the database; that waits for showEvent. m_ctx keeps a
// pointer to the session, so the session must outlive the window.
OrderWindow::OrderWindow(Session& session, const DeskServices& services, const QString& room,
                         const QString& typeCode, const QString& typeName, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services), m_typeCode(typeCode)
{
    setObjectName(QStringLiteral("TFbkdd"));
    setWindowTitle(QStringLiteral("点单消费"));
    m_ctx.session = &session;
    m_ctx.room = room;
    m_ctx.typeName = typeName;
    buildControls();
    installEventFilter(this);
    // findChildren also returns nested widgets, but only those that exist now. This must therefore
    // follow buildControls, and a widget created later needs its own installEventFilter call to
    // take part in the window's keys.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Creates the controls, lays them out and connects them. Object names matter here: loadAll finds
// the title above the lines by its name, as no member holds it.
void OrderWindow::buildControls()
{
    // ---- left: the catalogue
    auto* left = new QWidget(this);
    auto* lv = new QVBoxLayout(left);
    auto* top = new QHBoxLayout;
    auto* findLabel = new QLabel(QStringLiteral("查找[&G]："), left);
    m_find = new QLineEdit(left);
    m_find->setObjectName(QStringLiteral("EtFind"));
    findLabel->setBuddy(m_find);
    m_quantity = new QLineEdit(QStringLiteral("1"), left);
    m_quantity->setObjectName(QStringLiteral("EtXfsl"));
    m_quantity->setMaximumWidth(60);
    // Limits the characters only: an empty box, "1.2.3" or "5-" still passes, so whoever receives
    // the text must parse and check it.
    m_quantity->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")),
                                                             m_quantity));
    auto* add = keyOnlyButton("BtnZjxf", QStringLiteral("增加[F2]"), left);
    m_treeButton = keyOnlyButton("BtnXmlx", QStringLiteral("所有项目类 ↓"), left);
    auto* hideTree = keyOnlyButton("BtnLx", QStringLiteral("隐藏类别"), left);
    auto* pageMenu = new QToolButton(left);
    pageMenu->setObjectName(QStringLiteral("MenuBtnCdtj"));
    pageMenu->setText(QStringLiteral("本店菜单"));
    pageMenu->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the button is made the menu's parent to have it deleted
    // along.
    auto* menu = new QMenu(pageMenu);
    QAction* menuPage = menu->addAction(QStringLiteral("本店可供项目"));
    QAction* specialsPage = menu->addAction(QStringLiteral("今日特价项目"));
    pageMenu->setMenu(menu);
    // the search on a row of its own, so it keeps room for what is typed
    m_find->setMinimumWidth(160);
    top->addWidget(findLabel);
    top->addWidget(m_find, 1);
    top->addWidget(new QLabel(QStringLiteral("数量："), left));
    top->addWidget(m_quantity);
    top->addWidget(add);
    lv->addLayout(top);
    auto* choose = new QHBoxLayout;
    choose->addWidget(m_treeButton);
    choose->addWidget(hideTree);
    choose->addWidget(pageMenu);
    choose->addStretch();
    lv->addLayout(choose);
    m_pageTitle = new QLabel(QStringLiteral("本店菜单"), left);
    m_pageTitle->setObjectName(QStringLiteral("LblCdtitle"));
    lv->addWidget(m_pageTitle);
    auto* body = new QHBoxLayout;
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("TreeCplx"));
    m_tree->setHeaderHidden(true);
    m_tree->setMaximumWidth(180);
    m_pages = new QStackedWidget(left);
    // These five titles are matched by position with the values fillItems builds for
    // CataloguePage::Catalogue; change both together.
    m_catalogue = orderGrid(m_pages, "GridCp", {QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                           QStringLiteral("单价"), QStringLiteral("单位"), QStringLiteral("套项")});
    m_specialsGrid = orderGrid(m_pages, "GridTj", {QStringLiteral("项目编码"), QStringLiteral("项目名称"),
                                              QStringLiteral("单位"), QStringLiteral("标准特价"),
                                              QStringLiteral("会员特价")});
    m_recommendedGrid = orderGrid(m_pages, "GridTj2", {QStringLiteral("项目编码"), QStringLiteral("项目名称"),
                                                  QStringLiteral("单位"), QStringLiteral("单价")});
    m_pages->addWidget(m_catalogue);
    m_pages->addWidget(m_specialsGrid);
    m_pages->addWidget(m_recommendedGrid);
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    lv->addLayout(body, 1);

    // ---- right: the stay's lines
    auto* right = new QWidget(this);
    auto* rv = new QVBoxLayout(right);
    auto* title = new QLabel(right);
    title->setObjectName(QStringLiteral("LblXfqd"));
    rv->addWidget(title);
    auto* lineTop = new QHBoxLayout;
    auto* find2Label = new QLabel(QStringLiteral("查找[&F]："), right);
    m_findLines = new QLineEdit(right);
    m_findLines->setObjectName(QStringLiteral("EtFind2"));
    m_findLines->setPlaceholderText(QStringLiteral("按项目简拼查找"));
    find2Label->setBuddy(m_findLines);
    lineTop->addWidget(find2Label);
    lineTop->addWidget(m_findLines);
    auto* note = keyOnlyButton("BtnBz", QStringLiteral("备注[F3]"), right);
    auto* staff = keyOnlyButton("BtnFws", QStringLiteral("下单员工"), right);
    m_takeBack = keyOnlyButton("BtnTc", QStringLiteral("退单[Del]"), right);
    m_gift = keyOnlyButton("BtnZc", QStringLiteral("赠单[F4]"), right);
    for (QPushButton* b : {note, staff, m_takeBack, m_gift}) lineTop->addWidget(b);
    rv->addLayout(lineTop);
    // Ten columns, filled by position in reloadLines. A column added or moved here must be moved
    // in the value list there as well.
    m_linesGrid = orderGrid(right, "GridLbxf",
                       {QStringLiteral("结"), QStringLiteral("项目名称"), QStringLiteral("单位"), QStringLiteral("数量"),
                        QStringLiteral("退量"), QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("赠送"),
                        QStringLiteral("套项"), QStringLiteral("项目小类")});
    m_linesGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    rv->addWidget(m_linesGrid, 1);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("点单数量："), right));
    m_count = new QLabel(QStringLiteral("0.00"), right);
    m_count->setObjectName(QStringLiteral("LblDdsl"));
    totals->addWidget(m_count);
    totals->addWidget(new QLabel(QStringLiteral("合计金额："), right));
    m_amount = new QLabel(QStringLiteral("0.00"), right);
    m_amount->setObjectName(QStringLiteral("LblXfje"));
    totals->addWidget(m_amount);
    m_showCategories = new QCheckBox(QStringLiteral("显示分类合计"), right);
    m_showCategories->setObjectName(QStringLiteral("CBXshowfl"));
    // A click on the box leaves the keyboard focus where it was, for example in the search field.
    m_showCategories->setFocusPolicy(Qt::NoFocus);
    totals->addWidget(m_showCategories);
    rv->addLayout(totals);
    m_categories = new QLineEdit(right);
    m_categories->setObjectName(QStringLiteral("MemoFl"));
    m_categories->setReadOnly(true);
    m_categories->hide();
    rv->addWidget(m_categories);

    // ---- bottom: the window's commands
    auto* bottom = new QHBoxLayout;
    auto* move = keyOnlyButton("Btnzt", QStringLiteral("转单[F5]"), this);
    auto* hold = keyOnlyButton("BtnGq", QStringLiteral("挂起[F11]"), this);
    auto* release = keyOnlyButton("BtnJg", QStringLiteral("解挂[F12]"), this);
    auto* hurry = keyOnlyButton("BtnCc", QStringLiteral("催打[F6]"), this);
    auto* missed = keyOnlyButton("BtnLddy", QStringLiteral("漏打[F7]"), this);
    missed->setToolTip(QStringLiteral("漏单打印"));
    auto* adHoc = keyOnlyButton("BtnLsc", QStringLiteral("临时项[F10]"), this);
    auto* soldOut = keyOnlyButton("BtnGqsz", QStringLiteral("沽清设置"), this);
    auto* checkout = keyOnlyButton("BtnJz", QStringLiteral("结账[F9]"), this);
    auto* keep = keyOnlyButton("BtnClose", QStringLiteral("落单[F8]"), this);
    auto* exit = keyOnlyButton("BtnExit", QStringLiteral("关闭[ESC]"), this);
    for (QPushButton* b : {move, hold, release, hurry, missed, adHoc, soldOut}) bottom->addWidget(b);
    bottom->addStretch();
    for (QPushButton* b : {checkout, keep, exit}) bottom->addWidget(b);
    // reached by keys only, or not at all here
    auto* plus = keyOnlyButton("BtnJia", QStringLiteral("数量加[+]"), this);
    auto* minus = keyOnlyButton("BtnJian", QStringLiteral("数量减[-]"), this);
    for (QPushButton* b : {plus, minus}) b->hide();
    // Stays hidden, yet its state counts: loadAll restores it from the ini file and
    // closeOrderWindow passes its inverse to closeOrder.
    m_noKitchen = new QCheckBox(QStringLiteral("本次新增菜品不打印到后厨"), this);
    m_noKitchen->setObjectName(QStringLiteral("CbxPrint"));
    m_noKitchen->hide();

    auto* main = new QVBoxLayout(this);
    auto* split = new QHBoxLayout;
    split->addWidget(left, 1);
    split->addWidget(right, 1);
    main->addLayout(split, 1);
    main->addLayout(bottom);

    // ---- wiring
    connect(add, &QPushButton::clicked, this, &OrderWindow::addChosenItem);
    connect(note, &QPushButton::clicked, this, &OrderWindow::editNote);
    connect(staff, &QPushButton::clicked, this, &OrderWindow::editStaff);
    connect(m_takeBack, &QPushButton::clicked, this, &OrderWindow::takeBackLine);
    connect(m_gift, &QPushButton::clicked, this, &OrderWindow::toggleGiftOfLine);
    connect(plus, &QPushButton::clicked, this, &OrderWindow::quantityPlus);
    connect(minus, &QPushButton::clicked, this, &OrderWindow::quantityMinus);
    connect(adHoc, &QPushButton::clicked, this, &OrderWindow::adHocItem);
    connect(soldOut, &QPushButton::clicked, this, &OrderWindow::soldOutItems);
    connect(move, &QPushButton::clicked, this, &OrderWindow::moveLinesToRoom);
    connect(hold, &QPushButton::clicked, this, &OrderWindow::holdLines);
    connect(release, &QPushButton::clicked, this, &OrderWindow::releaseHeldLines);
    connect(hurry, &QPushButton::clicked, this, &OrderWindow::hurryTicket);
    connect(missed, &QPushButton::clicked, this, &OrderWindow::missedTicket);
    // Uses clicked, which setChecked does not emit, so restoring the stored value in loadAll does
    // not write it back.
    connect(m_noKitchen, &QCheckBox::clicked, this, [](bool on) {
        orderIni().writeString(QStringLiteral("memory"), QStringLiteral("NoHcPrint"),
                              on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // the hold and release buttons' menus: one line or all of them at once
    for (auto [button, name, one, all, help] :
         std::initializer_list<std::tuple<QPushButton*, const char*, void (OrderWindow::*)(), void (OrderWindow::*)(),
                                          QString>>{
             {hold, "PopupMenuGq", &OrderWindow::holdChosenLine, &OrderWindow::holdAllNewLines, stateMsg::HoldHelp},
             {release, "PopupMenuJg", &OrderWindow::releaseChosenLine, &OrderWindow::releaseAllLines,
              stateMsg::ReleaseHelp}}) {
        // Worked out before the lambda below, which copies it along with the loop's other values;
        // the loop variables are gone by the time the menu is asked for.
        const bool holding = button == hold;
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& at) {
            QMenu m(this);
            m.setObjectName(QLatin1String(name));
            m.addAction(holding ? QStringLiteral("挂起选中") : QStringLiteral("解挂选中"), this, one);
            m.addAction(holding ? QStringLiteral("挂起全部") : QStringLiteral("解挂全部"), this, all);
            m.addAction(QStringLiteral("功能说明"), this, [help] { showInfo(help); });
            // exec() returns only when the menu has closed, so the menu can live on the stack.
            m.exec(button->mapToGlobal(at));
        });
    }
    connect(keep, &QPushButton::clicked, this, [this] { accept(); });
    // The flag must be set before accept(), because accept() runs done() at once and ends the
    // dialog.
    connect(checkout, &QPushButton::clicked, this, [this] {
        m_checkout = true;
        accept();
    });
    // Ends in done() with Rejected, which is what makes closeOrderWindow ask about the new lines.
    connect(exit, &QPushButton::clicked, this, [this] { reject(); });
    // Also fires when code clears the box, so m_find->clear() reloads the shown page by itself,
    // but only if there was text in it.
    connect(m_find, &QLineEdit::textChanged, this, [this] { reloadCatalogue(); });
    connect(m_findLines, &QLineEdit::textChanged, this, [this] {
        // Other methods clear this box too. While the focus is elsewhere the lines were last read
        // without the search text, or will be on the next reload, so no query is needed here.
        if (m_findLines->hasFocus()) reloadLines();
    });
    // A double click adds exactly one, whatever the quantity box held; F2 and Enter use the typed
    // quantity instead.
    connect(m_catalogue, &QTableWidget::cellDoubleClicked, this, [this] {
        m_quantity->setText(QStringLiteral("1"));
        addChosenItem();
    });
    // Does not fire during reloadLines, which blocks the grid's signals and calls lineChosen
    // itself.
    connect(m_linesGrid, &QTableWidget::itemSelectionChanged, this, &OrderWindow::lineChosen);
    connect(m_treeButton, &QPushButton::clicked, this, [this] {
        m_tree->setVisible(!m_tree->isVisible());
        if (m_tree->isVisible()) m_tree->setFocus();
    });
    connect(hideTree, &QPushButton::clicked, this, [this, hideTree] {
        const bool show = !m_tree->isVisible();
        m_tree->setVisible(show);
        hideTree->setText(show ? QStringLiteral("隐藏菜类") : QStringLiteral("显示菜类"));
        if (!show && m_tree->topLevelItemCount() > 0) m_tree->setCurrentItem(m_tree->topLevelItem(0));
    });
    // Only a click, or Enter through handleKey, applies a category; moving the highlight with the
    // arrow keys does not. The code and level come from the item data that fillCategoryTree
    // stored.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        m_nodeLevel = item->data(0, Qt::UserRole + 1).toInt();
        m_nodeCode = item->data(0, Qt::UserRole).toString();
        m_treeButton->setText(item->text(0) + QStringLiteral(" ↓"));
        reloadCatalogue();
    });
    // m_page and the visible page of m_pages have to change together: the commands pick grid and
    // list by m_page, while the user sees m_pages. m_page is set first because reloadCatalogue
    // reloads whichever page it names.
    connect(menuPage, &QAction::triggered, this, [this] {
        m_page = CataloguePage::Catalogue;
        m_pages->setCurrentWidget(m_catalogue);
        m_pageTitle->setText(QStringLiteral("本店菜单"));
        reloadCatalogue();
    });
    connect(specialsPage, &QAction::triggered, this, [this] {
        m_page = CataloguePage::Specials;
        m_pages->setCurrentWidget(m_specialsGrid);
        m_pageTitle->setText(QStringLiteral("今日特价菜单"));
        reloadCatalogue();
    });
    // Uses toggled so that setChecked in loadAll also shows or hides the category field.
    connect(m_showCategories, &QCheckBox::toggled, this, [this](bool on) {
        m_categories->setVisible(on);
        // While loadAll is still restoring the setting, m_loaded is false and nothing is written
        // back to the ini file.
        if (m_loaded)
            orderIni().writeString(QStringLiteral("memory"), QStringLiteral("YnDcShowfl"),
                                  on ? QStringLiteral("Y") : QStringLiteral("N"));
    });
    for (QTableWidget* g : {m_specialsGrid, m_recommendedGrid}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            QMenu m(this);
            m.setObjectName(QStringLiteral("PMcp"));
            m.addAction(QStringLiteral("增加项目"), this, &OrderWindow::addChosenItem);
            m.addAction(QStringLiteral("增加项目(数量)"), this, &OrderWindow::addChosenWithQuantity);
            // For a scroll area the requested position is relative to the viewport, not to the
            // grid with its header, so the viewport has to do the mapping.
            m.exec(g->viewport()->mapToGlobal(at));
        });
    }
    // The menu is built for the grid's current line; the click position only decides where it
    // opens.
    connect(m_linesGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const std::optional<OrderLine> line = currentLine();
        if (!line) return;
        QMenu m(this);
        m.setObjectName(QStringLiteral("PopupMenu1"));
        // Existing lines can be changed only if the option is 1; lines added since this opening
        // can be changed either way. This greys out entries, while the methods behind them run
        // their own checks, as keys reach them without the menu.
        const bool changeable = m_session.options.cyxtsz_jd_xgsl == 1 || line->isNewSince(m_ctx.openedAt);
        for (auto [text, run] : std::initializer_list<std::pair<QString, void (OrderWindow::*)()>>{
                 {QStringLiteral("数 量 加 [+]"), &OrderWindow::quantityPlus},
                 {QStringLiteral("数 量 减 [-]"), &OrderWindow::quantityMinus},
                 {QStringLiteral("修改数量 [/]"), &OrderWindow::quantityDialog}}) {
            QAction* a = m.addAction(text, this, run);
            a->setEnabled(changeable);
        }
        m.addSeparator();
        // The text alone differs. Both cases call takeBackLine, where takeBackMode decides whether
        // the line is deleted or returned.
        QAction* back = m.addAction(changeable ? QStringLiteral("删除此单") : QStringLiteral("消费退单"), this,
                                    &OrderWindow::takeBackLine);
        // The same condition as for the button in lineChosen: greyed out only when nothing is left
        // and the return flag is set. Quantity 0 without the flag stays enabled.
        back->setEnabled(line->quantity > 0 || !line->returnFlag);
        m.addAction(line->gift ? QStringLiteral("取消赠送") : QStringLiteral("顾客赠送"), this,
                    &OrderWindow::toggleGiftOfLine);
        m.addAction(QStringLiteral("备注说明"), this, &OrderWindow::editNote);
        m.addAction(QStringLiteral("下单员工"), this, &OrderWindow::editStaff);
        m.addSeparator();
        QMenu* states = m.addMenu(QStringLiteral("菜品状态"));
        states->setObjectName(QStringLiteral("MenuCpzt"));
        for (const QString& state : kKitchenStates)
            states->addAction(state, this, [this, state] { setChosenLineState(state); });
        states->addAction(QStringLiteral("状态说明"), this,
                          [] { showInfo(stateMsg::StatesHelp, stateMsg::StatesHelpCaption); });
        // Disabling the submenu's action greys out the whole submenu: a held line or one already
        // served gets no new kitchen state from here.
        states->menuAction()->setEnabled(!line->held() && line->state != serveState::Served);
        m.addAction(QStringLiteral("全单状态"), this, &OrderWindow::wholeOrderState);
        m.exec(m_linesGrid->viewport()->mapToGlobal(at));
    });
}

// Loads on the first show only. A second load would move openedAt forward, and lines added earlier
// in this opening would stop counting as new. m_loaded is set after loadAll because the category
// checkbox handler tests it to tell restoring from a user's change.
void OrderWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_loaded) return;
    loadAll();
    m_loaded = true;
}

void OrderWindow::loadAll()
{
    const IniFile ini = orderIni();
    m_showCategories->setChecked(ini.readString(QStringLiteral("memory"), QStringLiteral("YnDcShowfl"),
                                                QStringLiteral("N")) == u"Y");
    m_noKitchen->setChecked(ini.readString(QStringLiteral("memory"), QStringLiteral("NoHcPrint"),
                                           QStringLiteral("0")) == u"1");
    // Room and type name are read out of the old m_ctx while the new context is built; m_ctx is
    // replaced only afterwards.
    const OrderContext opened = openOrderContext(m_session, m_ctx.room, m_typeCode, m_ctx.typeName);
    m_ctx = opened;
    // Without a menu there is nothing to list. reloadPage makes the same test, so typing in the
    // search box later is harmless too.
    if (m_ctx.menuCode.isEmpty()) return;
    fillCategoryTree(m_tree, loadCategoryTree(m_session.db, QStringLiteral("所有项目")));
    if (m_tree->topLevelItemCount() > 0) m_tree->setCurrentItem(m_tree->topLevelItem(0));
    if (auto* title = findChild<QLabel*>(QStringLiteral("LblXfqd")))
        title->setText(m_ctx.typeName + QStringLiteral(" 消费清单"));
    // Without a stay the tree is filled but openedAt remains unset, and the add commands return at
    // once.
    if (!m_ctx.hasStay()) return;
    // lines ordered from this moment on are this opening's new lines
    const QDateTime now = Clock::now();
    // Cuts the time to the whole second and steps back 1 ms: 12:30:45.678 becomes 12:30:44.999. A
    // line stamped 12:30:45 without a fraction thus still lies after the opening. It must be set
    // before reloadLines, which colours the new lines by it.
    m_ctx.openedAt = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))
                         .addMSecs(-1);
    reloadLines();
    reloadTotals();
    // Fills this page's list and grid without showing it. Later calls of reloadCatalogue touch
    // only the page m_page names.
    reloadPage(CataloguePage::Specials);
    reloadPage(CataloguePage::Recommended);
    m_page = CataloguePage::Catalogue;
    m_pages->setCurrentWidget(m_catalogue);
    reloadCatalogue();
    m_find->setFocus();
    m_find->selectAll();
}

// The list behind shownGrid(). Both switch on m_page and must agree for every page, since a row of
// the one is used as an index into the other. The reference is to a member that reloadPage
// overwrites.
const QList<CatalogueItem>& OrderWindow::shownItems() const
{
    switch (m_page) {
    case CataloguePage::Specials: return m_specials;
    case CataloguePage::Recommended: return m_recommended;
    case CataloguePage::Catalogue: break;
    }
    return m_items;
}

QTableWidget* OrderWindow::shownGrid() const
{
    switch (m_page) {
    case CataloguePage::Specials: return m_specialsGrid;
    case CataloguePage::Recommended: return m_recommendedGrid;
    case CataloguePage::Catalogue: break;
    }
    return m_catalogue;
}

void OrderWindow::reloadCatalogue() { reloadPage(m_page); }

// Reads one page from the database into its list and grid, always as a pair. The search text
// applies to all three pages, the chosen category to the catalogue alone.
void OrderWindow::reloadPage(CataloguePage page)
{
    if (m_ctx.menuCode.isEmpty()) return;
    const QString search = m_find->text();
    switch (page) {
    case CataloguePage::Specials:
    case CataloguePage::Recommended: {
        // A reference, so the load below replaces the member list itself and both pages can share
        // this code.
        QList<CatalogueItem>& list = page == CataloguePage::Specials ? m_specials : m_recommended;
        list = loadCatalogue(m_session.db, m_ctx.menuCode, page, 2, kAllCategories, search);
        fillItems(page == CataloguePage::Specials ? m_specialsGrid : m_recommendedGrid, list, page);
        break;
    }
    case CataloguePage::Catalogue:
        m_items = loadCatalogue(m_session.db, m_ctx.menuCode, page, m_nodeLevel, m_nodeCode, search);
        fillItems(m_catalogue, m_items, page);
        break;
    }
}

// Rereads the lines and selects the one with selectKey; an empty key keeps the present selection.
// If the wanted line is gone, the first row is chosen.
void OrderWindow::reloadLines(const QString& selectKey)
{
    // Has to be read before m_lines is replaced: currentLine indexes m_lines by the grid's row,
    // and afterwards that row may hold another line.
    const QString keep = selectKey.isEmpty() && currentLine() ? currentLine()->key : selectKey;
    // The line search counts only while its box has the focus. A reload started from elsewhere
    // shows all lines, even if text is still in the box.
    m_lines = loadStayLines(m_session.db, m_ctx.stayKey, m_findLines->hasFocus() ? m_findLines->text() : QString());
    QTableWidget* g = m_linesGrid;
    // Stops lineChosen from running while the rows are being rebuilt.
    g->blockSignals(true);
    g->clearContents();
    g->setRowCount(m_lines.size());
    int select = m_lines.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_lines.size(); ++r) {
        const OrderLine& l = m_lines[r];
        const QStringList v = {tick(l.settled), l.name, l.unit, shortQuantityText(l.quantity),
                               shortQuantityText(l.returned), l.price.toString(), l.amount.toString(),
                               tick(l.gift), tick(l.package), l.categoryName};
        // Without a valid openedAt, no line is coloured as new.
        const bool fresh = l.isNewSince(m_ctx.openedAt) && m_ctx.openedAt.isValid();
        for (int c = 0; c < v.size(); ++c) {
            QTableWidgetItem* it = cell(v[c]);
            if (fresh) it->setForeground(kNewLineColour);
            if (c == 0) it->setData(Qt::UserRole, l.key);
            g->setItem(r, c, it);
        }
        if (l.key == keep) select = r;
    }
    if (select >= 0) g->setCurrentCell(select, 1);
    g->blockSignals(false);
    // Stands in for the blocked selection signal, so the button texts fit the line now selected.
    lineChosen();
}

// Takes the stay key and no search text, so the totals cover the stay even when the grid shows a
// filtered part of it.
void OrderWindow::reloadTotals()
{
    const OrderTotals t = loadTotals(m_session.db, m_ctx.stayKey);
    m_count->setText(t.quantity);
    m_amount->setText(t.amount);
    m_categories->setText(t.perCategory);
    // Shows the beginning of the text; after setText the cursor is at the end, and a long text
    // would be scrolled there.
    m_categories->setCursorPosition(0);
}

// Returns a copy, so a command can go on using the line after a dialog or a reload has replaced
// m_lines. Empty when no row is current.
std::optional<OrderLine> OrderWindow::currentLine() const
{
    const int r = m_linesGrid->currentRow();
    if (r < 0 || r >= m_lines.size()) return std::nullopt;
    return m_lines[r];
}

// With no current line the buttons keep their last text and state; the commands behind them test
// for a line themselves.
void OrderWindow::lineChosen()
{
    const std::optional<OrderLine> l = currentLine();
    if (!l) return;
    m_gift->setText(l->gift ? QStringLiteral("不赠[F4]") : QStringLiteral("赠单[F4]"));
    m_takeBack->setText(l->isNewSince(m_ctx.openedAt) ? QStringLiteral("删除[Del]") : QStringLiteral("退单[Del]"));
    // A line with quantity 0 and the return flag set has nothing left to take back.
    m_takeBack->setEnabled(!(l->quantity <= 0 && l->returnFlag));
}

// To be called after a successful change. An empty key keeps the selected line, or falls back to
// the first row if that line no longer exists.
void OrderWindow::afterLineChange(const QString& key)
{
    reloadLines(key);
    reloadTotals();
}

// Books the current row of the shown page with the text of the quantity box. addLine makes the
// decision and calls back for a price when it needs one; its result says where the focus should go
// if nothing was added.
void OrderWindow::addChosenItem()
{
    if (!m_ctx.hasStay()) return;
    QTableWidget* g = shownGrid();
    const QList<CatalogueItem>& items = shownItems();
    const int r = g->currentRow();
    if (r < 0 || r >= items.size()) return;
    // Copied because items refers to the live list, which is replaced whenever the page reloads,
    // and clearing the search box below does that.
    const CatalogueItem chosen = items[r];
    const AddResult res = addLine(m_ctx, chosen, m_page, m_quantity->text(),
                                  [this](const CatalogueItem& item, const QString& quantity) {
                                      MarketPriceDialog d(item, quantity, this);
                                      d.exec();
                                      // Empty when the dialog was cancelled.
                                      return d.answer();
                                  });
    if (!res.added) {
        if (res.focus == AddFocus::SearchBox) {
            // The search text stays for another try unless the item is sold out or addLine named a
            // line although it added none.
            if (chosen.soldOut || !res.lineKey.isEmpty()) m_find->clear();
            m_find->setFocus();
        } else {
            m_quantity->setFocus();
            if (res.focus == AddFocus::SelectQuantity) m_quantity->selectAll();
        }
        return;
    }
    m_find->clear();
    // Moving the focus here before the reload matters: reloadLines then ignores the line search,
    // so the new line is in the grid and can be selected.
    m_find->setFocus();
    afterLineChange(res.lineKey);
}

// Asks for the quantity, puts it into the quantity box and leaves the booking to addChosenItem,
// which reads both the box and the current row again. The row must therefore not change in
// between.
void OrderWindow::addChosenWithQuantity()
{
    if (!m_ctx.hasStay()) return;
    const QList<CatalogueItem>& items = shownItems();
    const int r = shownGrid()->currentRow();
    if (r < 0 || r >= items.size()) return;
    const CatalogueItem chosen = items[r];
    // the market-price dialog asks the quantity itself
    if (chosen.marketPrice) {
        addChosenItem();
        return;
    }
    MarketPriceDialog d(chosen.name, chosen.price, this);
    d.exec();
    if (!d.quantityText()) return;
    m_quantity->setText(*d.quantityText());
    addChosenItem();
}

// Deletes or returns the current line, as takeBackMode decides; no mode means stop. Only a return
// asks for quantity and reason, so for a deletion takeBack receives the default answer.
void OrderWindow::takeBackLine()
{
    const std::optional<OrderLine> line = currentLine();
    if (!line) return;
    const std::optional<TakeBack> mode = takeBackMode(m_ctx, *line);
    if (!mode) return;
    ReturnAnswer answer;
    if (*mode == TakeBack::Return) {
        ReturnDialog d(m_session.db, line->name, line->returnable(), this);
        d.exec();
        // If the focus is back in the line search, this reloads the grid; line is a copy and keeps
        // its values.
        m_findLines->clear();
        answer = d.answer();
        // A cancelled dialog answers with quantity 0.
        if (answer.quantity <= 0) return;
    }
    if (!takeBack(m_ctx, *line, *mode, answer)) return;
    // After a single return the line is selected again by its key. After a deletion or a return of
    // the whole order the empty key is passed, as the line may be gone.
    afterLineChange(*mode == TakeBack::Return && !answer.wholeOrder ? line->key : QString());
}

void OrderWindow::toggleGiftOfLine()
{
    const std::optional<OrderLine> line = currentLine();
    if (!line || !toggleGift(m_ctx, *line)) return;
    afterLineChange(line->key);
    // Comes after the reload on purpose: if the focus is in the line search, clearing it reloads
    // all lines and keeps the line just selected.
    m_findLines->clear();
}

void OrderWindow::quantityStep(bool plus)
{
    const std::optional<OrderLine> line = currentLine();
    if (!line) return;
    // The check may redirect the command: takeBackLine then does its own checks and its own
    // reload, so nothing may follow it here.
    switch (checkQuantityCommand(m_ctx, *line, plus ? QuantityCommand::Plus : QuantityCommand::Minus)) {
    case QuantityNext::Stop: return;
    case QuantityNext::TakeBackInstead: takeBackLine(); return;
    case QuantityNext::Change: break;
    }
    // Quantities are counted in thousandths, so 1000 is one unit.
    if (changeQuantity(m_ctx, *line, plus ? 1000 : -1000)) afterLineChange(line->key);
}

void OrderWindow::quantityPlus() { quantityStep(true); }
void OrderWindow::quantityMinus() { quantityStep(false); }

void OrderWindow::quantityDialog()
{
    const std::optional<OrderLine> line = currentLine();
    // Unlike the plus and minus commands, a redirect to taking back also ends here; only Change
    // opens the dialog.
    if (!line || checkQuantityCommand(m_ctx, *line, QuantityCommand::Dialog) != QuantityNext::Change) return;
    QuantityDialog d(*line, this);
    d.exec();
    // The dialog gives the difference, not the new quantity: from 2 to 5 is 3000, from 5 to 2 is
    // -3000. A cancelled dialog or an unchanged quantity writes nothing.
    if (d.delta() && *d.delta() != 0 && changeQuantity(m_ctx, *line, *d.delta())) afterLineChange(line->key);
}

void OrderWindow::editNote()
{
    const std::optional<OrderLine> line = currentLine();
    if (!line || !mayAnnotate(*line, LineField::Note)) return;
    LineFieldDialog d(m_session.db, *line, m_ctx.stayKey, LineField::Note, this);
    // No write call is made here; Accepted only means that lines and totals have to be read again.
    if (d.exec() == QDialog::Accepted) afterLineChange(line->key);
    m_findLines->clear();
}

void OrderWindow::editStaff()
{
    const std::optional<OrderLine> line = currentLine();
    if (!line || !mayAnnotate(*line, LineField::Staff)) return;
    LineFieldDialog d(m_session.db, *line, m_ctx.stayKey, LineField::Staff, this);
    if (d.exec() == QDialog::Accepted) afterLineChange(line->key);
    m_findLines->clear();
}

void OrderWindow::adHocItem()
{
    if (!m_ctx.hasStay() || !checkRight(m_session.account, GuardedAction::AdHocItem)) return;
    AdHocDialog d(m_ctx, this);
    d.exec();
    // The empty key leaves the selection on the line that was current before.
    if (d.added()) afterLineChange(QString());
}

void OrderWindow::soldOutItems()
{
    if (!checkRight(m_session.account, GuardedAction::SoldOutItems)) return;
    SoldOutWindow w(m_session.db, this);
    w.exec();
    // The loaded items carry a soldOut mark that addChosenItem reads, so they are reread after the
    // sold-out window closes.
    reloadCatalogue();
}

// Enter in the search box: a single match is added at once. With several, the focus moves to the
// grid, where the first row is current and another Enter adds it. With none, the text is selected
// so that typing replaces it.
void OrderWindow::searchEnter()
{
    const int rows = shownItems().size();
    if (rows == 1) {
        shownGrid()->setCurrentCell(0, 0);
        addChosenItem();
    } else if (rows > 1) {
        shownGrid()->setFocus();
    } else {
        m_find->selectAll();
    }
}

// Returns true to swallow the key, false to let the control have it. As this runs before the
// focused control, a key handled here cannot be typed into a field unless its case makes an
// exception.
bool OrderWindow::handleKey(QObject* watched, int key, Qt::KeyboardModifiers mods)
{
    const bool keypad = mods & Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_F2: addChosenItem(); return true;
    case Qt::Key_F3: editNote(); return true;
    case Qt::Key_F4: toggleGiftOfLine(); return true;
    case Qt::Key_F8: accept(); return true;
    case Qt::Key_F9:
        m_checkout = true;
        accept();
        return true;
    case Qt::Key_F5: moveLinesToRoom(); return true;
    case Qt::Key_F10: adHocItem(); return true;
    case Qt::Key_Asterisk:
        // Only the keypad's asterisk opens the hold dialog; the one on the main keys remains
        // typable.
        if (!keypad) return false;
        holdLines();
        return true;
    case Qt::Key_Escape: reject(); return true;
    // Also taken while a text field has the focus, the quantity box included.
    case Qt::Key_Plus: quantityPlus(); return true;
    case Qt::Key_Minus:
        if (watched == m_quantity) return false;   // the quantity box takes a sign
        quantityMinus();
        return true;
    case Qt::Key_Slash: quantityDialog(); return true;
    case Qt::Key_Equal: return watched == m_find;   // dropped by the search box
    case Qt::Key_Period:
        // The keypad's point doubles as Delete. With "1" in the quantity box it types a point; in
        // an empty field it takes back the current line.
        if (!keypad) return false;
        [[fallthrough]];
    case Qt::Key_Delete: {
        // while typing in a field, Delete edits the text
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !edit->text().isEmpty()) return false;
        takeBackLine();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == m_find) {
            searchEnter();
            return true;
        }
        if (watched == m_catalogue || watched == m_specialsGrid || watched == m_recommendedGrid) {
            addChosenItem();
            return true;
        }
        if (watched == m_findLines) {
            if (!m_lines.isEmpty()) m_linesGrid->setFocus();
            return true;
        }
        if (watched == m_tree) {
            // Sends the signal a mouse click would send, so the category is applied by the one
            // handler connected in buildControls.
            if (QTreeWidgetItem* item = m_tree->currentItem()) emit m_tree->itemClicked(item, 0);
            return true;
        }
        return false;
    default: return false;
    }
}

// Sees key presses for the window and the widgets it watches. A key that neither handleKey nor the
// control accepts is offered to the parent widget, so handleKey can meet the same key again with
// another watched object.
bool OrderWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (handleKey(watched, k->key(), k->modifiers())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void OrderWindow::moveLinesToRoom()
{
    if (m_lines.isEmpty() || !checkRight(m_session.account, GuardedAction::TransferLine)) return;
    MoveLinesDialog d(m_ctx, this);
    // If load() returns false the dialog is not shown and nothing is refreshed.
    if (!d.load()) return;
    d.exec();
    if (d.moved()) afterLineChange(QString());
    // Runs after the dialog has been open, even if no line was moved.
    m_services.refresh();
}

void OrderWindow::holdLines()
{
    if (m_lines.isEmpty()) return;
    HoldDialog d(m_ctx, HoldDialog::Mode::Hold, this);
    if (!d.load()) return;
    d.exec();
    // HoldDialog's result is not looked at: the lines are reread even after a cancel.
    afterLineChange(QString());
}

void OrderWindow::releaseHeldLines()
{
    if (m_lines.isEmpty()) return;
    HoldDialog d(m_ctx, HoldDialog::Mode::Release, this);
    if (!d.load()) return;
    d.exec();
    afterLineChange(QString());
}

// Shared by both kinds, which therefore need the same HurryTicket right. The lines are not reread
// afterwards.
void OrderWindow::ticket(TicketKind kind)
{
    if (m_lines.isEmpty() || !checkRight(m_session.account, GuardedAction::HurryTicket)) return;
    TicketDialog d(m_ctx, kind, this);
    if (!d.load()) return;
    d.exec();
}

void OrderWindow::hurryTicket() { ticket(TicketKind::Hurry); }
void OrderWindow::missedTicket() { ticket(TicketKind::Missed); }

void OrderWindow::wholeOrderState()
{
    if (m_lines.isEmpty()) return;
    KitchenStateDialog d(m_ctx, this);
    d.exec();
    afterLineChange(QString());
}

void OrderWindow::setChosenLineState(const QString& state)
{
    const std::optional<OrderLine> line = currentLine();
    if (!line) return;
    // The result is not tested; the reload shows whatever state the line has now.
    setLineState(m_ctx, *line, state);
    afterLineChange(line->key);
}

void OrderWindow::holdChosenLine()
{
    const std::optional<OrderLine> line = currentLine();
    // The reload is skipped when holdLine reports that it did nothing.
    if (line && holdLine(m_ctx, *line)) afterLineChange(line->key);
}

void OrderWindow::holdAllNewLines()
{
    if (m_lines.isEmpty()) return;
    holdAllNew(m_ctx);
    afterLineChange(QString());
}

void OrderWindow::releaseChosenLine()
{
    const std::optional<OrderLine> line = currentLine();
    if (line && releaseLine(m_ctx, *line)) afterLineChange(line->key);
}

void OrderWindow::releaseAllLines()
{
    if (m_lines.isEmpty()) return;
    releaseAllHeld(m_ctx);
    afterLineChange(QString());
}

// Settles the order when the window ends. Lines are booked as soon as they are added, so leaving
// without keeping them means undoing them. The question decides only about the new lines: whatever
// the answer, the order is closed and the window goes.
void OrderWindow::closeOrderWindow(bool keep)
{
    if (!m_ctx.hasStay()) return;
    if (!keep) {
        const QList<OrderLine> fresh = newLinesOfOpening(m_ctx);
        // Asks only if this opening added lines, and undoes them only on a no.
        if (!fresh.isEmpty() && !askYesNo(kitchenMsg::AskKeep)) undoNewLines(m_ctx, fresh);
    }
    // Runs after any undo, so lines taken out are already gone when the order is closed. The
    // second argument is true unless the hidden checkbox is ticked.
    closeOrder(m_ctx, !m_noKitchen->isChecked());
    m_services.refresh();
}

// accept(), reject() and the title bar's close button all end here, so the order is settled on
// each of these ways out. It has to happen before QDialog::done, while the window is still open to
// carry the question.
void OrderWindow::done(int r)
{
    closeOrderWindow(r == QDialog::Accepted);
    QDialog::done(r);
}

} // namespace lume::desk::orders

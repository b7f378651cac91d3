// Menus page and menu dialog.
#include "settings/catalogue/ui/menuspage.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "settings/catalogue/cataloguelists.h"
#include "settings/catalogue/ui/notice.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace cat = hotel::catalogue;

namespace {
// Depth of a tree node: 0 for a major category, 1 for a minor one, 2 for an item. The item code
// sits in Qt::UserRole, so the depth takes the next role. tickItem and addTicked test for 2 to
// pass over the category nodes.
constexpr int kLevel = Qt::UserRole + 1;
// Column 3 is the standard price and column 4 the member price. applySearch makes the columns
// below 3 read-only and priceEdited ignores them, so this number must follow the order of the
// grid's header labels.
constexpr int kPriceColumn = 3;
} // namespace

// ---- Menu dialog -----------------------------------------------------------------

MenuDialog::MenuDialog(SettingsSession& session, const QString& code, const QString& name, const QString& description,
                       QWidget* parent)
    : RecordDialog(parent), m_session(session), m_adding(code.isEmpty())
{
    // An empty code means a new menu, and m_adding then steers the title, the code field, the
    // loading and the save. The widgets come first, then the lines, then the tree and the grid
    // that depend on them.
    setObjectName(QStringLiteral("TFzjcp"));
    setWindowTitle(m_adding ? QStringLiteral("增加菜单") : QStringLiteral("修改菜单"));
    auto* root = new QHBoxLayout(this);
    auto* left = new QGroupBox(QStringLiteral("项目信息"), this);
    auto* leftLayout = new QVBoxLayout(left);
    tree = new QTreeWidget(left);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    leftLayout->addWidget(tree, 1);
    addButton = namedButton("BtnAdd", QStringLiteral("添加到当前菜单 >"), left);
    leftLayout->addWidget(addButton);
    root->addWidget(left, 1);

    auto* right = new QVBoxLayout;
    auto* top = new QGridLayout;
    codeEdit = new QLineEdit(code, this);
    codeEdit->setObjectName(QStringLiteral("EtCpbh"));
    // The code identifies an existing menu, so it can be typed for a new one but not changed
    // afterwards.
    codeEdit->setEnabled(m_adding);
    nameEdit = new QLineEdit(name, this);
    nameEdit->setObjectName(QStringLiteral("EtCpmc"));
    descriptionEdit = new QLineEdit(description, this);
    descriptionEdit->setObjectName(QStringLiteral("EtMS"));
    planBox = new QComboBox(this);
    planBox->setObjectName(QStringLiteral("CBdzfa"));
    planBox->addItem(QStringLiteral("无"));
    planBox->hide();   // a menu names no plan of its own
    top->addWidget(new QLabel(QStringLiteral("菜单编号"), this), 0, 0);
    top->addWidget(codeEdit, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("菜单名称"), this), 0, 2);
    top->addWidget(nameEdit, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("菜单描述"), this), 1, 0);
    top->addWidget(descriptionEdit, 1, 1, 1, 3);
    right->addLayout(top);
    auto* tools = new QHBoxLayout;
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("EtFind"));
    searchEdit->setPlaceholderText(QStringLiteral("请输入项目编码查询"));
    tools->addWidget(searchEdit);
    tools->addWidget(new QLabel(QStringLiteral("提示：价格可以在下表中直接修改！"), this));
    removeButton = namedButton("BtnDelOne", QStringLiteral("单个删除"), this);
    removeAllButton = namedButton("BtnDelAll", QStringLiteral("全部删除"), this);
    tools->addWidget(removeButton);
    tools->addWidget(removeAllButton);
    right->addLayout(tools);
    auto* group = new QGroupBox(QStringLiteral("菜单信息"), this);
    auto* groupLayout = new QVBoxLayout(group);
    grid = new QTableWidget(0, 5, group);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setHorizontalHeaderLabels({QStringLiteral("项目类型"), QStringLiteral("项目编号"), QStringLiteral("项目名称"),
                                     QStringLiteral("标准价"), QStringLiteral("会员价")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    groupLayout->addWidget(grid, 1);
    countLabel = new QLabel(QStringLiteral("0"), group);
    countLabel->setObjectName(QStringLiteral("LblCount"));
    groupLayout->addWidget(countLabel);
    right->addWidget(group, 1);
    addOkCancel(right, "BtnOK", QStringLiteral("确定[F9]"), "BtnCancel");
    root->addLayout(right, 2);
    resize(900, 560);

    if (!m_adding) {
        try {
            // Two reads serve two ends. These rows stay untouched in m_loaded and go back to
            // saveMenu, while menuLinesShown supplies the names and categories the grid displays.
            // For a new menu neither is read and m_loaded stays empty.
            m_loaded = cat::menuLinesAsLoaded(session.db, code);
            const ResultRows rows = menuLinesShown(session.db, code);
            for (const cat::MenuLine& l : cat::menuLines(m_loaded)) {
                // Name and category start empty, so a line that finds no matching row below is
                // still kept, with blank texts, and is not lost at the save.
                Shown s{l, {}, {}, {}};
                for (int i = 0; i < rows.size(); ++i)
                    if (rows.text(i, QStringLiteral("Cpxxmx_xh")) == l.key) {
                        s.name = rows.text(i, QStringLiteral("cpzl_mc")).trimmed();
                        s.category = rows.text(i, QStringLiteral("cpxl_mc")).trimmed();
                        s.categoryCode = rows.text(i, QStringLiteral("cpxl_bh")).trimmed();
                    }
                m_lines << s;
            }
            // Sorted by category code, then item code. Both are compared as text, so "10" stands
            // before "9". addTicked sorts by the same rule, which puts added lines among the
            // loaded ones.
            std::stable_sort(m_lines.begin(), m_lines.end(), [](const Shown& a, const Shown& b) {
                return a.categoryCode != b.categoryCode ? a.categoryCode < b.categoryCode : a.line.item < b.line.item;
            });
        } catch (const DbError& e) {
            showFailure(e, kReadFailed);
        }
    }
    // The lines must be in m_lines by now: buildTree leaves out the items already on the menu, and
    // applySearch fills the grid from them.
    buildTree();
    applySearch();

    connect(addButton, &QPushButton::clicked, this, &MenuDialog::addTicked);
    connect(removeButton, &QPushButton::clicked, this, &MenuDialog::removeCurrent);
    connect(removeAllButton, &QPushButton::clicked, this, &MenuDialog::removeAll);
    connect(searchEdit, &QLineEdit::textChanged, this, &MenuDialog::applySearch);
    // cellChanged is also emitted when code fills a cell, so each fill after this point has to
    // hold m_filling up.
    connect(grid, &QTableWidget::cellChanged, this, &MenuDialog::priceEdited);
    watchKeys({codeEdit, nameEdit, descriptionEdit, searchEdit});
    (m_adding ? codeEdit : nameEdit)->setFocus();
}

void MenuDialog::buildTree()
{
    // Called from the constructor alone. An item added later therefore keeps its leaf and its
    // tick, and addTicked has to recognise it as already on the menu.
    tree->clear();
    QSet<QString> onMenu;
    for (const Shown& s : m_lines) onMenu.insert(s.line.item);
    try {
        // Both lists are read before the first node is made, so a failed read leaves the tree
        // empty. No message is shown for it, and the lines in the grid can still be edited.
        const QList<cat::CategoryNode> nodes = categoryTree(m_session.db);
        const ResultRows items = catalogueItems(m_session.db);
        for (const cat::CategoryNode& major : nodes) {
            auto* top = new QTreeWidgetItem(tree, {major.name});
            top->setData(0, kLevel, 0);
            for (const cat::CategoryNode& minor : major.children) {
                auto* mid = new QTreeWidgetItem(top, {minor.name});
                mid->setData(0, kLevel, 1);
                // The whole item list is scanned once per minor category. An item whose Cpzl_lx
                // equals no minor category's code gets no leaf and cannot be ticked.
                for (int i = 0; i < items.size(); ++i) {
                    const QString code = items.text(i, QStringLiteral("Cpzl_bm")).trimmed();
                    if (items.text(i, QStringLiteral("Cpzl_lx")).trimmed() != minor.code || onMenu.contains(code)) continue;
                    auto* leaf = new QTreeWidgetItem(mid, {items.text(i, QStringLiteral("Cpzl_mc")).trimmed()});
                    leaf->setData(0, Qt::UserRole, code);
                    leaf->setData(0, kLevel, 2);
                    leaf->setFlags(leaf->flags() | Qt::ItemIsUserCheckable);
                    // Setting a check state is what makes the box appear. Category nodes are given
                    // none, so a whole category cannot be ticked at once.
                    leaf->setCheckState(0, Qt::Unchecked);
                }
            }
        }
    } catch (const DbError&) {
    }
}

bool MenuDialog::tickItem(const QString& item)
{
    // Walks the nodes until the first item with this code. The level test matters because a
    // category node holds no code, which reads as an empty string and would match an empty `item`.
    // Ticking alone changes no lines; addTicked does that.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, kLevel).toInt() == 2 && (*it)->data(0, Qt::UserRole).toString() == item) {
            (*it)->setCheckState(0, Qt::Checked);
            return true;
        }
    return false;
}

void MenuDialog::addTicked()
{
    // Override cursors are stacked, so this needs exactly one restore. The catch below does not
    // return, which lets the success and the failure path both reach it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool added = false;
    try {
        // A leaf holds just a code and a name, so the prices and the category are read afresh at
        // each press. A new line starts with the catalogue's prices, which can then be changed in
        // the grid.
        const ResultRows items = catalogueItems(m_session.db);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->data(0, kLevel).toInt() != 2 || (*it)->checkState(0) != Qt::Checked) continue;
            const QString code = (*it)->data(0, Qt::UserRole).toString();
            // Ticks are not cleared after adding, so earlier ones are met again. With A added and
            // B ticked next, the second press skips A and adds B; without this test A would be on
            // the menu twice.
            bool already = false;
            for (const Shown& s : m_lines) already = already || s.line.item == code;
            if (already) continue;
            for (int i = 0; i < items.size(); ++i) {
                // A ticked item that the fresh read no longer contains matches nothing here and is
                // passed over without a message.
                if (items.text(i, QStringLiteral("Cpzl_bm")).trimmed() != code) continue;
                Shown s;
                // The line's key is not set here, unlike that of a loaded line, which was used to
                // find its names.
                s.line.item = code;
                s.line.price = items.money(i, QStringLiteral("cpzl_dwjg"));
                s.line.memberPrice = items.money(i, QStringLiteral("cpzl_hyjg"));
                s.name = items.text(i, QStringLiteral("cpzl_mc")).trimmed();
                s.category = items.text(i, QStringLiteral("cpxl_mc")).trimmed();
                s.categoryCode = items.text(i, QStringLiteral("cpxl_bh")).trimmed();
                m_lines << s;
                added = true;
            }
        }
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    QApplication::restoreOverrideCursor();
    if (!added) return;
    // Sorting moves lines to other indexes, so the indexes in m_visible no longer fit. applySearch
    // must run before the grid is used again.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const Shown& a, const Shown& b) {
        return a.categoryCode != b.categoryCode ? a.categoryCode < b.categoryCode : a.line.item < b.line.item;
    });
    applySearch();
}

void MenuDialog::applySearch()
{
    // Rebuilds m_visible and the grid from m_lines, and must follow each change to the order or
    // number of lines. If the search leaves just the third line, m_visible is [2], and an edit in
    // grid row 0 reaches m_lines[2].
    const QString t = searchEdit->text().trimmed();
    m_visible.clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        const Shown& s = m_lines[i];
        if (t.isEmpty() || s.line.item.contains(t, Qt::CaseInsensitive) || s.name.contains(t, Qt::CaseInsensitive))
            m_visible << i;
    }
    // setItem emits cellChanged for the cells it fills. Without this flag priceEdited would take
    // each price as typed by the user and check it.
    m_filling = true;
    grid->setRowCount(int(m_visible.size()));
    for (int r = 0; r < m_visible.size(); ++r) {
        const Shown& s = m_lines[m_visible[r]];
        // The order must match the header labels, with the two prices last, since priceEdited
        // tells them apart by column number.
        const QStringList cells = {s.category, s.line.item, s.name, s.line.price.toString(), s.line.memberPrice.toString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            if (c < kPriceColumn)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            else {
                cell->setForeground(Qt::blue);
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The grid takes ownership of the cell and deletes the one it replaces, so nothing is
            // freed here.
            grid->setItem(r, c, cell);
        }
    }
    m_filling = false;
    // Counts the rows shown, not the menu's lines: with 12 lines and 3 matches it reads 3, while
    // lineCount() gives 12.
    countLabel->setText(QString::number(m_visible.size()));
}

void MenuDialog::priceEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_visible.size() || column < kPriceColumn) return;
    Shown& s = m_lines[m_visible[row]];
    // A reference into m_lines, so the assignment below changes the line that save() will send.
    // The database is not touched here.
    Money& target = column == kPriceColumn ? s.line.price : s.line.memberPrice;
    Money typed;
    const QString caption = grid->horizontalHeaderItem(column)->text();
    const TypedTextProblem p =
        checkTypedAmount({caption, grid->item(row, column)->text(), {}, true, false, 2, QStringLiteral("价格有误！")}, &typed);
    // A refused entry leaves the old amount in place, and the cell then falls back to it. An
    // accepted one is rewritten in the form Money gives it.
    if (!p.ok())
        tell(p.message);
    else
        target = typed;
    // The cell shows the amount the dialog keeps.
    m_filling = true;
    // setText emits cellChanged again; without the flag around it this slot would call itself.
    grid->item(row, column)->setText(target.toString());
    m_filling = false;
}

void MenuDialog::removeCurrent()
{
    // The field is read, not the code the dialog was opened with, so a new menu given the default
    // menu's code is refused here as well.
    if (codeEdit->text().trimmed() == cat::kDefaultMenu) {
        tell(QStringLiteral("此菜单是系统默认的，不能删除！"));
        return;
    }
    // currentRow() is -1 when no cell is current, as in an empty grid.
    const int row = grid->currentRow();
    if (row < 0 || row >= m_visible.size()) return;
    m_lines.removeAt(m_visible[row]);
    applySearch();
}

void MenuDialog::removeAll()
{
    if (codeEdit->text().trimmed() == cat::kDefaultMenu) {
        tell(QStringLiteral("此菜单是系统默认的，不能删除！"));
        return;
    }
    // Lines hidden by the search go too, and no question is asked. The stored menu stays as it was
    // until save(), which refuses an empty grid.
    m_lines.clear();
    applySearch();
}

void MenuDialog::save()
{
    if (m_visible.isEmpty()) {
        tell(QStringLiteral("当前菜单中还没有设置消费项目！"));
        return;
    }
    cat::MenuRecord menu;
    menu.code = codeEdit->text();
    menu.name = nameEdit->text();
    menu.description = descriptionEdit->text();
    // Taken from m_lines, not from the grid, so lines hidden by the search are saved with the
    // rest.
    for (const Shown& s : m_lines) menu.lines << s.line;
    // The rows read at opening go along with the new lines, so that the save can compare the two.
    const cat::EditResult r = cataloguechanges::saveMenu(m_session, m_adding, menu, m_loaded);
    if (!r.ok()) {
        // A name left empty is shown by the cursor in it, without a word;
        // one that cannot be stored is told.
        if (r.field != u"EtCpmc" || !nameEdit->text().trimmed().isEmpty()) tell(r.message);
        // r.field is looked up as a widget's object name, so the names set in the constructor must
        // stay equal to those the save reports, such as EtCpmc.
        focusField(this, r.field);
        return;
    }
    acceptSaved(r.key);
}

// ---- Menus page ------------------------------------------------------------------

MenusPage::MenusPage(SettingsSession& session, QWidget* parent)
    : ButtonsPage(session, QStringLiteral("菜单设置"), parent)
{
    auto* root = m_root;
    m_menus = new RowsModel({{QStringLiteral("Cpxx_bh"), QStringLiteral("菜单编号")},
                             {QStringLiteral("Cpxx_mc"), QStringLiteral("菜单名称")},
                             {QStringLiteral("Dzfa_mc"), QStringLiteral("优惠方案")},
                             {QStringLiteral("Cpxx_bz"), QStringLiteral("备注说明")}},
                            this);
    menuGrid = listGrid(this, m_menus, "cxGrid1");
    // Index 2 is the plan column in the list above; inserting a column before it means changing
    // this number.
    menuGrid->setColumnHidden(2, true);
    root->addWidget(new QLabel(QStringLiteral("菜单"), this));
    root->addWidget(menuGrid, 1);
    m_lines = new RowsModel({{QStringLiteral("Cpzl_bm"), QStringLiteral("项目编号")},
                             {QStringLiteral("Cpzl_mc"), QStringLiteral("项目名称")},
                             {QStringLiteral("Cpzl_dwjg"), QStringLiteral("常规价格"), ColumnFormat::Amount},
                             {QStringLiteral("Cpzl_hyjg"), QStringLiteral("会员价格"), ColumnFormat::Amount},
                             {QStringLiteral("Cpxl_mc"), QStringLiteral("项目类型")}},
                            this);
    lineGrid = listGrid(this, m_lines, "cxGrid2");
    root->addWidget(new QLabel(QStringLiteral("菜单明细"), this));
    root->addWidget(lineGrid, 2);
    countLabel = new QLabel(QStringLiteral("菜品数:0"), this);
    countLabel->setObjectName(QStringLiteral("LblCount"));
    root->addWidget(countLabel);

    // Selecting a row from code emits no click, which is why reload and selectMenu call showLines
    // themselves.
    connect(menuGrid, &QTableView::clicked, this, [this](const QModelIndex& i) { showLines(i.row()); });
    connect(menuGrid, &QTableView::doubleClicked, this, &MenusPage::edit);
    watchKeys();
    // Comes last because it fills both grids and writes countLabel, which must exist by then.
    reload();
}

void MenusPage::reload(const QString& codeToSelect)
{
    showRows(m_menus, menuGrid, [this] { return menus(m_session.db); }, QStringLiteral("Cpxx_bh"), codeToSelect);
    // With no menus, -1 makes showLines empty the lower grid and set the count to 0.
    showLines(m_menus->rowCount() > 0 ? menuGrid->currentIndex().row() : -1);
}

bool MenusPage::selectMenu(const QString& code)
{
    // The row's code is trimmed but `code` is not, so the caller must pass it without padding.
    // When nothing matches, the selection and the lines stay as they were.
    for (int i = 0; i < m_menus->rowCount(); ++i)
        if (m_menus->rows().text(i, QStringLiteral("Cpxx_bh")).trimmed() == code) {
            menuGrid->selectRow(i);
            showLines(i);
            return true;
        }
    return false;
}

void MenusPage::showLines(int row)
{
    if (row < 0 || row >= m_menus->rowCount()) {
        m_lines->clear();
    } else {
        try {
            m_lines->setRows(menuLinesShown(m_session.db, m_menus->rows().text(row, QStringLiteral("Cpxx_bh")).trimmed()));
        } catch (const DbError& e) {
            // Clears the lines of the menu shown before, which would otherwise stand under the
            // newly chosen one.
            m_lines->clear();
            showFailure(e, kReadFailed);
        }
    }
    // Reached on each path, so an invalid row or a failed read shows 0.
    countLabel->setText(QStringLiteral("菜品数:%1").arg(m_lines->rowCount()));
}

void MenusPage::add()
{
    // The empty code puts the dialog into adding mode.
    auto* d = new MenuDialog(m_session, {}, {}, {}, this);
    // Connected before the dialog is shown, so that a save made while it is open reaches the page,
    // which reloads and selects the new menu.
    connect(d, &MenuDialog::saved, this, [this](const QString& code) { reload(code); });
    showModal(d, opener);
}

void MenusPage::edit()
{
    if (!menuGrid->currentIndex().isValid()) return;
    auto text = [this](const QString& field) { return currentText(menuGrid, m_menus, field); };
    // The code, name and note come from the row in the list, while the dialog reads the menu's
    // lines from the database itself.
    auto* d = new MenuDialog(m_session, text(QStringLiteral("Cpxx_bh")), text(QStringLiteral("Cpxx_mc")),
                             text(QStringLiteral("Cpxx_bz")), this);
    connect(d, &MenuDialog::saved, this, [this](const QString& code) { reload(code); });
    showModal(d, opener);
}

void MenusPage::remove()
{
    if (!menuGrid->currentIndex().isValid()) return;
    const QString code = currentText(menuGrid, m_menus, QStringLiteral("Cpxx_bh"));
    const QString name = currentText(menuGrid, m_menus, QStringLiteral("Cpxx_mc"));
    // Tells what still uses the menu or asks the user to confirm; false ends the delete in either
    // case.
    if (!mayDelete(m_session.db, cat::Named::Menu, code)) return;
    const cat::EditResult r = cataloguechanges::deleteMenu(m_session, code, name);
    if (!r.ok()) {
        tell(r.message);
        return;
    }
    // The deleted code is not passed on, as its row no longer exists to be selected.
    reload();
}

} // namespace lume::settings

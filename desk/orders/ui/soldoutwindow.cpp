// Sold-out items window.
#include "desk/orders/ui/soldoutwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desk/orders/orderentry.h"
#include "desk/orders/ui/orderdialogs.h"
#include "foundation/base/messageservice.h"

namespace lume::desk::orders {

// Moves menu items between two lists, the available ones on the left and the sold-out ones on the
// right. Both grids are filled from a row list kept beside them in the same order, so the current
// grid row is also the index of the item code to mark or restore. A change that succeeds clears
// the search field of its side and runs both queries again, so the lists stay in step; one that
// fails leaves fields and lists as they were. Buttons, a double click and keys lead to the same
// three commands, the keys through one event filter.
SoldOutWindow::SoldOutWindow(const QSqlDatabase& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TFxmgq"));
    setWindowTitle(QStringLiteral("菜品沽清管理"));
    auto* left = new QVBoxLayout;
    auto* findLabel = new QLabel(QStringLiteral("项目搜索[ALT + &Q]："), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("EtFind"));
    findLabel->setBuddy(m_find);
    m_category = new QLabel(QStringLiteral("所选菜类："), this);
    m_category->setObjectName(QStringLiteral("LblCplx"));
    auto* add = keyOnlyButton("BtnZj", QStringLiteral("增加[F5]"), this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_available = orderGrid(this, "GridCp", {QStringLiteral("项目编码"), QStringLiteral("项目名称"), QStringLiteral("单位")});
    auto* leftTop = new QHBoxLayout;
    leftTop->addWidget(findLabel);
    leftTop->addWidget(m_find);
    leftTop->addWidget(add);
    left->addLayout(leftTop);
    left->addWidget(m_category);
    auto* leftBody = new QHBoxLayout;
    leftBody->addWidget(m_tree);
    leftBody->addWidget(m_available, 1);
    left->addLayout(leftBody, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("菜品沽清单"), this));
    auto* find2Label = new QLabel(QStringLiteral("项目搜索[ALT + &S]："), this);
    m_findSoldOut = new QLineEdit(this);
    m_findSoldOut->setObjectName(QStringLiteral("EtFind2"));
    find2Label->setBuddy(m_findSoldOut);
    auto* restore = keyOnlyButton("BtnDel", QStringLiteral("恢复供应[Del]"), this);
    auto* close = keyOnlyButton("BtnClose", QStringLiteral("关闭[ESC]"), this);
    auto* all = keyOnlyButton("Button1", QStringLiteral("全部恢复"), this);
    auto* rightTop = new QHBoxLayout;
    rightTop->addWidget(find2Label);
    rightTop->addWidget(m_findSoldOut);
    for (QPushButton* b : {restore, all, close}) rightTop->addWidget(b);
    right->addLayout(rightTop);
    m_soldOut = orderGrid(this, "GridGq", {QStringLiteral("项目编码"), QStringLiteral("项目名称"), QStringLiteral("单位"),
                                      QStringLiteral("菜品类型")});
    right->addWidget(m_soldOut, 1);

    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addLayout(left, 1);
    h->addLayout(right, 1);
    v->addLayout(h, 1);
    v->addWidget(new QLabel(QStringLiteral("注：菜品沽清管理是对酒店当前无法供应菜品的销售进行控制，当某菜品因备料不足或其它原因暂时停止销售时可以添加此商品到菜品沽清单中即可。"),
                            this));

    // The tree is filled before its signal is connected, so building it cannot start a search.
    fillCategoryTree(m_tree, loadCategoryTree(db, QStringLiteral("所有菜类")));

    connect(add, &QPushButton::clicked, this, &SoldOutWindow::markChosen);
    connect(restore, &QPushButton::clicked, this, &SoldOutWindow::restoreChosen);
    connect(all, &QPushButton::clicked, this, &SoldOutWindow::restoreAll);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_find, &QLineEdit::textChanged, this, &SoldOutWindow::searchAvailable);
    connect(m_findSoldOut, &QLineEdit::textChanged, this, &SoldOutWindow::searchSoldOut);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &SoldOutWindow::searchAvailable);
    connect(m_available, &QTableWidget::cellDoubleClicked, this, &SoldOutWindow::markChosen);
    installEventFilter(this);
    // A key press goes to the widget that has the focus, so the filter has to sit on the children
    // as well as on the window. Widgets created after this loop would not be covered.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // Making the first node current fires currentItemChanged, and that runs the first
    // searchAvailable. The sold-out list does not depend on the tree and is loaded directly below.
    if (m_tree->topLevelItemCount() > 0) m_tree->setCurrentItem(m_tree->topLevelItem(0));
    searchSoldOut();
}

void SoldOutWindow::fill(QTableWidget* g, const QList<SoldOutRow>& rows, bool withCategory)
{
    g->clearContents();
    g->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        QStringList v = {rows[r].code, rows[r].name, rows[r].unit};
        // The fourth value matches the extra type column that only the sold-out grid has.
        if (withCategory) v << rows[r].categoryName;
        for (int c = 0; c < v.size(); ++c) g->setItem(r, c, new QTableWidgetItem(v[c]));
    }
    // The first row becomes current so that F5, Enter or Del can act right after a search. With no
    // rows currentRow() is -1, which the commands check for.
    if (!rows.isEmpty()) g->setCurrentCell(0, 0);
}

void SoldOutWindow::searchAvailable()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    // Without a chosen category there is nothing to query, and the left grid keeps what it shows.
    if (!node) return;
    // The int and the string stored on the node select the category. The roles must match those
    // fillCategoryTree writes; a role that was never set would read as 0 or an empty string.
    m_availableRows = availableItems(m_db, node->data(0, Qt::UserRole + 1).toInt(),
                                     node->data(0, Qt::UserRole).toString(), m_find->text());
    fill(m_available, m_availableRows, false);
    m_category->setText(QStringLiteral("所选菜类：") + node->text(0));
}

void SoldOutWindow::searchSoldOut()
{
    m_soldOutRows = soldOutItems(m_db, m_findSoldOut->text());
    fill(m_soldOut, m_soldOutRows, true);
}

void SoldOutWindow::markChosen()
{
    const int r = m_available->currentRow();
    if (r < 0 || r >= m_availableRows.size()) return;
    // The code is read before the field is cleared, because clearing can refill m_availableRows.
    if (!markSoldOut(m_db, m_availableRows[r].code)) return;
    // Clearing a field with text in it already runs searchAvailable through textChanged. An empty
    // field sends no signal, so the call below is still needed.
    m_find->clear();
    m_find->setFocus();
    searchAvailable();
    searchSoldOut();
}

void SoldOutWindow::restoreChosen()
{
    const int r = m_soldOut->currentRow();
    if (r < 0 || r >= m_soldOutRows.size()) return;
    if (!restoreSupply(m_db, m_soldOutRows[r].code)) return;
    m_findSoldOut->clear();
    m_findSoldOut->setFocus();
    searchAvailable();
    searchSoldOut();
}

void SoldOutWindow::restoreAll()
{
    // An empty list on the right ends the command before the question is asked.
    if (m_soldOutRows.isEmpty() || !askYesNo(QStringLiteral("确定要清空项目沽清单吗?"))) return;
    if (!restoreAllSupply(m_db)) return;
    m_findSoldOut->clear();
    m_findSoldOut->setFocus();
    searchAvailable();
    searchSoldOut();
}

bool SoldOutWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
    case Qt::Key_F5: markChosen(); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Delete:
        // restores only from the sold-out grid, never while typing in a search field
        if (watched != m_soldOut) return false;
        restoreChosen();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == m_available) {
            markChosen();
            return true;
        }
        // Enter in the search field depends on the number of hits: one is marked at once, using
        // the row fill() made current; none selects the text for retyping; several move the focus
        // to the grid, where a second Enter marks the current row.
        if (watched == m_find) {
            if (m_availableRows.size() == 1) markChosen();
            else if (m_availableRows.isEmpty()) m_find->selectAll();
            else m_available->setFocus();
            return true;
        }
        return false;
    default: return QDialog::eventFilter(watched, event);
    }
}

} // namespace lume::desk::orders

// The goods deposit dialog.
#include "desk/guestservices/ui/goodsdepositdialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "hotel/numbering/numbers.h"
#include "desk/domain/session.h"
#include "desk/guestservices/ui/listwidgets.h"
#include "desk/guestservices/ui/quantitydialog.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/routines.h"
#include "foundation/ui/dialogmessages.h"

namespace lume::desk {

using namespace guestservices;

namespace {

// Collects goods for one deposit in a work table and stores them together on confirmation. The
// constructor draws a key, m_dialogKey, which ties the pending rows to this dialog. Category and
// search text lead to findCatalogue, addItem opens a quantity dialog that writes a pending row,
// and its added signal brings showPending to read the table again. confirm turns the rows under
// that key into a stored deposit; if that never happens, the destructor clears them. m_catalogue
// and m_pending mirror the two grids row by row, so a grid's current row serves as index into its
// list.
constexpr int kScopeRole = Qt::UserRole;
constexpr int kCodeRole = Qt::UserRole + 1;

// Adds the node and, by recursion, everything beneath it. A null parent makes a top-level item;
// children get their parent's item, so `tree` matters just for the first call. Scope and code are
// stored on the item for chooseCategory to read back.
QTreeWidgetItem* catalogueNode(const CatalogueNode& node, QTreeWidgetItem* parent, QTreeWidget* tree)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, node.name);
    item->setData(0, kScopeRole, int(node.scope));
    item->setData(0, kCodeRole, node.code);
    for (const CatalogueNode& child : node.children) catalogueNode(child, item, tree);
    return item;
}

} // namespace

// Builds the widgets first, then loads the catalogue, the voucher number and the work key. The
// signals are connected before any data arrives, so the order of the loading steps at the end
// matters more than that of the layout.
GoodsDepositDialog::GoodsDepositDialog(Session& session, QWidget* parent) : FormDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TFxmjcadd"));
    setWindowTitle(QStringLiteral("商品存入"));
    auto* root = new QVBoxLayout(this);
    auto* header = new QFormLayout;
    root->addLayout(header);
    voucherLabel = new QLabel(this);
    voucherLabel->setObjectName(QStringLiteral("LblDjh"));
    cabinetEdit = textField("EtGh", 20, this);
    guestEdit = textField("EtXm", 50, this);
    phoneEdit = textField("EtLxdh", 30, this);
    dialogKeyLabel = new QLabel(this);
    dialogKeyLabel->setObjectName(QStringLiteral("LblBh"));
    dialogKeyLabel->hide();
    header->addRow(QStringLiteral("寄存单号"), voucherLabel);
    header->addRow(QStringLiteral("寄存柜号"), cabinetEdit);
    header->addRow(QStringLiteral("宾客姓名"), guestEdit);
    header->addRow(QStringLiteral("联系电话"), phoneEdit);

    auto* lists = new QHBoxLayout;
    root->addLayout(lists, 1);
    auto* left = new QVBoxLayout;
    lists->addLayout(left, 1);
    left->addWidget(new QLabel(QStringLiteral("宾客要寄存商品的清单"), this));
    pendingGrid = listGrid("cxGridSpjcqd",
                           {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                            QStringLiteral("单位"), QStringLiteral("有效日期")},
                           this);
    left->addWidget(pendingGrid);
    pendingFooter = new QLabel(QStringLiteral("记录数:0"), this);
    pendingFooter->setObjectName(QStringLiteral("pendingFooter"));
    left->addWidget(pendingFooter);
    auto* middle = new QVBoxLayout;
    lists->addLayout(middle);
    addItemButton = namedButton("btnadd", QStringLiteral("←"), this);
    removeItemButton = namedButton("BtnDel", QStringLiteral("→"), this);
    middle->addStretch();
    middle->addWidget(addItemButton);
    middle->addWidget(removeItemButton);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    lists->addLayout(right, 1);
    auto* find = new QHBoxLayout;
    right->addLayout(find);
    catalogueFindEdit = new QLineEdit(this);
    catalogueFindEdit->setObjectName(QStringLiteral("EtFind"));
    auto* findLabel = new QLabel(QStringLiteral("查找[&G]"), this);
    findLabel->setBuddy(catalogueFindEdit);
    itemTypeButton = namedButton("BtnXmlx", QStringLiteral("所有项目类型 ↓"), this);
    find->addWidget(findLabel);
    find->addWidget(catalogueFindEdit);
    find->addWidget(itemTypeButton);
    categoryTree = new QTreeWidget(this);
    categoryTree->setObjectName(QStringLiteral("TreeView1"));
    categoryTree->setHeaderHidden(true);
    categoryTree->hide();
    right->addWidget(categoryTree);
    catalogueGrid = listGrid("cxGridCp", {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("单位")},
                             this);
    right->addWidget(catalogueGrid);
    catalogueFooter = new QLabel(QStringLiteral("记录数:0"), this);
    catalogueFooter->setObjectName(QStringLiteral("catalogueFooter"));
    right->addWidget(catalogueFooter);

    confirmButton = addConfirmButtons(root);
    // Found by the object name that addConfirmButtons gives it; the two spellings must stay equal,
    // or this pointer is null.
    cancelButton = findChild<QPushButton*>(QStringLiteral("BtnCancle"));
    // Enter runs from the cabinet to the name and the phone
    setEnterOrder({cabinetEdit, guestEdit, phoneEdit}, confirmButton);

    connect(addItemButton, &QPushButton::clicked, this, &GoodsDepositDialog::addItem);
    connect(catalogueGrid, &QTableWidget::cellDoubleClicked, this, &GoodsDepositDialog::addItem);
    connect(removeItemButton, &QPushButton::clicked, this, &GoodsDepositDialog::removeItem);
    connect(pendingGrid, &QTableWidget::cellDoubleClicked, this, &GoodsDepositDialog::removeItem);
    connect(confirmButton, &QPushButton::clicked, this, &GoodsDepositDialog::confirm);
    connect(catalogueFindEdit, &QLineEdit::textChanged, this, &GoodsDepositDialog::findCatalogue);
    connect(itemTypeButton, &QPushButton::clicked, this, [this] {
        categoryTree->setVisible(!categoryTree->isVisible());
        if (categoryTree->isVisible()) categoryTree->setFocus();
    });
    connect(categoryTree, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* node) { chooseCategory(node); });
    // itemPressed answers the mouse, so Enter on the tree needs its own route to the same choice.
    onEnter(categoryTree, [this] { chooseCategory(categoryTree->currentItem()); });
    // Enter picks the only item found, or goes to the search or the list
    const auto pickOrFind = [this] {
        // With one hit, findCatalogue has already made row 0 current, so addItem finds its item
        // without a click. With two or more, the focus goes to the grid for the user to choose.
        if (m_catalogue.isEmpty()) {
            catalogueFindEdit->setFocus();
            catalogueFindEdit->selectAll();
        } else if (m_catalogue.size() == 1) {
            addItem();
        } else {
            catalogueGrid->setFocus();
        }
    };
    onEnter(catalogueGrid, pickOrFind);
    onEnter(catalogueFindEdit, pickOrFind);

    // the catalogue's tree, the root chosen
    QTreeWidgetItem* top = catalogueNode(catalogueTree(session.db), nullptr, categoryTree);
    categoryTree->expandAll();
    categoryTree->setCurrentItem(top);
    // Called directly because making the root current does not emit itemPressed. It searches with
    // the initial scope and an empty search text.
    findCatalogue();
    // The number shown here is provisional: confirm replaces it with the voucher that the deposit
    // returns.
    const VoucherNumber n = nextVoucherNumber(session.db, StorageKind::Goods);
    voucherLabel->setText(n.number);
    if (!n.message.isEmpty()) showError(n.message);
    // If no key can be drawn, m_dialogKey stays empty. The dialog still opens, but addItem then
    // does nothing and the destructor has no rows to clear.
    try {
        m_dialogKey = NewId(session.db);
        dialogKeyLabel->setText(m_dialogKey);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    showPending();
    cabinetEdit->setFocus();
}

GoodsDepositDialog::~GoodsDepositDialog()
{
    // A list never stored leaves nothing behind in the work table.
    if (m_stored || m_dialogKey.isEmpty()) return;
    // An exception leaving a destructor would end the program, so a database failure is dropped
    // here.
    try {
        clearPendingGoods(m_session.db, dialogKey());
    } catch (const DbError&) {
    }
}

QString GoodsDepositDialog::dialogKey() const { return m_dialogKey; }

// Runs on each change of the search text and after a category is chosen. A failed query returns
// before the list or grid is touched, so the old rows stay and still match m_catalogue. Rows must
// keep the list's order, since addItem uses the row number as index.
void GoodsDepositDialog::findCatalogue()
{
    try {
        m_catalogue = findCatalogueItems(m_session.db, m_scope, m_scopeCode, catalogueFindEdit->text());
    } catch (const DbError&) {
        return;
    }
    catalogueGrid->setRowCount(int(m_catalogue.size()));
    for (int i = 0; i < m_catalogue.size(); ++i) {
        const CatalogueItem& c = m_catalogue[i];
        const QStringList cells = {c.code, c.name, c.unit};
        for (int col = 0; col < cells.size(); ++col) catalogueGrid->setItem(i, col, new QTableWidgetItem(cells[col]));
    }
    if (!m_catalogue.isEmpty()) catalogueGrid->selectRow(0);
    catalogueFooter->setText(QStringLiteral("记录数:") + QString::number(m_catalogue.size()));
}

// The node may be null when Enter is pressed with nothing current. Scope and code have to be set
// before findCatalogue, which reads both. The button then takes the node's name followed by the
// arrow, and the tree closes.
void GoodsDepositDialog::chooseCategory(QTreeWidgetItem* node)
{
    if (!node) return;
    categoryTree->setCurrentItem(node);
    m_scope = CatalogueScope(node->data(0, kScopeRole).toInt());
    m_scopeCode = node->data(0, kCodeRole).toString();
    findCatalogue();
    itemTypeButton->setText(node->text(0) + QStringLiteral(" ↓"));
    categoryTree->hide();
}

void GoodsDepositDialog::addItem()
{
    const int row = catalogueGrid->currentRow();
    // currentRow is -1 when no cell is current. Without a work key, the new row could not be tied
    // to this dialog.
    if (row < 0 || row >= m_catalogue.size() || dialogKey().isEmpty()) return;
    auto* dialog = new QuantityDialog(m_session.db, dialogKey(), m_catalogue[row], this);
    connect(dialog, &QuantityDialog::added, this, &GoodsDepositDialog::showPending);
    // the quantity dialog is one step of this one, shown in front of it
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so nothing has been added yet at this point; the list is refreshed
    // later through the added signal.
    dialog->open();
}

// Removes the row by its own key in the work table, not by item code, so another row of the same
// goods is not singled out by mistake. The list is read again even after a failure, so the grid
// shows what the table holds.
void GoodsDepositDialog::removeItem()
{
    const int row = pendingGrid->currentRow();
    if (row < 0 || row >= m_pending.size()) return;
    try {
        removePendingGoods(m_session.db, m_pending[row].key);
    } catch (const DbError&) {
    }
    showPending();
}

// Replaces m_pending and the grid together; when the read fails both keep their former content.
// The footer counts rows, not pieces: two rows of 5 each read as 2. A row without an expiry leaves
// that cell blank.
void GoodsDepositDialog::showPending()
{
    try {
        m_pending = pendingGoods(m_session.db, dialogKey());
    } catch (const DbError&) {
        return;
    }
    pendingGrid->setRowCount(int(m_pending.size()));
    for (int i = 0; i < m_pending.size(); ++i) {
        const PendingGoods& g = m_pending[i];
        const QStringList cells = {g.itemCode, g.itemName, quantityText(g.quantity), g.unit,
                                   g.hasExpiry ? g.expiry.toString(QStringLiteral("yyyy-MM-dd")) : QString()};
        for (int col = 0; col < cells.size(); ++col) pendingGrid->setItem(i, col, new QTableWidgetItem(cells[col]));
    }
    pendingFooter->setText(QStringLiteral("记录数:") + QString::number(m_pending.size()));
}

// A refusal leaves the dialog and its pending rows in place, so the user can correct and confirm
// again. An empty list is reported as information, other refusals as errors.
void GoodsDepositDialog::confirm()
{
    const StorageResult r =
        depositGoods(m_session, GoodsDeposit{dialogKey(), cabinetEdit->text(), guestEdit->text(), phoneEdit->text()});
    if (!r.ok) {
        r.message == storageMsg::NoGoods ? showInfo(r.message) : showError(r.message);
        return;
    }
    // Set before the dialog closes, because the destructor reads it to decide whether the work
    // table's rows are cleared.
    m_stored = true;
    voucherLabel->setText(r.voucher);
    Q_EMIT deposited(r.voucher);
    showInfo(storageMsg::GoodsDone);
    accept();
}

} // namespace lume::desk

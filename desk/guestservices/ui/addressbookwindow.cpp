// The address book window.
#include "desk/guestservices/ui/addressbookwindow.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/guestservices/ui/categoryeditor.h"
#include "desk/guestservices/ui/categorytree.h"
#include "desk/guestservices/ui/contacteditor.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/gbk.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

using namespace guestservices;

namespace {
// Shows a category tree beside a searchable contact grid, and runs the editors, deletion and
// export from buttons and context menus. The chosen category and the search text live in the
// AddressBookMemory passed in, so a later window starts where the last one stopped. A click on a
// node stores its category there, then showContacts queries with it and fills m_contacts and the
// grid model together. Grid rows index straight into m_contacts, so the two must keep the same
// order. Category edits patch the tree in place instead of reloading it.
const QList<ColumnSpec> kContactColumns = {
    {QStringLiteral("category"), QStringLiteral("所属分类")}, {QStringLiteral("company"), QStringLiteral("公司名称")},
    {QStringLiteral("person"), QStringLiteral("联系人")},     {QStringLiteral("sex"), QStringLiteral("性别")},
    {QStringLiteral("position"), QStringLiteral("职务")},     {QStringLiteral("mobile"), QStringLiteral("移动电话")},
    {QStringLiteral("phone"), QStringLiteral("固定电话")},    {QStringLiteral("qq"), QStringLiteral("QQ号")},
    {QStringLiteral("fax"), QStringLiteral("传真")},          {QStringLiteral("web"), QStringLiteral("网址")},
    {QStringLiteral("birth_date"), QStringLiteral("出生日期"), ColumnFormat::Date},
    {QStringLiteral("email"), QStringLiteral("Email")},       {QStringLiteral("address"), QStringLiteral("地址")},
    {QStringLiteral("remark"), QStringLiteral("备注")}};
} // namespace

// The order matters: build() creates the widgets, buildTree() fills the tree that nodeOf()
// searches, and the list is queried last, once the remembered search and category are back in
// place.
AddressBookWindow::AddressBookWindow(Session& session, const DeskServices& services, AddressBookMemory& memory,
                                     QWidget* parent)
    : FormDialog(parent), m_session(session), m_services(services), m_memory(memory)
{
    setObjectName(QStringLiteral("Tftxl"));
    setWindowTitle(QStringLiteral("通讯录"));
    build();
    buildTree();
    // Must come before refreshContacts(), which copies this field back into m_memory: a field
    // still empty would wipe the remembered text.
    searchEdit->setText(m_memory.searchText);
    // The tree shows the category the list is filtered by (the root at first).
    QTreeWidgetItem* node = nodeOf(m_memory.current.key);
    // An empty key, or one no longer in the tree, falls back to the first top-level node; an empty
    // tree leaves nothing selected.
    if (!node) node = categoryTree->topLevelItemCount() ? categoryTree->topLevelItem(0) : nullptr;
    // Moves the highlight only. The click handler listens to itemClicked, which this call does not
    // emit, so m_memory.current stays as it was.
    if (node) categoryTree->setCurrentItem(node);
    refreshContacts();
}

// Creates the widgets, then the menus, then the connections, which need both. The widgets and
// menus have this window as parent, so Qt deletes them with it.
void AddressBookWindow::build()
{
    auto* root = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    root->addLayout(left, 1);
    auto* heading = new QHBoxLayout;
    left->addLayout(heading);
    heading->addWidget(new QLabel(QStringLiteral("分类"), this));
    heading->addStretch();
    addCategoryButton = namedButton("Label11", QStringLiteral("增加"), this);
    modifyCategoryButton = namedButton("Label1", QStringLiteral("修改"), this);
    deleteCategoryButton = namedButton("Label2", QStringLiteral("删除"), this);
    for (QPushButton* b : {addCategoryButton, modifyCategoryButton, deleteCategoryButton}) {
        b->setFlat(true);
        heading->addWidget(b);
    }
    categoryTree = new QTreeWidget(this);
    categoryTree->setObjectName(QStringLiteral("Treeview1"));
    categoryTree->setHeaderHidden(true);
    // Makes Qt emit customContextMenuRequested on a right click; under the default policy the
    // handler connected below would not run.
    categoryTree->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(categoryTree);

    // Builds a menu from pairs of key and caption. The key becomes the action's object name, by
    // which `on` finds the action below, so both places must spell it alike.
    const auto menu = [this](const char* name, const QList<QPair<const char*, QString>>& items) {
        auto* m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        for (const auto& [key, caption] : items) m->addAction(caption)->setObjectName(QLatin1String(key));
        return m;
    };
    categoryMenu = menu("PopupMenu1", {{"N1", QStringLiteral("增加同级")}, {"N2", QStringLiteral("增加下级")},
                                     {"N3", QStringLiteral("修改")}, {"N4", QStringLiteral("删除")}});
    rootMenu = menu("PopupMenu2", {{"N5", QStringLiteral("增加同级")}, {"N6", QStringLiteral("增加下级")}});
    contactMenu = menu("PopupMenu3", {{"N7", QStringLiteral("增加")}, {"N8", QStringLiteral("修改")},
                                     {"N9", QStringLiteral("删除")}, {"N11", QStringLiteral("导出")},
                                     {"N12", QStringLiteral("打印")}});

    auto* right = new QVBoxLayout;
    root->addLayout(right, 3);
    auto* find = new QHBoxLayout;
    right->addLayout(find);
    find->addWidget(new QLabel(QStringLiteral("查询关键字"), this));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit1"));
    onEnter(searchEdit, [this] { refreshContacts(); });
    find->addWidget(searchEdit);
    searchButton = namedButton("butzygw", QStringLiteral("查询"), this);
    find->addWidget(searchButton);
    addContactButton = namedButton("BtnFjz", QStringLiteral("添加"), this);
    modifyContactButton = namedButton("BtnUpdzd", QStringLiteral("修改"), this);
    deleteContactButton = namedButton("BtnDc", QStringLiteral("删除"), this);
    exportButton = namedButton("TransparentButton6", QStringLiteral("导出"), this);
    for (QPushButton* b : {addContactButton, modifyContactButton, deleteContactButton, exportButton}) find->addWidget(b);

    // The grid and the export share this one model, so it has to exist before addListGrid().
    m_rows = new RowsModel(kContactColumns, this);
    grid = addListGrid(this, QStringLiteral("cxGridDBTableView3"), m_rows, false);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(grid);
    footer = new QLabel(QStringLiteral("记录数:0"), this);
    footer->setObjectName(QStringLiteral("footer"));
    right->addWidget(footer);

    // Connects a command to the action of that key. An unknown key makes findChild() return null,
    // and the connect then fails with only a runtime warning.
    const auto on = [this](QMenu* m, const char* key, const std::function<void()>& run) {
        connect(m->findChild<QAction*>(QLatin1String(key)), &QAction::triggered, this, run);
    };
    on(categoryMenu, "N1", [this] { editCategory(CategoryEdit::AddSibling); categoryTree->expandAll(); });
    on(categoryMenu, "N2", [this] { editCategory(CategoryEdit::AddChild); categoryTree->expandAll(); });
    on(categoryMenu, "N3", [this] { editCategory(CategoryEdit::Rename); });
    on(categoryMenu, "N4", [this] { deleteCategory(); });
    on(rootMenu, "N5", [this] { editCategory(CategoryEdit::AddSibling); });
    on(rootMenu, "N6", [this] { editCategory(CategoryEdit::AddChild); });
    on(contactMenu, "N7", [this] { addContact(); });
    on(contactMenu, "N8", [this] { modifyContact(); });
    on(contactMenu, "N9", [this] { deleteContact(); });
    on(contactMenu, "N11", [this] { exportContacts(); });
    connect(addCategoryButton, &QPushButton::clicked, this, [this] { rootMenu->popup(QCursor::pos()); });
    connect(modifyCategoryButton, &QPushButton::clicked, this, [this] { editCategory(CategoryEdit::Rename); });
    connect(deleteCategoryButton, &QPushButton::clicked, this, [this] { deleteCategory(); });
    // The position arrives in viewport coordinates, while popup() wants screen coordinates, hence
    // the mapping; the grid's menu below needs the same.
    connect(categoryTree, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { categoryMenu->popup(categoryTree->viewport()->mapToGlobal(at)); });
    connect(grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { contactMenu->popup(grid->viewport()->mapToGlobal(at)); });
    // The category has to be stored first, because refreshContacts() filters by m_memory.current.
    connect(categoryTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        chooseNode(item);
        refreshContacts();
    });
    connect(searchButton, &QPushButton::clicked, this, &AddressBookWindow::refreshContacts);
    connect(addContactButton, &QPushButton::clicked, this, &AddressBookWindow::addContact);
    connect(modifyContactButton, &QPushButton::clicked, this, &AddressBookWindow::modifyContact);
    connect(deleteContactButton, &QPushButton::clicked, this, &AddressBookWindow::deleteContact);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportContacts(); });
    connect(grid, &QTableView::doubleClicked, this, [this] { modifyContact(); });
}

// loadCategories() runs before fillCategoryTree() clears anything, so a DbError from it leaves the
// tree as it was; in the constructor that means an empty tree in a window that still opens.
void AddressBookWindow::buildTree()
{
    try {
        fillCategoryTree(categoryTree, loadCategories(m_session.db));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
}

// Walks the nodes in tree order at every depth and compares keys exactly, case included. Returns
// null for an empty key or when no node has it.
QTreeWidgetItem* AddressBookWindow::nodeOf(const QString& key) const
{
    if (key.isEmpty()) return nullptr;
    for (QTreeWidgetItemIterator it(categoryTree); *it; ++it)
        if ((*it)->data(0, kCategoryKeyRole).toString() == key) return *it;
    return nullptr;
}

void AddressBookWindow::chooseNode(QTreeWidgetItem* item)
{
    // the node's own key: a name cut for the tree still finds its category
    m_memory.current = categoryOf(item);
}

// setCurrentItem() does not count as a click, so the choice is stored and the list refreshed by
// hand. A key without a node returns false and changes nothing.
bool AddressBookWindow::chooseCategory(const QString& key)
{
    QTreeWidgetItem* node = nodeOf(key);
    if (!node) return false;
    categoryTree->setCurrentItem(node);
    chooseNode(node);
    refreshContacts();
    return true;
}

// Passes no focus key, so the first row ends up selected.
void AddressBookWindow::refreshContacts() { showContacts(); }

// Queries by search text and category, refills m_contacts and the grid, and selects the row of
// `focusKey` if it is listed. After a DbError the previous contacts and rows both stay, so they
// still match each other, though the new search text is already remembered.
void AddressBookWindow::showContacts(const QString& focusKey)
{
    m_memory.searchText = searchEdit->text();
    try {
        m_contacts = searchContacts(m_session.db, searchEdit->text(), m_memory.current);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    // The values go in the order of kContactColumns, 14 for 14 columns. A field added or moved in
    // one list must change in the other too: birthDate, for instance, is eleventh in both, under
    // the Date format.
    setRecords(*m_rows, m_contacts, [](const Contact& c) {
        return QVariantList{c.category, c.company, c.person, c.sex,       c.position, c.mobile,  c.phone,
                            c.qq,       c.fax,     c.web,    c.birthDate, c.email,    c.address, c.remark};
    });
    // Starts at the first row, or -1 for an empty list. With three contacts and the saved key
    // matching the third, whatever its letter case, focusRow becomes 2; a saved contact that the
    // current filter leaves out keeps row 0.
    int focusRow = m_contacts.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_contacts.size(); ++i)
        if (!focusKey.isEmpty() && m_contacts[i].key.compare(focusKey, Qt::CaseInsensitive) == 0) focusRow = i;
    // selectRow() also moves the grid's current index, which currentRow() reads.
    if (focusRow >= 0) grid->selectRow(focusRow);
    footer->setText(QStringLiteral("记录数:") + QString::number(m_contacts.size()));
}

// Modify needs a valid current row, because at() does not accept -1; modifyContact() checks that
// before calling. Once saved, the list is queried again with the saved contact's key as the focus.
void AddressBookWindow::openContactEditor(ContactEdit mode)
{
    auto* editor = new ContactEditor(m_session, mode, this);
    if (mode == ContactEdit::Modify) editor->setContact(m_contacts.at(currentRow()));
    connect(editor, &ContactEditor::saved, this, [this](const QString& key) { showContacts(key); });
    showModal(editor, m_services.openWindow);
}

void AddressBookWindow::addContact() { openContactEditor(ContactEdit::Add); }

void AddressBookWindow::modifyContact()
{
    // The row is -1 when the grid has no current cell, for instance with an empty list.
    const int row = currentRow();
    if (row < 0 || row >= m_contacts.size()) return;
    openContactEditor(ContactEdit::Modify);
}

void AddressBookWindow::deleteContact()
{
    const int row = currentRow();
    if (row < 0 || row >= m_contacts.size()) return;
    if (!askYesNo(addressMsg::AskDelete, addressMsg::Caption)) return;
    // The namespace is needed: inside this method the plain name would find the member function
    // and hide the service's.
    const ContactResult r = guestservices::deleteContact(m_session, m_contacts.at(row));
    if (!r.ok) showError(r.message, addressMsg::Caption);
    // Runs after a failure too, so the list shows what the database now holds.
    refreshContacts();
}

// Rename returns silently when it is not possible, while the two add modes tell the reason. The
// editor does the saving; its saved signal then updates just the node concerned.
void AddressBookWindow::editCategory(CategoryEdit mode)
{
    const CategoryChoice current = m_memory.current;
    if (mode == CategoryEdit::Rename) {
        if (!canRename(current) || !categoryTree->currentItem()) return;
    } else {
        const QString refusal = categoryEditRefusal(mode, current);
        if (!refusal.isEmpty()) {
            showInfo(refusal);
            return;
        }
    }
    QTreeWidgetItem* selected = categoryTree->currentItem();
    auto* editor = new CategoryEditor(m_session.db, mode, current, this);
    if (mode == CategoryEdit::Rename && selected) editor->categoryEdit->setText(selected->text(0));
    connect(editor, &CategoryEditor::saved, this, [this, mode, selected](const CategoryResult& r, const QString& name) {
        if (mode == CategoryEdit::Rename) {
            if (selected) selected->setText(0, gbk::leftWithin(name, kCategoryNameBytes));
            return;
        }
        // A child goes under the selected node, a sibling under that node's parent. With B
        // selected under A, a child lands under B and a sibling under A; for a top-level node the
        // parent is null and the sibling goes to the top.
        QTreeWidgetItem* under = mode == CategoryEdit::AddChild ? selected : (selected ? selected->parent() : nullptr);
        // The name is cut by its GBK length, in which a Chinese character takes two bytes, so the
        // node's text can be shorter than what was typed.
        addCategoryNode(categoryTree, under, ContactCategory{r.key, gbk::leftWithin(name, kCategoryNameBytes), r.parent});
    });
    showModal(editor, m_services.openWindow);
}

// The question is handed over as a callback, so the service decides whether and when to ask it.
void AddressBookWindow::deleteCategory()
{
    QTreeWidgetItem* selected = categoryTree->currentItem();
    const CategoryResult r = guestservices::deleteCategory(m_session.db, m_memory.current, [] {
        return askYesNo(addressMsg::AskDelete, addressMsg::Caption);
    });
    // Only the Failed message appears as an error; other refusals are shown as information, and an
    // empty message ends the command silently.
    if (!r.ok) {
        if (r.message == addressMsg::Failed) showError(r.message, addressMsg::Caption);
        else if (!r.message.isEmpty()) showInfo(r.message);
        return;
    }
    // Removes the node only if it stands for the deleted category. Deleting an item also takes it
    // out of the tree, together with its child nodes.
    if (selected && categoryOf(selected).key == r.key) delete selected;
    // The remembered category must not keep the deleted key, so it is read again from whichever
    // node is current now; with no node left it becomes empty.
    m_memory.current = categoryOf(categoryTree->currentItem());
}

// Exports the grid's model, so the file follows the current search and category rather than the
// whole address book.
QString AddressBookWindow::exportContacts()
{
    return exportModelAs(this, *m_rows, m_chooseFile, QStringLiteral("通讯录.xls"));
}

// Gives -1 when there is no current cell, which modifyContact() and deleteContact() test for.
int AddressBookWindow::currentRow() const { return grid->currentIndex().row(); }

} // namespace lume::desk

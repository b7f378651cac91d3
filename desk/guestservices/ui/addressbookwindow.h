// The address book window: the category tree, the search and the contact
// list with its editors, deletion and export.
#pragma once

#include "desk/guestservices/ui/formdialog.h"
#include <QList>
#include <functional>

#include "desk/guestservices/addressbook.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace lume {
class RowsModel;
}

namespace lume::desk {

class Session;
struct DeskServices;

// What the address book keeps from one opening to the next during a run.
struct AddressBookMemory {
    guestservices::CategoryChoice current;
    QString searchText;
};

// Address book window (Tftxl).
class AddressBookWindow : public FormDialog {
    Q_OBJECT
public:
    AddressBookWindow(Session& session, const DeskServices& services, AddressBookMemory& memory,
                      QWidget* parent = nullptr);

    // searchButton: lists the contacts of the search text or the chosen category.
    void refreshContacts();
    const QList<guestservices::Contact>& contacts() const { return m_contacts; }
    const guestservices::CategoryChoice& currentCategory() const { return m_memory.current; }
    // Chooses the tree's node of a category key, as a click on it does.
    bool chooseCategory(const QString& key);

    // The commands of the buttons and menus.
    void addContact();
    void modifyContact();
    void deleteContact();
    void editCategory(guestservices::CategoryEdit mode);
    void deleteCategory();
    // Where 导出 asks for the file (the offered name in, the chosen path out,
    // empty when cancelled); a save dialog unless replaced (tests do).
    void setExportFileChooser(std::function<QString(const QString&)> chooser) { m_chooseFile = std::move(chooser); }
    // 导出: the file written, empty when nothing was.
    QString exportContacts();

private:
    void build();
    void buildTree();
    void chooseNode(QTreeWidgetItem* item);
    QTreeWidgetItem* nodeOf(const QString& key) const;
    void openContactEditor(guestservices::ContactEdit mode);
    void showContacts(const QString& focusKey = QString());

    Session& m_session;
    const DeskServices& m_services;
    AddressBookMemory& m_memory;
    std::function<QString(const QString&)> m_chooseFile;
    QList<guestservices::Contact> m_contacts;
    RowsModel* m_rows = nullptr;
    int currentRow() const;

public:
    // Named parts.
    QTreeWidget* categoryTree = nullptr;
    QPushButton* addCategoryButton = nullptr;   // "增加"
    QPushButton* modifyCategoryButton = nullptr;    // "修改"
    QPushButton* deleteCategoryButton = nullptr;    // "删除"
    QMenu* categoryMenu = nullptr;
    QMenu* rootMenu = nullptr;
    QMenu* contactMenu = nullptr;
    QLineEdit* searchEdit = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* addContactButton = nullptr;
    QPushButton* modifyContactButton = nullptr;
    QPushButton* deleteContactButton = nullptr;
    QPushButton* exportButton = nullptr;
    QTableView* grid = nullptr;       // cxGridDBTableView3
    QLabel* footer = nullptr;
};

} // namespace lume::desk

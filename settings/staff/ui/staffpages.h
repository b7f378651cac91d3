// Departments page (Tfbmsz) and staff page (Tfyggl) with their dialogs:
// departments (Tfzjbm), staff types (Tfyglb) and staff members (Tfzjyg).
#pragma once

#include <QSqlDatabase>

#include "settings/listpages/ui/recordpage.h"
#include "settings/staff/staff.h"
#include "settings/venue/ui/venuewidgets.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace lume::settings {

struct SettingsSession;

class DepartmentDialog : public EditorDialog {
    Q_OBJECT
public:
    DepartmentDialog(const SettingsSession& session, EditMode mode, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
public:
    QLineEdit* codeEdit = nullptr;          // ebm
    QLineEdit* nameEdit = nullptr;          // emc
    QLineEdit* descriptionEdit = nullptr;   // ememo
};

class StaffTypeDialog : public EditorDialog {
    Q_OBJECT
public:
    StaffTypeDialog(const SettingsSession& session, EditMode mode, const QString& key = {}, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
private:
    QString m_key;
public:
    QLineEdit* nameEdit = nullptr;         // emc
    QPlainTextEdit* remarkEdit = nullptr;  // ememo
};

class StaffDialog : public EditorDialog {
    Q_OBJECT
public:
    StaffDialog(const SettingsSession& session, EditMode mode, QWidget* parent = nullptr);
    void fill(const StaffMember& m);
    StaffMember member() const;
    std::function<void(QWidget*)> opener;
public Q_SLOTS:
    void save() override;
    void addType();
    void addDepartment();
private:
    void fillTypes();
    void fillDepartments();
public:
    QLineEdit* numberEdit = nullptr;       // ebh
    QLineEdit* nameEdit = nullptr;         // exm
    QComboBox* typeList = nullptr;         // elx
    QComboBox* departmentList = nullptr;   // ebm
    QPushButton* addTypeButton = nullptr;
    QPushButton* addDepartmentButton = nullptr;
    QComboBox* stateList = nullptr;        // ezt
    QLineEdit* positionEdit = nullptr;     // ezw
    QComboBox* sexList = nullptr;          // exb
    QDateEdit* birthdayEdit = nullptr;     // esr
    QLineEdit* phoneEdit = nullptr;        // edh
    QLineEdit* idEdit = nullptr;           // esfz
    QLineEdit* addressEdit = nullptr;      // edz
    QLineEdit* remarkEdit = nullptr;       // esm
    QCheckBox* allBox = nullptr;           // "所有模块" (hidden)
    QCheckBox* diningBox = nullptr;        // "餐饮模块"
    QCheckBox* roomsBox = nullptr;         // "客房模块"
    QCheckBox* recreationBox = nullptr;    // "康乐模块"
};

// One list of the staff pages: a grid with add, edit and delete.
class StaffListTab;

// The staff page (Tfyggl): staff, staff types and departments on three
// tabs; with `departmentsOnly` the departments page (Tfbmsz).
class StaffPage : public QWidget {
    Q_OBJECT
public:
    StaffPage(SettingsSession& session, bool departmentsOnly, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;

    void reload();
    RowsModel* staffModel() const { return m_staff; }
    RowsModel* typeModel() const { return m_types; }
    RowsModel* departmentModel() const { return m_departments; }

public Q_SLOTS:
    void addRow();
    void editRow();
    void deleteRow();

private:
    enum class List { Staff, Types, Departments };
    List activeList() const;
    QString current(QTableView* grid, RowsModel* model, const QString& field) const;

    SettingsSession& m_session;
    bool m_departmentsOnly;
    RowsModel* m_staff = nullptr;
    RowsModel* m_types = nullptr;
    RowsModel* m_departments = nullptr;

public:
    QTabWidget* tabs = nullptr;   // null on the departments page
    QTableView* staffGrid = nullptr;
    QTableView* typeGrid = nullptr;
    QTableView* departmentGrid = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
};

} // namespace lume::settings

// Business points of a department: the page (Tfyydkf, Tfyyd, Tfyydxy) and
// its dialog (Tfzjyydkf, TFzjyyd, Tfzjyydxy).
#pragma once

#include <QSqlDatabase>

#include "settings/listpages/ui/recordpage.h"
#include "settings/venue/businesspoints.h"
#include "settings/venue/ui/venuelayoutpage.h"
#include "settings/venue/ui/venuewidgets.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace lume::settings {

struct SettingsSession;

class BusinessPointDialog : public EditorDialog {
    Q_OBJECT
public:
    BusinessPointDialog(const SettingsSession& session, Department department, EditMode mode,
                        const BusinessPoint& point = {},
                        QWidget* parent = nullptr);
    BusinessPoint point() const;
    // Ticks or clears the area `code`; false when the department has none.
    bool setAreaChecked(const QString& code, bool checked);
    std::function<void(QWidget*)> opener;
    ItemChooser picker = pickCatalogueItem;
public Q_SLOTS:
    void save() override;
    void pickItem();
    void clearItem();
    void addDepartment();
    void addPlan();
private:
    void fillDepartments();
    void fillPlans();
    void showItem();
    Department m_department;
    QString m_itemCode, m_itemName;
    LineRows m_loadedLines;   // the stored areas and item when the dialog opened
public:
    QLineEdit* codeEdit = nullptr;        // ebh
    QLineEdit* nameEdit = nullptr;        // emc
    QComboBox* departmentList = nullptr;  // exzb
    QComboBox* planList = nullptr;        // ecp
    QPushButton* addDepartmentButton = nullptr;
    QPushButton* addPlanButton = nullptr;
    QLineEdit* descriptionEdit = nullptr;  // ememo
    QTableWidget* areaGrid = nullptr;     // 选中, 区域编号, 区域名称
    QTableWidget* itemGrid = nullptr;     // 项目编号, 项目名称
    QPushButton* addItemButton = nullptr;     // "添加"
    QPushButton* removeItemButton = nullptr;  // "删除"
};

class BusinessPointsPage : public RecordPage {
    Q_OBJECT
public:
    BusinessPointsPage(SettingsSession& session, Department department, QWidget* parent = nullptr);
protected:
    ResultRows readRows() override;
    RecordDialog* dialogFor(const QString& key) override;
    QString deleteRow(const QString& key, const QString& name) override;
private:
    Department m_department;
};

} // namespace lume::settings

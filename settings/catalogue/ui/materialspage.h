// The materials page (Tfwllx, "物料设置") with its two tabs, the material
// type dialog (Tfzjwllx) and the material dialog (Tfzjwl, "增加物料"), which
// can also make a saleable item of the material alone.
#pragma once

#include <QWidget>
#include <functional>

#include "settings/listpages/ui/recordpage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextEdit;
class QWidget;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

class MaterialTypeDialog : public RecordDialog {
    Q_OBJECT
public:
    MaterialTypeDialog(SettingsSession& session, bool adding, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
private:
    SettingsSession& m_session;
    bool m_adding;
public:
    QLineEdit* codeEdit = nullptr;     // ebh
    QLineEdit* nameEdit = nullptr;     // emc
    QLineEdit* remarkEdit = nullptr;   // ebz
};

class MaterialDialog : public RecordDialog {
    Q_OBJECT
public:
    MaterialDialog(SettingsSession& session, bool adding, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;
    void fillLists();
public Q_SLOTS:
    void save() override;
private:
    SettingsSession& m_session;
    bool m_adding;
    QStringList m_typeCodes;
    QStringList m_categoryCodes;
public:
    QLineEdit* codeEdit = nullptr;       // EtYlbh
    QLineEdit* nameEdit = nullptr;       // EtYlmc
    QComboBox* typeBox = nullptr;        // ComboBoxYllx
    QPushButton* addTypeButton = nullptr;
    QLineEdit* barcodeEdit = nullptr;    // EtYltm
    QLineEdit* pinyinEdit = nullptr;     // EtPyjm
    QComboBox* unitBox = nullptr;        // ComboBoxDw
    QPushButton* addUnitButton = nullptr;
    QLineEdit* costEdit = nullptr;       // EtDwcb
    QLineEdit* shelfEdit = nullptr;      // EtBzqx
    QLineEdit* alarmEdit = nullptr;      // EtBjkc
    QComboBox* stateBox = nullptr;       // ezt
    QLineEdit* remarkEdit = nullptr;     // MemoBz
    QCheckBox* saleBox = nullptr;        // CheckBoxSale
    QWidget* itemPanel = nullptr;
    QLineEdit* itemCodeEdit = nullptr;   // EtCpbh
    QComboBox* itemCategoryBox = nullptr;// ComboBoxCplx
    QLineEdit* itemPriceEdit = nullptr;  // EtBzj
    QLineEdit* itemMemberEdit = nullptr; // EtHyj
    QCheckBox* noPointsBox = nullptr;    // CheckBoxJf
    QCheckBox* noMinimumBox = nullptr;   // CheckBoxZdxf
    QCheckBox* keepOpenBox = nullptr;    // checkbc
};

class MaterialsPage : public ButtonsPage {
    Q_OBJECT
public:
    explicit MaterialsPage(SettingsSession& session, QWidget* parent = nullptr);
    RowsModel* materialModel() const { return m_materials; }
    RowsModel* typeModel() const { return m_types; }
    void reload(const QString& materialToSelect = {});
public Q_SLOTS:
    void add() override;
    void edit() override;
    void remove() override;
private:
    RowsModel* m_materials = nullptr;
    RowsModel* m_types = nullptr;
public:
    QTabWidget* tabs = nullptr;
    QTableView* materialGrid = nullptr;
    QTableView* typeGrid = nullptr;
};

} // namespace lume::settings

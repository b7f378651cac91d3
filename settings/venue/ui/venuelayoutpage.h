// The layout page of a department (guest rooms Tfkfsz, dining tables Tfctsz,
// recreation hand tags Tfspsz) with its dialogs: areas (Tfzjkfqy, Tfzjcq,
// Tfzjyq), units one at a time or as a numbered run (Tfzjkf, TFzjct,
// Tfzjsp), unit types (Tfkflx, Tfctlx, Tfsplx) and the automatically added
// items of a type (Tfzdjd). One design in three variants: the department
// decides the tables, the texts and the fields shown.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>
#include <array>
#include <functional>

#include "settings/listpages/ui/recordpage.h"
#include "settings/venue/venuelayout.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

// Chooses a catalogue item; an empty code when none was chosen. Replaceable,
// so tests choose without a window.
using ItemChooser = std::function<TypeAutoItem(const QSqlDatabase&, QWidget* parent)>;
// The suite's item picker over the catalogue, its choice as an item.
TypeAutoItem pickCatalogueItem(const QSqlDatabase& db, QWidget* parent);

// Area dialog (Tfzjkfqy, Tfzjcq, Tfzjyq).
class VenueAreaDialog : public RecordDialog {
    Q_OBJECT
public:
    VenueAreaDialog(SettingsSession& session, Department department, EditMode mode, const QString& code = {},
               const QString& name = {}, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
private:
    SettingsSession& m_session;
    Department m_department;
    EditMode m_mode;
public:
    QLineEdit* codeEdit = nullptr;     // ebh
    QLineEdit* nameEdit = nullptr;     // emc
};

// Unit dialog (Tfzjkf, TFzjct, Tfzjsp), with the batch group.
class VenueUnitDialog : public RecordDialog {
    Q_OBJECT
public:
    VenueUnitDialog(SettingsSession& session, Department department, EditMode mode, QWidget* parent = nullptr);
    // The unit's values into the fields (edit).
    void fill(const UnitFields& fields);
    // Opens the "+" dialogs; replaceable in tests.
    std::function<void(QWidget*)> opener;
public Q_SLOTS:
    void save() override;
    void addType();
    void addArea();
private:
    void fillTypes();
    void fillAreas();
    void batchToggled(bool on);
    SettingsSession& m_session;
    Department m_department;
    EditMode m_mode;
    QList<QWidget*> m_batchParts;
public:
    QLineEdit* numberEdit = nullptr;   // ebh
    QLineEdit* nameEdit = nullptr;     // emc
    QComboBox* typeList = nullptr;     // elx
    QComboBox* areaList = nullptr;     // eqy
    QPushButton* addTypeButton = nullptr;
    QPushButton* addAreaButton = nullptr;
    QLineEdit* phoneEdit = nullptr;    // edh, guest rooms only
    QLineEdit* lockEdit = nullptr;     // ems, guest rooms only
    QCheckBox* batchBox = nullptr;     // check_ct
    QLineEdit* countEdit = nullptr;    // esl
    QLineEdit* prefixEdit = nullptr;   // ebs
    QLineEdit* skipEdit = nullptr;     // etgsz
    QLabel* countUnitLabel = nullptr;  // "个客房", "个餐台", "个手牌" or "个包间"
};

// Automatic item dialog (Tfzdjd): one item of the type's list.
class AutoItemDialog : public RecordDialog {
    Q_OBJECT
public:
    AutoItemDialog(QSqlDatabase db, const QList<TypeAutoItem>& taken, QWidget* parent = nullptr);
    ItemChooser picker = pickCatalogueItem;
    const TypeAutoItem& item() const { return m_item; }
public Q_SLOTS:
    void pick();
    void save() override;
protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
private:
    QSqlDatabase m_db;
    QList<TypeAutoItem> m_taken;
    TypeAutoItem m_item;
public:
    QLineEdit* codeEdit = nullptr;       // ebh
    QPushButton* pickButton = nullptr;   // ImgBtn1
    QLabel* nameLabel = nullptr;
    QLineEdit* quantityEdit = nullptr;   // esl
    QLabel* unitLabel = nullptr;
    QRadioButton* defaultItem = nullptr;    // "作为默认加单项"
    QRadioButton* optionalItem = nullptr;   // "作为可选加单项"
};

// Unit type dialog (Tfkflx, Tfctlx, Tfsplx); its items stay in the dialog
// until it saves. Fields a department's types do not carry are not built.
class VenueTypeDialog : public RecordDialog {
    Q_OBJECT
public:
    VenueTypeDialog(SettingsSession& session, Department department, EditMode mode, QWidget* parent = nullptr);
    // The stored type into the fields (edit).
    void fill(const UnitTypeFields& fields);
    UnitTypeFields fields() const;
    const QList<TypeAutoItem>& items() const { return m_items; }
    // Shows the item dialog and the "+" dialogs; replaceable in tests.
    std::function<void(QWidget*)> opener;
    ItemChooser picker = pickCatalogueItem;
public Q_SLOTS:
    void save() override;
    void addItem();
    void removeItem();
    void addWholeDayPlan();
    void addHourlyPlan();
    void addServiceFeePlan();
    void addMenu();
    void addDiscountPlan();
private:
    void fillLists();
    void showItems();
    SettingsSession& m_session;
    Department m_department;
    EditMode m_mode;
    QString m_code;
    QList<TypeAutoItem> m_items;
    LineRows m_loadedItems;   // the stored items when the dialog opened
public:
    QLineEdit* nameEdit = nullptr;        // emc
    QComboBox* menuList = nullptr;        // ecp
    QLineEdit* bedsEdit = nullptr;        // ers: beds or seats
    QComboBox* kindList = nullptr;        // exz, hand tags only
    QComboBox* discountList = nullptr;    // eyhfa
    QComboBox* serviceFeeList = nullptr;  // efwf
    QComboBox* minimumBasisList = nullptr;  // ezdxffs (shown for tables)
    QLineEdit* minimumEdit = nullptr;     // ezdxf (hidden for rooms)
    QPushButton* addServiceFeeButton = nullptr;   // Button7
    QPushButton* addMenuButton = nullptr;         // Button5
    QPushButton* addDiscountButton = nullptr;     // Button10
    // Guest rooms only.
    QLineEdit* depositEdit = nullptr;     // eyj
    QLineEdit* priceEdit = nullptr;       // efj
    QComboBox* wholeDayList = nullptr;    // eqtjf
    QComboBox* hourlyStaysList = nullptr;  // ezdf
    QComboBox* hourlyList = nullptr;      // ezdjf
    QComboBox* midnightStaysList = nullptr;  // ewyf
    QLineEdit* midnightPriceEdit = nullptr;  // ewyfj
    QPushButton* addWholeDayButton = nullptr;
    QPushButton* addHourlyButton = nullptr;

    QTableWidget* itemGrid = nullptr;
    QPushButton* addItemButton = nullptr;      // Button3 "添加商品"
    QPushButton* removeItemButton = nullptr;   // Button4 "删除商品"
    QRadioButton* perRoom = nullptr;      // per unit: "按房自动加单商品", "按桌自动加单菜品"
    QRadioButton* perGuest = nullptr;     // per guest: "按人自动加单商品", "按人自动加单菜品"
};

// The page: units, unit types and areas on three tabs.
class VenueLayoutPage : public QWidget {
    Q_OBJECT
public:
    VenueLayoutPage(SettingsSession& session, Department department, QWidget* parent = nullptr);

    // Shows a dialog modally; replaceable (tests drive the dialogs through it).
    std::function<void(QWidget*)> opener;

    void reloadAreas(const QString& select = {});
    void reloadTypes(const QString& select = {});
    void reloadRooms(const QString& select = {}, bool filtered = true);
    void rebuildTypeFilter();

    RowsModel* areaModel() const { return m_areas; }
    RowsModel* typeModel() const { return m_types; }
    RowsModel* roomModel() const { return m_rooms; }

public Q_SLOTS:
    void addArea();
    void editArea();
    void deleteArea();
    void addType();
    void editType();
    void deleteType();
    void addRoom();
    void editRoom();
    void deleteRoom();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString current(QTableView* grid, RowsModel* model, const QString& field) const;
    QTableView* buildTab(QWidget* page, RowsModel* model, const char* gridName,
                         const std::array<const char*, 3>& buttonNames, const std::array<QPushButton**, 3>& buttons);
    void show(QDialog* dialog);

    SettingsSession& m_session;
    Department m_department;
    RowsModel* m_areas = nullptr;
    RowsModel* m_types = nullptr;
    RowsModel* m_rooms = nullptr;
    bool m_shownBefore = false;
    QWidget* m_typeTab = nullptr;
    QWidget* m_areaTab = nullptr;
    KeysFirst* m_keys = nullptr;

public:
    QTabWidget* tabs = nullptr;
    QTableView* roomGrid = nullptr;     // the units
    // made with their tab's buttons when the tab is first shown or read
    QTableView* typeGrid = nullptr;
    QTableView* areaGrid = nullptr;
    QLineEdit* searchEdit = nullptr;    // ebh
    QComboBox* typeFilter = nullptr;    // comlx
    QLabel* roomCount = nullptr;
    QPushButton* addRoomButton = nullptr;      // Button7
    QPushButton* editRoomButton = nullptr;     // Button8
    QPushButton* deleteRoomButton = nullptr;   // Button9
    QPushButton* addTypeButton = nullptr;      // Button1
    QPushButton* editTypeButton = nullptr;     // Button5
    QPushButton* deleteTypeButton = nullptr;   // Button6
    QPushButton* addAreaButton = nullptr;      // Button2
    QPushButton* editAreaButton = nullptr;     // Button3
    QPushButton* deleteAreaButton = nullptr;   // Button4
};

} // namespace lume::settings

// The guest-room layout page (Tfkfsz) with its dialogs: areas (Tfzjkfqy),
// rooms one at a time or as a numbered run (Tfzjkf), room types (Tfkflx)
// and the automatically added items of a type (Tfzdjd).
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>

#include "settings/venue/roomlayout.h"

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

// Chooses a catalogue item for the item dialog; an empty code when none was
// chosen. Replaceable, so the catalogue's own picker can stand in.
using ItemPicker = std::function<TypeAutoItem(const QSqlDatabase&, QWidget* parent)>;
// A small list of the catalogue's items with a search field.
TypeAutoItem pickCatalogueItem(const QSqlDatabase& db, QWidget* parent);

// Area dialog (Tfzjkfqy).
class RoomAreaDialog : public QDialog {
    Q_OBJECT
public:
    RoomAreaDialog(QSqlDatabase db, EditMode mode, const QString& code = {}, const QString& name = {},
                   QWidget* parent = nullptr);
public Q_SLOTS:
    void save();
Q_SIGNALS:
    void saved(const QString& code);
private:
    QSqlDatabase m_db;
    EditMode m_mode;
public:
    QLineEdit* codeEdit = nullptr;     // ebh
    QLineEdit* nameEdit = nullptr;     // emc
    QPushButton* okButton = nullptr;   // "确定[F9]"
    QPushButton* cancelButton = nullptr;
};

// Room dialog (Tfzjkf), with the batch group.
class RoomDialog : public QDialog {
    Q_OBJECT
public:
    RoomDialog(QSqlDatabase db, EditMode mode, QWidget* parent = nullptr);
    // The room's values into the fields (edit).
    void fill(const RoomFields& fields);
    // Opens the "+" dialogs; replaceable in tests.
    std::function<void(QWidget*)> opener;
public Q_SLOTS:
    void save();
    void addType();
    void addArea();
Q_SIGNALS:
    void saved(const QString& number);
private:
    void fillTypes();
    void fillAreas();
    QSqlDatabase m_db;
    EditMode m_mode;
public:
    QLineEdit* numberEdit = nullptr;   // ebh
    QLineEdit* nameEdit = nullptr;     // emc
    QComboBox* typeList = nullptr;     // elx
    QComboBox* areaList = nullptr;     // eqy
    QPushButton* addTypeButton = nullptr;
    QPushButton* addAreaButton = nullptr;
    QLineEdit* phoneEdit = nullptr;    // edh
    QLineEdit* lockEdit = nullptr;     // ems
    QCheckBox* batchBox = nullptr;     // check_ct
    QLineEdit* countEdit = nullptr;    // esl
    QLineEdit* prefixEdit = nullptr;   // ebs
    QLineEdit* skipEdit = nullptr;     // etgsz
    QPushButton* okButton = nullptr;   // Button1 "确定[F9]"
    QPushButton* cancelButton = nullptr;   // Button2 "取消[Esc]"
};

// Automatic item dialog (Tfzdjd): one item of the type's list.
class AutoItemDialog : public QDialog {
    Q_OBJECT
public:
    AutoItemDialog(QSqlDatabase db, const QList<TypeAutoItem>& taken, QWidget* parent = nullptr);
    ItemPicker picker = pickCatalogueItem;
    const TypeAutoItem& item() const { return m_item; }
public Q_SLOTS:
    void pick();
    void save();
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
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

// Room type dialog (Tfkflx); its items stay in the dialog until it saves.
class RoomTypeDialog : public QDialog {
    Q_OBJECT
public:
    RoomTypeDialog(QSqlDatabase db, EditMode mode, QWidget* parent = nullptr);
    // The stored type into the fields (edit).
    void fill(const RoomTypeFields& fields);
    RoomTypeFields fields() const;
    const QList<TypeAutoItem>& items() const { return m_items; }
    // Shows the item dialog and the "+" dialogs; replaceable in tests.
    std::function<void(QWidget*)> opener;
    ItemPicker picker = pickCatalogueItem;
public Q_SLOTS:
    void save();
    void addItem();
    void removeItem();
    void addWholeDayPlan();
    void addHourlyPlan();
    void addServiceFeePlan();
Q_SIGNALS:
    void saved(const QString& code);
private:
    void fillLists();
    void showItems();
    QSqlDatabase m_db;
    EditMode m_mode;
    QString m_code;
    QList<TypeAutoItem> m_items;
public:
    QLineEdit* nameEdit = nullptr;        // emc
    QComboBox* menuList = nullptr;        // ecp
    QLineEdit* bedsEdit = nullptr;        // ers
    QLineEdit* depositEdit = nullptr;     // eyj
    QLineEdit* priceEdit = nullptr;       // efj
    QComboBox* wholeDayList = nullptr;    // eqtjf
    QComboBox* hourlyStaysList = nullptr;  // ezdf
    QComboBox* hourlyList = nullptr;      // ezdjf
    QComboBox* midnightStaysList = nullptr;  // ewyf
    QLineEdit* midnightPriceEdit = nullptr;  // ewyfj
    QComboBox* discountList = nullptr;    // eyhfa
    QComboBox* serviceFeeList = nullptr;  // efwf
    QComboBox* minimumBasisList = nullptr;  // ezdxffs (hidden)
    QLineEdit* minimumEdit = nullptr;     // ezdxf (hidden)
    QPushButton* addWholeDayButton = nullptr;
    QPushButton* addHourlyButton = nullptr;
    QPushButton* addServiceFeeButton = nullptr;   // Button7
    QTableWidget* itemGrid = nullptr;
    QPushButton* addItemButton = nullptr;      // Button3 "添加商品"
    QPushButton* removeItemButton = nullptr;   // Button4 "删除商品"
    QRadioButton* perRoom = nullptr;      // "按房自动加单商品"
    QRadioButton* perGuest = nullptr;     // "按人自动加单商品"
    QPushButton* okButton = nullptr;      // Button1 "确定[F9]"
    QPushButton* cancelButton = nullptr;  // Button2 "取消[Esc]"
};

// The page: rooms, room types and areas on three tabs.
class RoomLayoutPage : public QWidget {
    Q_OBJECT
public:
    explicit RoomLayoutPage(SettingsSession& session, QWidget* parent = nullptr);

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
    void show(QDialog* dialog);

    SettingsSession& m_session;
    RowsModel* m_areas = nullptr;
    RowsModel* m_types = nullptr;
    RowsModel* m_rooms = nullptr;

public:
    QTabWidget* tabs = nullptr;
    QTableView* roomGrid = nullptr;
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

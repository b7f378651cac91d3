// The item editor (TFzjcpxx, "增加消费项目"), its composition editor
// (TFzjcf, "菜品成分") and the quantity dialog (Tfcfsl, "添加成份"). The
// components being edited are the editor's own until it saves: two
// stations editing at once never see each other's unsaved lines, and a
// cancel leaves nothing behind.
#pragma once

#include <QDialog>
#include <QHash>
#include <QVariant>
#include <functional>

#include "hotel/catalogue/catalogueedits.h"
#include "settings/listpages/ui/recordpage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QToolButton;
class QSqlDatabase;
class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

// The major categories with their minor ones under them, each node holding
// its code (UserRole) and level (UserRole + 1: 0 major, 1 minor), expanded.
void fillCategoryTree(QTreeWidget* tree, const QSqlDatabase& db);

// An item row of the catalogue's list, by lower-case field name.
using ItemRow = QHash<QString, QVariant>;

// Asks the quantity of a component being added.
class QuantityDialog : public RecordDialog {
    Q_OBJECT
public:
    // `quantity` (thousandths) is set on a confirmation only.
    QuantityDialog(const QString& name, const QString& unit, int64_t* quantity, QWidget* parent = nullptr);
public Q_SLOTS:
    // Confirms the quantity typed.
    void save() override;
private:
    int64_t* m_quantity;
public:
    QLineEdit* quantityEdit = nullptr;   // esl
};

class CompositionEditor : public QDialog {
    Q_OBJECT
public:
    // Edits `components` in place; `items`: the edited item is a set menu.
    CompositionEditor(SettingsSession& session, bool items, QList<hotel::catalogue::ItemComponent>& components,
                      QWidget* parent = nullptr);

    std::function<void(QWidget*)> opener;

public Q_SLOTS:
    void filter();
    void addCurrent();
    void removeCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showComponents();

    SettingsSession& m_session;
    bool m_items;
    QList<hotel::catalogue::ItemComponent>& m_components;
    QStringList m_typeCodes;
    RowsModel* m_candidates = nullptr;

public:
    QLineEdit* searchEdit = nullptr;     // EtFind
    QComboBox* typeBox = nullptr;        // CBXcplx
    QTableView* candidateGrid = nullptr;
    QTableWidget* componentGrid = nullptr;
    QPushButton* addButton = nullptr;    // ">"
    QPushButton* removeButton = nullptr; // "<"
    QPushButton* closeButton = nullptr;  // "关闭[Esc]"
};

class ItemEditor : public RecordDialog {
    Q_OBJECT
public:
    // `row` null: add mode; else the item row to edit.
    ItemEditor(SettingsSession& session, const ItemRow* row, QWidget* parent = nullptr);

    std::function<void(QWidget*)> opener;
    bool adding() const { return m_adding; }
    const QList<hotel::catalogue::ItemComponent>& components() const { return m_components; }
    // Chooses the minor category `code` as the tree's double-click does.
    bool chooseCategory(const QString& code);

public Q_SLOTS:
    void save() override;
    void openComposition();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillLists();
    void fillPlans();
    void showComponents();
    void categoryChosen(QTreeWidgetItem* node);
    // While the category tree is down: whether it took the key pressed in
    // `watched` (choosing keys); any other key closes it first.
    bool treeTakesKey(QObject* watched, QKeyEvent* key);

    SettingsSession& m_session;
    bool m_adding;
    QList<hotel::catalogue::ItemComponent> m_components;
    QList<hotel::catalogue::ItemComponent> m_loadedComponents;   // as stored when opened, compared at save
    QStringList m_planCodes;

public:
    QLineEdit* categoryEdit = nullptr;   // elx
    QLabel* categoryCode = nullptr;      // LblXtype
    QToolButton* categoryButton = nullptr;
    QTreeWidget* tree = nullptr;
    QLineEdit* codeEdit = nullptr;       // EBh
    QLineEdit* barcodeEdit = nullptr;    // etm
    QLineEdit* nameEdit = nullptr;       // emc
    QLineEdit* alias1Edit = nullptr;     // ebm1
    QLineEdit* alias2Edit = nullptr;     // ebm2
    QLineEdit* pinyinEdit = nullptr;     // ejp
    QLineEdit* minutesEdit = nullptr;    // esc
    QLineEdit* costEdit = nullptr;       // ecb
    QComboBox* unitBox = nullptr;        // edw
    QPushButton* addUnitButton = nullptr;// "+": a new unit
    QPushButton* addPlanButton = nullptr;// "+": a new hourly plan
    QLineEdit* priceEdit = nullptr;      // ebzj
    QLineEdit* memberPriceEdit = nullptr;// ehyj
    QCheckBox* timedBox = nullptr;       // ejjfs
    QComboBox* planBox = nullptr;        // CBjffa
    QLineEdit* reminderEdit = nullptr;   // etssj
    QCheckBox* setMenuBox = nullptr;     // CheckTc
    QCheckBox* marketPriceBox = nullptr; // CheckChange
    QCheckBox* noMinimumBox = nullptr;   // CheckLow
    QCheckBox* stopBox = nullptr;        // CheckStop
    QCheckBox* waiterBox = nullptr;      // Checkfws
    QCheckBox* componentsBox = nullptr;  // CheckCF
    QPushButton* componentsButton = nullptr;  // " 添加项目"
    QCheckBox* printComponentsBox = nullptr;  // CheckBoxShowCf
    QTableWidget* componentGrid = nullptr;
    QCheckBox* keepOpenBox = nullptr;    // check_close
};

} // namespace lume::settings

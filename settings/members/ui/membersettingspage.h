// The member settings page (TFhysz, "会员设置") with its four tabs: member
// levels, count cards, top-up bonus and points schemes, and their dialogs:
// the level (Tfzjjb), the points scheme (Tfzjhyjf) with its left-out items
// (Tfbjfcp), the bonus scheme (Tfzdfa), the count card (Tfzjjc) and its item
// line (Tfjcjs).
#pragma once

#include <QHash>
#include <QStringList>

#include "settings/listpages/ui/recordpage.h"
#include "settings/members/membersettings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace lume::settings {

struct SettingsSession;

using Opener = std::function<void(QWidget*)>;

// Level dialog (Tfzjjb).
class MemberLevelDialog : public RecordDialog {
    Q_OBJECT
public:
    // Editing selects the plan and scheme by the names the level list shows.
    MemberLevelDialog(SettingsSession& session, EditMode mode, const MemberLevel& level = {},
                      const QString& planName = {}, const QString& schemeName = {}, QWidget* parent = nullptr);
    Opener opener;

public Q_SLOTS:
    void save() override;
    void addPlan();     // "+" of the discount plans
    void addScheme();   // "+" of the points schemes

private:
    void fillPlans();
    void fillSchemes();

    SettingsSession& m_session;
    EditMode m_mode;
    QStringList m_planCodes, m_schemeCodes;   // entry i's code; entry 0 is none

public:
    QLineEdit* codeEdit = nullptr;      // ebh
    QLineEdit* nameEdit = nullptr;      // emc
    QComboBox* planBox = nullptr;       // comyhfa
    QComboBox* schemeBox = nullptr;     // comjffa
    QPushButton* addPlanButton = nullptr;     // Button1
    QPushButton* addSchemeButton = nullptr;   // Button2
    QCheckBox* defaultBox = nullptr;    // check_jf (hidden)

};

// Left-out item dialog (Tfbjfcp): a minor category or an item, picked.
class ExcludedItemDialog : public RecordDialog {
    Q_OBJECT
public:
    ExcludedItemDialog(SettingsSession& session, const QList<ExcludedItem>& lines, QWidget* parent = nullptr);
    Opener opener;
    const ExcludedItem& chosen() const { return m_chosen; }

public Q_SLOTS:
    void save() override;
    void pick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showKind();
    void lookUpName();

    SettingsSession& m_session;
    QList<ExcludedItem> m_lines;
    QStringList m_categoryCodes;
    QString m_itemCode;   // lcpbh
    ExcludedItem m_chosen;

public:
    QComboBox* kindBox = nullptr;       // elx
    QComboBox* categoryBox = nullptr;   // exm
    QLineEdit* itemEdit = nullptr;      // ecp
    QPushButton* pickButton = nullptr;  // ImgBtn1
};

// Points scheme dialog (Tfzjhyjf). Its left-out items are its own until saved.
class PointsSchemeDialog : public RecordDialog {
    Q_OBJECT
public:
    PointsSchemeDialog(SettingsSession& session, EditMode mode, const QString& key = {}, QWidget* parent = nullptr);
    Opener opener;
    const QList<ExcludedItem>& lines() const { return m_lines; }
    RowsModel* lineModel() const { return m_lineModel; }

public Q_SLOTS:
    void addLine();
    void removeLine();
    void save() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showKind();
    void showLines();

    SettingsSession& m_session;
    EditMode m_mode;
    QString m_key;
    QList<ExcludedItem> m_lines;
    LineRows m_loaded;   // the stored lines as loaded, compared at the save
    RowsModel* m_lineModel = nullptr;

public:
    QLineEdit* nameEdit = nullptr;        // emc
    QComboBox* stateBox = nullptr;        // ezt
    QComboBox* kindBox = nullptr;         // ejffs
    QLineEdit* amountEdit = nullptr;      // eje
    QLineEdit* pointsEdit = nullptr;      // efz
    QLineEdit* visitPointsEdit = nullptr; // efz1
    QWidget* amountRow = nullptr;
    QWidget* visitRow = nullptr;
    QLabel* keyLabel = nullptr;           // lbh
    QTableView* lineGrid = nullptr;
    QPushButton* addLineButton = nullptr;      // Button4
    QPushButton* removeLineButton = nullptr;   // Button3

};

// Bonus scheme dialog (Tfzdfa).
class BonusSchemeDialog : public RecordDialog {
    Q_OBJECT
public:
    BonusSchemeDialog(SettingsSession& session, EditMode mode, const BonusScheme& scheme = {}, QWidget* parent = nullptr);

public Q_SLOTS:
    void save() override;

private:
    SettingsSession& m_session;
    EditMode m_mode;
    QString m_key;

public:
    QLineEdit* nameEdit = nullptr;       // emc
    QLineEdit* paidEdit = nullptr;       // eje
    QLineEdit* creditedEdit = nullptr;   // ezd

};

// Count-card line dialog (Tfjcjs).
class CountCardLineDialog : public RecordDialog {
    Q_OBJECT
public:
    CountCardLineDialog(const CountCardItem& item, QWidget* parent = nullptr);
    CountCardItem item() const;

public Q_SLOTS:
    void save() override;

private:
    void showKind();
    void showLimits(bool chosen);   // chosen: by the operator, not by the line shown

    CountCardItem m_item;

public:
    QLabel* codeLabel = nullptr;        // lbm
    QLabel* nameLabel = nullptr;        // lmc
    QRadioButton* countedBox = nullptr; // check_jc
    QRadioButton* timedBox = nullptr;   // check_js
    QGroupBox* limitGroup = nullptr;    // GroupBox1
    QRadioButton* limitedBox = nullptr;     // check_ck1
    QLineEdit* quantityEdit = nullptr;      // ezsl
    QRadioButton* unlimitedBox = nullptr;   // check_ck2
    QLineEdit* daysEdit = nullptr;          // ets
    QCheckBox* perSwipeBox = nullptr;       // Check_dc
    QLineEdit* perSwipeEdit = nullptr;      // edc
    QLabel* unitLabel = nullptr;            // Label1
};

// Count-card dialog (Tfzjjc). Its lines are its own until saved.
class CountCardDialog : public RecordDialog {
    Q_OBJECT
public:
    CountCardDialog(SettingsSession& session, EditMode mode, const CountCard& card = {}, QWidget* parent = nullptr);
    Opener opener;
    const QList<CountCardItem>& lines() const { return m_lines; }
    RowsModel* itemModel() const { return m_itemModel; }
    RowsModel* lineModel() const { return m_lineModel; }

public Q_SLOTS:
    void filterItems();
    void addLine();      // ">"
    void removeLine();   // "<"
    void editLine();     // "修改项目"
    void save() override;

private:
    void showLines(int select = -1);
    bool runLineDialog(CountCardItem& item);

    SettingsSession& m_session;
    EditMode m_mode;
    QList<CountCardItem> m_lines;
    LineRows m_loaded;   // the stored lines as loaded, compared at the save
    RowsModel* m_itemModel = nullptr;
    RowsModel* m_lineModel = nullptr;

public:
    QLineEdit* codeEdit = nullptr;      // ebh
    QLineEdit* nameEdit = nullptr;      // emc
    QLineEdit* minimumEdit = nullptr;   // eje
    QComboBox* stateBox = nullptr;      // ezt
    QLineEdit* filterEdit = nullptr;    // Edit1
    QTableView* itemGrid = nullptr;
    QTableView* lineGrid = nullptr;
    QPushButton* addButton = nullptr;     // Button1 ">"
    QPushButton* removeButton = nullptr;  // Button2 "<"
    QAction* editLineAction = nullptr;    // N1

};

// The member settings page (TFhysz).
class MemberSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit MemberSettingsPage(SettingsSession& session, QWidget* parent = nullptr);
    Opener opener;

    enum Tab { Levels = 0, CountCards = 1, Bonus = 2, Points = 3 };
    void reloadTab(int tab);

public Q_SLOTS:
    void addLevel();
    void editLevel();
    void deleteLevel();
    void addCountCard();
    void editCountCard();
    void deleteCountCard();
    void showCardItems();
    void addBonusScheme();
    void editBonusScheme();
    void deleteBonusScheme();
    void saveBonusSettings();
    void addScheme();
    void editScheme();
    void deleteScheme();
    void showExcluded();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void reloadLevels(const QString& select = {});
    void reloadCards(const QString& select = {});
    void reloadBonus(const QString& select = {});
    void reloadSchemes(const QString& select = {});
    QString current(QTableView* grid, RowsModel* model, const char* field) const;
    void tell(const EditOutcome& out);

    SettingsSession& m_session;

public:
    QTabWidget* tabs = nullptr;   // PageControl1
    QHash<QString, QPushButton*> buttons;   // the tabs' buttons by name (Button1 … Button13)
    RowsModel* levelModel = nullptr;
    RowsModel* cardModel = nullptr;
    RowsModel* cardItemModel = nullptr;
    RowsModel* bonusModel = nullptr;
    RowsModel* schemeModel = nullptr;
    RowsModel* excludedModel = nullptr;
    QTableView* levelGrid = nullptr;
    QTableView* cardGrid = nullptr;
    QTableView* cardItemGrid = nullptr;
    QTableView* bonusGrid = nullptr;
    QTableView* schemeGrid = nullptr;
    QTableView* excludedGrid = nullptr;
    QLabel* excludedCount = nullptr;   // "不积分菜品数量:N"
    QCheckBox* fixedRatioBox = nullptr;   // check_gd
    QLineEdit* ratioEdit = nullptr;       // EBL
    QCheckBox* schemesBox = nullptr;      // check_zdy
    QCheckBox* editableBox = nullptr;     // check_xg
};

} // namespace lume::settings

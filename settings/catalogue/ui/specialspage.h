// The special-prices page (Tftjsz, "特价设置"), its manager (TFzjtj,
// "增加特价菜") and the price dialog (Tftjtj, "添加特价").
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "foundation/base/money.h"
#include "settings/listpages/ui/recordpage.h"

// Forward declarations are enough because this header holds these widgets only by pointer; code
// that calls into them needs the full Qt headers.
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

// Edits the two prices of one item on one menu. Item and menu are fixed at construction, so
// another pair needs another dialog.
class SpecialPriceDialog : public RecordDialog {
    Q_OBJECT
public:
    SpecialPriceDialog(SettingsSession& session, const QString& item, const QString& itemName, const QString& menu,
                       const QString& menuName, Money price, Money memberPrice, QWidget* parent = nullptr);
public Q_SLOTS:
    void save() override;
private:
    // Held by reference, so the session must outlive the dialog.
    SettingsSession& m_session;
    QString m_item, m_menu;
public:
    QLineEdit* standardEdit = nullptr;   // 标准特价
    QLineEdit* memberEdit = nullptr;     // 会员特价
};

class SpecialsManager : public QDialog {
    Q_OBJECT
public:
    explicit SpecialsManager(SettingsSession& session, QWidget* parent = nullptr);
    // Empty until someone assigns it, and calling an empty std::function throws
    // std::bad_function_call, so test it before use.
    std::function<void(QWidget*)> opener;
    RowsModel* itemModel() const { return m_items; }
    RowsModel* specialModel() const { return m_specials; }
    QString menuCode() const;

public Q_SLOTS:
    void reload();
    void addCurrent();
    void removeCurrent();

private:
    SettingsSession& m_session;
    QStringList m_menuCodes;
    // The manager keeps two models, one for items and one for specials; both are null until set,
    // and the accessors above hand out these same pointers.
    RowsModel* m_items = nullptr;
    RowsModel* m_specials = nullptr;

public:
    QComboBox* menuBox = nullptr;
    QLineEdit* itemSearch = nullptr;
    QPushButton* addButton = nullptr;
    QTableView* itemGrid = nullptr;
    QLabel* title = nullptr;
    QTableView* specialGrid = nullptr;
    QLineEdit* specialSearch = nullptr;
    QPushButton* removeButton = nullptr;
};

// A plain QWidget, unlike the manager, which is a QDialog. It has its own model and menu codes and
// shares none of the manager's members.
class SpecialsPage : public QWidget {
    Q_OBJECT
public:
    explicit SpecialsPage(SettingsSession& session, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;
    RowsModel* model() const { return m_model; }

public Q_SLOTS:
    void filter();
    void manage();
    void remove();

private:
    SettingsSession& m_session;
    QStringList m_menuCodes;
    RowsModel* m_model = nullptr;

public:
    QComboBox* menuBox = nullptr;
    QLineEdit* searchEdit = nullptr;
    QTableView* grid = nullptr;
    QLabel* countLabel = nullptr;
    QPushButton* manageButton = nullptr;   // "管理 [F5]"
    QPushButton* deleteButton = nullptr;   // "删除 [Del]"
};

} // namespace lume::settings

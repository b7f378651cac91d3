// The menus page (Tfcpsz, "菜单设置") and the menu dialog (TFzjcp, "增加菜单").
// The lines being edited are the dialog's own until it saves.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "hotel/catalogue/catalogueedits.h"
#include "settings/listpages/ui/recordpage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

class MenuDialog : public RecordDialog {
    Q_OBJECT
public:
    // `code` empty: a new menu.
    MenuDialog(SettingsSession& session, const QString& code, const QString& name, const QString& description,
               QWidget* parent = nullptr);
    bool adding() const { return m_adding; }
    // Ticks the tree's item `item` (as a click on its box does); false when absent.
    bool tickItem(const QString& item);
    int lineCount() const { return int(m_lines.size()); }

public Q_SLOTS:
    void addTicked();
    void removeCurrent();
    void removeAll();
    void applySearch();
    void save() override;

private:
    struct Shown {
        hotel::catalogue::MenuLine line;
        QString name, category, categoryCode;
    };
    void buildTree();
    void priceEdited(int row, int column);

    SettingsSession& m_session;
    bool m_adding;
    hotel::edits::LineRows m_loaded;   // as read, for the check at save
    QList<Shown> m_lines;                         // the dialog's lines
    QList<int> m_visible;                         // indexes of m_lines the grid shows
    bool m_filling = false;

public:
    QTreeWidget* tree = nullptr;           // TreeView1
    QPushButton* addButton = nullptr;      // "添加到当前菜单 >"
    QLineEdit* codeEdit = nullptr;         // EtCpbh
    QLineEdit* nameEdit = nullptr;         // EtCpmc
    QLineEdit* descriptionEdit = nullptr;  // EtMS
    QComboBox* planBox = nullptr;          // CBdzfa (hidden)
    QLineEdit* searchEdit = nullptr;
    QTableWidget* grid = nullptr;          // "菜单信息"
    QLabel* countLabel = nullptr;
    QPushButton* removeButton = nullptr;   // "单个删除"
    QPushButton* removeAllButton = nullptr;// "全部删除"
};

class MenusPage : public ButtonsPage {
    Q_OBJECT
public:
    explicit MenusPage(SettingsSession& session, QWidget* parent = nullptr);

    RowsModel* menuModel() const { return m_menus; }
    RowsModel* lineModel() const { return m_lines; }
    void reload(const QString& codeToSelect = {});
    void showLines(int row);
    bool selectMenu(const QString& code);

public Q_SLOTS:
    void add() override;
    void edit() override;
    void remove() override;

private:
    RowsModel* m_menus = nullptr;
    RowsModel* m_lines = nullptr;

public:
    QTableView* menuGrid = nullptr;
    QTableView* lineGrid = nullptr;
    QLabel* countLabel = nullptr;
};

} // namespace lume::settings

// The catalogue page (Tfcpzl, "商品信息") with its three tabs: the items
// with search and category filter, the major and the minor categories; and
// the two category dialogs (Tfzjdl, Tfzjxl).
#pragma once

#include <QWidget>
#include <functional>

#include "settings/listpages/ui/recordpage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace lume {
class RowsModel;
}
namespace lume::report {
class ReportData;
class ReportTemplate;
}

namespace lume::settings {

struct SettingsSession;

// The major-category dialog (Tfzjdl) and the minor-category dialog (Tfzjxl).
class CategoryDialog : public RecordDialog {
    Q_OBJECT
public:
    CategoryDialog(SettingsSession& session, bool minor, bool adding, QWidget* parent = nullptr);
    bool adding() const { return m_adding; }

public Q_SLOTS:
    void save() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    SettingsSession& m_session;
    bool m_minor;
    bool m_adding;
    QStringList m_majorCodes;

public:
    QLineEdit* codeEdit = nullptr;     // Etbh
    QLineEdit* nameEdit = nullptr;     // Etmc
    QComboBox* majorBox = nullptr;     // CBcpdl (minor only)
};

class CataloguePage : public ButtonsPage {
    Q_OBJECT
public:
    explicit CataloguePage(SettingsSession& session, QWidget* parent = nullptr);

    // Asks where the export goes, given the offered name; empty: a save dialog.
    std::function<QString(const QString&)> chooseExportFile;
    // Shows the prepared report; empty: the print preview (tests render it).
    std::function<void(const report::ReportTemplate&, const report::ReportData&)> previewer;

    RowsModel* itemModel() const { return m_items; }
    RowsModel* majorModel() const { return m_majors; }
    RowsModel* minorModel() const { return m_minors; }
    void reloadItems(const QString& codeToSelect = {});
    void reloadMajors(const QString& codeToSelect = {});
    void reloadMinors(const QString& codeToSelect = {});

public Q_SLOTS:
    void add() override;
    void edit() override;
    void remove() override;
    // The item grid, every row, into a spreadsheet; the file written.
    QString exportItems();
    // Previews the report of the items listed.
    void printItems();

private:
    // The items again with the search cleared, `codeToSelect` selected.
    void reloadAllItems(const QString& codeToSelect = {});
    void addItem();
    void editItem();
    void deleteItem();
    void editCategory(bool minor, bool adding);
    void deleteCategory(bool minor);
    void filterByNode(QTreeWidgetItem* node);
    // The tree and the category tabs' grids, built when first needed.
    void buildTree();
    void buildCategoryGrids();
    void fillTree();
    void categoriesChanged();

    RowsModel* m_items = nullptr;
    RowsModel* m_majors = nullptr;
    RowsModel* m_minors = nullptr;
    QVBoxLayout* m_itemsLayout = nullptr;

public:
    QTabWidget* tabs = nullptr;
    QTableView* itemGrid = nullptr;
    QTableView* majorGrid = nullptr;   // null until the category tabs are first shown or used
    QTableView* minorGrid = nullptr;
    QLineEdit* searchEdit = nullptr;
    QLineEdit* categoryEdit = nullptr;
    QToolButton* treeButton = nullptr;
    QTreeWidget* tree = nullptr;       // null until the tree first drops down
    QLabel* filterCode = nullptr;      // LblXtype
    QLabel* countLabel = nullptr;      // "菜品数:N"
    QPushButton* exportButton = nullptr;
    QPushButton* printButton = nullptr;
};

} // namespace lume::settings

// A list page of the settings program: one table's rows in a grid with add,
// edit and delete, and the small dialog that adds or changes one row.
#pragma once

#include <QDialog>
#include <QHash>
#include <QTableView>
#include <QWidget>
#include <functional>

#include "settings/listpages/listtable.h"

class QAbstractItemModel;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lume {
class HeldRows;
class PagedRows;
class RowsModel;
struct ResultRows;
}

namespace lume::settings {

struct SettingsSession;

// The grid of every list of the settings program. Before its rows are read
// again it remembers the current row, so that the list keeps its place
// (selectKeyRow).
class ListGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void setModel(QAbstractItemModel* model) override;
    // `field` of the row that was current when the rows were last read again.
    QString keptText(const QString& field) const;

private:
    QHash<QString, QString> m_kept;
};

// A read-only grid of the settings program over `model`: whole rows
// selected, columns filling the width, the selected row white and bold on
// #23A5BB.
QTableView* listGrid(QWidget* parent, QAbstractItemModel* model, const char* objectName);
// Gives a grid made without a model (`model` null above) its model; true
// when it had another. A hidden tab's grid gets it when first read, since
// setting it measures every caption and lays out the grid.
bool attachModel(QTableView* grid, QAbstractItemModel* model);

// Makes current the row whose `field` equals `value` (trimmed, compared as
// `keyCase`), taking the pages of a held read up to it; with `value` empty,
// the row that was current before the rows were read again (a ListGrid's);
// else the first row. The row is scrolled into view. False when no row
// matched `value`. Every list puts its row back after a save through it.
bool selectKeyRow(QTableView* grid, RowsModel* model, const QString& field, const QString& value,
                  Qt::CaseSensitivity keyCase = Qt::CaseInsensitive);

// Fills `model` by `read`; a read that fails leaves the list empty and is shown.
void loadRows(RowsModel* model, const std::function<ResultRows()>& read);
// The same for a held read, taken a page at a time as the grid scrolls.
void loadHeldRows(RowsModel* model, const std::function<HeldRows()>& read);
// The same for a list read from the server a page at a time.
void loadPagedRows(RowsModel* model, const std::function<PagedRows()>& read);

// The edit dialog of one row (the payment methods' is Tfzjfkfs).
class ListEditDialog : public QDialog {
    Q_OBJECT
public:
    ListEditDialog(QSqlDatabase db, const ListTable& table, SaveMode mode, const QString& key = {},
                   const QString& name = {}, QWidget* parent = nullptr);
    // With the row's further columns and the operator whose rights the save checks.
    ListEditDialog(QSqlDatabase db, const ListTable& table, SaveMode mode, const ListRowInput& row,
                   const OperatorAccount* account, QWidget* parent = nullptr);

    SaveMode mode() const { return m_mode; }

public Q_SLOTS:
    void save();

Q_SIGNALS:
    void saved(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QSqlDatabase m_db;
    const ListTable& m_table;
    SaveMode m_mode;
    QString m_key;
    const OperatorAccount* m_account = nullptr;

public:
    QLineEdit* codeEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* orderEdit = nullptr;    // the display order, where the table has one
    QCheckBox* defaultBox = nullptr;   // "默认显示", where the table has it
    QPushButton* okButton = nullptr;   // "确定 [F9]" (or the table's caption)
    QPushButton* cancelButton = nullptr;   // "取消[Esc]"
};

// A notice or a Yes/No question of a list page, under the table's caption.
void tellFor(const ListTable& table, const QString& text);
bool askFor(const ListTable& table, const QString& text);

// The list page (the payment methods' is Tffkfs).
class ListPage : public QWidget {
    Q_OBJECT
public:
    ListPage(SettingsSession& session, const ListTable& table, const QString& dialogName, QWidget* parent = nullptr);

    // Shows a dialog modally; replaceable (tests drive the dialog through it).
    std::function<void(QWidget*)> opener;

    // The key of the current row; empty on an empty list.
    QString currentKey() const;
    QString currentName() const;
    RowsModel* model() const { return m_model; }
    void reload(const QString& keyToSelect = {});

public Q_SLOTS:
    void add();
    void edit();
    void remove();

private:
    void openDialog(ListEditDialog* dialog);

    SettingsSession& m_session;
    const ListTable& m_table;
    QString m_dialogName;
    RowsModel* m_model = nullptr;

public:
    QTableView* grid = nullptr;
    QPushButton* addButton = nullptr;   // "添加 [F5]"
    QPushButton* editButton = nullptr;   // "修改 [F4]"
    QPushButton* deleteButton = nullptr;   // "删除 [Del]"
};

} // namespace lume::settings

// The shape most settings pages share: add, edit and delete buttons with
// their keys over one grid of a table's rows, reload keeping the selection,
// the delete question and its refusal, and the dialog that adds or changes
// one row. A page declares its table, columns, key and buttons and gives the
// logic it calls (read the rows, open a dialog, delete a row); it keeps only
// what is its own.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "foundation/ui/rowsmodel.h"

class QAbstractButton;
class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace lume::settings {

struct EditOutcome;
struct SettingsSession;

// Keys pressing buttons from anywhere in `window`: installed on the window
// and every control it holds when watch() runs (call it once built).
class KeysFirst : public QObject {
public:
    KeysFirst(QWidget* window, QList<QPair<int, QAbstractButton*>> bindings);
    void watch();
    // A control built later, with every control it holds.
    void watch(QWidget* control);
    // More keys, for a part of the window built after watch() ran.
    void add(const QList<QPair<int, QAbstractButton*>>& bindings, QWidget* part);
protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
private:
    QWidget* m_window;
    QList<QPair<int, QAbstractButton*>> m_bindings;
};

// The dialog of a record page: says which row it saved, so the page selects it.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

public Q_SLOTS:
    virtual void save() = 0;

Q_SIGNALS:
    void saved(const QString& key);

protected:
    // The OK and cancel buttons at the bottom right of `root`: OK saves,
    // cancel closes. The row they stand in, for the dialog's own controls.
    QHBoxLayout* addOkCancel(QBoxLayout* root, const char* okName, const QString& okText, const char* cancelName = "Button2",
                     const QString& cancelText = QStringLiteral("取消[Esc]"));
    // Enter moves along `chain` (when given); `saveKey` saves and Esc
    // cancels from any control. Call once built.
    void watchKeys(const QList<QWidget*>& chain, int saveKey = Qt::Key_F9);

public:
    // Saved as `key`: the page is told and the dialog closes.
    void acceptSaved(const QString& key);

    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

// Tells the user why `outcome` was not saved ("提示信息") and moves the
// focus to the field it names in `window`.
void tellRefusal(QWidget* window, const EditOutcome& outcome);
// The end of a dialog's save: refused, the user is told why; saved, the
// dialog closes naming the row.
void endSave(RecordDialog* dialog, const EditOutcome& outcome);

// Fills `model` from `read` (a failed read empties it, with a message) and
// puts the grid on the row whose `keyField` is `select`, else on the row
// that was current, else on the first (selectKeyRow).
void showRows(RowsModel* model, QTableView* grid, const std::function<ResultRows()>& read, const QString& keyField,
              const QString& select, Qt::CaseSensitivity keyCase = Qt::CaseSensitive);
// A field of the current row of `grid`, trimmed; empty when there is none.
QString currentText(const QTableView* grid, const RowsModel* model, const QString& field);

// The add, edit and delete buttons of a page, in a row at the top of its
// layout, and the keys pressing them from anywhere in the page.
struct PageButtons {
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
    QHBoxLayout* row = nullptr;   // the page may add its own controls after them
    // Hands the three buttons to the page's own members.
    void into(QPushButton*& addTo, QPushButton*& editTo, QPushButton*& removeTo) const
    {
        addTo = add;
        editTo = edit;
        removeTo = remove;
    }
};
PageButtons addPageButtons(QWidget* page, QVBoxLayout* root, const std::array<const char*, 3>& names,
                           const QString& addText = QStringLiteral("添加 [F5]"));
KeysFirst* watchPageKeys(QWidget* page, const PageButtons& buttons, int addKey = Qt::Key_F5);

// A page that adds, changes and deletes through the three buttons but keeps
// its own lists (tabs, a second grid): the buttons at the top of m_root,
// each pressing its slot, and the keys once watchKeys() runs.
class ButtonsPage : public QWidget {
    Q_OBJECT
public:
    // Shows a window modally; replaceable (tests drive the windows through it).
    std::function<void(QWidget*)> opener;

public Q_SLOTS:
    virtual void add() = 0;
    virtual void edit() = 0;
    virtual void remove() = 0;

protected:
    ButtonsPage(SettingsSession& session, const QString& caption, QWidget* parent);
    // Once the page is built: the keys press the buttons from anywhere in it.
    void watchKeys();
    // The same from a control the page builds later (after watchKeys()).
    void watchKeysOf(QWidget* control);

    SettingsSession& m_session;
    QVBoxLayout* m_root = nullptr;
    PageButtons m_buttons;
    KeysFirst* m_keys = nullptr;

public:
    QPushButton* addButton = nullptr;      // "添加 [F5]"
    QPushButton* editButton = nullptr;     // "修改 [F4]"
    QPushButton* deleteButton = nullptr;   // "删除 [Del]"
};

// What a record page declares of itself.
struct RecordPageShape {
    QString objectName{};
    QString caption{};
    QList<ColumnSpec> columns{};
    QString keyField{};
    QString nameField{};
    const char* gridName = "grid";
    std::array<const char*, 3> buttonNames{"Button1", "Button2", "Button3"};   // add, edit, delete
    int addKey = Qt::Key_F5;
    // How a key typed in a dialog finds its row again.
    Qt::CaseSensitivity keyCase = Qt::CaseSensitive;
    QString deleteQuestion = QStringLiteral("删除后将不能恢复，确定删除吗？");
    // The row the program keeps, and what deleting it is answered.
    QString builtInKey{};
    QString builtInDelete{};
};

class RecordPage : public QWidget {
    Q_OBJECT
public:
    // Shows a dialog modally; replaceable (tests drive the dialog through it).
    std::function<void(QWidget*)> opener;

    void reload(const QString& select = {});
    RowsModel* model() const { return m_model; }
    // A field of the current row, trimmed; empty on an empty list.
    QString current(const QString& field) const;

public Q_SLOTS:
    void add();
    void edit();
    void remove();

protected:
    RecordPage(SettingsSession& session, RecordPageShape shape, QWidget* parent);
    // Once the page has added its own parts: the keys watched, the rows read.
    void ready();

    // The page's rows (may throw DbError).
    virtual ResultRows readRows() = 0;
    // The dialog adding a row (`key` empty) or changing the row of `key`;
    // nullptr when none opens (a page whose row vanished reloads itself).
    // May throw DbError.
    virtual RecordDialog* dialogFor(const QString& key) = 0;
    // Deletes the row; what the user is told when it was not, else empty.
    virtual QString deleteRow(const QString& key, const QString& name) = 0;
    // After every reload, for a page showing more of the current row.
    virtual void rowsShown() {}

private:
    // The dialog of `key` (empty: adding), the row it saves selected after.
    void openDialog(const QString& key);

protected:
    SettingsSession& m_session;
    const RecordPageShape m_shape;
    QVBoxLayout* m_root = nullptr;
    PageButtons m_buttons;
    RowsModel* m_model = nullptr;

public:
    QTableView* grid = nullptr;
    QPushButton* addButton = nullptr;      // "添加 [F5]" (or the page's add key)
    QPushButton* editButton = nullptr;     // "修改 [F4]"
    QPushButton* deleteButton = nullptr;   // "删除 [Del]"
};

} // namespace lume::settings

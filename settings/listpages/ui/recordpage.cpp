// Record page and its dialog.
#include "settings/listpages/ui/recordpage.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QTableView>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/widgetparts.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/venue/editoutcome.h"

namespace lume::settings {

// Runs the pages and dialogs that add, change and delete rows, with keys that press their buttons.
// A page's constructor lays out and connects the buttons; a derived page then adds its own parts
// and calls ready(), which watches the keys and reads the rows. Edit and delete take the row's key
// from the grid's current row. A dialog answers through saved(), on which the page reloads and
// selects the row. A DbError while reading rows or building a dialog ends in a message instead of
// reaching the caller.
KeysFirst::KeysFirst(QWidget* window, QList<QPair<int, QAbstractButton*>> bindings)
    : QObject(window), m_window(window), m_bindings(std::move(bindings))
{
}

void KeysFirst::watch()
{
    watch(m_window);
}

void KeysFirst::watch(QWidget* control)
{
    // Key events go to the focused control first, and an edit or a table may use them up before
    // the window sees them, so the filter sits on every control there is now. One created
    // afterwards needs its own watch().
    control->installEventFilter(this);
    for (QWidget* w : control->findChildren<QWidget*>()) w->installEventFilter(this);
}

void KeysFirst::add(const QList<QPair<int, QAbstractButton*>>& bindings, QWidget* part)
{
    // New bindings go behind the earlier ones: if both bind the same key, the earlier button wins
    // while it is visible.
    m_bindings += bindings;
    watch(part);
}

bool KeysFirst::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    // Just the key code is compared, so modifiers held with it make no difference.
    const int key = static_cast<QKeyEvent*>(e)->key();
    for (const auto& [k, button] : m_bindings) {
        if (k != key || !button || !button->isVisibleTo(m_window)) continue;
        // Only the controls of the window's active part: a hidden tab's
        // buttons are not pressed.
        if (!button->isEnabled()) return true;
        // toggle() emits toggled() but not clicked(), so a checkable button bound to a key has to
        // do its work on toggled().
        if (button->isCheckable()) button->toggle();
        else button->click();
        // The event stops here, so the focused control does not act on the same key as well. A
        // disabled button swallows its key in the same way.
        return true;
    }
    return QObject::eventFilter(watched, e);
}

QHBoxLayout* RecordDialog::addOkCancel(QBoxLayout* root, const char* okName, const QString& okText,
                                       const char* cancelName, const QString& cancelText)
{
    auto* buttons = new QHBoxLayout;
    okButton = namedButton(okName, okText, this);
    cancelButton = namedButton(cancelName, cancelText, this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    // OK runs save() and nothing else: a refused save leaves the dialog open, and acceptSaved() is
    // what closes it.
    connect(okButton, &QPushButton::clicked, this, &RecordDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    return buttons;
}

// Call addOkCancel() first. The button pointers are copied into the bindings here, and a binding
// whose button is null is skipped by the filter, so its key would do nothing.
void RecordDialog::watchKeys(const QList<QWidget*>& chain, int saveKey)
{
    if (!chain.isEmpty()) (new EnterMovesOn(this))->chain(chain);
    (new KeysFirst(this, {{saveKey, okButton}, {Qt::Key_Escape, cancelButton}}))->watch();
}

void RecordDialog::acceptSaved(const QString& key)
{
    // Emitted before accept(), so a page connected directly has reloaded by the time the dialog
    // closes.
    Q_EMIT saved(key);
    accept();
}

void showRows(RowsModel* model, QTableView* grid, const std::function<ResultRows()>& read, const QString& keyField,
              const QString& select, Qt::CaseSensitivity keyCase)
{
    try {
        model->setRows(read());
    } catch (const DbError& e) {
        // Rows of an earlier read must not stay on show, or they could be edited or deleted as if
        // they were current.
        model->clear();
        showFailure(e, kReadFailed);
    }
    selectKeyRow(grid, model, keyField, select, keyCase);
}

QString currentText(const QTableView* grid, const RowsModel* model, const QString& field)
{
    if (!grid || !model) return {};
    const QModelIndex i = grid->currentIndex();
    // The grid's row number is used directly as a row of the model, which holds only while no
    // sorting or filtering proxy stands between them.
    return i.isValid() && i.row() < model->rows().size() ? model->rows().text(i.row(), field).trimmed() : QString();
}

void tellRefusal(QWidget* window, const EditOutcome& outcome)
{
    AskOrTell(QStringLiteral("b"), outcome.message);
    if (outcome.focus.isEmpty()) return;
    // The name is matched against objectName; when no child has it, the focus stays where it was.
    if (auto* w = window->findChild<QWidget*>(outcome.focus)) w->setFocus();
}

void endSave(RecordDialog* dialog, const EditOutcome& outcome)
{
    if (!outcome.ok()) return tellRefusal(dialog, outcome);
    dialog->acceptSaved(outcome.key);
}

PageButtons addPageButtons(QWidget* page, QVBoxLayout* root, const std::array<const char*, 3>& names,
                           const QString& addText)
{
    PageButtons b;
    b.row = new QHBoxLayout;
    b.add = namedButton(names[0], addText, page);
    b.edit = namedButton(names[1], QStringLiteral("修改 [F4]"), page);
    b.remove = namedButton(names[2], QStringLiteral("删除 [Del]"), page);
    for (QPushButton* button : {b.add, b.edit, b.remove}) b.row->addWidget(button);
    b.row->addStretch(1);
    root->addLayout(b.row);
    return b;
}

KeysFirst* watchPageKeys(QWidget* page, const PageButtons& buttons, int addKey)
{
    // The page is the parent of the filter, so Qt deletes it with the page and a caller may ignore
    // the returned pointer.
    auto* keys = new KeysFirst(page, {{addKey, buttons.add}, {Qt::Key_F4, buttons.edit}, {Qt::Key_Delete, buttons.remove}});
    keys->watch();
    return keys;
}

ButtonsPage::ButtonsPage(SettingsSession& session, const QString& caption, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setWindowTitle(caption);
    m_root = new QVBoxLayout(this);
    m_buttons = addPageButtons(this, m_root, {"Button1", "Button2", "Button3"});
    m_buttons.into(addButton, editButton, deleteButton);
    // The slots are pure virtual here, but the call is resolved at the click, when the derived
    // page is complete.
    connect(addButton, &QPushButton::clicked, this, &ButtonsPage::add);
    connect(editButton, &QPushButton::clicked, this, &ButtonsPage::edit);
    connect(deleteButton, &QPushButton::clicked, this, &ButtonsPage::remove);
}

void ButtonsPage::watchKeys()
{
    m_keys = watchPageKeys(this, m_buttons);
}

void ButtonsPage::watchKeysOf(QWidget* control)
{
    // Before watchKeys() there is nothing to extend; a control already in the page by then is
    // picked up by that call.
    if (m_keys) m_keys->watch(control);
}

RecordPage::RecordPage(SettingsSession& session, RecordPageShape shape, QWidget* parent)
    : QWidget(parent), m_session(session), m_shape(std::move(shape))
{
    setObjectName(m_shape.objectName);
    setWindowTitle(m_shape.caption);
    m_root = new QVBoxLayout(this);
    m_buttons = addPageButtons(this, m_root, m_shape.buttonNames,
                               QStringLiteral("添加 [%1]").arg(QKeySequence(m_shape.addKey).toString()));
    m_buttons.into(addButton, editButton, deleteButton);
    m_model = new RowsModel(m_shape.columns, this);
    grid = listGrid(this, m_model, m_shape.gridName);
    m_root->addWidget(grid, 1);
    connect(addButton, &QPushButton::clicked, this, &RecordPage::add);
    connect(editButton, &QPushButton::clicked, this, &RecordPage::edit);
    connect(deleteButton, &QPushButton::clicked, this, &RecordPage::remove);
    connect(grid, &QTableView::doubleClicked, this, &RecordPage::edit);
}

void RecordPage::ready()
{
    // This can't be done in the constructor: readRows() is pure virtual until the derived page
    // exists, and the filter reaches only controls already built.
    watchPageKeys(this, m_buttons, m_shape.addKey);
    reload();
}

void RecordPage::reload(const QString& select)
{
    showRows(m_model, grid, [this] { return readRows(); }, m_shape.keyField, select, m_shape.keyCase);
    // Comes after the selection, so current() already answers for the newly selected row. It also
    // runs after a failed read, when the list is empty.
    rowsShown();
}

QString RecordPage::current(const QString& field) const
{
    return currentText(grid, m_model, field);
}

void RecordPage::add()
{
    openDialog(QString());
}

void RecordPage::edit()
{
    const QString key = current(m_shape.keyField);
    // openDialog() takes an empty key to mean adding, so without this test F4 on an empty list
    // would open the dialog for a new row.
    if (!key.isEmpty()) openDialog(key);
}

void RecordPage::openDialog(const QString& key)
{
    RecordDialog* d = nullptr;
    try {
        d = dialogFor(key);
    } catch (const DbError& e) {
        return showFailure(e, kReadFailed);
    }
    if (!d) return;
    // Connected before the dialog is shown, so that a save made while showModal() runs is not
    // missed.
    connect(d, &RecordDialog::saved, this, [this](const QString& k) { reload(k); });
    showModal(d, opener);
}

void RecordPage::remove()
{
    const QString key = current(m_shape.keyField);
    if (key.isEmpty()) return;
    // An empty builtInKey means that the page has no such row. The test comes before the question,
    // so the user isn't asked to confirm what will be refused.
    if (!m_shape.builtInKey.isEmpty() && key == m_shape.builtInKey) {
        AskOrTell(QStringLiteral("b"), m_shape.builtInDelete);
        return;
    }
    if (!AskOrTell(QStringLiteral("a"), m_shape.deleteQuestion)) return;
    const QString refusal = deleteRow(key, current(m_shape.nameField));
    if (!refusal.isEmpty()) AskOrTell(QStringLiteral("b"), refusal);
    // Reloads after a refusal too, since the row may have been changed or removed from another
    // station.
    reload();
}

} // namespace lume::settings

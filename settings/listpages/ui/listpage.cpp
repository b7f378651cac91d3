// List page and edit dialog.
#include "settings/listpages/ui/listpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include <type_traits>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/bandedpaint.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/listplace.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rownumberheader.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/selectedrowgrid.h"
#include "foundation/ui/widgetparts.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/recordpage.h"

namespace lume::settings {

// Shows the rows of one described table in a grid and lets the operator add, edit and delete them,
// the first two through a modal dialog. The ListTable decides fields, columns, texts and keys;
// page and dialog keep only a reference, so it must outlive them. A save runs from the dialog
// through saveRow, and the dialog's signal then carries the key back to the page, which reads the
// rows again and selects it. The grid notes its current row just before the model resets, so that
// a reload without a key can return there.
void ListGrid::setModel(QAbstractItemModel* model)
{
    // Cuts the connections from the previous RowsModel to this grid, so that its resets no longer
    // change m_kept.
    if (auto* old = qobject_cast<RowsModel*>(this->model())) disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    auto* rows = qobject_cast<RowsModel*>(model);
    if (!rows) return;
    // This signal comes before the rows are replaced, the last moment at which the current row and
    // its texts can still be read.
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this, rows] {
        m_kept.clear();
        const QModelIndex i = currentIndex();
        // With no current row m_kept stays empty, so keptText gives an empty string rather than a
        // value from an earlier reset.
        if (!i.isValid() || i.row() >= rows->rows().size()) return;
        // Field names are stored in lower case and keptText lowers its argument too, so FKFS_BH
        // and fkfs_bh find the same text.
        for (const QString& field : rows->rows().fields) m_kept.insert(field.toLower(), rows->rows().text(i.row(), field));
    });
}

QString ListGrid::keptText(const QString& field) const { return m_kept.value(field.toLower()); }

QTableView* listGrid(QWidget* parent, QAbstractItemModel* model, const char* objectName)
{
    auto* g = new ListGrid(parent);
    g->setObjectName(QLatin1String(objectName));
    RowNumberHeader::install(g);
    if (model) g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    g->verticalHeader()->setDefaultSectionSize(22);
    // a delegate, not a style sheet: a sheet polishes every part of the grid
    // again and draws each cell through the sheet's rules
    g->setItemDelegate(new SelectedRowTextDelegate(g));
    // the tall scroll bar drawn on the painting thread alone
    g->setVerticalScrollBar(new BandedScrollBar(Qt::Vertical, g));
    return g;
}

bool attachModel(QTableView* grid, QAbstractItemModel* model)
{
    // A model that is already set is left alone, so a caller may ask before each read and pay for
    // the layout only once.
    if (grid->model() == model) return false;
    grid->setModel(model);
    return true;
}

bool selectKeyRow(QTableView* grid, RowsModel* model, const QString& field, const QString& value,
                  Qt::CaseSensitivity keyCase)
{
    const auto* kept = qobject_cast<const ListGrid*>(grid);
    const QString wanted = value.trimmed();
    ListPlace place;
    // A value asked for wins. Without one, a ListGrid supplies the text it kept before the reset;
    // another kind of grid, or an empty field name, leaves the key empty.
    place.key = !wanted.isEmpty() || !kept || field.isEmpty() ? wanted : kept->keptText(field);
    const bool matched = restorePlace(grid, fieldKey(model, field), place, keyCase);
    // Going back to the kept row does not count as a match: with an empty value the result is
    // false even if that row was found.
    return matched && !wanted.isEmpty();
}

namespace {

// One body for the three kinds of rows, with the model's setter chosen at compile time from the
// type that read returns. Only DbError is handled here; other exceptions reach the caller.
template <class Rows>
void loadInto(RowsModel* model, const std::function<Rows()>& read)
{
    try {
        Rows rows = read();
        if constexpr (std::is_same_v<Rows, HeldRows>)
            model->setHeldRows(std::move(rows));
        else if constexpr (std::is_same_v<Rows, PagedRows>)
            model->setPagedRows(std::move(rows));
        else
            model->setRows(std::move(rows));
    } catch (const DbError& e) {
        // Cleared before the failure is shown, so that rows of an earlier read do not stand behind
        // the message as if they were current.
        model->clear();
        showFailure(e, kReadFailed);
    }
}

} // namespace

void loadRows(RowsModel* model, const std::function<ResultRows()>& read) { loadInto(model, read); }
void loadHeldRows(RowsModel* model, const std::function<HeldRows()>& read) { loadInto(model, read); }
void loadPagedRows(RowsModel* model, const std::function<PagedRows()>& read) { loadInto(model, read); }

void tellFor(const ListTable& table, const QString& text)
{
    if (table.texts.messageCaption.isEmpty()) {
        AskOrTell(QStringLiteral("b"), text);
        return;
    }
    messages().show({MsgIcon::Information, table.texts.messageCaption, text, MsgOk, MsgOk});
}

bool askFor(const ListTable& table, const QString& text)
{
    if (table.texts.messageCaption.isEmpty()) return AskOrTell(QStringLiteral("a"), text);
    // Only Yes counts as consent; whatever else the message box returns means no.
    return messages().show({MsgIcon::Information, table.texts.messageCaption, text, MsgYes | MsgNo, MsgYes})
           == MsgYes;
}

// Passes on with no account, an empty order and an unticked box, for tables that need only key and
// name.
ListEditDialog::ListEditDialog(QSqlDatabase db, const ListTable& table, SaveMode mode, const QString& key,
                               const QString& name, QWidget* parent)
    : ListEditDialog(db, table, mode, ListRowInput{key, name, QString(), false}, nullptr, parent)
{
}

// The table is held by reference and the account by pointer, so both must live as long as the
// dialog.
ListEditDialog::ListEditDialog(QSqlDatabase db, const ListTable& table, SaveMode mode, const ListRowInput& row,
                               const OperatorAccount* account, QWidget* parent)
    : QDialog(parent), m_db(db), m_table(table), m_mode(mode), m_key(row.key), m_account(account)
{
    const QString& key = row.key;
    const QString& name = row.name;
    setWindowTitle(mode == SaveMode::Add ? table.texts.dialogAddCaption : table.texts.dialogEditCaption);
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(table.texts.dialogGroup, this);
    auto* grid = new QGridLayout(group);
    codeEdit = new QLineEdit(key, group);
    codeEdit->setObjectName(QStringLiteral("ebh"));
    nameEdit = new QLineEdit(name, group);
    nameEdit->setObjectName(QStringLiteral("emc"));
    grid->addWidget(new QLabel(table.texts.keyLabel, group), 0, 0);
    grid->addWidget(codeEdit, 0, 1);
    grid->addWidget(new QLabel(table.texts.nameLabel, group), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    QList<QWidget*> chain = {codeEdit, nameEdit};
    // Without an order field or a default field the matching widget pointer stays null; save()
    // checks for that and sends an empty order or false.
    if (!table.orderField.isEmpty()) {
        orderEdit = new QLineEdit(row.order, group);
        orderEdit->setObjectName(table.orderObjectName);
        // digits only, as the lists sort by the number
        orderEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), orderEdit));
        grid->addWidget(new QLabel(table.texts.orderLabel, group), 2, 0);
        grid->addWidget(orderEdit, 2, 1);
        chain << orderEdit;
    }
    if (!table.defaultField.isEmpty()) {
        defaultBox = new QCheckBox(table.texts.defaultLabel, group);
        defaultBox->setObjectName(QStringLiteral("check_mr"));
        defaultBox->setChecked(row.shownByDefault);
        grid->addWidget(defaultBox, 3, 1);
    }
    if (table.generatedKey) {
        // the key is the program's own: neither shown nor typed
        codeEdit->hide();
        // The key's label has no member of its own, so it is found by the cell it was put in, row
        // 0 and column 0.
        grid->itemAtPosition(0, 0)->widget()->hide();
        // codeEdit is the first entry; left in, the Enter chain would include a hidden field.
        chain.removeFirst();
    }
    root->addWidget(group);
    auto* buttons = new QHBoxLayout;
    okButton = namedButton("butbc", table.texts.saveButton, this);
    cancelButton = namedButton("butqx", table.texts.cancelButton, this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    // The key never changes once the row exists.
    codeEdit->setEnabled(mode == SaveMode::Add);

    connect(okButton, &QPushButton::clicked, this, &ListEditDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* enter = new EnterMovesOn(this);
    enter->chain(chain + QList<QWidget*>{okButton});
    // Runs after the widgets above are built, because it reaches only children that exist now. A
    // widget added later would not pass its keys through eventFilter.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    (mode == SaveMode::Add && !table.generatedKey ? codeEdit : nameEdit)->setFocus();
}

void ListEditDialog::save()
{
    // With a generated key the hidden field is not read: m_key is the row's key in an edit and
    // empty when the page adds a row.
    ListRowInput row{m_table.generatedKey ? m_key : codeEdit->text(), nameEdit->text(),
                     orderEdit ? orderEdit->text() : QString(), defaultBox && defaultBox->isChecked()};
    const SaveResult r = saveRow(m_db, m_table, m_mode, row, m_account);
    switch (r.kind) {
    case SaveResult::Saved:
        // Sent before accept(), so the page has already reloaded and selected the row when the
        // dialog closes. It carries r.key, not row.key, since an added row with a generated key
        // has none in row.
        Q_EMIT saved(r.key);
        accept();
        return;
    case SaveResult::EmptyKey:
    case SaveResult::BadKey:
        tellFor(m_table, r.message);
        codeEdit->setFocus();
        return;
    case SaveResult::EmptyName:
    case SaveResult::BadName:
    case SaveResult::Duplicate:
        tellFor(m_table, r.message);
        nameEdit->setFocus();
        // The refused name is selected so that typing replaces it.
        nameEdit->selectAll();
        return;
    case SaveResult::BuiltIn:
    case SaveResult::Failed:
    case SaveResult::NoRight:
        // The dialog keeps what was typed; nothing was written.
        tellFor(m_table, r.message);
        return;
    }
}

// Sees a key press before the child that has the focus does, so the save key and Esc work from
// each field. Returning true ends the press here, and the field does not handle it as well.
bool ListEditDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e),
                       {{Qt::Key(m_table.saveKey), okButton}, {Qt::Key_Escape, cancelButton}}))
        return true;
    return QDialog::eventFilter(watched, e);
}

// Handles presses that arrive at the dialog itself, which is not among the children that carry the
// filter. The return keeps QDialog from acting on Esc a second time.
void ListEditDialog::keyPressEvent(QKeyEvent* e)
{
    if (pressForKey(e, {{Qt::Key(m_table.saveKey), okButton}, {Qt::Key_Escape, cancelButton}})) return;
    QDialog::keyPressEvent(e);
}

ListPage::ListPage(SettingsSession& session, const ListTable& table, const QString& dialogName, QWidget* parent)
    : QWidget(parent), m_session(session), m_table(table), m_dialogName(dialogName)
{
    setWindowTitle(table.texts.pageCaption);
    auto* root = new QVBoxLayout(this);
    const PageButtons buttons = addPageButtons(this, root, {"Button2", "Button3", "Button4"});
    buttons.into(addButton, editButton, deleteButton);

    QList<ColumnSpec> specs;
    for (const ListColumn& c : table.columns) specs << ColumnSpec{c.field, c.caption};
    m_model = new RowsModel(specs, this);
    grid = listGrid(this, m_model, "grid");
    // The model's columns were built from table.columns in the same order, so one index serves
    // both. Hidden columns stay in the model.
    for (int i = 0; i < table.columns.size(); ++i) grid->setColumnHidden(i, !table.columns[i].visible);
    root->addWidget(grid, 1);

    connect(addButton, &QPushButton::clicked, this, &ListPage::add);
    connect(editButton, &QPushButton::clicked, this, &ListPage::edit);
    connect(deleteButton, &QPushButton::clicked, this, &ListPage::remove);
    // A double click takes the same path as the button, including the test for built-in rows.
    connect(grid, &QTableView::doubleClicked, this, &ListPage::edit);
    watchPageKeys(this, buttons);
    // Comes last because it needs both the model and the grid.
    reload();
}

void ListPage::reload(const QString& keyToSelect)
{
    // The rows are read from the database again at each call. Keys are compared without regard to
    // case, so XJ selects the row xj.
    showRows(m_model, grid, [this] { return listRows(m_session.db, m_table); }, m_table.keyField, keyToSelect,
             Qt::CaseInsensitive);
}

QString ListPage::currentKey() const
{
    return currentText(grid, m_model, m_table.keyField);
}

QString ListPage::currentName() const
{
    return currentText(grid, m_model, m_table.nameField);
}

void ListPage::openDialog(ListEditDialog* dialog)
{
    dialog->setObjectName(m_dialogName);
    // Connected before the dialog is shown, since a save can happen while showModal is still
    // running. With the page as context, the connection ends when the page is destroyed.
    connect(dialog, &ListEditDialog::saved, this, [this](const QString& key) { reload(key); });
    showModal(dialog, opener);
}

void ListPage::add()
{
    openDialog(new ListEditDialog(m_session.db, m_table, SaveMode::Add, ListRowInput{}, &m_session.account, this));
}

void ListPage::edit()
{
    const QString key = currentKey();
    if (key.isEmpty()) return;
    // ID type 1001 gets past this test because its table sets builtInNameEditable; a built-in row
    // of a table without that flag ends here with a notice.
    if (m_table.isBuiltIn(key) && !m_table.builtInNameEditable) {
        tellFor(m_table, m_table.texts.builtInEdit);
        return;
    }
    ListRowInput row{key, currentName(), QString(), false};
    // The key was not empty, so there is a current row and the index can be used below.
    const int i = grid->currentIndex().row();
    if (!m_table.orderField.isEmpty()) row.order = m_model->rows().text(i, m_table.orderField).trimmed();
    // Y ticks the box; another value, or an empty one, leaves it unticked.
    if (!m_table.defaultField.isEmpty()) row.shownByDefault = m_model->rows().text(i, m_table.defaultField).trimmed() == u"Y";
    // The dialog starts from the values in the list, which are those of the last read, not from a
    // fresh read of the row.
    openDialog(new ListEditDialog(m_session.db, m_table, SaveMode::Edit, row, &m_session.account, this));
}

void ListPage::remove()
{
    const QString key = currentKey();
    if (key.isEmpty()) return;
    // Taken together with the key before the question opens, so that both belong to the same row
    // whatever happens to the current row meanwhile.
    const QString name = currentName();
    // builtInNameEditable plays no part here: ID type 1001 can be renamed but not removed through
    // the page.
    if (m_table.isBuiltIn(key)) {
        AskOrTell(QStringLiteral("b"), m_table.texts.builtInDelete);
        return;
    }
    if (!askFor(m_table, m_table.texts.deleteQuestion)) return;
    const DeleteResult r = deleteRow(m_session.db, m_table, key, name, m_session.operatorCode(), m_session.siteCode(),
                                     &m_session.account);
    // The list is not read again after a refusal or a failure, so the row stays current under the
    // message.
    if (r.kind != DeleteResult::Deleted) {
        tellFor(m_table, r.message);
        return;
    }
    reload();
}

} // namespace lume::settings

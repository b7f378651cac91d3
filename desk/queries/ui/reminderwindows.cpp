// The reminder list and its dialog.
#include "desk/queries/ui/reminderwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/queries/reminders.h"
#include "desk/queries/ui/staywindows.h"
#include "foundation/base/appdir.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::queries {

// Lists reminders in a grid and lets the operator add, edit, delete and export them, with a dialog
// for the single entry. The period and filters become a ReminderFilter, reminderList() fetches the
// rows, and m_model feeds the grid and its footer. Editing and deleting take the current row's
// khtx_bh as their key. Adding and editing pass through openDialog(), which shows a
// ReminderDialog, asks it for the key it saved, searches again and selects that row. The dialog
// writes through saveReminder() and stays open until that succeeds or the operator cancels.
ReminderListWindow::ReminderListWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tftxgl"), QStringLiteral("提醒管理"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnFjz"), QStringLiteral("添加")), &QPushButton::clicked, this,
            &ReminderListWindow::addReminder);
    connect(addTopButton(QStringLiteral("BtnUpdzd"), QStringLiteral("修改")), &QPushButton::clicked, this,
            &ReminderListWindow::editReminder);
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &ReminderListWindow::deleteReminder);
    connect(addTopButton(QStringLiteral("TransparentButton6"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &ReminderListWindow::exportList);
    topBar()->addStretch();
    addPeriod();
    m_state = addFilter<QComboBox>(QStringLiteral("过滤状态"), QStringLiteral("comtx"));
    // The position of an entry is the number find() hands over as f.state: 0 all, 1 not yet
    // reminded, 2 reminded. Reordering the entries would change what a search returns.
    m_state->addItems({QStringLiteral("所有提醒"), QStringLiteral("未提醒的"), QStringLiteral("已提醒的")});
    m_target = addFilter<QLineEdit>(QStringLiteral("提醒对像"), QStringLiteral("ebh"));
    m_deleteAfter = new QCheckBox(QStringLiteral("提醒后自动删除"), this);
    m_deleteAfter->setObjectName(QStringLiteral("check_del"));
    m_sound = new QCheckBox(QStringLiteral("提醒时播放声音"), this);
    m_sound->setObjectName(QStringLiteral("check_sound"));
    panel()->addWidget(m_deleteAfter);
    panel()->addWidget(m_sound);
    panel()->addStretch();
    // The key khtx_bh is not among the columns. selectedKey() and select() read it from the
    // model's rows, so the query has to deliver it although the grid does not show it.
    m_model = new RowsModel({{QStringLiteral("khtx_txdx"), QStringLiteral("提醒对象")},
                             {QStringLiteral("Khtx_dh"), QStringLiteral("联系方式")},
                             {QStringLiteral("khtx_txlxmc"), QStringLiteral("提醒类型")},
                             {QStringLiteral("khtx_date"), QStringLiteral("提醒日期")},
                             {QStringLiteral("khtx_time"), QStringLiteral("提醒时间")},
                             {QStringLiteral("khtx_txnr"), QStringLiteral("提醒内容")}},
                            this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid3"), m_model);
    body()->addWidget(m_grid, 1);
    addFooter(body(), QStringLiteral("cxGrid3Footer"), m_model, {QStringLiteral("记录数:%1"), {}});
    // The slot drops the clicked index: editReminder() works on the grid's current row, which the
    // double-click has set.
    connect(m_grid, &QTableView::doubleClicked, this, &ReminderListWindow::editReminder);
    setFindOnShow(true);
}

void ReminderListWindow::firstShown()
{
    // Only the exact text "Y" ticks a box; any other value, a lower-case "y" included, leaves it
    // unticked.
    const IniFile ini(appPath(QStringLiteral("weekup.ini")));
    m_sound->setChecked(ini.readString(QStringLiteral("clock"), QStringLiteral("sound")) == u"Y");
    m_deleteAfter->setChecked(ini.readString(QStringLiteral("clock"), QStringLiteral("del")) == u"Y");
    m_state->setCurrentIndex(0);
    // The base class comes last, so that whatever it does on the first showing finds the filter
    // and the check boxes already set.
    ListWindow::firstShown();
}

void ReminderListWindow::find()
{
    ReminderFilter f;
    f.range = period().range();
    f.target = m_target->text();
    // A combo box without a selection reports -1; qMax turns that into 0, which stands for all
    // reminders.
    f.state = qMax(0, m_state->currentIndex());
    load(m_model, [&] { return reminderList(m_session.db, f); });
}

QString ReminderListWindow::selectedKey() const
{
    // No current row gives an empty key, which the callers take as "nothing to do".
    const int row = currentRow(m_grid);
    return row < 0 ? QString() : m_model->rows().text(row, QStringLiteral("khtx_bh"));
}

void ReminderListWindow::select(const QString& key)
{
    // When the key is not in the rows, for instance because the filter excludes a reminder just
    // saved, the selection stays as it was.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->rows().text(r, QStringLiteral("khtx_bh")) == key) m_grid->selectRow(r);
}

// Takes over the dialog and deletes it after showing, so callers must not touch it afterwards. A
// dialogShower has to leave the dialog alive and return only when it is finished with, because the
// saved key is read right after it.
void ReminderListWindow::openDialog(ReminderDialog* dialog)
{
    if (dialogShower) {
        dialogShower(dialog);
    } else {
        dialog->exec();
    }
    // Copied before the delete, since savedKey() returns a reference to a member of the dialog.
    const QString saved = dialog->savedKey();
    delete dialog;
    // The key is empty when the dialog was cancelled; the list then needs no new search.
    if (saved.isEmpty()) return;
    // The search has to come before select(), as a new reminder is not in the old rows.
    find();
    select(saved);
}

void ReminderListWindow::addReminder() { openDialog(new ReminderDialog(m_session, QString(), this)); }

void ReminderListWindow::editReminder()
{
    const QString key = selectedKey();
    if (key.isEmpty()) return;
    ResultRows row;
    try {
        // The editors are filled from a fresh read by key and not from the grid, whose rows are as
        // old as the last search.
        row = reminderRow(m_session.db, key);
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    // The reminder has been deleted since the list was loaded, so the operator is told and the
    // search is repeated to drop the stale row.
    if (row.isEmpty()) {
        showInfo(reminderMsg::Gone, reminderMsg::Caption);
        find();
        return;
    }
    // The key given here is the one save() writes under; fill() only loads the editors, so both
    // calls are needed for an edit.
    auto* dialog = new ReminderDialog(m_session, key, this);
    dialog->fill(row);
    openDialog(dialog);
}

void ReminderListWindow::deleteReminder()
{
    const QString key = selectedKey();
    if (key.isEmpty()) return;
    if (!ShowMessageKind(QStringLiteral("a"), reminderMsg::ConfirmDelete)) return;
    try {
        // The namespace must be spelled out, because inside the class the plain name finds this
        // member function and hides the free one.
        queries::deleteReminder(m_session.db, key);
    } catch (const DbError& e) {
        showError(e.message());
    }
    // Runs after a failed delete too, so the grid shows what the database holds in either case.
    find();
}

void ReminderListWindow::exportList()
{
    if (m_model->rowCount() == 0) return;
    exportView(m_grid, QStringLiteral("提醒信息.xls"));
}

// ---- the dialog -------------------------------------------------------------------

ReminderDialog::ReminderDialog(Session& session, const QString& key, QWidget* parent)
    : QDialog(parent), m_session(session), m_key(key)
{
    setObjectName(QStringLiteral("Tfzjtx"));
    setWindowTitle(QStringLiteral("增加提醒"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("提醒信息"), this);
    root->addWidget(group);
    auto* form = new QFormLayout(group);
    // Never shown to the operator. It carries the key under its object name, while save() uses
    // m_key.
    m_keyLabel = new QLabel(key, this);
    m_keyLabel->setObjectName(QStringLiteral("lbh"));
    m_keyLabel->hide();
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("exm"));
    m_phone = new QLineEdit(QStringLiteral("0"), this);
    m_phone->setObjectName(QStringLiteral("edh"));
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("enr"));
    // Pasted formatting is dropped on entry, which matches save() reading the plain text only.
    m_text->setAcceptRichText(false);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("com_lx"));
    // The index in this list is the kind number used in showKindEditors() and save(), and fill()
    // looks a stored name up in the same list.
    m_kind->addItems(reminderKindNames());
    m_date = new QDateEdit(Clock::today(), this);
    m_date->setObjectName(QStringLiteral("date1"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_time = new QTimeEdit(Clock::now().time(), this);
    m_time->setObjectName(QStringLiteral("time1"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_month = new QSpinBox(this);
    m_month->setObjectName(QStringLiteral("emon"));
    m_month->setRange(1, 12);
    m_day = new QSpinBox(this);
    m_day->setObjectName(QStringLiteral("eday"));
    m_day->setRange(1, 31);
    m_monthLabel = new QLabel(QStringLiteral("月"), this);
    m_dayLabel = new QLabel(QStringLiteral("日"), this);
    form->addRow(QStringLiteral("提醒对象"), m_target);
    form->addRow(QStringLiteral("联系电话"), m_phone);
    form->addRow(QStringLiteral("提醒内容"), m_text);
    form->addRow(QStringLiteral("提醒类型"), m_kind);
    auto* when = new QHBoxLayout;
    // All editors for the moment share one row, and showKindEditors() hides those the kind does
    // not use. The casts give the braced list one element type, without which the loop does not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_month), static_cast<QWidget*>(m_monthLabel),
                       static_cast<QWidget*>(m_day), static_cast<QWidget*>(m_dayLabel), static_cast<QWidget*>(m_time)})
        when->addWidget(w);
    form->addRow(QStringLiteral("提醒时间"), when);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("取消 [Esc]"), this);
    cancel->setObjectName(QStringLiteral("BUTqx"));
    auto* ok = new QPushButton(QStringLiteral("确定 [F9]"), this);
    ok->setObjectName(QStringLiteral("BUTBC"));
    // Buttons in a QDialog are auto-default from the start, so Enter in an editor could press one
    // of them. Here Enter is meant to move the focus, see eventFilter().
    for (QPushButton* b : {cancel, ok}) b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    root->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &ReminderDialog::save);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ReminderDialog::showKindEditors);
    // Month and day start on today, like the date editor, so each kind opens with a usable moment.
    const QDate today = Clock::today();
    m_month->setValue(today.month());
    m_day->setValue(today.day());
    m_kind->setCurrentIndex(0);
    // Called directly because the combo box already stands at 0 once its items are added; setting
    // 0 again emits no signal, and all editors would stay visible.
    showKindEditors();
    // Key presses go to the focused editor first, so the dialog has to watch the editors
    // themselves to catch Enter.
    for (QWidget* w : {static_cast<QWidget*>(m_target), static_cast<QWidget*>(m_phone), static_cast<QWidget*>(m_text),
                       static_cast<QWidget*>(m_kind), static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_time)})
        w->installEventFilter(this);
    m_target->setFocus();
}

bool ReminderDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves on: target, phone, text, kind, then 确定; date, time, then 确定
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget* next = nullptr;
            // The last branch covers the kind and the time. It finds the button by object name, so
            // renaming BUTBC would leave next null for the call below.
            if (watched == m_target) next = m_phone;
            else if (watched == m_phone) next = m_text;
            else if (watched == m_text) next = m_kind;
            else if (watched == m_date) next = m_time;
            else next = findChild<QPushButton*>(QStringLiteral("BUTBC"));
            next->setFocus();
            // Reporting the key as handled keeps it from the editor; the text field would
            // otherwise insert a line break before losing the focus.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Expects at least one row and reads the first; editReminder() has tested for that.
void ReminderDialog::fill(const ResultRows& row)
{
    m_keyLabel->setText(row.text(0, QStringLiteral("khtx_bh")));
    m_target->setText(row.text(0, QStringLiteral("khtx_txdx")));
    m_phone->setText(row.text(0, QStringLiteral("Khtx_dh")));
    m_text->setPlainText(row.text(0, QStringLiteral("khtx_txnr")));
    // Trimmed so that a name stored with padding still matches. An unknown name gives -1, which
    // clears the combo box.
    m_kind->setCurrentIndex(int(reminderKindNames().indexOf(row.text(0, QStringLiteral("khtx_txlxmc")).trimmed())));
    const QDateTime moment = row.value(0, QStringLiteral("khtx_txdatetime")).toDateTime();
    // Without a valid stored moment the editors keep the current date and time set by the
    // constructor.
    if (moment.isValid()) {
        m_date->setDate(moment.date());
        m_time->setTime(moment.time());
        // Month and day are filled whatever the kind, so switching it later starts from the stored
        // moment.
        m_month->setValue(moment.date().month());
        m_day->setValue(moment.date().day());
    }
    showKindEditors();
}

void ReminderDialog::showKindEditors()
{
    // Kind 0 shows date and time, 1 the time alone, 2 day and time, 3 month, day and time. Kind 2,
    // for example, fails both tests for 0 and 3 but passes kind >= 2, so only the day and its
    // label join the time.
    const int kind = m_kind->currentIndex();
    if (kind < 0) return;
    m_date->setVisible(kind == 0);
    m_month->setVisible(kind == 3);
    m_monthLabel->setVisible(kind == 3);
    m_day->setVisible(kind >= 2);
    m_dayLabel->setVisible(kind >= 2);
    m_time->setVisible(true);
}

// Every editor is read, hidden ones included; the kind goes along to tell saveReminder() which
// parts of the moment count.
void ReminderDialog::save()
{
    ReminderEntry e;
    e.key = m_key;
    e.target = m_target->text();
    e.phone = m_phone->text();
    e.text = m_text->toPlainText();
    e.kind = m_kind->currentIndex();
    e.date = m_date->date();
    e.time = m_time->time();
    e.month = m_month->value();
    e.day = m_day->value();
    if (e.phone.trimmed().isEmpty()) m_phone->setText(QStringLiteral("*"));
    ReminderSave out;
    try {
        out = saveReminder(m_session.db, e, m_session.account.code, Clock::today());
    } catch (const DbError& err) {
        // The dialog stays open after a database error, so nothing typed is lost and the operator
        // can try again.
        showError(err.message());
        return;
    }
    if (!out.ok()) {
        showInfo(out.refusal, reminderMsg::Caption);
        // out.focus is the object name of the editor to correct, so the names set in the
        // constructor must agree with those saveReminder() returns.
        if (auto* w = findChild<QWidget*>(out.focus)) w->setFocus();
        return;
    }
    // Set before accept(), as openDialog() reads it once the dialog has ended; on every other way
    // out it stays empty.
    m_saved = out.key;
    accept();
}

void ReminderDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F9) {
        save();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk::queries

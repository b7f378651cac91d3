// The housekeeping registration dialogs.
#include "desk/housekeeping/ui/registerdialogs.h"

#include "desk/domain/rightstable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/ui/listwindow.h"

namespace lume::desk::housekeeping {

namespace {
// Builds the registration dialogs from lists of RecordField: addFields turns each entry into a
// control stored under its name, and value, setValue and presetFrom reach the controls through
// that name. Confirming runs save, which checks the fields, calls the dialog's own write, emits
// saved with the record's key and then closes. Each write gathers the values into an entry, hands
// it to a register function and passes the result to keepKey or report. StaffPicker floats a staff
// list under the staff field and sets name and code together.
const QString kRegisterHint = QStringLiteral("提示信息");

// The item of exactly that text, or none.
void chooseText(QComboBox* box, const QString& t) { box->setCurrentIndex(box->findText(t, Qt::MatchExactly)); }
} // namespace

// ---- Staff picker -----------------------------------------------------------------------

StaffPicker::StaffPicker(const QSqlDatabase& db, QLineEdit* name, QLabel* code, QWidget* host)
    : QObject(host), m_db(db), m_name(name), m_code(code)
{
    // The host is the parent of both the panel and the picker object, so destroying the dialog
    // frees them. The panel joins no layout; open places it by hand.
    staffPanel = new QWidget(host);
    staffPanel->setObjectName(QStringLiteral("PnlFws"));
    auto* v = new QVBoxLayout(staffPanel);
    m_staff = new RowsModel({{QStringLiteral("code"), QStringLiteral("编号")}, {QStringLiteral("name"), QStringLiteral("姓名")}},
                            this);
    staffGrid = addListGrid(staffPanel, QStringLiteral("cxGridFws"), m_staff, false);
    v->addWidget(staffGrid);
    auto* row = new QHBoxLayout;
    pickButton = new QPushButton(QStringLiteral("确定"), staffPanel);
    pickButton->setObjectName(QStringLiteral("BtnQd"));
    cancelButton = new QPushButton(QStringLiteral("取消"), staffPanel);
    cancelButton->setObjectName(QStringLiteral("BtnQx"));
    row->addWidget(pickButton);
    row->addWidget(cancelButton);
    v->addLayout(row);
    staffPanel->hide();
    openButton = new QPushButton(QStringLiteral("..."), host);
    openButton->setObjectName(QStringLiteral("BtnFind"));
    // In a dialog a push button is auto-default unless told otherwise, and Enter in a field could
    // then press this one.
    openButton->setAutoDefault(false);
    connect(openButton, &QPushButton::clicked, this, [this] {
        if (staffPanel->isHidden()) open(QString());
    });
    connect(pickButton, &QPushButton::clicked, this, &StaffPicker::pick);
    connect(cancelButton, &QPushButton::clicked, this, &StaffPicker::cancel);
    connect(staffGrid, &QTableView::doubleClicked, this, &StaffPicker::pick);
    // Only typing opens the list. preset raises m_presetting around its setText, and text set
    // while the field lacks focus is passed over too. Each further keystroke refills the list with
    // the trimmed text as its filter.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_presetting && m_name->hasFocus()) open(t.trimmed());
    });
    m_name->installEventFilter(this);
}

// Watches the name field without swallowing anything: the base call returns false, so the dialog's
// own filter on the same field still gets Enter, F9 and Escape. A double click opens the list with
// an empty filter.
bool StaffPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name) {
        if (event->type() == QEvent::MouseButtonDblClick && staffPanel->isHidden()) open(QString());
        // With the whole name selected after Tab or Enter brings the focus here, the next
        // keystroke replaces it and the list is filtered by the new text alone.
        if (event->type() == QEvent::FocusIn) m_name->selectAll();
    }
    return QObject::eventFilter(watched, event);
}

// m_rows and the grid are filled from the same list in the same order, because pick uses the
// grid's row number as an index into m_rows. Selecting the first row lets 确定 work without a click
// in the grid.
void StaffPicker::fillStaff(const QString& filter)
{
    m_rows = roomStaff(m_db, filter);
    setRecords(*m_staff, m_rows, [](const QPair<QString, QString>& s) { return QVariantList{s.first, s.second}; });
    if (!m_rows.isEmpty()) staffGrid->selectRow(0);
}

// Also runs for each keystroke while the panel is already showing; it is then just refilled and
// put back in its place.
void StaffPicker::open(const QString& filter)
{
    fillStaff(filter);
    // below the staff field
    const QPoint at = m_name->mapTo(staffPanel->parentWidget(), QPoint(0, m_name->height()));
    // The coordinates are the name field's lower left corner in the panel's parent, so that parent
    // must be an ancestor of the field. The raise below brings the panel above sibling controls
    // that would otherwise cover it.
    staffPanel->setGeometry(at.x(), at.y(), 260, 180);
    staffPanel->show();
    staffPanel->raise();
}

// Takes name and code from the current row. With an empty list the row is -1, so nothing changes
// and the panel stays open for another filter.
void StaffPicker::pick()
{
    const int row = staffGrid->currentIndex().row();
    if (row < 0 || row >= m_rows.size()) return;
    preset(m_rows[row].second, m_rows[row].first);
    staffPanel->hide();
}

// Does not bring back the earlier choice: the name is emptied and the code becomes a single space.
// Focus returns to the name before the panel hides, so that Qt does not pick the next widget
// itself.
void StaffPicker::cancel()
{
    preset(QString(), QStringLiteral(" "));
    m_name->setFocus();
    staffPanel->hide();
}

// The one place that writes name and code, so both belong to the same person. setText emits
// textChanged before it returns, which is why the flag can be dropped right after and why a pick
// does not reopen the list.
void StaffPicker::preset(const QString& name, const QString& code)
{
    m_presetting = true;
    m_name->setText(name);
    m_code->setText(code);
    m_presetting = false;
}

// ---- Record dialog ----------------------------------------------------------------------

RecordDialog::RecordDialog(Session& session, const char* objectName, const QString& caption, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    m_form = new QFormLayout;
    v->addLayout(m_form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    confirmButton = new QPushButton(QStringLiteral("确定 [F9]"), this);
    confirmButton->setObjectName(QStringLiteral("BtnOK"));
    // Enter is used to walk through the fields, so neither this button nor 取消 may act as an
    // auto-default button.
    confirmButton->setAutoDefault(false);
    cancelButton = new QPushButton(QStringLiteral("取消 [ESC]"), this);
    cancelButton->setObjectName(QStringLiteral("BtnCancle"));
    cancelButton->setAutoDefault(false);
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    v->addLayout(buttons);
    connect(confirmButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {
// Date and time controls start at the Clock's present value, so a new record opens on today and
// now. The control class chosen here matters later, since value, setValue and presetFrom decide by
// it how to read or fill the field.
QWidget* makeControl(const RecordField& f, QWidget* parent)
{
    switch (f.kind) {
    case FieldKind::Text: return new QLineEdit(parent);
    case FieldKind::Choice: {
        auto* c = new QComboBox(parent);
        c->addItems(f.items);
        return c;
    }
    case FieldKind::Date: {
        auto* d = new QDateEdit(Clock::today(), parent);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    }
    case FieldKind::Time: {
        auto* t = new QTimeEdit(Clock::now().time(), parent);
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return t;
    }
    case FieldKind::Memo: {
        auto* m = new QPlainTextEdit(parent);
        m->setMaximumHeight(80);
        return m;
    }
    // Both kinds are labels, so code can read and set a hidden value like a shown one; addFields
    // does the hiding.
    case FieldKind::Hidden:
    case FieldKind::Shown: return new QLabel(parent);
    }
    // addFields uses the result without a null check, so a new FieldKind needs its own case above.
    return nullptr;
}
} // namespace

// The order of the list is both the order of the form's rows and the order in which Enter moves.
// The controls and the Enter chain only grow, while m_fields is replaced, so each dialog calls
// this once, in its constructor. A picker is made only when both staff names are given.
void RecordDialog::addFields(const QString& keyColumn, const QList<RecordField>& fields, const char* staffName,
                             const char* staffCode)
{
    m_keyColumn = keyColumn;
    m_fields = fields;
    // the staff field's row holds the picker's button beside the field
    QHBoxLayout* staffRow = nullptr;
    for (const RecordField& f : fields) {
        QWidget* w = makeControl(f, this);
        w->setObjectName(QLatin1String(f.name));
        w->setEnabled(f.enabled);
        m_controls.insert(QLatin1String(f.name), w);
        // A hidden field gets no form row and no place in the Enter chain, but it is already in
        // m_controls, so write can still read it.
        if (f.kind == FieldKind::Hidden) {
            w->hide();
            continue;
        }
        // The names are C strings, so they are compared by content; comparing the pointers would
        // depend on how literals are stored.
        if (staffName && qstrcmp(f.name, staffName) == 0) {
            staffRow = new QHBoxLayout;
            staffRow->addWidget(w, 1);
            m_form->addRow(f.caption, staffRow);
        } else {
            m_form->addRow(f.caption, w);
        }
        // Enter stops only at fields the user can change. The maintenance form's date1 and time1
        // are enabled but opt out through onEnterChain, so Enter goes from eyg straight to eyy.
        if (f.kind != FieldKind::Shown && f.enabled && f.onEnterChain) {
            m_enterOrder << w;
            w->installEventFilter(this);
        }
    }
    // Waits until the loop is done, because the picker needs both controls and the code field
    // comes later in the lists than the name field.
    if (staffName && staffCode) {
        m_staffName = staffName;
        m_staffCode = staffCode;
        picker = new StaffPicker(m_session.db, control<QLineEdit>(staffName), control<QLabel>(staffCode), this);
        if (staffRow) staffRow->addWidget(picker->openButton);
    }
}

// Turns whatever control bears the name into text, dates and times in ISO form such as 2024-03-05
// and 14:20:00. An unknown name gives an empty string, since qobject_cast of a null pointer is
// null. RoomRecordDialog::write relies on this when it asks for eyg, which the self-use form does
// not have.
QString RecordDialog::value(const char* name) const
{
    QWidget* w = m_controls.value(QLatin1String(name));
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* d = qobject_cast<QDateEdit*>(w)) return d->date().toString(Qt::ISODate);
    if (auto* t = qobject_cast<QTimeEdit*>(w)) return t->time().toString(Qt::ISODate);
    return {};
}

// A choice takes only a text equal to one of its items and is otherwise left with none selected.
// Date and time controls are not handled here; presetFrom sets those itself. An unknown name is
// ignored.
void RecordDialog::setValue(const char* name, const QString& text)
{
    QWidget* w = m_controls.value(QLatin1String(name));
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) chooseText(c, text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
}

// Turns the dialog into an edit of the given row: mode 2 marks it as such, and key comes from the
// key column named in addFields. It must run after addFields, which supplies that column and the
// controls.
void RecordDialog::presetFrom(const QSqlRecord& row)
{
    mode = 2;
    key = row.value(m_keyColumn).toString();
    for (const RecordField& f : m_fields) {
        // Fields without a column, such as the cleaning dialog's guest labels or the return date,
        // have nothing in the row and keep their present value.
        if (f.column.isEmpty()) continue;
        const QVariant v = row.value(f.column);
        // the staff name comes with its code, without opening the picker
        if (m_staffName && qstrcmp(f.name, m_staffName) == 0) continue;
        if (m_staffCode && qstrcmp(f.name, m_staffCode) == 0) continue;
        QWidget* w = m_controls.value(QLatin1String(f.name));
        // Date and time may share a column. The maintenance form's date1 and time1 both read
        // wxdj_wxtime, so a stored 2024-03-05 14:20 puts the day in one control and the time in
        // the other.
        if (auto* d = qobject_cast<QDateEdit*>(w)) d->setDate(v.toDate());
        else if (auto* t = qobject_cast<QTimeEdit*>(w)) t->setTime(v.toDateTime().time());
        else setValue(f.name, v.toString());
    }
    if (picker) {
        QString name, code;
        // A picker exists only when both staff names were given, so neither comparison needs the
        // null check used in the loop above.
        for (const RecordField& f : m_fields) {
            if (qstrcmp(f.name, m_staffName) == 0) name = row.value(f.column).toString();
            if (qstrcmp(f.name, m_staffCode) == 0) code = row.value(f.column).toString();
        }
        picker->preset(name, code);
    }
}

// Checks in two passes, first for missing required fields in form order, then for typed text
// against its column. The first problem ends the check with its message, and the focus moves to
// the field concerned.
bool RecordDialog::requiredFilled()
{
    for (const RecordField& f : m_fields) {
        // The text is trimmed first, so a field holding only spaces counts as empty.
        if (f.requiredMessage.isEmpty() || !value(f.name).trimmed().isEmpty()) continue;
        showInfo(f.requiredMessage, kRegisterHint);
        m_controls.value(QLatin1String(f.name))->setFocus();
        return false;
    }
    // every typed field held to its column, its caption named when refused
    QList<RegisterText> typed;
    // Runs parallel to typed, because the index returned in bad counts typed fields only. In the
    // cleaning dialog typed holds lfjh, exm and ebz, so 1 means exm, whereas m_fields[1] is time1.
    // The pointers hold because m_fields is not changed while they are in use.
    QList<const RecordField*> typedFields;
    for (const RecordField& f : m_fields)
        if (f.kind == FieldKind::Text || f.kind == FieldKind::Memo) {
            typed << RegisterText{f.caption, value(f.name), f.column, f.kind == FieldKind::Memo};
            typedFields << &f;
        }
    int bad = -1;
    // Whenever a message comes back, bad must be a valid index into typed, as the focus line below
    // uses it directly.
    if (const QString problem = registerTextProblem(m_session.db, typed, &bad); !problem.isEmpty()) {
        showInfo(problem, kRegisterHint);
        m_controls.value(QLatin1String(typedFields.at(bad)->name))->setFocus();
        return false;
    }
    return true;
}

// Built anew for each write, so the time is that of the save and not of the dialog's opening.
Writer RecordDialog::writer() const { return Writer{m_session.account.code, Clock::now(), m_session.account}; }

// Turns an outcome into a message and a yes or no. Anything but Saved returns false, which passes
// through write to save and leaves the dialog open with its input. The error text is used only for
// Refused and Failed, the room only for OpenStay, NoSuchRoom and StateMoved.
bool RecordDialog::report(Outcome outcome, const QString& room, Register r, const QString& error)
{
    switch (outcome) {
    case Outcome::Saved: return true;
    case Outcome::OpenStay: showError(registerMsg::openStay(r, room)); break;
    case Outcome::NoSuchRoom: showInfo(registerMsg::noSuchRoom(room), kRegisterHint); break;
    case Outcome::StateMoved: showError(registerMsg::stateMoved(room)); break;
    case Outcome::AlreadyDone:
        // What "already done" means depends on the register: a loan was returned, a lost item
        // claimed, a repair finished. Cleaning and matters have no such step and fall through to
        // the message that the record was deleted.
        showInfo(r == Register::SelfUse           ? registerMsg::SelfUseEnded
                 : r == Register::Maintenance     ? registerMsg::RepairDone
                 : r == Register::LostProperty    ? registerMsg::Claimed
                 : r == Register::Lending         ? registerMsg::Returned
                                                  : QStringLiteral("此记录已被删除，请刷新后重试！"),
                 kRegisterHint);
        break;
    case Outcome::Refused: showInfo(error, kRegisterHint); break;
    case Outcome::Failed: showError(QStringLiteral("保存失败：") + error); break;
    }
    return false;
}

// For the register functions that answer with the written record's key, where an empty key means
// failure. On success the key is stored, since save emits it next; on failure the old key stays.
bool RecordDialog::keepKey(const QString& written, const QString& room, Register r, const QString& error)
{
    if (written.isEmpty()) return report(Outcome::Failed, room, r, error);
    key = written;
    return true;
}

bool RecordDialog::save()
{
    // The order counts: write is not reached while a field check fails, and both calls show their
    // own messages, so nothing more is said here. After a successful write, key names the record,
    // whether write set it or the caller did beforehand.
    if (!requiredFilled() || !write()) return false;
    // written: the dialog closes whatever the list's refresh does, so a
    // second 确定 can never write the record twice
    Q_EMIT saved(key);
    accept();
    return true;
}

// Gets keys that reach the dialog itself, and also F9 and Escape from fields in the Enter chain,
// which eventFilter passes on by a direct call.
void RecordDialog::keyPressEvent(QKeyEvent* event)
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

bool RecordDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Gives -1 for a widget outside the chain; Enter is then left to normal handling.
        const int i = int(m_enterOrder.indexOf(static_cast<QWidget*>(watched)));
        // A memo is left out so that Enter there still starts a new line; the user leaves it by
        // Tab or mouse.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && i >= 0
            && !qobject_cast<QPlainTextEdit*>(watched)) {
            // The last field of the chain leads to the confirm button. In the repair completion
            // dialog eyy is the only one: i is 0, 1 < 1 fails, and the focus goes to 确定.
            QWidget* next = i + 1 < m_enterOrder.size() ? m_enterOrder[i + 1] : confirmButton;
            next->setFocus();
            return true;
        }
        // Handled before the field sees them, so both keys work the same in every chain field.
        // Returning true keeps the key from arriving at the dialog a second time.
        if (k->key() == Qt::Key_F9 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The dialogs --------------------------------------------------------------------------

namespace {
using K = FieldKind;
const QString kRoomMissing = QStringLiteral("房间编号不能为空!");
const QString kIdMissing = QStringLiteral("证件编号不能为空!");
} // namespace

// The last five fields have no column. They hold guest details set from outside through setValue,
// go into the entry on write and are not refilled when a record is edited.
CleaningDialog::CleaningDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tffjql", QStringLiteral("房间清理"), parent)
{
    addFields(QStringLiteral("fjql_bh"),
              {{"lfjh", QStringLiteral("房间编号"), K::Text, QStringLiteral("fjql_fjh"), kRoomMissing},
               {"time1", QStringLiteral("清理时间"), K::Time, QStringLiteral("fjql_qldatetime")},
               {"exm", QStringLiteral("清理员工"), K::Text, QStringLiteral("fjql_ygmc"), QStringLiteral("清理员工不能为空!")},
               {"elx", QStringLiteral("清理类型"), K::Choice, QStringLiteral("fjql_lx"), {},
                {QStringLiteral("日常打扫"), QStringLiteral("离店清理")}},
               {"ebz", QStringLiteral("备注信息"), K::Memo, QStringLiteral("fjql_bz")},
               {"LFwsbh", {}, K::Hidden, QStringLiteral("fjql_ygbh")},
               {"lkhbh", {}, K::Hidden},
               {"lzjlx", {}, K::Hidden},
               {"lzjbh", {}, K::Hidden},
               {"lxm", {}, K::Hidden},
               {"ldh", {}, K::Hidden}},
              "exm", "LFwsbh");
    roomEdit = control<QLineEdit>("lfjh");
    staffEdit = control<QLineEdit>("exm");
    noteEdit = control<QPlainTextEdit>("ebz");
}

bool CleaningDialog::write()
{
    // Checked at the moment of writing, so however the dialog was opened, no cleaning is saved
    // without the right. A refusal returns false and the dialog stays open.
    if (!checkRight(m_session.account, GuardedAction::Cleaning)) return false;
    // The values fill the entry by position and are all strings, so the compiler would not notice
    // two of them swapped. Here the staff name comes before the code.
    CleaningEntry e{value("lfjh"), value("elx"), value("exm"), value("LFwsbh"), value("ebz"),
                    value("lkhbh"), value("lzjlx"), value("lzjbh"), value("lxm"), value("ldh")};
    QString error;
    return keepKey(saveCleaning(m_session.db, e, keyToWrite(), writer(), &error), e.room, Register::Cleaning, error);
}

MatterDialog::MatterDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfsxgl", QStringLiteral("事项管理"), parent)
{
    addFields(QStringLiteral("sxgl_bh"),
              {{"elx", QStringLiteral("事件类型"), K::Choice, QStringLiteral("sxgl_sxlx"), {},
                {QStringLiteral("待处理事项"), QStringLiteral("客人意见"), QStringLiteral("其它事项")}},
               {"ezt", QStringLiteral("事件状态"), K::Choice, QStringLiteral("sxgl_sxzt"), {},
                {QStringLiteral("未处理"), QStringLiteral("已处理")}},
               {"lfjh", QStringLiteral("房间编号"), K::Text, QStringLiteral("sxgl_fjh"), kRoomMissing},
               {"exm", QStringLiteral("受理员工"), K::Text, QStringLiteral("sxgl_ygxm")},
               {"ebz", QStringLiteral("事件信息"), K::Memo, QStringLiteral("sxgl_nr"), QStringLiteral("事件信息不能为空!")},
               {"lygbh", {}, K::Hidden, QStringLiteral("sxgl_ygbh")}},
              "exm", "lygbh");
}

bool MatterDialog::write()
{
    // Unlike the cleaning entry, this one takes the staff code before the name.
    MatterEntry e{value("elx"), value("ezt"), value("lfjh"), value("lygbh"), value("exm"), value("ebz")};
    QString error;
    return keepKey(saveMatter(m_session.db, e, keyToWrite(), writer(), &error), e.room, Register::Matters, error);
}

// The ID types are read from the database as the dialog is built. If a stored type is no longer
// among them, editing that record shows the choice with nothing selected.
LostDialog::LostDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfswgl", QStringLiteral("失物管理"), parent)
{
    addFields(QStringLiteral("lostxx_bh"),
              {{"lfjh", QStringLiteral("房间编号"), K::Text, QStringLiteral("lostxx_fjh"), kRoomMissing},
               {"ezh", QStringLiteral("账单号"), K::Text, QStringLiteral("lostxx_zdh")},
               {"elx", QStringLiteral("证件类型"), K::Choice, QStringLiteral("lostxx_zjlx"), {}, idTypes(session.db)},
               {"ezjbh", QStringLiteral("证件编号"), K::Text, QStringLiteral("lostxx_zjbh"), kIdMissing},
               {"ebkxm", QStringLiteral("宾客姓名"), K::Text, QStringLiteral("lostxx_bkxm")},
               {"edh", QStringLiteral("联系电话"), K::Text, QStringLiteral("lostxx_lxdh")},
               {"eygxm", QStringLiteral("经手员工"), K::Text, QStringLiteral("lostxx_ygxm")},
               {"date1", QStringLiteral("登记日期"), K::Date, QStringLiteral("lostxx_date")},
               {"ebz", QStringLiteral("失物信息"), K::Memo, QStringLiteral("lostxx_info")},
               {"lfwsbh", {}, K::Hidden, QStringLiteral("lostxx_ygbh")}},
              "eygxm", "lfwsbh");
}

bool LostDialog::write()
{
    // The date is taken from the control as a QDate, which avoids a detour through value and its
    // ISO text.
    LostEntry e{value("lfjh"), value("ezh"), value("elx"), value("ezjbh"), value("ebkxm"), value("edh"),
                value("lfwsbh"), value("eygxm"), value("ebz"), control<QDateEdit>("date1")->date()};
    QString error;
    return keepKey(saveLost(m_session.db, e, keyToWrite(), writer(), &error), e.room, Register::LostProperty, error);
}

namespace {
// The guest and staff fields the claim and the return share, read from the
// lent record's columns for a return (whose guest shows disabled).
QList<RecordField> handBackFields(const QSqlDatabase& db, const QString& nameCaption, bool isReturn)
{
    // For a return, "zjlx" becomes loan_zjlx and presetFrom fills the field from the loan. For a
    // claim the column stays empty, so presetFrom would skip the field.
    const auto col = [isReturn](const char* c) { return isReturn ? QStringLiteral("loan_") + QLatin1String(c) : QString(); };
    // In a return the guest fields are disabled, which also takes them out of the Enter chain.
    // They carry no required message then, since the user could not fill in a blank one.
    const bool guestTyped = !isReturn;
    return {{"elx", QStringLiteral("证件类型"), K::Choice, col("zjlx"), {}, idTypes(db), guestTyped},
            {"ezjbh", QStringLiteral("证件编号"), K::Text, col("zjbh"), guestTyped ? kIdMissing : QString(), {}, guestTyped},
            {"ebkxm", nameCaption, K::Text, col("bkxm"), guestTyped ? QStringLiteral("宾客姓名不能为空!") : QString(), {},
             guestTyped},
            {"edh", QStringLiteral("联系电话"), K::Text, col("lxdh"), {}, {}, guestTyped},
            {"eygxm", QStringLiteral("经手员工"), K::Text, col("ygxm"), isReturn ? QStringLiteral("经手员工不能为空!") : QString()}};
}
} // namespace

// With no key column and no field columns there is nothing to load from a row. The key must
// therefore be set from outside before write, which uses it to name the lost item.
ClaimDialog::ClaimDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfswrl", QStringLiteral("认领登记"), parent)
{
    // the claim dialog shows its staff code; the centre gives it the lost item's key
    addFields({},
              handBackFields(session.db, QStringLiteral("宾客姓名"), false)
                  << RecordField{"date1", QStringLiteral("认领日期"), K::Date}
                  << RecordField{"lfwsbh", QStringLiteral("员工编号"), K::Shown},
              "eygxm", "lfwsbh");
}

bool ClaimDialog::write()
{
    QString error;
    const Outcome o = claimLost(m_session.db,
                                ClaimEntry{value("elx"), value("ezjbh"), value("ebkxm"), value("edh"), value("lfwsbh"),
                                           value("eygxm"), control<QDateEdit>("date1")->date()},
                                key, writer(), &error);
    // claimLost acts on an existing item and answers with an outcome instead of a new key, so
    // keepKey is not used and key stays as given. No room is at hand, hence the empty one.
    return report(o, QString(), Register::LostProperty, error);
}

LoanDialog::LoanDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfjwxx", QStringLiteral("借物信息"), parent)
{
    addFields(QStringLiteral("loan_bh"),
              {{"ejclx", QStringLiteral("借出类型"), K::Choice, QStringLiteral("loan_jclx"), {},
                {QStringLiteral("宾客借用"), QStringLiteral("内部借用"), QStringLiteral("外部借用")}},
               {"lfjh", QStringLiteral("房间编号"), K::Text, QStringLiteral("loan_fjh"), kRoomMissing},
               {"elx", QStringLiteral("证件类型"), K::Choice, QStringLiteral("loan_zjlx"), {}, idTypes(session.db)},
               {"ezjbh", QStringLiteral("证件编号"), K::Text, QStringLiteral("loan_zjbh"), kIdMissing},
               {"ebkxm", QStringLiteral("客人姓名"), K::Text, QStringLiteral("loan_bkxm")},
               {"edh", QStringLiteral("联系电话"), K::Text, QStringLiteral("loan_lxdh")},
               {"eygxm", QStringLiteral("经手员工"), K::Text, QStringLiteral("loan_ygxm"), QStringLiteral("经手员工不能为空!")},
               {"ewpmc", QStringLiteral("物品名称"), K::Text, QStringLiteral("loan_wpmc"), QStringLiteral("物品名称不能为空!")},
               {"date1", QStringLiteral("借出日期"), K::Date, QStringLiteral("loan_jcdate")},
               {"date2", QStringLiteral("预还日期"), K::Date, QStringLiteral("loan_yhdate")},
               {"ebz", QStringLiteral("借出备注"), K::Memo, QStringLiteral("loan_bz")},
               {"lfwsbh", {}, K::Hidden, QStringLiteral("loan_ygbh")}},
              "eygxm", "lfwsbh");
    // Must follow addFields, which creates the row and with it the label. It is found through the
    // control, as the form layout made the label itself from the caption.
    roomLabel = qobject_cast<QLabel*>(m_form->labelForField(control<QWidget>("lfjh")));
    // The labels stand in the same order as the items of ejclx: choosing 内部借用, index 1, captions
    // the field 部门名称. A new loan type needs an entry in both lists.
    connect(control<QComboBox>("ejclx"), &QComboBox::activated, this, [this](int i) {
        static const QStringList labels = {QStringLiteral("房间编号"), QStringLiteral("部门名称"),
                                           QStringLiteral("单位名称")};
        if (roomLabel) roomLabel->setText(labels.value(i));
    });
}

bool LoanDialog::write()
{
    // The two dates at the end are the lending date and then the expected return date; being of
    // one type, they could be swapped without a compile error.
    LoanEntry e{value("lfjh"), value("ejclx"), value("elx"), value("ezjbh"), value("ebkxm"), value("edh"),
                value("lfwsbh"), value("eygxm"), value("ewpmc"), value("ebz"), control<QDateEdit>("date1")->date(),
                control<QDateEdit>("date2")->date()};
    QString error;
    return keepKey(saveLoan(m_session.db, e, keyToWrite(), writer(), &error), e.room, Register::Lending, error);
}

// Opened on a loan's row through presetFrom, it shows that loan's guest and staff. date1 has no
// column, so the return date stays at today until changed.
ReturnDialog::ReturnDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfjwgh", QStringLiteral("借物归还"), parent)
{
    addFields(QStringLiteral("loan_bh"),
              handBackFields(session.db, QStringLiteral("客人姓名"), true)
                  << RecordField{"date1", QStringLiteral("归还日期"), K::Date}
                  << RecordField{"lfwsbh", {}, K::Hidden, QStringLiteral("loan_ygbh")},
              "eygxm", "lfwsbh");
}

bool ReturnDialog::write()
{
    QString error;
    // key is the loan's own, taken from loan_bh by presetFrom. The disabled guest fields are still
    // read by value and go along with the return.
    const Outcome o = returnLoan(m_session.db,
                                 ReturnEntry{value("elx"), value("ezjbh"), value("ebkxm"), value("edh"), value("lfwsbh"),
                                             value("eygxm"), control<QDateEdit>("date1")->date()},
                                 key, writer(), &error);
    return report(o, QString(), Register::Lending, error);
}

// ---- Self-use and maintenance ---------------------------------------------------------

RoomRecordDialog::RoomRecordDialog(Session& session, Register kind, QWidget* parent)
    : RecordDialog(session, kind == Register::SelfUse ? "Tfzyfdj" : "Tfwxfdj",
                   kind == Register::SelfUse ? QStringLiteral("自用房登记") : QStringLiteral("维修房登记"), parent),
      m_kind(kind)
{
    const bool selfUse = kind == Register::SelfUse;
    // The two registers name their shared columns alike after the prefix, so t + "dh" gives
    // zydj_dh or wxdj_dh. Columns found in maintenance alone are written out in full.
    const QString t = selfUse ? QStringLiteral("zydj_") : QStringLiteral("wxdj_");
    QList<RecordField> fields{
        {"edh", QStringLiteral("登记单号"), K::Text, t + QStringLiteral("dh"), QStringLiteral("登记单号不能为空!")},
        {"efjh", QStringLiteral("房间编号"), K::Text, t + QStringLiteral("fjh"), kRoomMissing}};
    if (!selfUse)
        fields << RecordField{"eyg", QStringLiteral("报修员工"), K::Text, QStringLiteral("wxdj_yg")}
               << RecordField{"date1", QStringLiteral("报修时间"), K::Date, QStringLiteral("wxdj_wxtime"), {}, {}, true, false}
               << RecordField{"time1", {}, K::Time, QStringLiteral("wxdj_wxtime"), {}, {}, true, false};
    fields << RecordField{"eyy", selfUse ? QStringLiteral("自用原因") : QStringLiteral("维修原因"), K::Text,
                          t + QStringLiteral("yy"),
                          selfUse ? QStringLiteral("自用原因不能为空!") : QStringLiteral("维修原因不能为空!")}
           << RecordField{"ebz", QStringLiteral("备注信息"), K::Memo, t + QStringLiteral("bz")};
    // No staff names are passed, so this dialog has no picker and eyg is a plain text field.
    addFields(t + QStringLiteral("bh"), fields);
    numberEdit = control<QLineEdit>("edh");
    roomEdit = control<QLineEdit>("efjh");
    reasonEdit = control<QLineEdit>("eyy");
}

void RoomRecordDialog::presetFrom(const QSqlRecord& row)
{
    RecordDialog::presetFrom(row);
    // the registration number stays as first registered
    numberEdit->setEnabled(false);
}

bool RoomRecordDialog::write()
{
    // The self-use form has no date1, so the pointer is null and an invalid QDateTime is passed.
    // time1 is added together with date1, so one check covers both.
    auto* date1 = control<QDateEdit>("date1");
    RoomEntry e{value("edh"), value("efjh"), value("eyy"), value("ebz"), value("eyg"),
                date1 ? QDateTime(date1->date(), control<QTimeEdit>("time1")->time()) : QDateTime()};
    QString error;
    // Passed by pointer, k goes in as the key to write and may come back as the key of a new
    // record. It is copied to key only after success, so a failed save leaves key alone.
    QString k = keyToWrite();
    const Outcome o = saveRoomRecord(m_session.db, m_kind, e, &k, mode == 2 ? std::nullopt : shownState, writer(), &error);
    if (!report(o, e.room.trimmed(), m_kind, error)) return false;
    // True only for a new registration, the same case in which shownState was passed above. Set
    // after report, it never claims a change for a save that failed.
    roomChanged = mode != 2;
    key = k;
    return true;
}

RepairDoneDialog::RepairDoneDialog(Session& session, QWidget* parent)
    : RecordDialog(session, "Tfwxwg", QStringLiteral("维修完工"), parent)
{
    // Number and room are disabled and come from the row, leaving the result eyy as the only field
    // to type in. It has no column, so it starts empty.
    addFields(QStringLiteral("wxdj_bh"),
              {{"edh", QStringLiteral("登记单号"), K::Text, QStringLiteral("wxdj_dh"), {}, {}, false},
               {"efjh", QStringLiteral("房间编号"), K::Text, QStringLiteral("wxdj_fjh"), {}, {}, false},
               {"eyy", QStringLiteral("维修结果")}});
    numberEdit = control<QLineEdit>("edh");
    roomEdit = control<QLineEdit>("efjh");
    reasonEdit = control<QLineEdit>("eyy");
}

bool RepairDoneDialog::write()
{
    QString error;
    // Here the register function itself sets roomChanged through the pointer, unlike a
    // registration, where the dialog derives it from mode.
    const Outcome o = completeRepair(m_session.db, key, reasonEdit->text(), writer(), &roomChanged, &error);
    return report(o, roomEdit->text(), Register::Maintenance, error);
}

// Makes the dialog that adds or edits a record of the given register; self-use and maintenance
// share one class. Claim, return and repair completion are not made here, as they act on a record
// that already exists. The result is null for a value without a case.
RecordDialog* newRecordDialog(Session& session, Register kind, QWidget* parent)
{
    switch (kind) {
    case Register::Cleaning: return new CleaningDialog(session, parent);
    case Register::Matters: return new MatterDialog(session, parent);
    case Register::LostProperty: return new LostDialog(session, parent);
    case Register::Lending: return new LoanDialog(session, parent);
    case Register::SelfUse:
    case Register::Maintenance: return new RoomRecordDialog(session, kind, parent);
    }
    return nullptr;
}

} // namespace lume::desk::housekeeping

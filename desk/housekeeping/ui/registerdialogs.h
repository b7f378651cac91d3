// The registration dialogs of the housekeeping registers: cleaning, matters,
// lost property and its claim, lending and its return, self-use, maintenance
// and the repair's completion. Each writes one record on F9 / 确定 and says
// which (saved) before it closes.
#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <optional>

#include "hotel/rooms/roomstates.h"
#include "desk/housekeeping/registers.h"

class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace lume {
class RowsModel;
}

namespace lume::desk {

class Session;

namespace housekeeping {

// The staff picker of the dialogs: a hidden panel under the staff name field
// listing the department's staff; picking fills the name and the hidden code.
class StaffPicker : public QObject {
    Q_OBJECT
public:
    StaffPicker(const QSqlDatabase& db, QLineEdit* name, QLabel* code, QWidget* host);
    // fillStaff: fills the list with the staff matching `filter`.
    void fillStaff(const QString& filter);
    void open(const QString& filter);
    void pick();     // pickButton
    void cancel();   // cancelButton
    // Sets the name as an opener does, without opening the panel.
    void preset(const QString& name, const QString& code);

    QWidget* staffPanel = nullptr;
    QTableView* staffGrid = nullptr;
    QPushButton* pickButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* openButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSqlDatabase m_db;
    QLineEdit* m_name;
    QLabel* m_code;
    QList<QPair<QString, QString>> m_rows;
    RowsModel* m_staff = nullptr;
    bool m_presetting = false;
};

// How a registration dialog shows a field.
enum class FieldKind { Text, Choice, Date, Time, Memo, Hidden, Shown };

// One field of a registration dialog, described as data: its control's
// name, its caption in the form, the record column a modification starts
// from, and the message shown when it is left empty.
struct RecordField {
    RecordField(const char* name, QString caption, FieldKind kind = FieldKind::Text, QString column = {},
                QString requiredMessage = {}, QStringList items = {}, bool enabled = true, bool onEnterChain = true)
        : name(name), caption(std::move(caption)), kind(kind), column(std::move(column)),
          requiredMessage(std::move(requiredMessage)), items(std::move(items)), enabled(enabled),
          onEnterChain(onEnterChain)
    {
    }
    const char* name;
    QString caption;
    FieldKind kind;
    QString column;
    QString requiredMessage;
    QStringList items;           // a choice's
    bool enabled;
    bool onEnterChain;           // Enter stops at it
};

// What every registration dialog shares: its fields built from their
// description into a form, 确定 [F9] and 取消 [ESC], Enter moving on through
// the shown and enabled fields, the required fields, the staff picker.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    RecordDialog(Session& session, const char* objectName, const QString& caption, QWidget* parent);
    // 1 add, 2 modify; the key of the record modified.
    int mode = 1;
    QString key;
    // The write changed a room's state (so the board refreshes and the bus hears it).
    bool roomChanged = false;

    QPushButton* confirmButton = nullptr;
    QPushButton* cancelButton = nullptr;
    StaffPicker* picker = nullptr;

    // A field's control; null when the dialog has none of that name.
    template <class W>
    W* control(const char* name) const { return qobject_cast<W*>(m_controls.value(QLatin1String(name))); }
    // A field's text as shown (a choice's current text, a date's day).
    QString value(const char* name) const;
    void setValue(const char* name, const QString& text);
    // Starts modifying the record `row`: its key and every field read from its column.
    virtual void presetFrom(const QSqlRecord& row);

    // confirmButton: checks, writes; true once written (the dialog then closes).
    bool save();

Q_SIGNALS:
    // A record was written: its key.
    void saved(const QString& key);

protected:
    virtual bool write() = 0;
    // Builds the fields into the form in their order; `keyColumn` is the
    // record's key. A staff picker fills `staffName` and its code `staffCode`.
    void addFields(const QString& keyColumn, const QList<RecordField>& fields, const char* staffName = nullptr,
                   const char* staffCode = nullptr);
    // The required fields are filled; else "提示信息" with the first one's message and the focus there.
    bool requiredFilled();
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    Writer writer() const;
    // The outcome's message, when it refuses; true when saved.
    bool report(Outcome outcome, const QString& room, Register r, const QString& error);
    // A save returning the record's key (empty when it failed): keeps the key.
    bool keepKey(const QString& written, const QString& room, Register r, const QString& error);
    // The key a save writes to: the record's when modifying, none when adding.
    QString keyToWrite() const { return mode == 2 ? key : QString(); }

    Session& m_session;
    QFormLayout* m_form = nullptr;

private:
    QList<RecordField> m_fields;
    QHash<QString, QWidget*> m_controls;
    QList<QWidget*> m_enterOrder;
    QString m_keyColumn;
    const char* m_staffName = nullptr;
    const char* m_staffCode = nullptr;
};

// Tffjql
class CleaningDialog : public RecordDialog {
    Q_OBJECT
public:
    CleaningDialog(Session& session, QWidget* parent = nullptr);
    QLineEdit* roomEdit;
    QLineEdit* staffEdit;
    QPlainTextEdit* noteEdit;
protected:
    bool write() override;
};

// Tfsxgl
class MatterDialog : public RecordDialog {
    Q_OBJECT
public:
    MatterDialog(Session& session, QWidget* parent = nullptr);
protected:
    bool write() override;
};

// Tfswgl
class LostDialog : public RecordDialog {
    Q_OBJECT
public:
    LostDialog(Session& session, QWidget* parent = nullptr);
protected:
    bool write() override;
};

// Tfswrl
class ClaimDialog : public RecordDialog {
    Q_OBJECT
public:
    ClaimDialog(Session& session, QWidget* parent = nullptr);
protected:
    bool write() override;
};

// Tfjwxx
class LoanDialog : public RecordDialog {
    Q_OBJECT
public:
    LoanDialog(Session& session, QWidget* parent = nullptr);
    QLabel* roomLabel = nullptr;
protected:
    bool write() override;
};

// Tfjwgh
class ReturnDialog : public RecordDialog {
    Q_OBJECT
public:
    ReturnDialog(Session& session, QWidget* parent = nullptr);
protected:
    bool write() override;
};

// Tfzyfdj and Tfwxfdj: the self-use and the maintenance registration.
class RoomRecordDialog : public RecordDialog {
    Q_OBJECT
public:
    RoomRecordDialog(Session& session, Register kind, QWidget* parent = nullptr);
    void presetFrom(const QSqlRecord& row) override;
    // The state the board showed the room in, when opened from it.
    std::optional<RoomState> shownState;
    QLineEdit *numberEdit, *roomEdit, *reasonEdit;
protected:
    bool write() override;
private:
    Register m_kind;
};

// Tfwxwg: completes the repair `key`.
class RepairDoneDialog : public RecordDialog {
    Q_OBJECT
public:
    RepairDoneDialog(Session& session, QWidget* parent = nullptr);
    QLineEdit *numberEdit, *roomEdit, *reasonEdit;
protected:
    bool write() override;
};

// The dialog adding or modifying a record of `kind`.
RecordDialog* newRecordDialog(Session& session, Register kind, QWidget* parent);

} // namespace housekeeping
} // namespace lume::desk

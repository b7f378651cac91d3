// The registration dialogs of the housekeeping registers: cleaning, matters,
// lost property and its claim, lending and its return, self-use, maintenance
// and the repair's completion. Each writes one record on F9 / 确定 and says
// which (saved) before it closes.
#pragma once

#include <QDialog>
#include <QList>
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
class QTableWidget;
class QTimeEdit;

namespace lume::desk {

class Session;

namespace housekeeping {

// The staff picker of the dialogs: a hidden panel under the staff name field
// listing the department's staff; picking fills the name and the hidden code.
class StaffPicker : public QObject {
    Q_OBJECT
public:
    StaffPicker(const QSqlDatabase& db, QLineEdit* name, QLabel* code, QWidget* host);
    // SXfws: fills the list with the staff matching `filter`.
    void SXfws(const QString& filter);
    void open(const QString& filter);
    void pick();     // BtnQd
    void cancel();   // BtnQx
    // Sets the name as an opener does, without opening the panel.
    void preset(const QString& name, const QString& code);

    QWidget* PnlFws = nullptr;
    QTableWidget* cxGridFws = nullptr;
    QPushButton* BtnQd = nullptr;
    QPushButton* BtnQx = nullptr;
    QPushButton* BtnFind = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSqlDatabase m_db;
    QLineEdit* m_name;
    QLabel* m_code;
    QList<QPair<QString, QString>> m_rows;
    bool m_presetting = false;
};

// What every registration dialog shares: its fields in a form, 确定 [F9] and
// 取消 [ESC], Enter moving on through `enterOrder`, the required fields.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    RecordDialog(Session& session, const char* objectName, const QString& caption, QWidget* parent);
    // 1 add, 2 modify; the key of the record modified.
    int mode = 1;
    QString key;

    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancle = nullptr;

    // BtnOK: checks, writes; true once written (the dialog then closes).
    bool save();

Q_SIGNALS:
    // A record was written: its key.
    void saved(const QString& key);

protected:
    virtual bool write() = 0;
    QLineEdit* lineEdit(const char* name, const QString& label);
    QComboBox* combo(const char* name, const QString& label, const QStringList& items);
    QDateEdit* dateEdit(const char* name, const QString& label);
    QPlainTextEdit* memo(const char* name, const QString& label);
    QLabel* hidden(const char* name);
    void finishLayout();
    // The trimmed text is not empty; else "提示信息" with `message` and the focus there.
    bool required(QWidget* field, const QString& text, const QString& message);
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    Writer writer() const;
    // The outcome's message, when it refuses; true when saved.
    bool report(Outcome outcome, const QString& room, Register r, const QString& error);

    Session& m_session;
    QList<QWidget*> enterOrder;
    QFormLayout* m_form = nullptr;
};

// Tffjql
class CleaningDialog : public RecordDialog {
    Q_OBJECT
public:
    CleaningDialog(Session& session, QWidget* parent = nullptr);
    void presetFrom(const QSqlRecord& row);
    QLineEdit* lfjh;
    QTimeEdit* time1;
    QLineEdit* exm;
    QComboBox* elx;
    QPlainTextEdit* ebz;
    QLabel *LFwsbh, *lkhbh, *lzjlx, *lzjbh, *lxm, *ldh;
    StaffPicker* picker;
protected:
    bool write() override;
};

// Tfsxgl
class MatterDialog : public RecordDialog {
    Q_OBJECT
public:
    MatterDialog(Session& session, QWidget* parent = nullptr);
    void presetFrom(const QSqlRecord& row);
    QComboBox *elx, *ezt;
    QLineEdit *lfjh, *exm;
    QLabel* lygbh;
    QPlainTextEdit* ebz;
    StaffPicker* picker;
protected:
    bool write() override;
};

// Tfswgl
class LostDialog : public RecordDialog {
    Q_OBJECT
public:
    LostDialog(Session& session, QWidget* parent = nullptr);
    void presetFrom(const QSqlRecord& row);
    QLineEdit *lfjh, *ezh, *ezjbh, *ebkxm, *edh, *eygxm;
    QComboBox* elx;
    QDateEdit* date1;
    QPlainTextEdit* ebz;
    QLabel* lfwsbh;
    StaffPicker* picker;
protected:
    bool write() override;
};

// Tfswrl
class ClaimDialog : public RecordDialog {
    Q_OBJECT
public:
    ClaimDialog(Session& session, QWidget* parent = nullptr);
    QComboBox* elx;
    QLineEdit *ezjbh, *ebkxm, *edh, *eygxm;
    QDateEdit* date1;
    QLabel* lfwsbh;
    StaffPicker* picker;
protected:
    bool write() override;
};

// Tfjwxx
class LoanDialog : public RecordDialog {
    Q_OBJECT
public:
    LoanDialog(Session& session, QWidget* parent = nullptr);
    void presetFrom(const QSqlRecord& row);
    QComboBox *ejclx, *elx;
    QLineEdit *lfjh, *ezjbh, *ebkxm, *edh, *eygxm, *ewpmc;
    QDateEdit *date1, *date2;
    QPlainTextEdit* ebz;
    QLabel *lfwsbh, *roomLabel;
    StaffPicker* picker;
protected:
    bool write() override;
};

// Tfjwgh
class ReturnDialog : public RecordDialog {
    Q_OBJECT
public:
    ReturnDialog(Session& session, QWidget* parent = nullptr);
    void presetFrom(const QSqlRecord& row);
    QComboBox* elx;
    QLineEdit *ezjbh, *ebkxm, *edh, *eygxm;
    QDateEdit* date1;
    QLabel* lfwsbh;
    StaffPicker* picker;
protected:
    bool write() override;
};

// Tfzyfdj and Tfwxfdj: the self-use and the maintenance registration.
class RoomRecordDialog : public RecordDialog {
    Q_OBJECT
public:
    RoomRecordDialog(Session& session, Register kind, QWidget* parent = nullptr);
    void presetFrom(const QSqlRecord& row);
    // The state the board showed the room in, when opened from it.
    std::optional<RoomState> shownState;
    // The room's state changed (so the board refreshes and the bus hears it).
    bool roomChanged = false;
    QLineEdit *edh, *efjh, *eyy, *eyg = nullptr;
    QPlainTextEdit* ebz;
    QDateEdit* date1 = nullptr;
    QTimeEdit* time1 = nullptr;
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
    bool roomChanged = false;
    QLineEdit *edh, *efjh, *eyy;
protected:
    bool write() override;
};

} // namespace housekeeping
} // namespace lume::desk

// The reminder list (Tftxgl): the reminders and wake-up calls due in a range,
// added, edited and deleted through the dialog (Tfzjtx, "增加提醒").
#pragma once

#include <QDialog>

#include "foundation/ui/listwindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class QTextEdit;
class QTimeEdit;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class ReminderDialog;

class ReminderListWindow : public ListWindow {
    Q_OBJECT
public:
    explicit ReminderListWindow(Session& session, QWidget* parent = nullptr);
    void find() override;
    void addReminder();       // BtnFjz
    void editReminder();      // BtnUpdzd and a double-click
    void deleteReminder();    // BtnDc
    void exportList();        // TransparentButton6
    // The dialog is shown through this (tests fill and save it); unset: exec().
    std::function<void(ReminderDialog*)> dialogShower;
    const RowsModel& reminders() const { return *m_model; }
    // Puts the grid's current row on the reminder of `key`, when listed.
    void select(const QString& key);
    QString selectedKey() const;

protected:
    void firstShown() override;

private:
    void openDialog(ReminderDialog* dialog);

    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_state = nullptr;        // comtx
    QLineEdit* m_target = nullptr;       // ebh
    QCheckBox* m_deleteAfter = nullptr;  // check_del
    QCheckBox* m_sound = nullptr;        // check_sound
};

class ReminderDialog : public QDialog {
    Q_OBJECT
public:
    // `key` empty: a new reminder.
    ReminderDialog(Session& session, const QString& key, QWidget* parent = nullptr);
    // Fills the editors from a stored row (an edit).
    void fill(const ResultRows& row);
    // BUTBC: checks, writes, closes; the key written, empty when refused.
    void save();
    const QString& savedKey() const { return m_saved; }
    // Shows the editors the chosen kind needs.
    void showKindEditors();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& m_session;
    QString m_key;
    QString m_saved;
    QLabel* m_keyLabel = nullptr;   // lbh
    QLineEdit* m_target = nullptr;  // exm
    QLineEdit* m_phone = nullptr;   // edh
    QTextEdit* m_text = nullptr;    // enr
    QComboBox* m_kind = nullptr;    // com_lx
    QDateEdit* m_date = nullptr;    // date1
    QTimeEdit* m_time = nullptr;    // time1
    QSpinBox* m_month = nullptr;    // emon
    QSpinBox* m_day = nullptr;      // eday
    QLabel* m_monthLabel = nullptr;
    QLabel* m_dayLabel = nullptr;
};

} // namespace lume::desk::queries

// The reminders and wake-up calls of khtx: the list of a range (a repeating
// reminder listed once, at its first time due in the range), and saving and
// deleting one.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>

#include "foundation/base/dateperiods.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

namespace reminderMsg {
inline const QString Caption = QStringLiteral("提示信息");
inline const QString NoTarget = QStringLiteral("提醒对象不能为空！");
inline const QString NoText = QStringLiteral("提醒内容不能为空！");
inline const QString NoKind = QStringLiteral("提醒类型不能为空！");
inline const QString BadDate = QStringLiteral("提醒日期无效！");
inline const QString Gone = QStringLiteral("此提醒已被删除！");
inline const QString ConfirmDelete = QStringLiteral("删除后将不能恢复！真的要删除吗？");
} // namespace reminderMsg

// The kinds in the dialog's order, and their codes.
QStringList reminderKindNames();
QString reminderKindCode(int index);

// Which rows by their pending flag: 0 all, 1 not yet reminded ("Y"), 2 reminded ("N").
struct ReminderFilter {
    DayRange range;
    QString target;      // anywhere in khtx_txdx; empty: any
    int state = 0;
};
// The reminders due in the range; `due` holds the moment each falls due
// first in it, khtx_date its date. Ordered by that moment.
ResultRows reminderList(const QSqlDatabase& db, const ReminderFilter& filter);
// One reminder as stored; empty when gone.
ResultRows reminderRow(const QSqlDatabase& db, const QString& key);

struct ReminderEntry {
    QString key;          // empty: a new reminder
    QString target;
    QString phone;
    QString text;
    int kind = -1;        // index in reminderKindNames(); -1 none
    QDate date;           // the date picker (one-time and daily)
    QTime time;
    int month = 1;        // the yearly kind
    int day = 1;          // the monthly and yearly kinds
};

struct ReminderSave {
    QString key;          // the row written
    QString refusal;      // why nothing was written
    QString focus;        // the editor to focus after a refusal
    bool ok() const { return refusal.isEmpty(); }
};

// Checks the entry as the dialog must, then inserts or updates the row; the
// creator of an edited reminder stays. `today` is the program's clock.
ReminderSave saveReminder(const QSqlDatabase& db, const ReminderEntry& entry, const QString& operatorCode,
                          const QDate& today);
// False when the row could not be deleted (a failure is thrown as DbError).
bool deleteReminder(const QSqlDatabase& db, const QString& key);

} // namespace lume::desk::queries

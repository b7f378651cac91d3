// When a reminder of khtx falls due: a one-time reminder on its moment, a
// daily one every day from its first day, a monthly one on its day of every
// month from then (the month's last day where the month is shorter), a
// yearly one on its day and month. One rule for every reader: the main
// window's reminders of today and the reminder list.
#pragma once

#include <QDate>
#include <QString>

namespace lume::desk {

// ReminderKind codes as khtx_txlx stores them.
namespace reminderKind {
inline const QString Once = QStringLiteral("C");
inline const QString Daily = QStringLiteral("T");
inline const QString Monthly = QStringLiteral("M");
inline const QString Yearly = QStringLiteral("Y");
} // namespace reminderKind

// An SQL condition over a khtx row: true when the reminder falls due on the
// day `dayExpr` (an SQL expression of type date, evaluated more than once);
// `row` prefixes the row's columns ("k.").
QString reminderDueOnSql(const QString& dayExpr, const QString& row = {});

// The date a reminder of `kind` is stored with when the operator picks day
// `day` (and month `month` for a yearly one) on `today`: the current month's
// (year's) day; a day the current month lacks keeps its number through the
// latest earlier month (year) that has it, so later months fall on it.
QDate storedReminderDate(const QString& kind, int month, int day, const QDate& today);

} // namespace lume::desk

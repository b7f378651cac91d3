// When reminders fall due.
#include "desk/domain/reminderschedule.h"

namespace lume::desk {

// Builds the SQL test for a reminder falling due on a day, and picks the date a reminder is stored
// with. The two meet in the day number: storedReminderDate keeps a picked 31, and the SQL cuts it
// to 30 in April.
QString reminderDueOnSql(const QString& d, const QString& row)
{
    const QString moment = row + QStringLiteral("khtx_txdatetime");
    const QString kind = row + QStringLiteral("khtx_txlx");
    const QString first = QStringLiteral("cast(%1 as date)").arg(moment);
    // the day of the month the reminder names, cut to the last day of d's month
    const QString day = QStringLiteral("least(extract(day from %1),"
                                       "extract(day from date_trunc('month',%2)+interval '1 month'-interval '1 day'))")
                            .arg(moment, d);
    return QStringLiteral("(%1=%2 or (%1<%2 and (%4='T' or (%4='M' and extract(day from %2)=%3) or "
                          "(%4='Y' and extract(month from %2)=extract(month from %5) and extract(day from %2)=%3))))")
        .arg(first, d, day, kind, moment);
}

QDate storedReminderDate(const QString& kind, int month, int day, const QDate& today)
{
    if (kind == reminderKind::Monthly) {
        // On 15 April with day 31, 31 April is invalid, so one step back gives 31 March.
        for (int back = 0; back < 12; ++back) {
            const QDate m = today.addMonths(-back);
            const QDate d(m.year(), m.month(), day);
            if (d.isValid()) return d;
        }
        return {};
    }
    if (kind == reminderKind::Yearly) {
        // Eight tries reach a 29 February even across a century year without one: from 2103, seven
        // years back is 2096.
        for (int back = 0; back < 8; ++back) {
            const QDate d(today.year() - back, month, day);
            if (d.isValid()) return d;
        }
        return {};
    }
    return today;
}

} // namespace lume::desk

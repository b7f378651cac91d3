// The time-slot rule: which slot of bcxxkf the clock lies in.
#include "hotel/timeslots/timeslots.h"

#include <QSqlRecord>
#include <optional>

#include "foundation/db/datacontrol.h"

namespace lume {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A time of day as the old StrToTime read it: "h:m" or "h:m:s", digits only.
std::optional<QTime> parseTimeOfDay(const QString& text)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() || p.size() > 2) return std::nullopt;
        for (QChar c : p)
            if (!c.isDigit()) return std::nullopt;
        v[i] = p.toInt();
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return std::nullopt;
    return QTime(v[0], v[1], v[2]);
}

// A begin text becomes a time by appending ":00".
std::optional<QTime> beginTime(const TimeSlotRow& row) { return parseTimeOfDay(row.begin + QStringLiteral(":00")); }

} // namespace

CurrentSlot findCurrentSlot(const QList<TimeSlotRow>& rows, const QDateTime& now)
{
    // Whole seconds: the clock's milliseconds must not carry 23:59:59.5 into
    // the day before.
    const QTime time = QTime(now.time().hour(), now.time().minute(), now.time().second());
    const QString today = now.date().toString(kDateFormat);
    const QString yesterday = now.date().addDays(-1).toString(kDateFormat);

    CurrentSlot slot;
    slot.date = today;
    // Slot i runs from its begin up to, not including, slot i+1's begin.
    for (int i = 0; i + 1 < rows.size(); ++i) {
        const auto begin = beginTime(rows[i]);
        if (!begin) return slot;   // a bad begin ends the finder with what it has
        if (*begin <= time) {
            const auto next = beginTime(rows[i + 1]);
            if (!next) return slot;
            if (time < *next) {
                slot.code = rows[i].code;
                break;
            }
        }
    }
    if (slot.code.isEmpty() && !rows.isEmpty()) {
        // The last slot runs past midnight up to the first begin: before that
        // begin the time belongs to the occurrence that began the day before.
        slot.code = rows.last().code;
        const auto first = beginTime(rows.first());
        if (!first) return slot;
        slot.date = time < *first ? yesterday : today;
    }
    if (slot.code.trimmed().isEmpty()) slot.code = QStringLiteral("-");
    return slot;
}

CurrentSlot findCurrentSlot(const QSqlDatabase& db, const QString& previousCode, const QDateTime& now)
{
    QSqlQuery q = newQuery(db);
    if (!OpenSQL(q, QStringLiteral("select * from bcxxkf order by Cdxx_begin asc")))
        return CurrentSlot{previousCode, now.date().toString(kDateFormat)};
    const int code = q.record().indexOf(QStringLiteral("cdxx_bh"));
    const int begin = q.record().indexOf(QStringLiteral("cdxx_begin"));
    QList<TimeSlotRow> rows;
    while (q.next()) rows.append(TimeSlotRow{q.value(code).toString(), q.value(begin).toString()});
    return findCurrentSlot(rows, now);
}

} // namespace lume

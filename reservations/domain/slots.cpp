// Time slots of the reservations, read afresh at each use.
#include "reservations/domain/slots.h"

#include <QRegularExpression>

#include "foundation/db/datacontrol.h"
#include "foundation/db/resultrows.h"
#include "hotel/timeslots/timeslots.h"

namespace lume::reservations {

namespace {

// Reads the slot table afresh for each call and lets findCurrentSlot choose the slot for a moment,
// then adds the slot's name from the same read. A failed read is kept apart from an empty table:
// the first gives nullopt, the second an empty list. slotAt turns a failure into the default slot,
// while bookingSlot passes it on as no answer.
std::optional<QList<TimeSlotRow>> readSlots(const QSqlDatabase& db, QHash<QString, QString>* names = nullptr)
{
    try {
        const ResultRows r = readRows(db, QStringLiteral("select * from bcxxkf order by Cdxx_begin asc"));
        QList<TimeSlotRow> rows;
        for (int i = 0; i < r.size(); ++i) {
            rows << TimeSlotRow{r.text(i, QStringLiteral("cdxx_bh")), r.text(i, QStringLiteral("cdxx_begin"))};
            if (names) names->insert(rows.last().code, r.text(i, QStringLiteral("cdxx_mc")));
        }
        return rows;
    } catch (const DbError&) {
        return std::nullopt;
    }
}

SlotOfDay fromFound(const CurrentSlot& found, const QHash<QString, QString>& names)
{
    SlotOfDay s;
    s.code = found.code;
    // The code "-" has no row in the table, so its name is supplied here.
    s.name = s.code == QLatin1String("-") ? QStringLiteral("默认时段") : names.value(s.code);
    s.date = QDate::fromString(found.date, QStringLiteral("yyyy-MM-dd"));
    return s;
}

} // namespace

SlotOfDay slotAt(const QSqlDatabase& db, const QDateTime& moment)
{
    QHash<QString, QString> names;
    const auto rows = readSlots(db, &names);
    // Without slots the calendar date of the moment serves as the business date.
    if (!rows) return SlotOfDay{QStringLiteral("-"), QStringLiteral("默认时段"), moment.date()};
    return fromFound(findCurrentSlot(*rows, moment), names);
}

// The pattern checks the form, QTime the range: "9:30" fails the pattern, "25:00" passes it but is
// no valid time, and " 09:30 " is accepted after trimming.
std::optional<QTime> timeOfDay(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d$"));
    if (!shape.match(text.trimmed()).hasMatch()) return std::nullopt;
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    if (!t.isValid()) return std::nullopt;
    return t;
}

std::optional<SlotOfDay> bookingSlot(const QSqlDatabase& db, const QDate& date, const QString& time)
{
    const auto t = timeOfDay(time);
    if (!t || !date.isValid()) return std::nullopt;
    QHash<QString, QString> names;
    const auto rows = readSlots(db, &names);
    if (!rows) return std::nullopt;
    return fromFound(findCurrentSlot(*rows, QDateTime(date, *t)), names);
}

QString slotBeginTime(const QSqlDatabase& db, const QString& code, const QString& fallback)
{
    try {
        const ResultRows r = readRows(db, QStringLiteral("select Cdxx_begin from bcxxkf where Cdxx_bh=:a1"), {code});
        // Zero rows or several rows for the code lead to the fallback, as an error does.
        if (r.size() == 1) return r.text(0, QStringLiteral("cdxx_begin")).trimmed();
    } catch (const DbError&) {
    }
    return fallback;
}

} // namespace lume::reservations

// The time-slot rule of the guest rooms (bcxxkf): which slot and which day
// the clock lies in. One rule for every program that books or shows rooms.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace lume {

// One row of bcxxkf as the slot finder reads it.
struct TimeSlotRow {
    QString code;    // Cdxx_bh
    QString begin;   // Cdxx_begin, "hh:mm"
};

struct CurrentSlot {
    QString code;    // "-" when there is no slot; empty when a bad begin text stopped the finder first
    QString date;    // "yyyy-MM-dd" the slot belongs to
};

// The slot `now` lies in, from the rows in begin order. A slot runs from its
// begin up to, not including, the next one's; the last runs past midnight up
// to the first begin, so a time before the first begin belongs to the last
// slot of the day before. One single slot runs a whole day from its begin.
CurrentSlot findCurrentSlot(const QList<TimeSlotRow>& rows, const QDateTime& now);

// Reads bcxxkf and finds the slot. A failing query keeps `previousCode` (the
// date is still today's).
CurrentSlot findCurrentSlot(const QSqlDatabase& db, const QString& previousCode, const QDateTime& now);

} // namespace lume

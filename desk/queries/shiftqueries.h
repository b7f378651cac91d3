// The cash records of the shifts: handovers, takings handed in, petty cash
// issued, with their lines per payment method.
#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include "foundation/base/dateperiods.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

// The kinds the records store (kcjb_lx), one per tab.
QStringList shiftRecordKinds();   // "交班", "上交营业款", "下放备用金"

// The operators' codes but the logged-in one's, in code order.
QStringList otherOperators(const QSqlDatabase& db, const QString& ownCode);

// The records of a kind in the range, by time; `employee` empty: everyone's.
ResultRows shiftRecords(const QSqlDatabase& db, const DayRange& range, const QString& kind, const QString& employee);
// The lines of one record.
ResultRows shiftRecordLines(const QSqlDatabase& db, const QString& record);

} // namespace lume::desk::queries

// The check-in receipt of a recorded stay, printed again: its registration's
// rooms as the stays hold them, its arrival and its registering operator.
#pragma once

#include <QSqlDatabase>

#include "desk/printing/checkinreceipt.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

// What the receipt of the stay in `row` of `stays` (rows of kfdjxx) prints.
// Reads the rooms, writes nothing; throws DbError.
printing::CheckInToPrint recordedCheckIn(const QSqlDatabase& db, const ResultRows& stays, int row);

} // namespace lume::desk::queries

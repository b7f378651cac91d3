// The consumption list of a room's open stay, as the room menu prints it.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "desk/printing/billreceipt.h"

namespace lume::desk::printing {

// The list of `room`'s one open stay with its total and discount; nothing
// (and *refusal set) when the room has no open stay or more than one.
// Throws DbError.
std::optional<BillToPrint> openStayList(const QSqlDatabase& db, const QString& room, QString* refusal);

} // namespace lume::desk::printing

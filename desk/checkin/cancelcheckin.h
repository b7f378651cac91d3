// Giving a room back without a bill: cancelling a check-in nothing has been
// consumed on, and making a room without an open stay available.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "desk/checkin/checkincontext.h"
#include "foundation/db/onetransaction.h"
#include "desk/checkin/registration.h"

namespace lume::desk::checkin {

// "房间[R]取消开房成功".
QString checkInCancelledMessage(const QString& room);

// Cancels the room's check-in in one transaction: the open stay goes, with
// the room-charge and extra-bed lines the check-in itself wrote while they
// are neither settled nor taken by the night audit; the room is reset to
// available and the log row written. Refused (nothing written) unless the
// room is occupied with exactly one open stay that belongs to no merged bill,
// has no other line and holds no deposit (the deposit is returned first).
// `cancelledNumber`, when given, receives the check-in number (Ktdjxx_bh)
// of the stay that went, as the transaction found it under the room's lock.
Outcome cancelCheckIn(const CheckInContext& ctx, const QString& room, const BeforeCommit& beforeCommit = {},
                      QString* cancelledNumber = nullptr);

// Whether the room may be made available: refused while it has an open stay.
// Throws DbError.
Outcome checkMakeAvailable(const QSqlDatabase& db, const QString& room);
// Resets the room to available, unless an open stay appeared meanwhile (then
// the refusal). Throws DbError.
Outcome makeAvailable(const QSqlDatabase& db, const QString& room);

} // namespace lume::desk::checkin

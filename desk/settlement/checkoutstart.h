// Where the checkout of an occupied room begins, decided on the lines of its
// open stays: the settlement, only the pre-settled mark, or the removal of a
// stay that never consumed.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume::desk::settlement {

enum class CheckoutStart {
    Settle,         // an unsettled line or an extra charge: the settlement window
    AllSettled,     // every line settled and no extra charge: the room turns pre-settled
    NeverConsumed,  // no line and no extra charge: the stay may be removed
    Failed,         // a read failed; never taken for "no lines"
};

// For the open stays of `room`, with `extraCharges` owed by it.
CheckoutStart checkoutStart(const QSqlDatabase& db, const QString& room, bool extraCharges);

// Marks the room pre-settled while its open stay still holds it. False when
// the statement failed or the stay has meanwhile ended.
bool markPreSettled(const QSqlDatabase& db, const QString& room);

// Removes the room's open stays and makes the room available, in one
// transaction, once the room's and the stays' locks show it still has an
// open stay and none of them a line. False, writing nothing, when that
// changed; throws DbError when a statement fails (the lost connection's
// clear text or kChangeFailed: the driver's text goes to the log).
bool removeNeverConsumedStay(const QSqlDatabase& db, const QString& room);

} // namespace lume::desk::settlement

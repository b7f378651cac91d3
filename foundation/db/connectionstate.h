// What the data routines and the Transaction guard keep about a connection
// besides QSqlDatabase's own settings: whether it was lost and how many
// guards are open on it. Kept on the driver object, which lives exactly as
// long as the connection and belongs to the thread that uses it.
#pragma once

#include <QSqlDatabase>

class QSqlDriver;

namespace lume::connectionState {

// Remembers which named connection `db`'s driver belongs to, so a routine
// that holds only a query can reopen it.
void note(const QSqlDatabase& db);

// Reopens the connection of `driver` when it was lost, unless a Transaction
// guard is open on it or an attempt failed less than a second ago (an action
// that fails runs several routines; one attempt among them is enough). True
// when the connection can be used.
bool ensureUsable(const QSqlDriver* driver);

void guardOpened(const QSqlDriver* driver);
void guardClosed(const QSqlDriver* driver);
int openGuards(const QSqlDriver* driver);

} // namespace lume::connectionState

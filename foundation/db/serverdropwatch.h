// An idle connection's server watched from the event loop of the program's
// main thread: a server that ends the session (its restart, a database
// closed to connections, an administrator) says so on the socket at once,
// so the program learns it between two commands, where none waits, and not
// at its next command, which would wait for a new connection there.
#pragma once

#include <QSqlDatabase>

#include <functional>

namespace lume {

// Watches `db`, open in the application's main thread (in any other thread
// nothing is watched), until its session is found ended, the connection is
// closed or made again, or another watch of its name begins. `dropped` then
// runs once in the main thread, the connection found lost but not closed
// (its caller closes it). While `busy` says so, a drop is left to the
// command that runs (it finds it itself) and looked at again afterwards.
void watchForServerDrop(const QSqlDatabase& db, std::function<void()> dropped, std::function<bool()> busy = {});

// Whether the server ended `db`'s session while it was idle, found from what
// it sent (its message, then the socket's end) without asking it anything;
// a notice read on the way is kept for the next command. A connection found
// lost before is so still; a closed one is not.
bool sessionEndedByServer(const QSqlDatabase& db);

// Whether a watch looks at `db`'s session now: a session it ended before
// the event loop last ran would have been found there.
bool watchedForServerDrop(const QSqlDatabase& db);

} // namespace lume

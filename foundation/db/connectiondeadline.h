// A time limit on one connection's statements kept by the station itself,
// whatever its server does: a server process that stopped answering (a host
// that hangs, a cut cable, a backend stopped) holds a statement until the
// server's own limits act, which a stopped process never does, and a link
// that still acknowledges never looks dead to TCP. Past the deadline the
// connection's socket is shut down from a watching thread, so the statement
// waiting on it fails at once as a lost connection; the caller closes the
// connection and opens a new one the next time.
#pragma once

#include <QDeadlineTimer>
#include <QSqlDatabase>

namespace lume {

class ConnectionDeadline {
public:
    // Watches `db`'s socket until `deadline` (nothing for a closed connection).
    ConnectionDeadline(const QSqlDatabase& db, QDeadlineTimer deadline);
    ~ConnectionDeadline();
    ConnectionDeadline(const ConnectionDeadline&) = delete;
    ConnectionDeadline& operator=(const ConnectionDeadline&) = delete;
    // True once the deadline passed and the socket was shut down.
    bool expired() const;

private:
    quint64 m_id = 0;
};

} // namespace lume

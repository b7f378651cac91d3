// What waits on what during the full day: a watcher on its own connection
// to the day's server looks every few milliseconds for lock waits past
// 20 ms and keeps, for each, the waiting statement and station, the lock
// (its kind and relation) and every process holding it with its station,
// state and statement (the running one, or the last one of a transaction
// left idle). The server log names the waiter only; this names both sides.
#pragma once

#include <QString>

#include <memory>

namespace lume::simulation {

class LockWatch {
public:
    LockWatch();
    ~LockWatch();
    // Starts watching the server PGHOST/PGPORT/PGUSER/PGPASSWORD name; the
    // watcher reconnects after a restart of the server.
    void start();
    // Stops, writes every wait seen (one line each, tab-separated: ms,
    // waiting station, lock, relation, holding station, holder's state,
    // waiting statement, holding statement) to `path`, and prints the
    // groups by waiting and holding statement, largest total first.
    void stopAndReport(const QString& path);

private:
    struct Watcher;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace lume::simulation

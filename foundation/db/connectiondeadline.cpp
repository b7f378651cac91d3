// One watching thread for every connection's deadline.
#include "foundation/db/connectiondeadline.h"

#include <QSqlDriver>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/db/pghandle.h"
#include <sys/socket.h>

namespace lume {

namespace {

// One watched socket. The descriptor is borrowed: it is shut down here but closed by its
// connection. An until of time_point::max() means no deadline.
struct Watched {
    int socket = -1;
    std::chrono::steady_clock::time_point until;
    bool fired = false;
};

// The watches, and the thread that shuts a socket down at its deadline. The
// socket is shut down under the lock that ends its watch, so it is never one
// its connection has closed meanwhile.
class Watchdog {
public:
    static Watchdog& instance()
    {
        // Never deleted, because destroying a std::thread that is still joinable ends the program,
        // and run() does not return.
        static Watchdog* w = new Watchdog;   // lives as long as the process
        return *w;
    }
    quint64 add(int socket, std::chrono::steady_clock::time_point until)
    {
        std::lock_guard lock(m_mutex);
        // Ids start at 1, leaving 0 free to mean "nothing watched" in ConnectionDeadline.
        const quint64 id = ++m_next;
        m_watched[id] = Watched{socket, until, false};
        if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        // The thread may be asleep until a later deadline or without any, so it must wake and work
        // out the nearest one again.
        m_wake.notify_all();
        return id;
    }
    void remove(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        // No wake is needed: a thread waking for a removed watch finds nothing due and sleeps
        // again.
        m_watched.erase(id);
    }
    bool fired(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_watched.find(id);
        return it != m_watched.end() && it->second.fired;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            auto next = std::chrono::steady_clock::time_point::max();
            const auto now = std::chrono::steady_clock::now();
            for (auto& [id, w] : m_watched) {
                // A fired watch stays in the map so that fired() can still report it, but must not
                // be shut down twice.
                if (w.fired) continue;
                if (w.until <= now) {
                    ::shutdown(w.socket, SHUT_RDWR);
                    w.fired = true;
                } else if (w.until < next) {
                    next = w.until;
                }
            }
            // Both waits release the mutex, letting watches be added and removed meanwhile. A
            // spurious wake merely repeats the scan.
            if (next == std::chrono::steady_clock::time_point::max()) m_wake.wait(lock);
            else m_wake.wait_until(lock, next);
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Watched> m_watched;
    quint64 m_next = 0;
    std::thread m_thread;
};

int socketOf(const QSqlDatabase& db)
{
    PGconn* conn = db.isOpen() ? pgConnection(db.driver()) : nullptr;
    return conn ? PQsocket(conn) : -1;
}

} // namespace

ConnectionDeadline::ConnectionDeadline(const QSqlDatabase& db, QDeadlineTimer deadline)
{
    const int socket = socketOf(db);
    if (socket < 0) return;
    // A deadline already past leaves 0 ms, so the socket is shut down as soon as the thread wakes.
    // A forever timer reports -1, also raised to 0 here, which is why the next line tests
    // isForever().
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime()));
    m_id = Watchdog::instance().add(socket, deadline.isForever() ? std::chrono::steady_clock::time_point::max() : until);
}

ConnectionDeadline::~ConnectionDeadline()
{
    // The watch must end before the connection closes its socket, as the system may give the same
    // number to another descriptor.
    if (m_id) Watchdog::instance().remove(m_id);
}

bool ConnectionDeadline::expired() const { return m_id && Watchdog::instance().fired(m_id); }

} // namespace lume

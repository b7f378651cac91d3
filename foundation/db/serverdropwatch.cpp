// One socket notifier per watched connection, in the main thread.
#include "foundation/db/serverdropwatch.h"
#include "foundation/db/pghandle.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lume {

namespace {

PGconn* pgHandle(const QSqlDatabase& db) { return db.isOpen() ? pgConnection(db.driver()) : nullptr; }

// The watch listens on a copy of the connection's socket: closed or made
// again by its connection, the number it had may name another socket at
// once, the copy never does; it keeps the old socket only until the
// server's end of it closes, which wakes the watch to end itself.
class DropWatch : public QObject {
public:
    DropWatch(QObject* parent, QString name, int copy, std::function<void()> dropped, std::function<bool()> busy)
        : QObject(parent), m_name(std::move(name)), m_copy(copy), m_dropped(std::move(dropped)), m_busy(std::move(busy))
    {
        m_notifier = new QSocketNotifier(qintptr(m_copy), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { look(); });
    }
    ~DropWatch() override
    {
        delete m_notifier;
        ::close(m_copy);
    }
    void end()
    {
        m_ended = true;
        m_notifier->setEnabled(false);
        deleteLater();
    }
    const QString& name() const { return m_name; }
    bool watches(int socket) const { return !m_ended && isTheConnections(socket); }

private:
    bool isTheConnections(int socket) const
    {
        struct stat a{}, b{};
        return socket >= 0 && ::fstat(m_copy, &a) == 0 && ::fstat(socket, &b) == 0 && a.st_dev == b.st_dev
               && a.st_ino == b.st_ino;
    }
    void look();

    QString m_name;
    int m_copy;
    std::function<void()> m_dropped;
    std::function<bool()> m_busy;
    QSocketNotifier* m_notifier = nullptr;
    bool m_ended = false;
};

// Main thread only.
QHash<QString, QPointer<DropWatch>>& watches()
{
    static QHash<QString, QPointer<DropWatch>> w;
    return w;
}

void forget(DropWatch* watch)
{
    auto it = watches().find(watch->name());
    if (it != watches().end() && it->data() == watch) watches().erase(it);
    watch->end();
}

void DropWatch::look()
{
    const QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false) : QSqlDatabase();
    PGconn* conn = pgHandle(db);
    if (!conn || !isTheConnections(PQsocket(conn))) return forget(this);
    if (m_busy && m_busy()) {
        m_notifier->setEnabled(false);
        QTimer::singleShot(50, this, [this] { m_notifier->setEnabled(!m_ended); });
        return;
    }
    if (!sessionEndedByServer(db)) return;
    const std::function<void()> dropped = m_dropped;
    forget(this);
    dropped();
}

} // namespace

bool sessionEndedByServer(const QSqlDatabase& db)
{
    PGconn* conn = db.isValid() ? pgConnection(db.driver()) : nullptr;
    if (!conn) return false;
    // what the server sent: a notice is read and kept for the next command;
    // the end of its session leaves the connection bad
    for (int i = 0; i < 8 && PQstatus(conn) == CONNECTION_OK; ++i) {
        pollfd p{PQsocket(conn), POLLIN, 0};
        if (p.fd < 0 || ::poll(&p, 1, 0) <= 0) break;
        if (!PQconsumeInput(conn)) break;
    }
    return PQstatus(conn) != CONNECTION_OK;
}

bool watchedForServerDrop(const QSqlDatabase& db)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return false;
    const QPointer<DropWatch> w = watches().value(db.connectionName());
    PGconn* conn = db.isValid() ? pgConnection(db.driver()) : nullptr;
    return w && conn && w->watches(PQsocket(conn));
}

void watchForServerDrop(const QSqlDatabase& db, std::function<void()> dropped, std::function<bool()> busy)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || QCoreApplication::closingDown()) return;
    const QString name = db.connectionName();
    if (const QPointer<DropWatch> old = watches().take(name)) old->end();
    PGconn* conn = pgHandle(db);
    const int socket = conn ? PQsocket(conn) : -1;
    if (socket < 0) return;
    const int copy = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    watches().insert(name, new DropWatch(app, name, copy, std::move(dropped), std::move(busy)));
}

} // namespace lume

// A PostgreSQL server of a test's own, which the test may stop and start
// again while a program runs on it. The server that scripts/test starts is
// shared by every test and must stay up, so a test of a lost connection runs
// against one of these.
#pragma once

#include <QString>
#include <memory>

#include "testsupport/testdatabase.h"

class QTemporaryDir;

namespace lume::test {

class PrivateServer {
public:
    // A new cluster in a temporary folder (initdb as the postgres user when
    // running as root), superuser sa with a random password, on a free port
    // of 127.0.0.1, started. A watchdog process stops the server and removes
    // the folder should this process end without its destructor (a crash, a
    // test killed at its time limit).
    PrivateServer();
    // Stops the server and removes the folder.
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool isValid() const { return m_valid; }
    const QString& error() const { return m_error; }
    // Where the server listens, as TestServer describes the shared one.
    TestServer address() const;

    // pg_ctl start / stop (fast: connected programs are cut off). Each waits
    // until the server is up or down, at most a minute. False on failure
    // (error() says why).
    bool start();
    bool stop();
    bool isRunning() const { return m_running; }

    // Creates database `name` (lower case) by the real creation code: the
    // schema script and the seed rows. False with error() on failure.
    bool createDatabase(const QString& name);
    // A connection `connectionName` to `database` on this server, opened.
    QSqlDatabase open(const QString& connectionName, const QString& database) const;

private:
    bool pgCtl(const QStringList& args);
    bool runAsOwner(const QString& program, const QStringList& args, int timeoutMs);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;          // the server's binaries
    QString m_data;         // the cluster's data folder
    QString m_password;
    int m_port = 0;
    bool m_valid = false;
    bool m_running = false;
    QString m_error;
};

} // namespace lume::test

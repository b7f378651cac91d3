// Test databases: each test case gets a fresh copy of a template database
// that the real creation code (schema script plus seed rows) built once.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace lume::test {

// The test server from libpq's variables PGHOST, PGPORT, PGUSER, PGPASSWORD.
struct TestServer {
    QString host;
    int port = 5432;
    QString user;
    QString password;
    // "host:port", as query.ini holds a server
    QString serverName() const { return host + u':' + QString::number(port); }
};
TestServer testServer();

// Opens a connection to a maintenance database of the test server.
QSqlDatabase openAdminConnection(const QString& connectionName, const QString& database = QStringLiteral("postgres"));

// The path of the schema script the tests build from.
QString schemaScriptPath();

// The top of the source tree: LUME_SOURCE_DIR when set, else the tree this
// was built from, so a test program started by hand finds its committed
// files (golden files, sample records) without any variable.
QString sourceTree();
// Its text; empty (and *error set) when it cannot be read.
QString readSchemaScript(QString* error = nullptr);

class TestDatabase {
public:
    // Creates a fresh database from the template and opens `connectionName`
    // (the default connection when empty) on it with numeric columns exact.
    explicit TestDatabase(const QString& connectionName = QString());
    // The same from another template on the server (a benchmark's data set
    // built once from the one above).
    TestDatabase(const QString& connectionName, const QString& templateName);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QSqlDatabase db() const;
    // The database's name on the server (lower case).
    const QString& name() const { return m_name; }
    const QString& connectionName() const { return m_connection; }
    bool isValid() const { return m_valid; }
    const QString& error() const { return m_error; }
    // A second, independent connection to the same database (another station).
    QSqlDatabase openSecondConnection(const QString& connectionName) const;

private:
    QString m_name;
    QString m_connection;
    bool m_valid = false;
    QString m_error;
};

// Makes sure the template exists; its name.
QString ensureTemplate(QString* error = nullptr);

// A benchmark's data set built once into a template of its own beside the
// one above: a copy of it that `fill` completes, vacuumed and analysed, named
// after it with `suffix` (which should carry what the data set depends on).
// Its name, or empty with *error set.
QString ensureDataTemplate(const QString& suffix, const std::function<bool(const QSqlDatabase&)>& fill,
                           QString* error = nullptr);

} // namespace lume::test

// Test database helper.
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "setup/core/scriptbatches.h"
#include "foundation/db/datacontrol.h"

namespace lume::test {

// Tests get their own databases by copying templates that are built once on the server and kept
// there. ensureTemplate builds the base from the schema script, ensureDataTemplate adds a filled
// copy on top of it, and TestDatabase clones one of them and drops the clone when it is destroyed.
// All connections go through openAdminConnection, which takes host, port and user from the
// environment. Administrative work runs on short-lived named connections whose handles go out of
// scope before removeDatabase is called.
TestServer testServer()
{
    TestServer s;
    s.host = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt();
    s.user = qEnvironmentVariable("PGUSER", QStringLiteral("sa"));
    s.password = qEnvironmentVariable("PGPASSWORD");
    return s;
}

QSqlDatabase openAdminConnection(const QString& connectionName, const QString& database)
{
    const TestServer s = testServer();
    // A name already registered is reused and pointed at the new database, because adding it again
    // would replace the connection behind existing handles. The false keeps Qt from opening it
    // with the old settings.
    QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                             : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(database);
    // Numeric columns arrive as strings, so no digits are lost to a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The result is not returned separately; callers look at isOpen() or at the error of their
    // first statement.
    db.open();
    return db;
}

QString schemaScriptPath()
{
    // The first one there: the program folder named by LUME_BIN_DIR, the
    // running program's own folder (the build copies the script beside the
    // programs), the source tree named by LUME_SOURCE_DIR, and the source
    // tree this was built from; so a test or a benchmark started by hand,
    // from anywhere, finds it without any variable.
    QStringList candidates;
    const QString bin = qEnvironmentVariable("LUME_BIN_DIR");
    if (!bin.isEmpty()) candidates << bin + QStringLiteral("/data.dll");
    // applicationDirPath needs an application object, so this candidate is skipped when none
    // exists yet.
    if (QCoreApplication::instance()) candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/data.dll");
    const QString source = qEnvironmentVariable("LUME_SOURCE_DIR");
    if (!source.isEmpty()) candidates << source + QStringLiteral("/setup/data.dll");
    candidates << QStringLiteral(LUME_BUILT_FROM_SOURCE "/setup/data.dll");
    for (const QString& c : candidates)
        if (QFile::exists(c)) return c;
    // With no script found, the last candidate still goes back, so that readSchemaScript has a
    // path to name in its error.
    return candidates.last();
}

QString sourceTree()
{
    const QString source = qEnvironmentVariable("LUME_SOURCE_DIR");
    return source.isEmpty() ? QStringLiteral(LUME_BUILT_FROM_SOURCE) : source;
}

QString readSchemaScript(QString* error)
{
    QFile f(schemaScriptPath());
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read ") + f.fileName();
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

namespace {

bool databaseExists(QSqlQuery& q, const QString& name)
{
    q.prepare(QStringLiteral("select 1 from pg_database where datname = :n"));
    q.bindValue(QStringLiteral(":n"), name);
    return q.exec() && q.next();
}

// Numbers the databases made by this process; it forms the middle part of their names.
int g_serial = 0;

} // namespace

// Returns the name of the base template, building it if the server does not have it yet; an empty
// string means failure, with the reason in error.
QString ensureTemplate(QString* error)
{
    static QString built;
    // Later calls in this process answer from here without touching the server. A failed build
    // leaves it empty, so the next call tries again.
    if (!built.isEmpty()) return built;

    QString err;
    const QString script = readSchemaScript(&err);
    if (script.isEmpty()) {
        if (error) *error = err;
        return QString();
    }
    // A change of the script or of the seed code makes a new template.
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(script.toUtf8());
    QFile seedLib(QStringLiteral(LUME_SETUPCORE_FILE));
    if (seedLib.open(QIODevice::ReadOnly)) h.addData(&seedLib);
    // and so does a change of the map of references, whose triggers the template holds
    QFile mapLib(QStringLiteral(LUME_HOTEL_EDITS_FILE));
    if (mapLib.open(QIODevice::ReadOnly)) h.addData(&mapLib);
    // The name carries the first 16 hex digits of the hash, so matching inputs find the same
    // template again from any test binary.
    const QString name = QStringLiteral("lume_tpl_") + QString::fromLatin1(h.result().toHex().left(16));

    const QString adminName = QStringLiteral("lume_tpl_admin");
    {
        QSqlDatabase admin = openAdminConnection(adminName);
        if (!admin.isOpen()) {
            if (error) *error = QStringLiteral("test server unreachable: ") + admin.lastError().text();
            return QString();
        }
        QSqlQuery q(admin);
        // One builder at a time across the test binaries that ctest runs in parallel.
        q.exec(QStringLiteral("select pg_advisory_lock(7710042)"));
        // Looked up only after the lock is held: a binary that waited for another's build finds
        // the finished template and skips its own.
        if (!databaseExists(q, name)) {
            // The build happens under a name ending in _b and is renamed at the end, so the final
            // name stands only for a complete template. A leftover from an interrupted build is
            // dropped first.
            const QString building = name + QStringLiteral("_b");
            q.exec(QStringLiteral("drop database if exists ") + building);
            if (!q.exec(QStringLiteral("create database ") + building + QStringLiteral(" encoding 'UTF8' template template0"))) {
                err = q.lastError().text();
            } else {
                const QString conn = QStringLiteral("lume_tpl_build");
                bool ok = false;
                {
                    QSqlDatabase db = openAdminConnection(conn, building);
                    ok = db.isOpen() && setup::buildDatabase(db, script, &err);
                    db.close();
                }
                // PostgreSQL refuses to rename a database that has sessions, so the building
                // connection is closed and removed before the rename.
                QSqlDatabase::removeDatabase(conn);
                if (ok && !q.exec(QStringLiteral("alter database ") + building + QStringLiteral(" rename to ") + name))
                    err = q.lastError().text(), ok = false;
                if (!ok) q.exec(QStringLiteral("drop database if exists ") + building);
            }
        }
        q.exec(QStringLiteral("select pg_advisory_unlock(7710042)"));
        q.clear();   // free the prepared statement while the connection is open
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
    if (!err.isEmpty()) {
        if (error) *error = err;
        return QString();
    }
    built = name;
    return built;
}

// Builds or finds a copy of the base template filled by fill. The name is the base name plus the
// suffix, so a new base leads to a new data template. A change in fill alone does not: an existing
// database of that name is returned without calling it, so such a change needs another suffix.
QString ensureDataTemplate(const QString& suffix, const std::function<bool(const QSqlDatabase&)>& fill, QString* error)
{
    const QString base = ensureTemplate(error);
    if (base.isEmpty()) return QString();
    const QString name = base + u'_' + suffix;
    const QString adminName = QStringLiteral("lume_data_tpl_admin");
    QString err;
    {
        QSqlDatabase admin = openAdminConnection(adminName);
        QSqlQuery q(admin);
        // one builder at a time, as for the template above
        q.exec(QStringLiteral("select pg_advisory_lock(7710043)"));
        if (!databaseExists(q, name)) {
            const QString building = name + QStringLiteral("_b");
            q.exec(QStringLiteral("drop database if exists ") + building);
            if (!q.exec(QStringLiteral("create database %1 template %2").arg(building, base))) {
                err = q.lastError().text();
            } else {
                const QString conn = QStringLiteral("lume_data_tpl_build");
                bool ok = false;
                {
                    QSqlDatabase db = openAdminConnection(conn, building);
                    // The setting lasts only for this session and is not stored in the template.
                    // Vacuum cannot run inside a transaction, so fill must leave none open.
                    QSqlQuery v(db);
                    // a data set built as a restore would: the map's triggers hold what programs write on it
                    ok = db.isOpen() && v.exec(QStringLiteral("set lume.holdmap='off'")) && fill(db)
                         && v.exec(QStringLiteral("vacuum analyze"));
                    // fill reports only true or false, so a message is made here; otherwise err
                    // would stay empty and the failed build would pass for a success below.
                    if (!ok && err.isEmpty()) err = QStringLiteral("filling ") + name + QStringLiteral(" failed");
                    v.clear();
                    db.close();
                }
                QSqlDatabase::removeDatabase(conn);
                if (ok && !q.exec(QStringLiteral("alter database %1 rename to %2").arg(building, name)))
                    err = q.lastError().text(), ok = false;
                if (!ok) q.exec(QStringLiteral("drop database if exists ") + building);
            }
        }
        q.exec(QStringLiteral("select pg_advisory_unlock(7710043)"));
        q.clear();
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
    if (!err.isEmpty()) {
        if (error) *error = err;
        return QString();
    }
    return name;
}

TestDatabase::TestDatabase(const QString& connectionName) : TestDatabase(connectionName, QString()) {}

// Clones the given template, or the base one when the name is empty, and opens the main connection
// on the clone. Each failure returns early with the reason in m_error and m_valid not set to true.
TestDatabase::TestDatabase(const QString& connectionName, const QString& templateName)
    : m_connection(connectionName.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : connectionName)
{
    const QString tpl = templateName.isEmpty() ? ensureTemplate(&m_error) : templateName;
    if (tpl.isEmpty()) return;
    // Process id, serial and six random digits keep parallel binaries and leftovers of earlier
    // runs apart: the second database of process 4711 starts with lume_t4711_2_.
    m_name = QStringLiteral("lume_t%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(++g_serial)
                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(6));
    const QString adminName = QStringLiteral("lume_admin_") + m_name;
    {
        QSqlDatabase admin = openAdminConnection(adminName);
        QSqlQuery q(admin);
        // the database holds its references as a hotel's does: a fixture writes only rows whose names stand
        if (!q.exec(QStringLiteral("create database ") + m_name + QStringLiteral(" template ") + tpl + QStringLiteral(" strategy file_copy")))
            m_error = q.lastError().text();
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
    if (!m_error.isEmpty()) return;
    QSqlDatabase db = openAdminConnection(m_connection, m_name);
    m_valid = db.isOpen();
    if (!m_valid) m_error = db.lastError().text();
}

// The false means a connection that was closed is handed back closed, not silently reopened.
QSqlDatabase TestDatabase::db() const { return QSqlDatabase::database(m_connection, false); }

// The caller owns the name and removes the connection when done; the destructor closes it if still
// open but does not remove it.
QSqlDatabase TestDatabase::openSecondConnection(const QString& connectionName) const
{
    return openAdminConnection(connectionName, m_name);
}

TestDatabase::~TestDatabase()
{
    // Close every connection this process holds to the database before dropping it.
    for (const QString& c : QSqlDatabase::connectionNames()) {
        QSqlDatabase d = QSqlDatabase::database(c, false);
        if (d.databaseName() == m_name && d.isOpen()) d.close();
    }
    // The name is empty when no template was available, so there is nothing to drop. After a
    // failed create it is set, which "if exists" below allows for.
    if (m_name.isEmpty()) return;
    const QString adminName = QStringLiteral("lume_admin_") + m_name;
    {
        QSqlDatabase admin = openAdminConnection(adminName);
        QSqlQuery q(admin);
        // Force ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        q.exec(QStringLiteral("drop database if exists ") + m_name + QStringLiteral(" with (force)"));
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
}

} // namespace lume::test

// Creation of a suite database.
#include "setup/core/creation.h"

#include "hotel/edits/referencetriggers.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "foundation/base/inifile.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"
#include "setup/core/scriptbatches.h"

namespace lume::setup {

namespace {

// Qt keeps connection names process-wide, so each creator draws its own number; the first one gets
// movelume_server_1, movelume_build_1 and movelume_test_1. Being atomic, the counter gives no
// number twice, even to creators made on different threads.
std::atomic<int> g_creatorSeq{0};

StepResult result(StepResult::Kind kind, const QString& message, const QString& detail = QString())
{
    StepResult r;
    r.kind = kind;
    r.message = message;
    r.detail = detail;
    return r;
}

// Reuses a registered connection, because adding a second one under the same name would replace
// the first. Passing false to database() hands back the handle without trying to open it; opening
// is left to the caller.
QSqlDatabase connection(const QString& name)
{
    return QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
}

// Does nothing for a name that was never registered, so it can be called on every path. The inner
// block ends the local handle's life before removeDatabase, which needs that no handle to the
// connection is still in use.
void closeConnection(const QString& name)
{
    if (!QSqlDatabase::contains(name)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Never returns an empty text. The build step reports failure through a non-empty string, so a
// driver error without words must still yield something.
QString errorText(const QSqlError& e)
{
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("unknown error") : t;
}

// The script as it stands in the program folder; UTF-8 like the other
// files the suite writes.
bool readScript(const QString& path, QString* script, QString* error)
{
    // Text mode turns CRLF line ends into LF before the script is split into batches.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString());
        return false;
    }
    *script = QString::fromUtf8(f.readAll());
    return true;
}

} // namespace

// The pattern takes one leading letter or underscore and then up to the limit less one further
// characters, so the whole name stays within kCatalogueMaxLength; a limit of 10 would give {0,9}.
// Each public step that connects by catalogue repeats this check before it touches the server.
StepResult checkCatalogueName(const QString& catalogue)
{
    // The name becomes a database name in SQL text and a connection
    // parameter; a plain identifier is safe in both.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,%1}$").arg(kCatalogueMaxLength - 1));
    if (plain.match(catalogue).hasMatch()) return {};
    return result(StepResult::Refused,
                  QStringLiteral("数据库名称“%1”无效：只能由字母、数字和下划线组成，以字母或下划线开头，最长%2个字符！")
                      .arg(catalogue)
                      .arg(kCatalogueMaxLength));
}

// The hyphen is what keeps this name apart from every catalogue, since checkCatalogueName refuses
// it. It also means the name must be quoted wherever it appears in SQL.
QString unfinishedNameFor(const QString& catalogue)
{
    return databaseNameFor(catalogue) + QStringLiteral("-unfinished");
}

DatabaseCreator::DatabaseCreator(const QString& catalogue) : m_catalogue(catalogue.trimmed())
{
    const int n = ++g_creatorSeq;
    m_serverConnection = QStringLiteral("movelume_server_%1").arg(n);
    m_buildConnection = QStringLiteral("movelume_build_%1").arg(n);
    m_testConnection = QStringLiteral("movelume_test_%1").arg(n);
}

DatabaseCreator::~DatabaseCreator()
{
    closeConnection(m_buildConnection);
    closeConnection(m_testConnection);
    closeConnection(m_serverConnection);
}

// Logs in to the postgres maintenance database, since the catalogue may not exist yet and
// PostgreSQL cannot drop or rename the database a session is connected to. Server and password are
// remembered only on success; createDatabase uses them for its build connection, so this call must
// come first.
StepResult DatabaseCreator::connectServer(const QString& server, const QString& password)
{
    if (const StepResult named = checkCatalogueName(m_catalogue); !named.ok()) return named;
    QSqlDatabase db = connection(m_serverConnection);
    if (!ConnectDatabase(db, QStringLiteral("postgres"), server, password))
        return result(StepResult::Refused, QStringLiteral("连接PostgreSQL失败！"), errorText(db.lastError()));
    m_server = server;
    m_password = password;
    return {};
}

bool DatabaseCreator::serverConnected() const
{
    return QSqlDatabase::contains(m_serverConnection) && QSqlDatabase::database(m_serverConnection, false).isOpen();
}

// Checks the name and the script before changing anything, clears leftovers, builds under the
// unfinished name and renames at the end. On success the phases arrive in the order Created,
// Initialising, Built, and the note tells which leftovers were removed.
StepResult DatabaseCreator::createDatabase(const QString& scriptPath, const std::function<void(CreationPhase)>& phase)
{
    if (const StepResult named = checkCatalogueName(m_catalogue); !named.ok()) return named;
    if (!serverConnected()) return result(StepResult::Refused, QStringLiteral("连接PostgreSQL失败！"));
    QSqlDatabase server = QSqlDatabase::database(m_serverConnection, false);
    const QString dbName = databaseNameFor(m_catalogue);
    const QString building = unfinishedNameFor(m_catalogue);
    // Calling an empty std::function throws, so the optional callback is guarded here. buildIn
    // receives this wrapper and can call it without a check of its own.
    auto report = [&](CreationPhase p) {
        if (phase) phase(p);
    };

    QSqlQuery q(server);
    // The return value tells whether the query ran, and found tells whether the name is there.
    // Names compare without regard to case, so an existing Hotel also blocks hotel. The shared q
    // keeps the error text for the caller.
    auto exists = [&](const QString& name, bool* found) {
        q.prepare(QStringLiteral("select datname from pg_database where lower(datname) = lower(:pname)"));
        q.bindValue(QStringLiteral(":pname"), name);
        if (!q.exec()) return false;
        *found = q.next();
        q.finish();
        return true;
    };
    bool found = false;
    if (!exists(dbName, &found)) return result(StepResult::Error, errorText(q.lastError()));
    // A database without a single table under the name is what a setup
    // killed half way left before databases were built under a temporary
    // name: it is replaced below. Anything else is a database in use.
    const bool emptyLeftover = found && holdsNothing(m_catalogue);
    // A database that could not be opened or counted is not taken for empty, so doubt ends in this
    // refusal and not in a drop.
    if (found && !emptyLeftover)
        return result(StepResult::Refused, QStringLiteral("当前SQLSERVER中已存在此数据库，不能重复创建！"));

    // Read the script before creating anything, so a missing script leaves no
    // empty database behind.
    QString script;
    QString fileError;
    if (!readScript(scriptPath, &script, &fileError)) return result(StepResult::Error, fileError);

    // The database is built under a name no catalogue can have and takes the
    // catalogue's name only when complete: a creation that was killed leaves
    // at most that unfinished one, which this attempt removes.
    const QString quotedBuilding = server.driver()->escapeIdentifier(building, QSqlDriver::TableName);
    StepResult done;
    // Overwrites found, which is harmless because the answer about the final name is already held
    // in emptyLeftover.
    if (!exists(building, &found)) return result(StepResult::Error, errorText(q.lastError()));
    QString dropError;
    if (found) {
        if (!dropDatabase(building, &dropError))
            return result(StepResult::Error,
                          QStringLiteral("未能删除上次未建成的数据库%1，请在服务器上删除后重新创建。").arg(building),
                          dropError);
        done.note += QStringLiteral("已删除上次未建成的数据库%1。").arg(building);
    }
    if (emptyLeftover) {
        if (!dropDatabase(dbName, &dropError))
            return result(StepResult::Error,
                          QStringLiteral("未能删除未建成的空数据库%1，请在服务器上删除后重新创建。").arg(m_catalogue),
                          dropError);
        done.note += QStringLiteral("已删除上次未建成的空数据库%1。").arg(m_catalogue);
    }
    // PostgreSQL accepts an encoding that differs from the server's default only when copying
    // template0. Identifiers cannot be bound as parameters, hence the quoted name in the text.
    if (!q.exec(QStringLiteral("create database ") + quotedBuilding + QStringLiteral(" encoding 'UTF8' template template0")))
        return result(StepResult::Error, errorText(q.lastError()));
    report(CreationPhase::Created);

    // From here every failure drops the unfinished database again.
    auto undo = [&](StepResult r) {
        // An Error carries its reason in the message itself, so the sentence on the cleanup goes
        // on a new line; a Failed result has a fixed sentence there and keeps its reason in the
        // detail.
        if (r.kind == StepResult::Error) r.message += u'\n';
        if (dropDatabase(building, &dropError)) {
            r.message += QStringLiteral("已删除未建成的数据库%1，可以重新创建。").arg(m_catalogue);
        } else {
            r.message += QStringLiteral("未能删除未建成的数据库%1，请在服务器上删除后重新创建。").arg(building);
            r.detail += QStringLiteral("\n") + dropError;
        }
        return r;
    };

    QString failure;
    const bool connected = buildIn(building, script, report, &failure);
    // Must come before both the undo and the rename, as PostgreSQL refuses to drop or rename a
    // database while another session is connected to it.
    closeConnection(m_buildConnection);
    if (!connected) return undo(result(StepResult::Error, failure));
    if (!failure.isEmpty()) return undo(result(StepResult::Failed, QStringLiteral("创建数据库失败！"), failure));
    report(CreationPhase::Built);

    const QString quoted = server.driver()->escapeIdentifier(dbName, QSqlDriver::TableName);
    if (!q.exec(QStringLiteral("alter database ") + quotedBuilding + QStringLiteral(" rename to ") + quoted))
        return undo(result(StepResult::Error, errorText(q.lastError())));
    return done;
}

// Returns false only when the connection fails. Every later failure returns true with text in
// failure, and success is true with failure left empty, so the caller has to look at both.
bool DatabaseCreator::buildIn(const QString& database, const QString& script,
                              const std::function<void(CreationPhase)>& phase, QString* failure)
{
    QSqlDatabase build = connection(m_buildConnection);
    if (!ConnectDatabase(build, database, m_server, m_password)) {
        *failure = errorText(build.lastError());
        return false;
    }
    Transaction tx(build);
    if (!tx.isActive()) {
        *failure = tx.lastError();
        return true;
    }
    {
        QSqlQuery batchQuery(build);
        for (const QString& batch : splitBatches(script)) {
            // The first failing batch stops the run; its opening 300 characters are added to the
            // error to show which statement it was.
            if (!batchQuery.exec(batch)) {
                *failure = errorText(batchQuery.lastError()) + QStringLiteral("\n") + batch.left(300);
                return true;
            }
        }
    }
    phase(CreationPhase::Initialising);
    if (!seedRows(build, m_catalogue, failure)) {
        // A seed step may fail without giving a reason. Since an empty failure would read as
        // success to createDatabase, a fallback text is put in; the steps below do the same.
        if (failure->isEmpty()) *failure = QStringLiteral("seed rows");
        return true;
    }
    if (!seedDemoMembers(build, failure)) {
        if (failure->isEmpty()) *failure = QStringLiteral("demonstration members");
        return true;
    }
    if (!seedDemoCashier(build, failure)) {
        if (failure->isEmpty()) *failure = QStringLiteral("demonstration cashier");
        return true;
    }
    // last, once every seed row stands: the database holds the map of references itself
    if (!hotel::edits::installReferenceTriggers(build, failure)) {
        if (failure->isEmpty()) *failure = QStringLiteral("references");
        return true;
    }
    if (!tx.commit()) *failure = tx.lastError();
    return true;
}

// Counts every relation outside the system schemas, so a lone view or sequence is enough to make
// the database count as used. A failed connection or query gives false. The build connection is
// closed again before returning, or the drop that may follow would be refused.
bool DatabaseCreator::holdsNothing(const QString& database)
{
    bool empty = false;
    {
        QSqlDatabase db = connection(m_buildConnection);
        if (ConnectDatabase(db, database, m_server, m_password)) {
            QSqlQuery q(db);
            empty = q.exec(QStringLiteral("select count(*) from pg_class where relnamespace in "
                                          "(select oid from pg_namespace where nspname !~ '^pg_' "
                                          "and nspname <> 'information_schema')"))
                    && q.next() && q.value(0).toInt() == 0;
        }
    }
    closeConnection(m_buildConnection);
    return empty;
}

// Runs on the server connection, outside any transaction, as PostgreSQL requires for dropping a
// database. A missing database is an error here, so callers check that it exists or have just
// created it.
bool DatabaseCreator::dropDatabase(const QString& database, QString* error)
{
    QSqlDatabase server = QSqlDatabase::database(m_serverConnection, false);
    QSqlQuery q(server);
    const QString quoted = server.driver()->escapeIdentifier(database, QSqlDriver::TableName);
    if (q.exec(QStringLiteral("drop database ") + quoted)) return true;
    *error = errorText(q.lastError());
    return false;
}

// Opens the catalogue by its final name with the given login, over a connection of its own that
// stays registered until the creator is destroyed.
StepResult DatabaseCreator::testConnection(const QString& server, const QString& password)
{
    if (const StepResult named = checkCatalogueName(m_catalogue); !named.ok()) return named;
    QSqlDatabase db = connection(m_testConnection);
    if (!ConnectDatabase(db, m_catalogue, server, password))
        return result(StepResult::Refused, QStringLiteral("连接！%1数据库失败！").arg(m_catalogue),
                      errorText(db.lastError()));
    return {};
}

// Stands apart from the creation path: it needs no connectServer and takes its login from the
// arguments. Refused means the database could not be reached, Failed that the installation did not
// go through; the command line turns these into different exit codes.
StepResult DatabaseCreator::installReferences(const QString& server, const QString& password)
{
    if (const StepResult named = checkCatalogueName(m_catalogue); !named.ok()) return named;
    QString failure;
    {
        QSqlDatabase db = connection(m_buildConnection);
        if (!ConnectDatabase(db, m_catalogue, server, password)) {
            const StepResult r = result(StepResult::Refused, QStringLiteral("连接！%1数据库失败！").arg(m_catalogue),
                                        errorText(db.lastError()));
            closeConnection(m_buildConnection);
            return r;
        }
        Transaction tx(db);
        // The conditions run in order and stop at the first failure, so nothing is committed
        // unless the triggers went in. A reason given by the installer is kept; otherwise the
        // transaction's own error is used.
        if (!tx.isActive() || !hotel::edits::installReferenceTriggers(db, &failure) || !tx.commit())
            if (failure.isEmpty()) failure = tx.lastError();
    }
    closeConnection(m_buildConnection);
    if (!failure.isEmpty()) return result(StepResult::Failed, QStringLiteral("创建数据库失败！"), failure);
    return {};
}

// Stores both values under the query section in one call and returns that call's result. It makes
// no connection, so the login has to be tested beforehand.
bool recordConnection(const QString& path, const QString& server, const QString& password)
{
    IniFile ini(path, true);
    return ini.writeValues({{QStringLiteral("query"), QStringLiteral("servername"), server},
                            {QStringLiteral("query"), QStringLiteral("serverpass"), password}});
}

} // namespace lume::setup

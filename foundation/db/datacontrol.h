// Data access: the program's connection and the routines that open and run
// SQL on it. None of them shows a message; they answer true or false.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace lume {

// Server as the settings hold it: "host", "host:port", "." or "(local)".
struct ServerAddress {
    QString host;
    int port = 5432;
};
ServerAddress parseServerName(const QString& server);
// The database name a catalogue text names ("OSkfdata" is oskfdata).
QString databaseNameFor(const QString& catalogue);

// Closes `con`, points it at `catalogue` on `server` as user sa and opens it.
// Server and password go to the driver as connection parameters.
// The routines below open it again by themselves once it was lost.
// `options` adds libpq connection parameters ("name=value", separated by
// ";") to the connect time limit every connection has.
bool ConnectDatabase(QSqlDatabase& con, const QString& catalogue, const QString& server,
                     const QString& password, const QString& options = QString());

bool OpenSQL(QSqlQuery& query, const QString& sql);
// Binds values[i] to :a(i+1). Fails, without running, when the text names an
// :aN placeholder that the list does not supply.
bool OpenWithParams(QSqlQuery& query, const QString& sql, const QStringList& values);
// Runs a statement whose failure the caller accepts; inside a transaction it
// runs under a savepoint so a failure leaves the transaction usable.
void ExecSQLText(QSqlQuery& query, const QString& sql);

// A write whose failure the caller accepts: inside a transaction it runs under
// a savepoint, so a failure leaves the transaction usable. False on error.
bool ExecTolerated(QSqlQuery& query, const QString& sql, const QStringList& values = {});

// A write with :a1… parameters; false on error (the query keeps lastError()).
bool ExecWithParams(QSqlQuery& query, const QString& sql, const QStringList& values = {});

// What the user is told when an action failed because the server could not
// be reached, in place of the driver's text.
inline const QString kServerUnreachable = QStringLiteral("无法连接数据库服务器，请检查网络或服务器后重试！");

// Thrown by the must-variants inside a transaction; the guard then rolls back.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, bool connectionLost = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_lost(connectionLost)
    {
    }
    // The server could not be reached; message() is kServerUnreachable.
    static DbError lostConnection() { return DbError(kServerUnreachable, true); }
    // The database's own refusal (kReferenceRefusal): its text for the user.
    static DbError refusedBy(const QString& driverText, const QString& refusal)
    {
        DbError e(driverText);
        e.m_refusal = refusal;
        return e;
    }
    const QString& message() const { return m_message; }
    bool connectionLost() const { return m_lost; }
    // The text a user reads for the database's own refusal; empty otherwise.
    const QString& refusal() const { return m_refusal; }
private:
    QString m_message;
    bool m_lost = false;
    QString m_refusal;
};

// The text a user reads of the database's own refusal (a row named that is
// gone, a row still named deleted or renamed), from a failed statement's
// error; empty for any other error.
QString refusalText(const QSqlError& error);
void mustOpen(QSqlQuery& query, const QString& sql, const QStringList& values = {});
// The error a failed statement of `query` reports: the lost connection's
// clear text when the connection went away, else the driver's.
DbError queryError(const QSqlQuery& query, const QString& sql = QString());
void mustExec(QSqlQuery& query, const QString& sql, const QStringList& values = {});

// Told of every statement the server did not run (a failed OpenSQL,
// OpenWithParams or ExecWithParams, and each queryError made), whether or not
// the caller shows it; not of ExecTolerated's. Tests watch it; null (the
// default) tells no one. Returns the watcher it replaces.
using StatementFailureWatcher = void (*)(const QString& sql, const QString& error);
StatementFailureWatcher watchStatementFailures(StatementFailureWatcher watcher);

// mustOpen on a statement the server keeps prepared for the connection's
// session: the first run prepares it, later runs only execute it, so a
// statement run again and again costs one round trip and is planned once.
// For a few fixed texts on hot paths (each stays for the session); a text
// whose placeholders are not exactly :a1…:aN runs as mustOpen does.
void mustOpenKept(QSqlQuery& query, const QString& sql, const QStringList& values);
// mustOpenKept where a null value binds NULL and any other its text, for
// copying rows as they stand. Every placeholder of `sql` is one of :a1…:aN.
void mustOpenKeptValues(QSqlQuery& query, const QString& sql, const QVariantList& values);
// Has the session keep `sql` prepared, and planned with `values` where the
// session keeps generic plans, for a mustOpenKept to come: the work is done
// before the locks that mustOpenKept will run under are taken. Sends
// nothing when the session keeps the statement already.
void prepareKept(QSqlQuery& query, const QString& sql, const QStringList& values);
// mustExec the first time on the connection's server session only (a
// temporary table made once for the session, say); later calls send nothing.
void mustExecOncePerSession(QSqlQuery& query, const QString& sql);

// A new query on `db` that reads numeric columns as exact texts.
QSqlQuery newQuery(const QSqlDatabase& db);

// ---- A connection lost while the program runs ----------------------------
//
// A stopped server or a dropped network leaves the connection dead (libpq's
// CONNECTION_BAD), which is told apart from a statement the server refused.
// Every routine here, newQuery and Transaction open a lost connection again
// with its own settings before they use it; the action that met the loss has
// already failed. Nothing is run twice: a statement that failed is not
// repeated, and while a Transaction guard is open on the connection it is not
// reopened (the transaction died with it, and its later statements must not
// commit alone).

// True when the connection to the server is gone, as opposed to open and
// healthy or never opened.
bool connectionLost(const QSqlDatabase& db);
bool connectionLost(const QSqlQuery& query);
// Opens a lost connection again (close, then open with the same settings).
// True when the connection is usable afterwards; false while the server is
// still unreachable, inside a Transaction guard, or for a connection that
// was never opened.
bool reconnect(QSqlDatabase db);

// ---- A server session made ready before its first action ----------------
//
// A new server session pays for what it meets first: the descriptions of the
// tables and indexes it reads, the work tables it makes. Met by the first
// settlement or order after a login or a server restart, that cost was the
// longest wait of a station's day. prepareSession pays it at once: it loads
// the description of every table of the database and runs each step the
// program named (addSessionPreparation). A program calls it after its login;
// a lost connection opened again runs it before the action that reopened it
// goes on. A step that fails is left to the action that needs it, which does
// it itself; nothing is shown.
using SessionStep = std::function<void(QSqlQuery&)>;
// Names a step every session of this program runs when it is made ready (a
// temporary table made once per session, say); a second step of the same
// name replaces the first.
void addSessionPreparation(const QString& name, SessionStep step);
void prepareSession(const QSqlDatabase& db);
// The first part of prepareSession alone, once per server session: the
// description of every table of the query's database loaded.
void loadTableDescriptions(QSqlQuery& query);

// True while `db` is inside a transaction block (or an aborted one).
bool inTransaction(const QSqlDatabase& db);
// The same for the connection a query runs on.
bool inTransaction(const QSqlQuery& query);

// Field access that forgives a missing column (empty) as the old data sets did.
QString fieldText(const QSqlQuery& query, const QString& column);

} // namespace lume

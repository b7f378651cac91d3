// Data access: the program's connection and the routines that open and run
// SQL on it. None of them shows a message; they answer true or false.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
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
bool ConnectDatabase(QSqlDatabase& con, const QString& catalogue, const QString& server,
                     const QString& password);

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

// Thrown by the must-variants inside a transaction; the guard then rolls back.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }
private:
    QString m_message;
};
void mustOpen(QSqlQuery& query, const QString& sql, const QStringList& values = {});
void mustExec(QSqlQuery& query, const QString& sql, const QStringList& values = {});

// A new query on `db` that reads numeric columns as exact texts.
QSqlQuery newQuery(const QSqlDatabase& db);

// True while `db` is inside a transaction block (or an aborted one).
bool inTransaction(const QSqlDatabase& db);
// The same for the connection a query runs on.
bool inTransaction(const QSqlQuery& query);

// Field access that forgives a missing column (empty) as the old data sets did.
QString fieldText(const QSqlQuery& query, const QString& column);

} // namespace lume

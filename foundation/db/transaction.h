// Transaction guard: begin on construction, roll back unless committed.
// Inside an open transaction it becomes a savepoint, so routines that need
// "all or nothing" can nest.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

class QSqlQuery;
class QSqlError;

namespace lume {

class DbError;

class Transaction {
public:
    // A lost connection is opened again first, unless another guard is open
    // on it: that guard's transaction died with the connection.
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    // A savepoint inside a transaction opened before it.
    bool isNested() const { return !m_savepoint.isEmpty(); }
    bool commit();
    void rollback();
    // kServerUnreachable when the connection was lost, else the driver's text.
    QString lastError() const { return m_error; }
    bool connectionLost() const { return m_lost; }
    // The failure as the must-routines throw it.
    DbError error() const;

private:
    void fail(const QString& driverText);
    void fail(const QSqlError& error);
    void end();

    QSqlDatabase m_db;
    QString m_savepoint;   // empty for a top-level transaction
    bool m_active = false;
    bool m_lost = false;
    QString m_error;
    QString m_refusal;   // the database's own refusal, for the user
};

// Inside an open transaction: runs `work` (true when it succeeded) under a
// savepoint of its own, undone alone when it fails, so the transaction stays
// usable. Outside one it just runs `work`.
bool undoneAloneOnFailure(QSqlQuery& query, const std::function<bool()>& work);

} // namespace lume

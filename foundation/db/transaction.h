// Transaction guard: begin on construction, roll back unless committed.
// Inside an open transaction it becomes a savepoint, so routines that need
// "all or nothing" can nest.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume {

class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();
    QString lastError() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_savepoint;   // empty for a top-level transaction
    bool m_active = false;
    QString m_error;
};

} // namespace lume

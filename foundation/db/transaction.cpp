// Transaction guard.
#include "foundation/db/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "foundation/db/datacontrol.h"

namespace lume {

namespace {
std::atomic<int> g_savepointSeq{0};
}

Transaction::Transaction(QSqlDatabase db) : m_db(db)
{
    if (inTransaction(m_db)) {
        m_savepoint = QStringLiteral("lume_sp_%1").arg(++g_savepointSeq);
        QSqlQuery q(m_db);
        m_active = q.exec(QStringLiteral("savepoint ") + m_savepoint);
        if (!m_active) m_error = q.lastError().text();
    } else {
        m_active = m_db.transaction();
        if (!m_active) m_error = m_db.lastError().text();
    }
}

Transaction::~Transaction()
{
    if (m_active) rollback();
}

bool Transaction::commit()
{
    if (!m_active) return false;
    bool ok;
    if (m_savepoint.isEmpty()) {
        ok = m_db.commit();
        if (!ok) {
            m_error = m_db.lastError().text();
            m_db.rollback();
        }
    } else {
        QSqlQuery q(m_db);
        ok = q.exec(QStringLiteral("release savepoint ") + m_savepoint);
        if (!ok) m_error = q.lastError().text();
    }
    m_active = false;
    return ok;
}

void Transaction::rollback()
{
    if (!m_active) return;
    if (m_savepoint.isEmpty()) {
        m_db.rollback();
    } else {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("rollback to savepoint ") + m_savepoint);
        q.exec(QStringLiteral("release savepoint ") + m_savepoint);
    }
    m_active = false;
}

} // namespace lume

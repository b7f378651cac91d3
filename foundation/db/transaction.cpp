// Transaction guard.
#include "foundation/db/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "foundation/db/connectionstate.h"
#include "foundation/db/datacontrol.h"

namespace lume {

namespace {
std::atomic<int> g_savepointSeq{0};
}

Transaction::Transaction(QSqlDatabase db) : m_db(db)
{
    connectionState::note(m_db);
    // A lost connection reports no transaction, so the open guards decide
    // whether this one nests.
    const bool nested = inTransaction(m_db) || connectionState::openGuards(m_db.driver()) > 0;
    if (!nested) connectionState::ensureUsable(m_db.driver());
    if (nested) {
        m_savepoint = QStringLiteral("lume_sp_%1").arg(++g_savepointSeq);
        QSqlQuery q(m_db);
        m_active = q.exec(QStringLiteral("savepoint ") + m_savepoint);
        if (!m_active) fail(q.lastError().text());
    } else {
        m_active = m_db.transaction();
        if (!m_active) fail(m_db.lastError().text());
    }
    if (m_active) connectionState::guardOpened(m_db.driver());
}

Transaction::~Transaction()
{
    if (m_active) rollback();
}

void Transaction::fail(const QString& driverText)
{
    m_lost = lume::connectionLost(m_db);
    m_error = m_lost ? kServerUnreachable : driverText;
}

DbError Transaction::error() const { return DbError(m_error, m_lost); }

void Transaction::end()
{
    m_active = false;
    connectionState::guardClosed(m_db.driver());
}

bool Transaction::commit()
{
    if (!m_active) return false;
    bool ok;
    if (m_savepoint.isEmpty()) {
        ok = m_db.commit();
        if (!ok) {
            fail(m_db.lastError().text());
            m_db.rollback();
        }
    } else {
        QSqlQuery q(m_db);
        ok = q.exec(QStringLiteral("release savepoint ") + m_savepoint);
        if (!ok) fail(q.lastError().text());
    }
    end();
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
    end();
}

} // namespace lume

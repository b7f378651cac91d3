// Transaction guard.
#include "foundation/db/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "foundation/db/connectionstate.h"
#include "foundation/db/datacontrol.h"

namespace lume {

namespace {
// One counter serves every connection and thread, and being atomic it never hands two nested steps
// the same number, so an inner savepoint cannot shadow an outer one by name.
std::atomic<int> g_savepointSeq{0};

// The savepoint statements of every nested step, written once.
QString openSavepoint(QSqlQuery& q)
{
    const QString name = QStringLiteral("lume_sp_%1").arg(++g_savepointSeq);
    return q.exec(QStringLiteral("savepoint ") + name) ? name : QString();
}

bool releaseSavepoint(QSqlQuery& q, const QString& name)
{
    return q.exec(QStringLiteral("release savepoint ") + name);
}

void undoSavepoint(QSqlQuery& q, const QString& name)
{
    // Rolling back to a savepoint leaves it defined, so it is released as well.
    q.exec(QStringLiteral("rollback to savepoint ") + name);
    releaseSavepoint(q, name);
}
} // namespace

bool undoneAloneOnFailure(QSqlQuery& query, const std::function<bool()>& work)
{
    if (!inTransaction(query)) return work();
    query.finish();
    const QString name = openSavepoint(query);
    // Without a savepoint a failure could not be undone alone, so the work is not run at all.
    if (name.isEmpty()) return false;
    const bool ok = work();
    // The work may leave a result open on this shared query; it is closed before the query carries
    // the savepoint statement.
    query.finish();
    if (ok) releaseSavepoint(query, name);
    else undoSavepoint(query, name);
    return ok;
}

Transaction::Transaction(QSqlDatabase db) : m_db(db)
{
    connectionState::note(m_db);
    // A lost connection reports no transaction, so the open guards decide
    // whether this one nests.
    const bool nested = inTransaction(m_db) || connectionState::openGuards(m_db.driver()) > 0;
    // Only a top-level guard may reopen the connection: a nested one would otherwise carry on in a
    // fresh session without the outer guard's earlier changes.
    if (!nested) connectionState::ensureUsable(m_db.driver());
    if (nested) {
        QSqlQuery q(m_db);
        m_savepoint = openSavepoint(q);
        m_active = !m_savepoint.isEmpty();
        if (!m_active) fail(q.lastError().text());
    } else {
        m_active = m_db.transaction();
        if (!m_active) fail(m_db.lastError().text());
    }
    // Counted only when active, and end() takes it back once, so the open-guard count stays
    // balanced.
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

void Transaction::fail(const QSqlError& error)
{
    // Runs first because it sets m_lost: a lost connection is reported as such, never as a
    // refusal.
    fail(error.text());
    // a deferred check of the map's references refuses at the commit
    if (!m_lost) m_refusal = refusalText(error);
}

DbError Transaction::error() const
{
    return m_refusal.isEmpty() ? DbError(m_error, m_lost) : DbError::refusedBy(m_error, m_refusal);
}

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
            fail(m_db.lastError());
            m_db.rollback();
        }
    } else {
        QSqlQuery q(m_db);
        ok = releaseSavepoint(q, m_savepoint);
        if (!ok) fail(q.lastError());
    }
    // Reached on failure too, so a failed commit cannot be tried again and the destructor then
    // does nothing.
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
        undoSavepoint(q, m_savepoint);
    }
    end();
}

} // namespace lume

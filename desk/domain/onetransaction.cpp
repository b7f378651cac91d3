// One transaction around a change, rolled back on a refusal or a failure.
#include "desk/domain/onetransaction.h"

#include <QtGlobal>
#include <exception>

#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"

namespace lume::desk {

// Runs the work, then beforeCommit, then the commit inside one try block, so a std::exception from
// any of them ends as Failed. Leaving the block before the commit destroys tx with nothing
// committed.
TxEnd runTransaction(const QSqlDatabase& db, const char* what, const std::function<bool()>& work,
                     const BeforeCommit& beforeCommit, QString* error)
{
    try {
        Transaction tx(db);
        if (!tx.isActive()) throw DbError(tx.lastError());
        // A refusal is no failure: nothing is logged and `error` stays untouched.
        if (!work()) return TxEnd::Refused;
        if (beforeCommit) beforeCommit();
        if (!tx.commit()) throw DbError(tx.lastError());
        return TxEnd::Committed;
    } catch (const std::exception& e) {
        qWarning("%s rolled back: %s", what, e.what());
        if (error) *error = QString::fromUtf8(e.what());
        return TxEnd::Failed;
    }
}

} // namespace lume::desk

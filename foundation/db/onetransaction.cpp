// One transaction around a change, rolled back on a refusal or a failure.
#include "foundation/db/onetransaction.h"

#include <QtGlobal>
#include <exception>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/transaction.h"

namespace lume {

TxEnd runTransaction(const QSqlDatabase& db, const char* what, const std::function<bool()>& work,
                     const BeforeCommit& beforeCommit, QString* error)
{
    try {
        Transaction tx(db);
        if (!tx.isActive()) throw tx.error();
        if (!work()) return TxEnd::Refused;
        if (beforeCommit) beforeCommit();
        if (!tx.commit()) throw tx.error();
        return TxEnd::Committed;
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const DbError*>(&e);
        const bool lost = dbError && dbError->connectionLost();
        qWarning("%s rolled back: %s", what, e.what());
        if (error) *error = lost ? kServerUnreachable : kChangeFailed;
        return TxEnd::Failed;
    }
}

QString shownFailure(const QString& error, const QString& message)
{
    return error == kServerUnreachable ? error : message;
}

WriteOutcome runInOneTransaction(const QSqlDatabase& db, const char* what,
                                 const std::function<bool(QSqlQuery&)>& work, const BeforeCommit& beforeCommit)
{
    WriteOutcome out;
    const TxEnd end = runTransaction(
        db, what,
        [&] {
            QSqlQuery q = newQuery(db);
            return work(q);
        },
        beforeCommit, &out.error);
    out.result = end == TxEnd::Committed ? WriteOutcome::Done
                 : end == TxEnd::Refused ? WriteOutcome::Refused
                                         : WriteOutcome::Failed;
    return out;
}

} // namespace lume

// One command's writes in one transaction, on the check-in's runner.
#include "desk/settlement/onetransaction.h"

#include "desk/domain/onetransaction.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::settlement {

// The runner's ending is translated one to one: Committed becomes Done and Refused stays Refused,
// while every other ending counts as Failed. out.error is filled by the runner itself.
WriteOutcome runInOneTransaction(const QSqlDatabase& db, const std::function<bool(QSqlQuery&)>& work,
                                 const BeforeCommit& beforeCommit)
{
    WriteOutcome out;
    const TxEnd end = runTransaction(
        db, "bill-group command",
        [&] {
            // Made inside the callback on the runner's own connection, so that what `work`
            // executes on it belongs to the transaction.
            QSqlQuery q = newQuery(db);
            return work(q);
        },
        beforeCommit, &out.error);
    out.result = end == TxEnd::Committed ? WriteOutcome::Done
                 : end == TxEnd::Refused ? WriteOutcome::Refused
                                                  : WriteOutcome::Failed;
    return out;
}

} // namespace lume::desk::settlement

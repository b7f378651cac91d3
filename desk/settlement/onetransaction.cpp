// One command's writes in one transaction.
#include "desk/settlement/onetransaction.h"

#include <exception>

#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"

namespace lume::desk::settlement {

WriteOutcome runInOneTransaction(const QSqlDatabase& db, const std::function<bool(QSqlQuery&)>& work,
                                 const BeforeCommit& beforeCommit)
{
    WriteOutcome out;
    try {
        Transaction tx(db);
        if (!tx.isActive()) {
            out.error = tx.lastError();
            return out;
        }
        QSqlQuery q = newQuery(db);
        if (!work(q)) {
            tx.rollback();
            out.result = WriteOutcome::Refused;
            return out;
        }
        if (beforeCommit) beforeCommit();
        if (!tx.commit()) {
            out.error = tx.lastError();
            return out;
        }
        out.result = WriteOutcome::Done;
    } catch (const DbError& e) {
        out.error = e.message();
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace lume::desk::settlement

// One transaction around a change, rolled back on a refusal or a failure.
#include "foundation/db/onetransaction.h"

#include <QSqlDriver>
#include <QtGlobal>
#include <exception>
#include <memory>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/transaction.h"

namespace lume {

namespace {

// Kept on the driver object, which lives exactly as long as the connection.
constexpr const char* kGuard = "lumeTransactionGuard";
using GuardHolder = std::shared_ptr<const TransactionGuard>;

QString guardRefusal(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    if (!driver) return {};
    const QVariant v = driver->property(kGuard);
    if (!v.isValid()) return {};
    const GuardHolder guard = v.value<GuardHolder>();
    if (!guard || !*guard) return {};
    QSqlQuery q = newQuery(db);
    return (*guard)(q);
}

} // namespace

void setTransactionGuard(const QSqlDatabase& db, TransactionGuard guard)
{
    QSqlDriver* driver = db.driver();
    if (!driver) return;
    driver->setProperty(kGuard, guard ? QVariant::fromValue(GuardHolder(std::make_shared<const TransactionGuard>(std::move(guard))))
                                      : QVariant());
}

TxEnd runTransaction(const QSqlDatabase& db, const char* what, const std::function<bool()>& work,
                     const BeforeCommit& beforeCommit, QString* error)
{
    try {
        Transaction tx(db);
        if (!tx.isActive()) throw tx.error();
        if (!tx.isNested()) {
            if (const QString refusal = guardRefusal(db); !refusal.isEmpty()) {
                qWarning("%s refused: %s", what, qPrintable(refusal));
                if (error) *error = refusal;
                return TxEnd::Failed;
            }
        }
        if (!work()) return TxEnd::Refused;
        if (beforeCommit) beforeCommit();
        if (!tx.commit()) throw tx.error();
        return TxEnd::Committed;
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const DbError*>(&e);
        const bool lost = dbError && dbError->connectionLost();
        qWarning("%s rolled back: %s", what, e.what());
        // the database's own refusal is told as it stands, as a program's check would tell it
        const QString refusal = dbError ? dbError->refusal() : QString();
        if (error) *error = lost ? kServerUnreachable : !refusal.isEmpty() ? refusal : kChangeFailed;
        return TxEnd::Failed;
    }
}

QString shownFailure(const QString& error, const QString& message)
{
    // the runner's own failure gives way to the change's message; a lost
    // connection or a guard's refusal is told as it is
    return error.isEmpty() || error == kChangeFailed ? message : error;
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

// Running a change of several tables as one transaction: a refusal or any
// failure inside it leaves nothing written. Every change of every program
// goes through it; it logs the driver's text once, and what it hands back for the
// user never carries that text.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace lume {

// Runs after every statement of the transaction succeeded, just before the
// commit; tests throw from it to prove the rollback.
using BeforeCommit = std::function<void()>;

enum class TxEnd { Committed, Refused, Failed };

// Runs `work` in one transaction: false from it rolls back a refusal, an
// exception (a statement that failed or anything thrown) rolls back a
// failure; otherwise `beforeCommit` runs and the transaction commits.
// `what` names the change in the warning a failure logs with the driver's
// text. `error`, when given, receives what the user may be told of a
// failure: the lost connection's clear text, the connection's guard's
// refusal (see setTransactionGuard), else kChangeFailed.
TxEnd runTransaction(const QSqlDatabase& db, const char* what, const std::function<bool()>& work,
                     const BeforeCommit& beforeCommit = {}, QString* error = nullptr);

// A check that every transaction on a connection runs first, before any of
// its work: the refusal's text, or empty to go on. A program that may write
// only while something holds (the shift it acts in) sets it once on its
// connection, so no write of it can forget the check.
using TransactionGuard = std::function<QString(QSqlQuery&)>;
// Sets (or, empty, removes) the guard of `db`'s connection; it lives as long
// as the connection. A refused transaction ends as Failed with the refusal as
// its `error`, which shownFailure passes on.
void setTransactionGuard(const QSqlDatabase& db, TransactionGuard guard);

// What the user is told of a change that failed with the runner's `error`:
// the lost connection's clear text or a guard's refusal, else the change's
// own `message`.
QString shownFailure(const QString& error, const QString& message);

// How a change run on one query ended: done, refused by a check inside the
// transaction, or failed (nothing written in the last two).
struct WriteOutcome {
    enum Result { Done, Refused, Failed };
    Result result = Failed;
    QString error;   // when Failed: what the user may be told (see runTransaction)
    // When Refused before any statement for a reason the change names itself
    // (a right the operator lacks); empty: the caller tells its own refusal.
    QString refusal;
    bool ok() const { return result == Done; }
};

// runTransaction with `work` on a query of `db`.
WriteOutcome runInOneTransaction(const QSqlDatabase& db, const char* what,
                                 const std::function<bool(QSqlQuery&)>& work, const BeforeCommit& beforeCommit = {});

} // namespace lume

// The desk's code names them in its own namespace.
namespace lume::desk {
using lume::BeforeCommit;
using lume::runInOneTransaction;
using lume::runTransaction;
using lume::shownFailure;
using lume::TxEnd;
using lume::WriteOutcome;
} // namespace lume::desk

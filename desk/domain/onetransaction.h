// Running a change of several tables as one transaction: a refusal or any
// failure inside it leaves nothing written.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace lume::desk {

// Runs after every statement of the transaction succeeded, just before the
// commit; tests throw from it to prove the rollback.
using BeforeCommit = std::function<void()>;

enum class TxEnd { Committed, Refused, Failed };

// Runs `work` in one transaction: false from it rolls back a refusal, an
// exception (a statement that failed or anything thrown) rolls back a
// failure; otherwise `beforeCommit` runs and the transaction commits.
// `what` names the change in the warning a failure leaves; `error`, when
// given, receives the failure's text.
TxEnd runTransaction(const QSqlDatabase& db, const char* what, const std::function<bool()>& work,
                     const BeforeCommit& beforeCommit = {}, QString* error = nullptr);

} // namespace lume::desk

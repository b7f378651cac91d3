// Runs the writes of one command of the bill-group commands in one
// transaction and tells how it ended: done, refused by a check inside the
// transaction, or failed (nothing written in the last two).
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

#include "desk/domain/onetransaction.h"

namespace lume::desk::settlement {

using BeforeCommit = BeforeCommit;

struct WriteOutcome {
    enum Result { Done, Refused, Failed };
    Result result = Failed;
    QString error;   // the failure's text when Failed
    bool ok() const { return result == Done; }
};

// `work` runs on a query of `db` inside one transaction and returns false to
// refuse (the transaction is rolled back); an exception rolls back and
// reports Failed.
WriteOutcome runInOneTransaction(const QSqlDatabase& db, const std::function<bool(QSqlQuery&)>& work,
                                 const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::settlement

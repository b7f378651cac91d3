// A member card's stored value (hy_kye): the guarded debit that never takes
// a balance below zero and the credit that gives a payment back.
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>

#include "foundation/base/money.h"

namespace lume::hotel::members {

// An amount for one member's stored value.
struct MemberAmount {
    QString member;   // Hy_Bh
    Money amount;
};

// Inside the caller's transaction: takes each amount off its member's
// balance (amounts of one member added up) in one conditional update that
// lowers no balance below zero; false (the caller rolls back) when it did
// not lower every member's balance (too low, or the member is gone). No
// amounts: true, nothing run. `statements` (when given) grows by the
// statements run. Throws DbError.
bool debitStoredValue(QSqlQuery& query, const QList<MemberAmount>& amounts, int* statements = nullptr);

// Inside the caller's transaction: gives each amount back to its member's
// balance; false (the caller rolls back) when a member is gone. Throws DbError.
bool creditStoredValue(QSqlQuery& query, const QList<MemberAmount>& amounts, int* statements = nullptr);

// The amounts per member of the payment rows `select` returns (its first
// column the member, its second the amount; `params` bound as :a1…). Throws DbError.
QList<MemberAmount> memberAmounts(QSqlQuery& query, const QString& select, const QStringList& params,
                                  int* statements = nullptr);

} // namespace lume::hotel::members

// Member points: crediting a member with the points, spend and visit of one
// settled bill, by the points plan of the member's level, and taking them
// back when the settlement is undone.
#pragma once

#include <QSqlQuery>
#include <QString>

#include "foundation/base/money.h"

namespace lume::hotel::members {

// Inside the caller's transaction: reads the bill, its member and the active
// plan of the member's level and credits points (by list or discounted
// prices of the bill's lines in `lineTable`, a name the code chooses, less
// voucher payments, per step of the plan; or a fixed number per bill), spend
// and one visit. Nothing to credit (no member, no active plan) changes
// nothing, and neither does a card not in use (lost, disabled): the caller
// holds the member's row lock, so its state is the one the debit saw. The
// plan is read under a share lock of its row, which the plan's save takes
// too, so its amounts and left-out items are of one version. Points earned
// are never negative, and a plan step of 0 earns no points. Throws DbError.
// `statements` (when given) grows by the statements run.
void creditMemberPoints(QSqlQuery& query, const QString& billNumber, const QString& lineTable,
                        int* statements = nullptr);

// Inside the caller's transaction: takes back what a settled bill credited
// member `member`: its points, its spend and one visit. Throws DbError.
void withdrawMemberPoints(QSqlQuery& query, const QString& member, Money points, Money spend);

} // namespace lume::hotel::members

// A member card's stored value (hy_kye): the guarded debit that never takes
// a balance below zero and the credit that gives a payment back.
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>

#include "foundation/base/money.h"
#include "hotel/members/rules/cardstate.h"

namespace lume::hotel::members {

// An amount for one member's stored value.
struct MemberAmount {
    QString member;   // Hy_Bh
    Money amount;
};

// Inside the caller's transaction: locks the members' rows for update, in
// number order, in one statement (the member tier of the lock order), and
// answers why one of them may not be spent from, topped up or transferred
// from: gone, reported lost or disabled. Empty when every card is usable (or
// none is named). Every debit, top-up and transfer of stored value asks it
// before it touches a balance, so a loss reported at another station either
// waits for the debit or is seen by it. Throws DbError.
QString lockUsableCards(QSqlQuery& query, QStringList members, int* statements = nullptr);

// lockUsableCards over `members`, locking `alsoLocked` in the same statement
// without asking their state.
QString lockUsableCards(QSqlQuery& query, QStringList members, const QStringList& alsoLocked,
                        int* statements = nullptr);

// Inside the caller's transaction: waits for every other transaction of
// this database that holds one of the card numbers `cards`, in number order,
// one statement a card. Where the card's member row lies elsewhere (a chain
// branch's members are the head office's) this is how the branch's own
// operations on one card take turns. Throws DbError.
void lockCardNumbers(QSqlQuery& query, QStringList cards, int* statements = nullptr);

// Inside the caller's transaction: takes each amount off its member's
// balance (amounts of one member added up) in one conditional update that
// lowers no balance below zero, after lockUsableCards; false (the caller
// rolls back) when a card may not be used (`refusal` then tells why) or when
// it did not lower every member's balance (too low: `refusal` left empty).
// `alsoLocked` names members the caller changes later in the transaction
// (points, spend): locked by the same statement, so a transaction takes its
// member tier once and in one order. No amounts and none to lock: true,
// nothing run. `statements` (when given) grows by the statements run.
// Throws DbError.
bool debitStoredValue(QSqlQuery& query, const QList<MemberAmount>& amounts, int* statements = nullptr,
                      QString* refusal = nullptr, const QStringList& alsoLocked = {});

// Inside the caller's transaction: gives each amount back to its member's
// balance; false (the caller rolls back) when a member is gone. Throws DbError.
bool creditStoredValue(QSqlQuery& query, const QList<MemberAmount>& amounts, int* statements = nullptr);

// The amounts per member of the payment rows `select` returns (its first
// column the member, its second the amount; `params` bound as :a1…). Throws DbError.
QList<MemberAmount> memberAmounts(QSqlQuery& query, const QString& select, const QStringList& params,
                                  int* statements = nullptr);

} // namespace lume::hotel::members

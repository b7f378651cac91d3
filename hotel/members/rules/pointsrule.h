// The points a settled bill earns under a points scheme: one rule for the
// desk's settlement and the head office's upload.
#pragma once

#include <QSqlQuery>
#include <QString>

#include <optional>

#include "foundation/base/money.h"

namespace lume::hotel::members {

// A points scheme as stored (hyjf).
struct PointsScheme {
    QString code{};          // hyjf_bh
    QString mode{};          // Hyjf_jffs: "J" list prices, "Z" discounted prices, else a number a bill
    QString stepText{};      // Hyjf_je: the spend of one step
    QString perStepText{};   // Hyjf_cs: the points of a step, or of a bill
};

// Per whole step of the bill's lines at list or discounted prices (the
// scheme's left-out categories and items aside) less its voucher payments,
// or the fixed number a bill; never negative, and a step of 0 earns
// nothing. `lines` is a from-item holding the bill's lines with their
// Xfxx_ columns (a table name, or a parenthesised select). A scheme whose
// numbers are no numbers throws DbError with a clear message, so nothing
// wrong is credited. `statements` (when given) grows by the statements run.
Money pointsEarned(QSqlQuery& query, const QString& bill, const PointsScheme& scheme, const QString& lines,
                   int* statements = nullptr);

// How a caller's transaction sees the points scheme: under a share lock of
// its row, held to the commit (the settlement), or in a repeatable-read
// snapshot that already shows one version of every row (the head office's
// replay, whose branch transaction is read-only).
enum class SchemeRead { Locked, InSnapshot };

// The points bill `billNumber` earns a card of level `level` in state
// `cardState`, by the level's active scheme in the query's database: none
// (nullopt) for a card not in use (lost, disabled) or a level without an
// active scheme. The scheme is read whole once; its save updates its row
// before its left-out lines, so under the lock (or in the snapshot) the
// amounts and the exclusions are of one version. The caller holds the
// card's row lock, so its state is the one it acts on. One rule for the
// settlement and the head office's replay. Throws DbError.
std::optional<Money> cardPointsEarned(QSqlQuery& query, const QString& billNumber, const QString& level,
                                      const QString& cardState, const QString& lineTable, SchemeRead read,
                                      int* statements = nullptr);

} // namespace lume::hotel::members

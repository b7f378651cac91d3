// The points a settled bill earns under a points scheme: one rule for the
// desk's settlement and the head office's upload.
#pragma once

#include <QSqlQuery>
#include <QString>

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

} // namespace lume::hotel::members

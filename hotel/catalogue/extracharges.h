// The service fee and the minimum-spend shortfall a stay owes by its room
// type, less what earlier settlements of the stay already charged: the one
// computation behind the settlement's fee lines and the board's extra-charge
// test.
#pragma once

#include <QSqlQuery>
#include <QString>

#include "foundation/base/money.h"

namespace lume::hotel::catalogue {

// Item codes of the lines the settlement adds.
inline const QString kServiceFeeItem = QStringLiteral("FW001");
inline const QString kMinimumSpendItem = QStringLiteral("DX001");

struct ExtraCharges {
    Money serviceFee;         // still to charge; 0 when none
    Money minimumShortfall;   // still to charge; 0 when none
    bool any() const { return serviceFee > Money() || minimumShortfall > Money(); }
};

// For the stay `stayKey`: the fee by its room type's plan (a fixed amount, per
// guest, or a rate of the stay's recorded lines at their recorded net
// prices), and the minimum spend's shortfall against the catalogue items of
// its lines: the recorded ones (Xfxxkf) and, when `workTable` is given (a
// name the code chooses), the unsettled lines held there, with the discounts
// applied since, in place of their recorded versions. Fee and shortfall lines the stay already has in Xfxxkf
// as settled count as charged. Throws DbError.
ExtraCharges owedExtraCharges(QSqlQuery& query, const QString& stayKey, const QString& workTable = QString());

} // namespace lume::hotel::catalogue

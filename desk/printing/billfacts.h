// What a settled bill adds to its print: the payments by stored-value card,
// voucher and bank card, and its members with their new points and balances.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "desk/printing/billreceipt.h"

namespace lume::desk::printing {

// Fills `bill`'s card, voucher and bank-card payments from the bill's payment
// lines, and its members: `chosenCard` (the bill's member) first, then the
// cards its payment lines name, each read again after the settlement wrote
// it (a card not found is left out), from `members` when given (a chain's
// head office, which keeps the cards), else from `db`. Throws DbError.
void addSettledFacts(const QSqlDatabase& db, BillToPrint& bill, const QString& chosenCard,
                     const std::optional<QSqlDatabase>& members = std::nullopt);

} // namespace lume::desk::printing

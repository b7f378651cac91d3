// A settled bill printed again as it was settled: its lines, amounts and
// deposit from its own rows, its members from the cards it names.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "desk/printing/billreceipt.h"

namespace lume::desk::bills {

// The bill as the receipt prints it, its members' cards read from
// `headOffice` in a chain; nothing when it is gone. Throws DbError.
std::optional<printing::BillToPrint> reprintOf(const QSqlDatabase& db, const QString& bill,
                                               const std::optional<QSqlDatabase>& headOffice = std::nullopt);

} // namespace lume::desk::bills

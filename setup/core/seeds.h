// The rows every new suite database starts with: defaults, receipt layouts
// and the demonstration hotel.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume::setup {

// Inserts all seed rows on `db` (the caller holds the transaction).
bool seedRows(QSqlDatabase& db, QString* error);

} // namespace lume::setup

// The rows every new suite database starts with: defaults, receipt layouts
// and the demonstration hotel.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume::setup {

// The catalogue a new suite database is made for, as shown and stored.
inline const QString kDefaultCatalogue = QStringLiteral("OSkfdata");

// Inserts all seed rows on `db` (the caller holds the transaction); the
// account-set row names `catalogue`. False on the first error, described in *error.
bool seedRows(QSqlDatabase& db, const QString& catalogue, QString* error);
// The same for the catalogue "OSkfdata".
bool seedRows(QSqlDatabase& db, QString* error);
// The demonstration member levels and members of a database the set-up
// program creates (the caller holds the transaction). False on the first
// error, described in *error.
bool seedDemoMembers(QSqlDatabase& db, QString* error);

// The demonstration cashier: an operator with a password in a group of the
// front desk's rights without its settings, so the demo hotel has someone
// to hand a shift over to.
inline const QString kDemoCashierCode = QStringLiteral("801");
inline const QString kDemoCashierPassword = QStringLiteral("801");
inline const QString kDemoCashierGroup = QStringLiteral("1002");
// Writes the cashier and the cashier's group (the caller holds the
// transaction). False on the first error, described in *error.
bool seedDemoCashier(QSqlDatabase& db, QString* error);

} // namespace lume::setup

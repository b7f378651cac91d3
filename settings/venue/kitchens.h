// Kitchens (cphc) and warehouses (ck): code, name and a note each, the
// warehouses with one default. Production plans route every category to one
// of each, and the desk's stock lives in the warehouses.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/db/resultrows.h"
#include "settings/venue/editoutcome.h"
#include "settings/venue/venuelayout.h"

namespace lume::settings {

enum class SupplyList { Kitchens, Warehouses };

// The built-in row of both lists.
inline const QString kBuiltInSupply = QStringLiteral("1001");

ResultRows supplyRows(const QSqlDatabase& db, SupplyList list);

struct SupplyRow {
    QString code;
    QString name;
    QString note;
    bool isDefault = false;   // warehouses only: the one default warehouse
};

struct SettingsSession;

// Both changes are refused unless the operator holds the list's page (the
// kitchens page Tfcphc, the warehouses page Tfck).
// Adds or changes a row; a default warehouse becomes the only default.
EditOutcome saveSupplyRow(const SettingsSession& session, SupplyList list, EditMode mode, const SupplyRow& row);
// Deletes a row: refused for the built-in one, for a warehouse holding
// stock, and while a production plan line names it.
EditOutcome deleteSupplyRow(const SettingsSession& session, SupplyList list, const QString& code, const QString& name);

} // namespace lume::settings

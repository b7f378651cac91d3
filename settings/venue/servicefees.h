// Service-fee plans (fwfy): how the desk charges a stay's service fee when it
// settles, by the plan its room type names.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/db/resultrows.h"
#include "settings/venue/editoutcome.h"
#include "settings/venue/venuelayout.h"

namespace lume::settings {

struct SettingsSession;

// The page window that keeps the plans: the changes below are refused
// unless the operator holds it.
inline const QString kServiceFeesPage = QStringLiteral("Tffwfsz");

// The kinds in their stored order (fwfy_jsfs is the position).
const QStringList& serviceFeeKinds();
// The amount field's caption for a kind.
QString serviceFeeAmountCaption(int kind);

struct ServiceFeePlan {
    QString key;    // fwfy_bh; empty when adding
    QString name;
    int kind = 0;   // -1: none chosen
    QString amount;
    QString cap = QStringLiteral("0");
};

ResultRows serviceFeeRows(const QSqlDatabase& db);
EditOutcome saveServiceFeePlan(const SettingsSession& session, EditMode mode, const ServiceFeePlan& plan);
// Refused while a room, table or hand-tag type names the plan.
EditOutcome deleteServiceFeePlan(const SettingsSession& session, const QString& key, const QString& name);

} // namespace lume::settings

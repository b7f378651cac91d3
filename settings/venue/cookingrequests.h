// Cooking requests (zfyq): the texts a waiter attaches to an ordered item,
// for every category ("***") or one minor category, with an extra charge.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/db/resultrows.h"
#include "settings/venue/editoutcome.h"
#include "settings/venue/venuelayout.h"

namespace lume::settings {

struct SettingsSession;

// The page window that keeps the requests: the changes below are refused
// unless the operator holds it.
inline const QString kCookingRequestsPage = QStringLiteral("Tfzfyq");

// The type of a request that fits every category.
inline const QString kEveryCategory = QStringLiteral("***");

struct CookingRequest {
    QString storedCode;   // the row's code when editing
    QString code;         // as typed; may move the row to a new code
    QString text;
    QString type = kEveryCategory;
    QString extraCharge = QStringLiteral("0");
};

ResultRows cookingRequestRows(const QSqlDatabase& db);
EditOutcome saveCookingRequest(const SettingsSession& session, EditMode mode, const CookingRequest& request);
EditOutcome deleteCookingRequest(const SettingsSession& session, const QString& code, const QString& text);

} // namespace lume::settings

// What the whole settings program shares while it runs: the connection, the
// values it connects with, the operator who logged in.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

#include "foundation/auth/operatoraccount.h"
#include "foundation/db/datamodule.h"
#include "foundation/ui/pickerresult.h"
#include "hotel/edits/edits.h"

class QWidget;

namespace lume::settings {

struct SettingsSession {
    SettingsSession(QSqlDatabase database, ConnectionValues& values) : db(database), connection(values) {}

    QSqlDatabase db;
    ConnectionValues& connection;   // server, password, work station (siteCode)
    OperatorAccount account;        // the logged-in operator
    QString oemTitle;
    PickerResult picked;            // the item picker's last answer
    // Adds an hourly billing plan through its dialog and answers the new
    // plan's key (empty when none was saved). The shell sets it: the item
    // editor offers the plan's dialog, which lives with the billing plans.
    std::function<QString(QWidget* parent, const std::function<void(QWidget*)>& opener)> addHourlyPlan;

    const QString& operatorCode() const { return account.code; }
    const QString& siteCode() const { return connection.siteCode; }
    // Who makes a change, for the log row of a deletion.
    hotel::edits::Editor editor() const { return {operatorCode(), siteCode()}; }
};

// The program's name in the operation log.
inline const QString kLogProgram = QStringLiteral("系统设置");

} // namespace lume::settings

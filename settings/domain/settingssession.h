// What the whole settings program shares while it runs: the connection, the
// values it connects with, the operator who logged in.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/auth/operatoraccount.h"
#include "foundation/db/datamodule.h"
#include "foundation/ui/pickerresult.h"

namespace lume::settings {

struct SettingsSession {
    SettingsSession(QSqlDatabase database, ConnectionValues& values) : db(database), connection(values) {}

    QSqlDatabase db;
    ConnectionValues& connection;   // server, password, work station (siteCode)
    OperatorAccount account;        // the logged-in operator
    QString oemTitle;
    PickerResult picked;            // the item picker's last answer

    const QString& operatorCode() const { return account.code; }
    const QString& siteCode() const { return connection.siteCode; }
};

// The program's name in the operation log.
inline const QString kLogProgram = QStringLiteral("系统设置");

} // namespace lume::settings

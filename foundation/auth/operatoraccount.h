// The operator a login granted: code, name, the password as typed, the
// group's module string and rights strings, credit limit and maximum discount.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "foundation/base/money.h"

namespace lume {

struct OperatorAccount {
    QString code;           // czy_bh as typed, trimmed
    QString name;           // czy_mc
    QString password;       // as typed at login, trimmed; the screen lock compares it
    QString modules;        // the group's module string Czqx_fun
    QMap<QString, QString> rightFlags;   // rights column (lower case) -> digits
    QStringList unreadableRights;        // columns whose stored string could not be read
    Money creditLimit;      // czy_qd
    Money maxDiscount;      // czy_dz

    // The digits of one rights column ("kf_ctcz"), empty when not loaded.
    QString rights(const QString& column) const { return rightFlags.value(column.toLower()); }
};

} // namespace lume

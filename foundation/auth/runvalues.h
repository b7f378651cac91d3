// Values held for the whole run of a program: server, catalogue, work station,
// the logged-in operator and the rights, set at start-up and login.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace lume {

// The rights columns of a group (czqx), in the order the login loads them.
const QStringList& rightsColumns();

struct RunValues {
    QString BusinessLineCode = QStringLiteral("kf");
    QString DatabaseName = QStringLiteral("OSkfdata");
    QString ServerName = QStringLiteral("(local)");
    QString ServerPassword;
    QString DataServerReply;
    QString SiteCode;
    QString SiteName;
    QString OperatorCode;
    QString OperatorName;
    QString OperatorPassword;   // as typed at login, trimmed
    QString OperatorRights;     // the group's module string Czqx_fun
    QMap<QString, QString> OperatorRightFlags;   // rights column (lower case) -> digits
    double OperatorCreditLimit = 0;
    double OperatorMaxDiscount = 0;
    QString MemberCardIdMode = QStringLiteral("N");

    // The digits of one rights column ("kf_ctcz"), empty when not loaded.
    QString rights(const QString& column) const { return OperatorRightFlags.value(column.toLower()); }
};

// The process's values.
RunValues& run();
// Tests: back to the values a fresh process starts with.
void resetRunValues();

// Rights strings: one digit per function, "2" granted. A position beyond the
// end is not granted. Positions count from 1.
bool rightGranted(const QString& digits, int position);

} // namespace lume

// The companion programs the front desk starts.
#include "desk/shell/programlaunches.h"

#include "foundation/auth/runvalues.h"

namespace lume::desk {

namespace {
SuiteStart suiteStart(const RunValues& v, const QString& rightsColumn)
{
    return {v.ServerName, v.ServerPassword, v.DatabaseName, v.OperatorCode, v.rights(rightsColumn)};
}
} // namespace

LaunchCommand reservationsCommand(const RunValues& v)
{
    return suiteProgramCommand(QStringLiteral("Calllume"), suiteStart(v, QStringLiteral("kf_ydgl")));
}

LaunchCommand membershipCommand(const RunValues& v)
{
    LaunchCommand c = suiteProgramCommand(QStringLiteral("Cardlume"), suiteStart(v, QStringLiteral("kf_hygl")));
    c.arguments << v.BusinessLineCode;
    return c;
}

LaunchCommand pointOfSaleCommand(const RunValues& v)
{
    return outsidePeerCommand(QStringLiteral("pos.dll"), v.ServerName, v.ServerPassword);
}

void startReservations(const RunValues& v) { launch(reservationsCommand(v)); }
void startMembership(const RunValues& v) { launch(membershipCommand(v)); }
void startPointOfSale(const RunValues& v) { launch(pointOfSaleCommand(v)); }

} // namespace lume::desk

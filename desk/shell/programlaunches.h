// The companion programs the front desk starts: reservations (Calllume),
// membership (Cardlume) and the outside point of sale (pos.dll).
#pragma once

#include "foundation/platform/launcher.h"

namespace lume {
struct RunValues;
}

namespace lume::desk {

LaunchCommand reservationsCommand(const RunValues& v);   // Calllume
LaunchCommand membershipCommand(const RunValues& v);     // Cardlume
LaunchCommand pointOfSaleCommand(const RunValues& v);    // pos.dll

void startReservations(const RunValues& v);
void startMembership(const RunValues& v);
void startPointOfSale(const RunValues& v);

} // namespace lume::desk

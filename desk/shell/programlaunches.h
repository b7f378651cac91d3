// The companion programs the front desk starts: reservations (Calllume),
// membership (Cardlume) and the outside point of sale (pos.dll).
#pragma once

#include "foundation/platform/launcher.h"

namespace lume::desk {

class Session;

// From the session's connection, operator and business line.
LaunchCommand reservationsCommand(const Session& s);   // Calllume
LaunchCommand membershipCommand(const Session& s);     // Cardlume
LaunchCommand pointOfSaleCommand(const Session& s);    // pos.dll

// Starts a program of the suite; when it cannot start (missing, not
// executable), says so with failedStartText and returns false.
bool startSuiteProgram(const LaunchCommand& command);
QString failedStartText(const QString& programPath);

void startReservations(const Session& s);
void startMembership(const Session& s);
void startPointOfSale(const Session& s);

} // namespace lume::desk

// The companion programs the front desk starts: reservations (Calllume),
// membership (Cardlume) and the outside point of sale (pos.dll).
#pragma once

#include "foundation/platform/launcher.h"

namespace lume::desk {

class Session;

// From the session's connection, operator, his open shift and business line.
LaunchCommand reservationsCommand(const Session& s);   // Calllume
LaunchCommand membershipCommand(const Session& s);     // Cardlume
LaunchCommand pointOfSaleCommand(const Session& s);    // pos.dll

// Starts a program of the suite (remembered in `launched` when given); when
// it cannot start (missing, not executable), says so with failedStartText
// and returns false.
bool startSuiteProgram(const LaunchCommand& command, LaunchedPrograms* launched = nullptr);
QString failedStartText(const QString& programPath);

// Started for the session's operator, ended with `launched` when he hands over.
void startReservations(const Session& s, LaunchedPrograms& launched);
void startMembership(const Session& s, LaunchedPrograms& launched);
void startPointOfSale(const Session& s);

} // namespace lume::desk

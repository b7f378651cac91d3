// The check-in area's windows offered to the board's room actions: the
// check-in window (new and modify) and the booked guest's arrival.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the windows.
void registerCheckInCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

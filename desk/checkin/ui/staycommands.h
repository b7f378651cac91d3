// The stay commands offered to the board's room actions: deposits, room
// change, cancelling a check-in, making a room available, and the move of a
// stay by dragging its tile.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the windows.
void registerStayCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

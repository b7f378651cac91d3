// The housekeeping area's commands offered to the desk: the housekeeping
// centre (tool bar and the tile menu) and the cleaning registration of the
// tile menu.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the commands.
void registerHousekeepingCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

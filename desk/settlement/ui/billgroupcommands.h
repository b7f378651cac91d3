// The bill-group commands offered to the desk: the merge and split windows
// for the tile menu, the night audit and the hourly to whole-day window for
// the main menu.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the commands.
void registerBillGroupCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

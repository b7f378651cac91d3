// The cash desk's commands offered to the desk: the shift handover (tool bar,
// menu and F6), takings to finance and petty cash (accounts menu).
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the commands.
void registerCashDeskCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

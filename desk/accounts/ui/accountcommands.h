// The accounts area's commands offered to the desk: the debt-bill list of the
// main menu, with the repayment it leads to.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the commands.
void registerAccountCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

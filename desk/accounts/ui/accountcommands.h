// The accounts area's commands offered to the desk: the debt-bill list of the
// main menu (挂账单管理 and the hidden 退未结管理), with the repayment and the
// repayment query it leads to.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the commands.
void registerAccountCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

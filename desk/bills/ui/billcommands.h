// The bills area's commands offered to the desk: bill management, the
// agreement units of the tool bar, and the repayment query and unit
// statistics other areas open by request.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the commands.
void registerBillCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

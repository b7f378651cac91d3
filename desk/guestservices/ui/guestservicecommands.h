// The guest-services area's commands offered to the desk: the address book
// of the tools menu and the storage desk of the tool bar.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the commands.
void registerGuestServiceCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

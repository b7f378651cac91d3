// The order area's windows offered to the board: the order window for the
// board's order actions (tile menu 消费入账, the keypad key, a pre-settled
// room's question), with its dialogs and the sold-out window behind it.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session` and `services` must outlive the registry's use of the windows.
void registerOrderCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

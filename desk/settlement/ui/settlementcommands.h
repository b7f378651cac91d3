// The settlement area's windows offered to the board's room actions: the
// settlement window, the extra-charge test and the checkout completion.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `registry`, `session` and `services` must outlive the registry's use of the windows.
void registerSettlementCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

// The queries area's commands offered to the desk: 营业查询 of the tool bar,
// which opens the query hub, the night-audit report and the reminder list.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session`, `services` and `registry` must outlive the command's use.
void registerQueryCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

// The settings area's commands offered to the desk: 系统设置 (tool bar and
// menu), which opens the settings window, and 数据初始化, which opens the
// business-data maintenance.
#pragma once

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// `session`, `services` and `registry` must outlive the commands' use.
void registerSettingsCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

} // namespace lume::desk

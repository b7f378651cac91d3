// The board's commands: the check-in, order, checkout and clear actions with
// their keys and menu items, the tile menu's items and the reminder panel's.
#pragma once

namespace lume::desk {

class CommandRegistry;
class RoomActions;

// Registers them with their rights; their windows come from the areas that
// offer them to `registry` (until then they stay disabled and do nothing).
void registerBoardCommands(CommandRegistry& registry, RoomActions& actions);

} // namespace lume::desk

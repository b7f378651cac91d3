// What other areas may ask of the printing area: the tile menu's 打印清单.
#pragma once

#include "desk/domain/roomhandover.h"

namespace lume::desk {

using PrintListRequest = RoomHandOver<struct PrintListTag>;

} // namespace lume::desk

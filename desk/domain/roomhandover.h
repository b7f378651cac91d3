// A request that hands the board's selected tile to a command of another
// area, for the tile-menu items whose work lies wholly there.
#pragma once

#include <optional>

#include "desk/domain/session.h"

namespace lume::desk {

// `Tag` only tells the requests apart; each area names its own.
template <class Tag>
struct RoomHandOver {
    using Result = void;
    std::optional<SelectedRoom> selected;
};

} // namespace lume::desk

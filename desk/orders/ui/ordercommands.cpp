// Offers the order window to the board.
#include "desk/orders/ui/ordercommands.h"

#include "desk/board/roomactions.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"

namespace lume::desk {

void registerOrderCommands(CommandRegistry&, Session&, const DeskServices&) {}

} // namespace lume::desk

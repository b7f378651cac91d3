// Offers the check-in area's windows to the board.
#include "desk/checkin/ui/checkincommands.h"

#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"

namespace lume::desk {

void registerCheckInCommands(CommandRegistry&, Session&, const DeskServices&) {}

} // namespace lume::desk

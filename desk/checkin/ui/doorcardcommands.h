// The door card of the room tile's menu (门锁发卡) and of the main menu
// (制作房卡), and the station's devices as the check-in window gets them.
#pragma once

#include "desk/checkin/ui/checkinwindow.h"

namespace lume::desk {

class CommandRegistry;
class Session;
struct DeskServices;

// The selected room's card through the door-lock program, recorded once made;
// the main menu's only with the door lock on and for an occupied room.
void registerDoorCardCommands(CommandRegistry& registry, Session& session, const DeskServices& services);

// The station's identity-card devices and door lock.
checkin::CheckInDevices stationDevices(const Session& session);

} // namespace lume::desk

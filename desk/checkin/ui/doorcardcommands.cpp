// Offers the door card to the room tile's menu and the main menu.
#include "desk/checkin/ui/doorcardcommands.h"

#include "desk/checkin/checkinrequests.h"
#include "desk/devices/doorcard.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/session.h"
#include "foundation/base/appdir.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/platform/idcarddevices.h"
#include "foundation/ui/dialogmessages.h"

namespace lume::desk {

// Gives makeDoorCard two entry points and gathers the station's devices for the check-in window.
// The menu command takes its room from the session's selection and tests the lock switch and the
// room's state itself, while the window request brings its own room and is tested just for having
// one. Both callbacks hold the session by reference, so it must outlive the registry's use of
// them. A database error in either one ends in an error box and goes no further.
void registerDoorCardCommands(CommandRegistry& registry, Session& session, const DeskServices&)
{
    // The main menu's card: only with the door lock on, for an occupied room.
    Command card;
    card.key = QStringLiteral("mZzfk");
    card.caption = QStringLiteral("制作房卡");
    card.menu = DeskMenu::Basic;
    card.menuSlot = 4;
    card.run = [&session] {
        const std::optional<SelectedRoom> selected = session.selectedRoom();
        // Spaces around the switch are ignored, but a small "y" counts as off. The selection is
        // tested before it is dereferenced, so this order matters; a failed test ends the command
        // without a message.
        if (session.devices.QyMS.trimmed() != u"Y" || !selected || selected->state() != RoomState::Occupied) return;
        try {
            makeDoorCard(session.db, doorLockSettings(session.devices), appDir(), selected->room, roomMenuDoorCard(),
                         session.account.code);
        } catch (const DbError& e) {
            showFailure(e, kChangeFailed);
        }
    };
    registry.add(card);

    registry.provideWindow<DoorCardRequest>([&session](const DoorCardRequest& request) {
        if (!request.selected) return;
        try {
            makeDoorCard(session.db, doorLockSettings(session.devices), appDir(), request.selected->room,
                         roomMenuDoorCard(), session.account.code);
        } catch (const DbError& e) {
            showFailure(e, kChangeFailed);
        }
    });
}

checkin::CheckInDevices stationDevices(const Session& session)
{
    // The values are matched by position: reader, scanner, lock settings, program folder.
    return {systemIdCardReader(), systemIdCardScanner(), doorLockSettings(session.devices), appDir()};
}

} // namespace lume::desk

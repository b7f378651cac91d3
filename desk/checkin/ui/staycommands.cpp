// Offers the stay windows and commands to the board.
#include "desk/checkin/ui/staycommands.h"

#include <QApplication>

#include "desk/domain/roommessages.h"
#include "desk/checkin/checkinrequests.h"
#include "desk/checkin/cancelcheckin.h"
#include "desk/checkin/staymoves.h"
#include "desk/checkin/ui/depositdialog.h"
#include "desk/checkin/ui/dialogparts.h"
#include "desk/checkin/ui/roomchangedialog.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

using namespace checkin;

namespace {
// Rooms changed: this board now, the other stations at their next refresh.
void roomsChanged(const DeskServices& services)
{
    services.refresh();
    services.changed();
}

// kfOpen.ini's PrintThct: any value other than "0" queues the kitchen notice.
bool kitchenNoticeOnMove()
{
    // The file is read at each call, so a changed setting counts from the next move on. A missing
    // entry falls back to "0", which means no notice.
    IniFile ini(appPath(QStringLiteral("kfOpen.ini")));
    return ini.readString(QStringLiteral("memory"), QStringLiteral("PrintThct"), QStringLiteral("0")).trimmed()
           != u"0";
}
} // namespace

// Registers one handler for each request type. The handlers run long after this returns and hold
// the session and the services by reference, so both must outlive the registry's use of them.
void registerStayCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    registry.provideWindow<DepositRequest>([&session, &services](const DepositRequest& request) {
        // The context is built when the request arrives, so the window works with the session as
        // it is then. The active window becomes its parent.
        showModal(new DepositDialog(checkInContext(session), request.room, services, QApplication::activeWindow()),
                  services.openWindow);
    });

    registry.provideWindow<RoomChangeRequest>([&session, &services](const RoomChangeRequest& request) {
        showModal(new RoomChangeDialog(checkInContext(session), request.room, services, QApplication::activeWindow()),
                  services.openWindow);
    });

    registry.provideWindow<CancelCheckInRequest>(
        [&session, &services](const CancelCheckInRequest& request) {
            // Nothing selected ends this request silently, whereas the make-available request
            // below tells the user.
            if (!request.selected) return;
            const QString room = request.selected->room;
            const Outcome o = cancelCheckIn(checkInContext(session), room);
            if (!o.ok) {
                // There is no window with fields here, so null is passed and just the message is
                // shown.
                tellOutcome(nullptr, o);
                return;
            }
            showInfo(checkInCancelledMessage(room));
            roomsChanged(services);
        });

    registry.provideWindow<MakeAvailableRequest>(
        [&session, &services](const MakeAvailableRequest& request) {
            if (!request.selected) {
                showInfo(roomMsg::NoRoom);
                return;
            }
            const QString room = request.selected->room;
            // The guard spans check, question and change. A database error in any of them shows a
            // box and skips the refresh at the end.
            runGuarded([&] {
                // Checked before asking, so the user is not asked to confirm something that will
                // be refused. Answering no leaves the action at once, without a refresh.
                Outcome o = checkMakeAvailable(session.db, room);
                if (o.ok) {
                    if (!askYesNo(QStringLiteral("确定将此房间变为可供状态吗？"), QStringLiteral("提示信息")))
                        return;
                    o = makeAvailable(session.db, room);
                }
                if (!o.ok) tellOutcome(nullptr, o);
                // Runs after a refusal as well as after a success, so the board then shows the
                // room's present state.
                roomsChanged(services);
            });
        });

    registry.provideWindow<MoveStayRequest>([&session, &services](const MoveStayRequest& request) {
        // Both rooms come with the request, so the board's selection plays no part. The kitchen
        // setting is read just before the move and handed in with it.
        const Outcome o = moveStay(checkInContext(session), request.from, request.to, kitchenNoticeOnMove());
        if (!o.ok) {
            tellOutcome(nullptr, o);
            return;
        }
        roomsChanged(services);
    });
}

} // namespace lume::desk

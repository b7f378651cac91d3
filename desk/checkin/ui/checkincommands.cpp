// Offers the check-in area's windows to the board: the booked guest's arrival,
// which hands its rooms to the check-in window, and the check-in window.
#include "desk/checkin/ui/checkincommands.h"

#include <QApplication>
#include <QDialog>
#include <memory>

#include "desk/checkin/checkinrequests.h"
#include "desk/checkin/arrival.h"
#include "desk/checkin/ui/bookedguestdialog.h"
#include "desk/checkin/ui/checkinwindow.h"
#include "desk/checkin/ui/doorcardcommands.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

using namespace checkin;

namespace {
// What the booked guest's "继续" hands to the next check-in window.
struct Arrival {
    // Carried from one booked-guest dialog to the next, and emptied once a check-in window has
    // closed.
    QList<ArrivalRoom> rooms;
    // The slot's booking rows, read again after each 继续; an arrival without rooms has none.
    QList<BookingRow> booking;
};

} // namespace

// The three handlers share one Arrival: the first resets it, the booked guest's dialog fills it,
// and the check-in window uses it up.
void registerCheckInCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    // Each handler holds a copy of the pointer, so the state lives as long as the handlers do.
    auto arrival = std::make_shared<Arrival>();

    registry.provideWindow<EmptyBookedRoomLists>([arrival](const EmptyBookedRoomLists&) { *arrival = Arrival{}; });

    registry.provideWindow<BookedGuestRequest>([&session, &services, arrival](const BookedGuestRequest& request) {
        auto* dialog = new BookedGuestDialog(session.db, request, session.currentTimeSlotDate,
                                             session.currentTimeSlot, arrival->rooms, QApplication::activeWindow());
        bool proceed = false;
        QList<ArrivalRoom> rooms;
        // The results are copied while the dialog emits finished, so the dialog is not touched
        // after showModal. The captured references are locals, which relies on showModal returning
        // only once the dialog is done.
        QObject::connect(dialog, &QDialog::finished, dialog, [&, dialog] {
            proceed = dialog->proceed();
            rooms = dialog->rooms();
        });
        showModal(dialog, services.openWindow);
        // A cancelled dialog leaves the rooms of an earlier arrival in place.
        if (!proceed) return false;
        arrival->rooms = rooms;
        try {
            arrival->booking = arrival->rooms.isEmpty()
                                   ? QList<BookingRow>{}
                                   : bookingOfSlot(session.db, request.bookingNo, session.currentTimeSlotDate,
                                                   session.currentTimeSlot);
        } catch (const DbError& e) {
            showFailure(e, kReadFailed);
            return false;
        }
        return true;
    });

    registry.provideWindow<CheckInRequest>([&session, &services, arrival](const CheckInRequest& request) {
        // Only a new check-in takes booked rooms. A modify, or an arrival without rooms, gets two
        // empty lists.
        const bool fromBooking = request.mode == CheckInMode::New && !arrival->rooms.isEmpty();
        auto* window = new CheckInWindow(checkInContext(session), request, services,
                                         fromBooking ? arrival->rooms : QList<ArrivalRoom>{},
                                         fromBooking ? arrival->booking : QList<BookingRow>{},
                                         QApplication::activeWindow());
        // Set before the window is shown, because its showEvent releases the scanner found in
        // these devices.
        window->setDevices(stationDevices(session));
        showModal(window, services.openWindow);
        // Emptied even when the window was cancelled. Clearing the rooms is enough, as fromBooking
        // then stays false and the booking rows are not passed on.
        arrival->rooms.clear();
    });
}

} // namespace lume::desk

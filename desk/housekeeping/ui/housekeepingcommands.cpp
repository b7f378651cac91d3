// Offers the housekeeping centre and the cleaning registration to the desk.
#include "desk/housekeeping/ui/housekeepingcommands.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "desk/domain/housekeepingrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/housekeeping/ui/housekeepingcentre.h"
#include "desk/housekeeping/ui/registerdialogs.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

namespace {

// Offers three ways into the housekeeping windows: a tool bar command and a HousekeepingRequest
// both end in openCentre, while a CleaningRequest builds a CleaningDialog directly. openCentre
// shows the centre first and asks the services for a refresh after showModal returns. The cleaning
// path copies the request's room and guest details into the dialog by field name before showing
// it.
void openCentre(Session& session, const DeskServices& services)
{
    showModal(new housekeeping::HousekeepingCentre(session, services, QApplication::activeWindow()),
              services.openWindow);
    // the main board shows what the centre changed once it closes
    services.refresh();
}

} // namespace

void registerHousekeepingCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    // the tool button, shown: the centre is reached from the tool bar too
    Command centre;
    centre.key = QStringLiteral("butfwzx");
    centre.caption = QStringLiteral("房务中心");
    centre.right = GuardedAction::HousekeepingCentre;
    centre.toolBarSlot = 7;
    centre.run = [&session, &services] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        openCentre(session, services);
        QApplication::restoreOverrideCursor();
    };
    registry.add(centre);

    registry.provideWindow<HousekeepingRequest>(
        [&session, &services](const HousekeepingRequest&) { openCentre(session, services); });
    registry.provideWindow<CleaningRequest>([&session, &services](const CleaningRequest& c) {
        auto* d = new housekeeping::CleaningDialog(session, QApplication::activeWindow());
        // The names must match those CleaningDialog gives its fields. Only lfjh is a visible
        // field; the other five are hidden labels that CleaningDialog::write reads back into the
        // entry, so the guest's details travel with the record unseen.
        const std::pair<const char*, QString> fields[] = {{"lfjh", c.room},     {"lxm", c.guestName},
                                                          {"lkhbh", c.guestNo}, {"lzjbh", c.idNumber},
                                                          {"lzjlx", c.idType},  {"ldh", c.phone}};
        for (const auto& [name, text] : fields) d->setValue(name, text);
        // The box already stands on its first item, 日常打扫, so only a departure cleaning needs a
        // choice. The text must equal an item exactly, or nothing stays selected.
        if (c.departureCleaning) d->setValue("elx", QStringLiteral("离店清理"));
        showModal(d, services.openWindow);
    });
}

} // namespace lume::desk

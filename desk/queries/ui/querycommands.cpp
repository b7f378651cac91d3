// Offers the query hub to the main window.
#include "desk/queries/ui/querycommands.h"

#include <QApplication>
#include <memory>

#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/queries/ui/consumptionwindows.h"
#include "desk/queries/ui/queryhub.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

void registerQueryCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    // The consumption list keeps its bill type and search texts for the run.
    auto kept = std::make_shared<queries::ConsumptionListChoices>();
    Command hub;
    hub.key = QStringLiteral("butcx");
    hub.caption = QStringLiteral("营业查询");
    hub.right = GuardedAction::Queries;
    hub.toolBarSlot = 3;
    hub.run = [&registry, &session, &services, kept] {
        showModal(new queries::QueryHub(session, services, registry, *kept, QApplication::activeWindow()),
                  services.openWindow);
    };
    registry.add(hub);
}

} // namespace lume::desk

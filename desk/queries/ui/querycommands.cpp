// Offers the query hub to the main window.
#include "desk/queries/ui/querycommands.h"

#include <QApplication>
#include <memory>

#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/domain/housekeepingrequests.h"
#include "desk/queries/ui/consumptionwindows.h"
#include "desk/queries/ui/nightauditwindows.h"
#include "desk/queries/ui/reminderwindows.h"
#include "desk/queries/ui/queryhub.h"
#include "foundation/base/clock.h"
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

    // The main window's 夜审报告 and 提醒管理, the reminder grid's double-click
    // and 进入提醒管理; the registry checks each command's right.
    registry.setRunner(QStringLiteral("mYsbg"), [&session, &services] {
        auto* w = new queries::NightAuditReportWindow(session, QApplication::activeWindow());
        const QDate today = Clock::today();
        w->setRange({today, QTime(0, 0), today, QTime(23, 59, 59)});
        showModal(w, services.openWindow);
    });
    registry.provideWindow<RemindersRequest>([&session, &services](const RemindersRequest& r) {
        auto* w = new queries::ReminderListWindow(session, QApplication::activeWindow());
        w->setRange({r.begin, QTime(0, 0), r.end, QTime(23, 59, 59)});
        showModal(w, services.openWindow);
    });
    registry.setRunner(QStringLiteral("mTxgl"), [&registry] {
        const QDate today = Clock::today();
        registry.openWindow(RemindersRequest{today, today});
    });
}

} // namespace lume::desk

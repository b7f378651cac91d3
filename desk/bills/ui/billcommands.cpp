// Offers the bills area's windows to the main window and to other areas.
#include "desk/bills/ui/billcommands.h"

#include <QApplication>
#include <QDateEdit>
#include <QTimeEdit>

#include "desk/domain/billrequests.h"
#include "desk/bills/ui/agreementunitswindow.h"
#include "desk/bills/ui/billswindow.h"
#include "desk/bills/ui/repaymentquerywindow.h"
#include "desk/bills/ui/unitstatisticswindow.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

void registerBillCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    registry.add(placedCommand(QStringLiteral("mZdgl"), QStringLiteral("账单管理"), GuardedAction::Bills,
                               {DeskMenu::Accounts, 7}, [&session, &services] {
                                   showModal(new BillsWindow(session, services, QApplication::activeWindow()),
                                             services.openWindow);
                               }));
    registry.add(placedCommand(QStringLiteral("butxydw"), QStringLiteral("协议单位"), GuardedAction::AgreementUnits,
                               {DeskMenu::None, 0, 2}, [&session, &services] {
                                   showModal(new AgreementUnitsWindow(session, services.openWindow,
                                                                      QApplication::activeWindow()),
                                             services.openWindow);
                               }));

    // The requester has tested its own right (the debt-bill list none, the
    // query hub its position); the window opens on today, or on the range
    // handed in and searched over it.
    registry.provideWindow<bills::RepaymentQueryRequest>([&session, &services](const bills::RepaymentQueryRequest& r) {
        auto* w = new RepaymentQueryWindow(session, QApplication::activeWindow());
        if (r.range) {
            w->period().setRange(*r.range);
            w->search();
        }
        showModal(w, services.openWindow);
    });
    registry.provideWindow<bills::UnitStatisticsRequest>([&session, &services](const bills::UnitStatisticsRequest& r) {
        auto* w = new UnitStatisticsWindow(session, QApplication::activeWindow());
        if (r.range) {
            w->period().setRange(*r.range);
            w->search();
        }
        showModal(w, services.openWindow);
    });
}

} // namespace lume::desk

// Offers the debt-bill list to the main menu, under both its items.
#include "desk/accounts/ui/accountcommands.h"

#include <QApplication>

#include "desk/accounts/ui/debtbillswindow.h"
#include "desk/bills/billrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

void registerAccountCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    const auto openList = [&registry, &session, &services] {
        auto* list = new DebtBillsWindow(session, services, QApplication::activeWindow());
        const CommandRegistry* r = &registry;
        if (r->hasWindow<bills::RepaymentQueryRequest>())
            list->setRepaymentQuery([r] { r->openWindow(bills::RepaymentQueryRequest{}); });
        showModal(list, services.openWindow);
    };
    registry.add(placedCommand(QStringLiteral("mGzdgl"), QStringLiteral("挂账单管理"), GuardedAction::DebtBills,
                               {DeskMenu::Accounts, 8}, openList));
    // the hidden item opens the same list under its own right
    registry.add(placedCommand(QStringLiteral("mTwjgl"), QStringLiteral("退未结管理"), GuardedAction::UnsettledRefunds,
                               {DeskMenu::Accounts, 9, -1, true}, openList));
}

} // namespace lume::desk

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
    Command debts;
    debts.key = QStringLiteral("mGzdgl");
    debts.caption = QStringLiteral("挂账单管理");
    debts.right = GuardedAction::DebtBills;
    debts.menu = DeskMenu::Accounts;
    debts.menuSlot = 8;
    debts.run = openList;
    registry.add(debts);

    // the hidden item opens the same list under its own right
    Command refunds;
    refunds.key = QStringLiteral("mTwjgl");
    refunds.caption = QStringLiteral("退未结管理");
    refunds.right = GuardedAction::UnsettledRefunds;
    refunds.menu = DeskMenu::Accounts;
    refunds.menuSlot = 9;
    refunds.hidden = true;
    refunds.run = openList;
    registry.add(refunds);
}

} // namespace lume::desk

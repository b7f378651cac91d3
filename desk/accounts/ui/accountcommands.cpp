// Offers the debt-bill list to the main menu.
#include "desk/accounts/ui/accountcommands.h"

#include <QApplication>

#include "desk/accounts/ui/debtbillswindow.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

void registerAccountCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    Command debts;
    debts.key = QStringLiteral("mGzdgl");
    debts.caption = QStringLiteral("挂账单管理");
    debts.right = GuardedAction::DebtBills;
    debts.menu = DeskMenu::Accounts;
    debts.menuSlot = 8;
    debts.run = [&session, &services] {
        showModal(new DebtBillsWindow(session, services, QApplication::activeWindow()), services.openWindow);
    };
    registry.add(debts);
}

} // namespace lume::desk

// Offers the debt-bill list (under both its items) and the member top-up to the main menu.
#include "desk/accounts/ui/accountcommands.h"

#include <QApplication>

#include "desk/accounts/ui/chainmonitorwindow.h"
#include "desk/accounts/ui/debtbillswindow.h"
#include "desk/accounts/ui/membertopupwindow.h"
#include "desk/domain/billrequests.h"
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
    // no right of its own: every cashier takes top-ups
    registry.add(placedCommand(QStringLiteral("mHycz"), QStringLiteral("会员卡充值"), std::nullopt, {DeskMenu::Accounts, 3},
                               [&session, &services] {
                                   // in a chain the window works on the head office's cards: not without it
                                   if (session.chain.on() && !reachHeadOffice(session)) return;
                                   showModal(new MemberTopUpWindow(session, services, QApplication::activeWindow()),
                                             services.openWindow);
                               }));
    // shown by the main window only in a chain; no right of its own
    registry.add(placedCommand(QStringLiteral("mLsjk"), QStringLiteral("连锁监控"), std::nullopt,
                               {DeskMenu::MenuBar, 1, -1, true}, [&session, &services] {
                                   showModal(new ChainMonitorWindow(session, QApplication::activeWindow()),
                                             services.openWindow);
                               }));
    // the hidden item opens the same list under its own right
    registry.add(placedCommand(QStringLiteral("mTwjgl"), QStringLiteral("退未结管理"), GuardedAction::UnsettledRefunds,
                               {DeskMenu::Accounts, 9, -1, true}, openList));
}

} // namespace lume::desk

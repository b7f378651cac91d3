// Offers the settlement area's windows to the board.
#include "desk/settlement/ui/settlementcommands.h"

#include <QApplication>

#include "desk/settlement/settlementrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/settlement/completion.h"
#include "desk/settlement/ui/settlementwindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

// Hands the board three windows by request type: a settlement run that returns the stays it
// settled, a yes-or-no test for extra charges, and the completion of a checkout. Completion with
// stays goes through completeCheckout, whose outcome decides whether the board refreshes, the
// checkout command runs or nothing happens. The lambdas keep references, so nothing is copied
// here.
void registerSettlementCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    registry.provideWindow<SettlementRequest>([&session, &services](const SettlementRequest& r) -> QStringList {
        auto* window = new SettlementWindow(session, services, r.room, QApplication::activeWindow());
        if (!window->loaded()) {
            delete window;
            return {};
        }
        QStringList stays;
        // Read as the window finishes, so the return needs no access to it afterwards. The list
        // stays empty if nothing was settled.
        QObject::connect(window, &QDialog::finished, window, [&stays, window] { stays = window->settledStays(); });
        showModal(window, services.openWindow);
        return stays;
    });
    registry.provideWindow<ExtraChargesCheck>(
        [&session](const ExtraChargesCheck& r) { return settlement::owesExtraCharges(session, r.room); });
    registry.provideWindow<CheckoutCompletion>([&registry, &session, &services](const CheckoutCompletion& c) {
        // No settled stays, as after a cancelled settlement: the board is refreshed and no
        // completion is attempted.
        if (c.stays.isEmpty()) {
            services.refresh();
            return;
        }
        switch (settlement::completeCheckout(session, c.extraCharges, c.stays)) {
        case settlement::CompletionOutcome::Completed:
        case settlement::CompletionOutcome::RoomFreed:
            services.refresh();
            break;
        case settlement::CompletionOutcome::NeedsCheckout:
            // what is still open goes through the checkout command, with its right
            registry.run(QStringLiteral("BtnJz"));
            break;
        case settlement::CompletionOutcome::Nothing:
        case settlement::CompletionOutcome::Failed:
            break;
        }
    });
}

} // namespace lume::desk

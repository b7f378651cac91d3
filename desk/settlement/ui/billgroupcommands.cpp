// Offers the merge, split, night-audit and hourly to whole-day commands.
#include "desk/settlement/ui/billgroupcommands.h"

#include <QApplication>
#include <QDialog>

#include "desk/settlement/settlementrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/settlement/nightaudit.h"
#include "desk/settlement/ui/hourlyconversionwindow.h"
#include "desk/settlement/ui/mergebillswindow.h"
#include "desk/settlement/ui/splitbillswindow.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/base/clock.h"

namespace lume::desk {

using namespace settlement;

namespace {

// The merge window, with the selected room when its tile shows "占用".
void openMerge(Session& session, const DeskServices& services, const std::optional<SelectedRoom>& selected)
{
    // The preset list stays empty when no room is selected or the room is in another state, so the
    // window then opens without a room filled in. QApplication::activeWindow() can be null, in
    // which case the window simply has no parent.
    QStringList preset;
    if (selected && selected->state() == RoomState::Occupied) preset << selected->room;
    showModal(new MergeBillsWindow(session, preset, QApplication::activeWindow()), services.openWindow);
}

// The key goes through QLatin1String and must stay plain ASCII, while the caption is decoded as
// UTF-8 because the captions are Chinese. Fields not set here, such as separatorBefore, keep their
// defaults until the caller changes them.
Command menuCommand(DeskMenu menu, int slot, const char* key, const char* caption, GuardedAction right,
                    std::function<void()> run)
{
    Command c;
    c.key = QLatin1String(key);
    c.caption = QString::fromUtf8(caption);
    c.right = right;
    c.menu = menu;
    c.menuSlot = slot;
    c.run = std::move(run);
    return c;
}

} // namespace

// Merge and split are registered as handlers for their request types, while the night audit and
// the hourly conversion are added as menu commands with a slot and a right. The handlers run long
// after this function has returned, so they capture only the references passed in and no local of
// this function.
void registerBillGroupCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    using Merge = MergeBillsRequest;
    using Split = SplitBillsRequest;

    registry.provideWindow<Merge>(
        [&session, &services](const Merge& request) { openMerge(session, services, request.selected); });

    registry.provideWindow<Split>([&session, &services](const Split& request) {
        auto* window = new SplitBillsWindow(session, QApplication::activeWindow());
        bool mergeNext = false;
        // The answer is copied out when the dialog finishes, so the code after showModal never has
        // to touch the window, which may be gone by then. The flag is a local captured by
        // reference, so this relies on showModal returning only after the dialog has finished.
        QObject::connect(window, &QDialog::finished, window, [&mergeNext, window] {
            mergeNext = window->mergeRequested();
        });
        // Merging starts only after the split window is done, so the two are never stacked. The
        // room selected in the session at that moment wins over the one carried by the request,
        // which is just the fallback.
        showModal(window, services.openWindow);
        // The merge window's own right, as from the tile menu.
        if (mergeNext && checkRight(session.account, GuardedAction::MergeBills))
            openMerge(session, services, session.selectedRoom() ? session.selectedRoom() : request.selected);
    });

    // Clock::today() is inside the lambda, so the audit gets the date on which the command is run,
    // not the date of registration.
    Command audit = menuCommand(DeskMenu::Accounts, 4, "mSdys", "手动夜审", GuardedAction::NightAudit,
                                [&session] { nightAuditCommand(session, Clock::today()); });
    // Set before the command is handed to the registry.
    audit.separatorBefore = true;
    registry.add(audit);
    registry.add(menuCommand(DeskMenu::Basic, 5, "mZdzqt", "钟点转全天", GuardedAction::HourlyToWholeDay,
                             [&session, &services] {
                                 showModal(new HourlyConversionWindow(session, services, QApplication::activeWindow()),
                                           services.openWindow);
                             }));
}

} // namespace lume::desk

// Offers the shift handover, takings and petty-cash windows to the desk.
#include "desk/cashdesk/ui/cashdeskcommands.h"

#include <QApplication>

#include "desk/cashdesk/ui/pettycashwindow.h"
#include "desk/cashdesk/ui/shifthandoverwindow.h"
#include "desk/cashdesk/ui/takingswindow.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

namespace {

// Builds the cash desk's commands and puts them into the registry, each holding a closure that
// opens its window. Registering opens nothing: a window is constructed when its command runs, with
// whichever window is active at that moment as its parent. The shift handover is registered twice,
// as a tool-bar command with F6 and as an accounts menu item, under different keys but with one
// caption and one right.
template <class Window>
std::function<void()> opener(Session& session, const DeskServices& services)
{
    // The captures are references, so each run reads the session as it stands then, not as it
    // stood at registration.
    return [&session, &services] {
        showModal(new Window(session, services, QApplication::activeWindow()), services.openWindow);
    };
}

Command accountsItem(const char* key, const QString& caption, GuardedAction right, int slot, std::function<void()> run)
{
    Command c;
    c.key = QLatin1String(key);
    c.caption = caption;
    c.right = right;
    c.menu = DeskMenu::Accounts;
    c.menuSlot = slot;
    c.run = std::move(run);
    return c;
}

} // namespace

void registerCashDeskCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    using cashdesk::PettyCashWindow;
    using cashdesk::ShiftHandoverWindow;
    using cashdesk::TakingsWindow;
    // Shared by both handover commands, so the tool bar and the menu cannot drift apart in
    // wording.
    const QString handover = QStringLiteral("交班管理");

    Command tool;
    tool.key = QStringLiteral("butjbgl");
    tool.caption = handover;
    tool.right = GuardedAction::ShiftHandover;
    tool.toolBarSlot = 5;
    tool.hotKeys = {{Qt::Key_F6, false}};
    tool.run = opener<ShiftHandoverWindow>(session, services);
    registry.add(tool);

    registry.add(accountsItem("mSjyyk", QStringLiteral("上交营业款"), GuardedAction::HandInTakings, 1,
                              opener<TakingsWindow>(session, services)));
    registry.add(accountsItem("mXfbyj", QStringLiteral("下放备用金"), GuardedAction::IssuePettyCash, 2,
                              opener<PettyCashWindow>(session, services)));
    registry.add(accountsItem("mJbgl", handover, GuardedAction::ShiftHandover, 6,
                              opener<ShiftHandoverWindow>(session, services)));
}

} // namespace lume::desk

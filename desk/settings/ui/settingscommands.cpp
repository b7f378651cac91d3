// Offers the settings window and the data maintenance to the main window.
#include "desk/settings/ui/settingscommands.h"

#include <QApplication>

#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/settings/ui/datamaintenancewindow.h"
#include "desk/settings/ui/settingswindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

// Registers three commands: two entries for the settings window, which share one lambda and differ
// in id and placement, and one for the data maintenance. No window exists until a command runs;
// each run builds a new one, parented to whichever window is active at that moment, and hands it
// to showModal with the services' openWindow. The lambdas hold the session and services by
// reference, so a run sees their state as it is then.
void registerSettingsCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    const auto openSettings = [&session, &services] {
        showModal(new settings::SettingsWindow(session, services, QApplication::activeWindow()), services.openWindow);
    };
    registry.add(placedCommand(QStringLiteral("butxtsz"), QStringLiteral("系统设置"), GuardedAction::Settings,
                               {DeskMenu::None, 0, 4}, openSettings));
    registry.add(placedCommand(QStringLiteral("mXtsz"), QStringLiteral("系统设置"), GuardedAction::Settings,
                               {DeskMenu::Maintenance, 4}, openSettings));
    registry.add(placedCommand(QStringLiteral("mSjcsh"), QStringLiteral("数据初始化"), GuardedAction::DataInitialisation,
                               {DeskMenu::Maintenance, 2}, [&session, &services] {
                                   showModal(new settings::DataMaintenanceWindow(
                                                 session, QApplication::activeWindow(), services),
                                             services.openWindow);
                               }));
}

} // namespace lume::desk

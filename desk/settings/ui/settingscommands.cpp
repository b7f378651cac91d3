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

void registerSettingsCommands(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    const auto openSettings = [&session, &services] {
        showModal(new settings::SettingsWindow(session, services, QApplication::activeWindow()), services.openWindow);
    };
    Command tool;
    tool.key = QStringLiteral("butxtsz");
    tool.caption = QStringLiteral("系统设置");
    tool.right = GuardedAction::Settings;
    tool.toolBarSlot = 4;
    tool.run = openSettings;
    registry.add(tool);

    Command menu;
    menu.key = QStringLiteral("mXtsz");
    menu.caption = QStringLiteral("系统设置");
    menu.right = GuardedAction::Settings;
    menu.menu = DeskMenu::Maintenance;
    menu.menuSlot = 4;
    menu.run = openSettings;
    registry.add(menu);

    Command maintenance;
    maintenance.key = QStringLiteral("mSjcsh");
    maintenance.caption = QStringLiteral("数据初始化");
    maintenance.right = GuardedAction::DataInitialisation;
    maintenance.menu = DeskMenu::Maintenance;
    maintenance.menuSlot = 2;
    maintenance.run = [&session, &services] {
        showModal(new settings::DataMaintenanceWindow(session, QApplication::activeWindow()), services.openWindow);
    };
    registry.add(maintenance);
}

} // namespace lume::desk

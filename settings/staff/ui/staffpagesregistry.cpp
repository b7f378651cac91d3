// The staff pages' registration.
#include "settings/staff/ui/staffpagesregistry.h"

#include "settings/staff/ui/businesspointspage.h"
#include "settings/staff/ui/staffpages.h"

namespace lume::settings {

// Hands the caller's `add` one factory for each of five page windows and builds nothing itself: a
// page comes into being when its factory is called with a session and a parent. Two windows share
// StaffPage and three share BusinessPointsPage, told apart by the flag or department the factory
// fixes.
void registerStaffPages(const std::function<void(const QString& window, StaffPageFactory)>& add)
{
    add(QStringLiteral("Tfyggl"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new StaffPage(s, false, parent);
    });
    add(QStringLiteral("Tfbmsz"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new StaffPage(s, true, parent);
    });
    add(QStringLiteral("Tfyydkf"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new BusinessPointsPage(s, Department::Rooms, parent);
    });
    add(QStringLiteral("Tfyyd"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new BusinessPointsPage(s, Department::Dining, parent);
    });
    add(QStringLiteral("Tfyydxy"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new BusinessPointsPage(s, Department::Recreation, parent);
    });
}

} // namespace lume::settings

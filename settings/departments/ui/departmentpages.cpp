// The department pages' registration.
#include "settings/departments/ui/departmentpages.h"

#include "settings/departments/ui/devicespage.h"
#include "settings/departments/ui/optionspage.h"
#include "settings/departments/ui/terminalspage.h"
#include "settings/listpages/referencelists.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

// Gives `add` one factory per page window, so a page is built only when its factory is called,
// with the session and parent passed at that moment. The lambdas capture the department or list by
// value, because the loop variables are gone by the time a factory runs.
void registerDepartmentPages(const std::function<void(const QString& window, DepartmentPageFactory)>& add)
{
    // The guest-room link is the one shown; the main window embeds the page
    // for the rooms' terminals.
    add(kTerminalsWindow, [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new TerminalsPage(s, Department::Rooms, parent);
    });
    // Each of the three departments gets two entries, six in all, keyed by the window name in its
    // page spec.
    for (Department d : {Department::Rooms, Department::Dining, Department::Recreation}) {
        add(optionsPage(d).window, [d](SettingsSession& s, QWidget* parent) -> QWidget* {
            return new OptionsPage(s, d, parent);
        });
        add(devicesPage(d).window, [d](SettingsSession& s, QWidget* parent) -> QWidget* {
            return new DevicesPage(s, d, parent);
        });
    }
    // One page class serves all five lists; the captured list picks the table and dialog name when
    // the factory runs.
    for (ReferenceList l : {ReferenceList::RoomChangeReasons, ReferenceList::GuestSources, ReferenceList::IdTypes,
                            ReferenceList::DishReturnReasons, ReferenceList::RecreationReturnReasons}) {
        add(referencePageWindow(l), [l](SettingsSession& s, QWidget* parent) -> QWidget* {
            return new ListPage(s, referenceTable(l), referenceDialogName(l), parent);
        });
    }
}

} // namespace lume::settings

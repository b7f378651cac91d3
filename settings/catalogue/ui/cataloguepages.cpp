// The catalogue pages by window name.
#include "settings/catalogue/ui/cataloguepages.h"

#include "settings/catalogue/ui/cataloguepage.h"
#include "settings/catalogue/ui/materialspage.h"
#include "settings/catalogue/ui/menuspage.h"
#include "settings/catalogue/ui/specialspage.h"
#include "settings/catalogue/ui/unitspage.h"

namespace lume::settings {

// Builds the list tying five window names to functions that make their pages. Building the list
// creates no widget: a page comes into being when its function is called with the session it works
// on and its parent widget, and calling the same function again makes a second page.
QList<std::pair<QString, PageMaker>> cataloguePages()
{
    return {
        {QStringLiteral("Tfcpzl"), [](SettingsSession& s, QWidget* p) -> QWidget* { return new CataloguePage(s, p); }},
        {QStringLiteral("Tfcpsz"), [](SettingsSession& s, QWidget* p) -> QWidget* { return new MenusPage(s, p); }},
        {QStringLiteral("Tftjsz"), [](SettingsSession& s, QWidget* p) -> QWidget* { return new SpecialsPage(s, p); }},
        {QStringLiteral("TFjjdw"), [](SettingsSession& s, QWidget* p) -> QWidget* { return new UnitsPage(s, p); }},
        {QStringLiteral("Tfwllx"), [](SettingsSession& s, QWidget* p) -> QWidget* { return new MaterialsPage(s, p); }},
    };
}

} // namespace lume::settings

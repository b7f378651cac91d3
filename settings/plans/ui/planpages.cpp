// The plan pages by window name.
#include "settings/plans/ui/planpages.h"

#include "settings/plans/ui/discountplanspage.h"
#include "settings/plans/ui/periodspage.h"

namespace lume::settings {

// Maps each plan window name to a maker that builds its page, for registerPages to hand to the
// main window. Three of the names share PeriodsPage and differ in the PeriodTable passed to it, so
// a wrong table here opens the wrong records under a valid name.
QList<std::pair<QString, PageMaker>> planPages()
{
    return {
        {QStringLiteral("Tfyhfa"), [](SettingsSession& s, QWidget* p) -> QWidget* { return new DiscountPlansPage(s, p); }},
        {QStringLiteral("Tfcdsz"),
         [](SettingsSession& s, QWidget* p) -> QWidget* { return new PeriodsPage(s, hotel::catalogue::PeriodTable::MealPeriods, p); }},
        {QStringLiteral("Tfbckf"),
         [](SettingsSession& s, QWidget* p) -> QWidget* { return new PeriodsPage(s, hotel::catalogue::PeriodTable::RoomShifts, p); }},
        {QStringLiteral("Tfbcxy"), [](SettingsSession& s, QWidget* p) -> QWidget* {
             return new PeriodsPage(s, hotel::catalogue::PeriodTable::RecreationShifts, p);
         }},
    };
}

} // namespace lume::settings

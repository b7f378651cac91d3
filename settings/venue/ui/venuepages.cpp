// The venue pages' registration.
#include "settings/venue/ui/venuepages.h"

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "settings/domain/settingssession.h"
#include "settings/venue/ui/billingplanspage.h"
#include "settings/venue/ui/cookingrequestspage.h"
#include "settings/venue/ui/kitchenspage.h"
#include "settings/venue/ui/productionplanspage.h"
#include "settings/venue/ui/venuelayoutpage.h"
#include "settings/venue/ui/servicefeespage.h"

namespace lume::settings {

// Pairs each page window name with a factory and passes the pairs one after another to `add`. No
// page is built here: a factory runs when the receiver calls it with a session and a parent. Three
// names share VenueLayoutPage and differ by department, and two share SupplyPage and differ by
// list. The last factory reads the database before it builds, because it embeds a dialog that
// takes its record ready loaded.
void registerVenuePages(const std::function<void(const QString& window, VenuePageFactory)>& add)
{
    add(QStringLiteral("Tfkfsz"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new VenueLayoutPage(s, Department::Rooms, parent);
    });
    add(QStringLiteral("Tfctsz"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new VenueLayoutPage(s, Department::Dining, parent);
    });
    add(QStringLiteral("Tfspsz"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new VenueLayoutPage(s, Department::Recreation, parent);
    });
    add(QStringLiteral("Tfjffs"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new BillingPlansPage(s, parent);
    });
    add(QStringLiteral("Tffwfsz"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new ServiceFeesPage(s, parent);
    });
    add(QStringLiteral("Tfzfyq"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new CookingRequestsPage(s, parent);
    });
    add(QStringLiteral("Tfcphc"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new SupplyPage(s, SupplyList::Kitchens, parent);
    });
    add(QStringLiteral("Tfck"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new SupplyPage(s, SupplyList::Warehouses, parent);
    });
    add(QStringLiteral("Tfcpfa"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new ProductionPlansPage(s, parent);
    });
    // The link embeds the plan dialog itself, on the first plan.
    add(QStringLiteral("Tfzjcpfa"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        ProductionPlan plan;
        EditMode mode = EditMode::Add;
        try {
            const ResultRows plans = productionPlanRows(s.db);
            // With plans stored, the dialog edits row 0 of the list; with none, the mode stays Add
            // and the plan is loaded for an empty code.
            if (!plans.isEmpty()) {
                mode = EditMode::Edit;
                plan = loadProductionPlan(s.db, plans.text(0, QStringLiteral("Cpfa_bh")));
            } else {
                plan = loadProductionPlan(s.db, QString());
            }
        } catch (const DbError& e) {
            // The error stops here, so after the notice the link still gets a widget to embed.
            showFailure(e, kReadFailed);
        }
        auto* d = new ProductionPlanDialog(s, mode, plan, parent);
        // Must come before the return: the dialog is handed over as a page inside `parent`, not
        // opened as a window.
        d->embedAsPage();
        return d;
    });
}

} // namespace lume::settings

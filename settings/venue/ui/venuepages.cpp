// The venue pages' registration.
#include "settings/venue/ui/venuepages.h"

#include "settings/venue/ui/billingplanspage.h"
#include "settings/venue/ui/roomlayoutpage.h"

namespace lume::settings {

void registerVenuePages(const std::function<void(const QString& window, VenuePageFactory)>& add)
{
    add(QStringLiteral("Tfkfsz"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new RoomLayoutPage(s, parent);
    });
    add(QStringLiteral("Tfjffs"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new BillingPlansPage(s, parent);
    });
}

} // namespace lume::settings

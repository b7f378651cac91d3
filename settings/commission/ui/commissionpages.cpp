// The commission page's registration.
#include "settings/commission/ui/commissionpages.h"

#include "settings/commission/ui/commissionpage.h"

namespace lume::settings {

// Hands the caller one entry: the commission window's name with a factory that builds a new
// CommissionPage for the given session and parent.
void registerCommissionPages(const std::function<void(const QString& window, CommissionPageFactory)>& add)
{
    add(kCommissionWindow, [](SettingsSession& s, QWidget* parent) -> QWidget* { return new CommissionPage(s, parent); });
}

} // namespace lume::settings

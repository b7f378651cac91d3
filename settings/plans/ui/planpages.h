// The plan pages the settings program's main window embeds, by window name.
#pragma once

#include "settings/catalogue/ui/cataloguepages.h"

namespace lume::settings {

// The discount plans (Tfyhfa), the meal periods (Tfcdsz) and the shifts (Tfbckf, Tfbcxy).
QList<std::pair<QString, PageMaker>> planPages();

} // namespace lume::settings

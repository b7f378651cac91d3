// The venue pages the settings program offers, by the page window each
// link of its group bar embeds.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lume::settings {

struct SettingsSession;

using VenuePageFactory = std::function<QWidget*(SettingsSession&, QWidget* parent)>;

// Hands every venue page (window name and factory) to `add`.
void registerVenuePages(const std::function<void(const QString& window, VenuePageFactory)>& add);

} // namespace lume::settings

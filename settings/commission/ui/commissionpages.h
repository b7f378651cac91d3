// The commission page the settings program offers, by its page window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lume::settings {

struct SettingsSession;

using CommissionPageFactory = std::function<QWidget*(SettingsSession&, QWidget* parent)>;
void registerCommissionPages(const std::function<void(const QString& window, CommissionPageFactory)>& add);

} // namespace lume::settings

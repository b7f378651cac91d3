// The staff, department and business-point pages the settings program
// offers, by page window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lume::settings {

struct SettingsSession;

using StaffPageFactory = std::function<QWidget*(SettingsSession&, QWidget* parent)>;
void registerStaffPages(const std::function<void(const QString& window, StaffPageFactory)>& add);

} // namespace lume::settings

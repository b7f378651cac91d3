// The department pages the settings program offers (handheld terminals,
// business options, devices) and the reference lists the desks offer, by
// the page window each link embeds.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lume::settings {

struct SettingsSession;

using DepartmentPageFactory = std::function<QWidget*(SettingsSession&, QWidget* parent)>;
void registerDepartmentPages(const std::function<void(const QString& window, DepartmentPageFactory)>& add);

} // namespace lume::settings

// The catalogue and plan pages the settings program's main window embeds,
// each by its window name.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

namespace lume::settings {

struct SettingsSession;

using PageMaker = std::function<QWidget*(SettingsSession&, QWidget* parent)>;

// The catalogue (Tfcpzl), menus (Tfcpsz), special prices (Tftjsz) and the
// pages added with them.
QList<std::pair<QString, PageMaker>> cataloguePages();

} // namespace lume::settings

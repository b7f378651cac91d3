// Pieces the guest-services windows share: their read-only list grids and
// the period presets of a find button.
#pragma once

#include <QSet>
#include <QStringList>
#include <functional>

#include "foundation/base/dateperiods.h"

class QTableWidget;
class QToolButton;
class QWidget;

namespace lume::desk {

// A read-only grid numbering its rows, whose focused row is drawn bold in
// white on teal.
QTableWidget* listGrid(const char* objectName, const QStringList& headers, QWidget* parent);

// Asks where to export (`chooser` given the offered name, else a save
// dialog filtered on `filter`) and writes every column and row of `grid`
// there as a spreadsheet; `numberColumns` hold numbers. The file written,
// empty when none was (a failure is shown).
QString exportGrid(QWidget* parent, const QTableWidget* grid, const std::function<QString(const QString&)>& chooser,
                   const QString& offered, const QString& filter, const QSet<int>& numberColumns = {});

// Gives `button` the menu of period presets ("今天" … "所有时间"); choosing
// one calls `apply` with it.
void addPresetMenu(QToolButton* button, const std::function<void(DatePreset)>& apply);

} // namespace lume::desk

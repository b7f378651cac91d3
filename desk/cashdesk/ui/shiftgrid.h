// The grids and operator box the cash-desk windows share: read-only grids
// whose focused row is drawn bold in white on teal, with rows numbered from
// 1, filled from a list of shown texts; the box of operators to pick.
#pragma once

#include <QStringList>

#include "desk/cashdesk/shiftlists.h"

class QComboBox;
class QTableWidget;
class QWidget;

namespace lume::desk::cashdesk {

QTableWidget* shiftGrid(const char* name, const QStringList& captions, QWidget* parent);
// Puts the list's rows into the grid (its captions stay).
void fillGrid(QTableWidget* grid, const ShiftList& list);
// A drop-down list of `codes`, none chosen.
QComboBox* operatorBox(const QStringList& codes, QWidget* parent);

} // namespace lume::desk::cashdesk

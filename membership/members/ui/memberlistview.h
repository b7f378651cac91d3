// The member list as the member window and the balance list show it: one
// shared model of rows, its 24 columns and the level tree both carry.
#pragma once

#include <QList>

#include "foundation/ui/rowsmodel.h"
#include "membership/members/memberlists.h"

class QTableView;
class QTreeWidget;
class QWidget;

namespace lume::membership {

QList<ColumnSpec> memberColumns();
// A read-only grid over `model`, whole rows selected.
QTableView* memberGrid(RowsModel& model, QWidget* parent);
// The level tree: "所有会员" with one child per level name, expanded.
void fillLevelTree(QTreeWidget* tree, const QList<Level>& levels);

} // namespace lume::membership

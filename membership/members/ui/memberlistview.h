// The member list as the member window and the balance list show it: one
// shared model of rows, its 24 columns and the level tree both carry.
#pragma once

#include <QList>

#include "foundation/ui/rowsmodel.h"
#include "membership/members/memberlists.h"

class QLabel;
class QTableView;
class QTreeWidget;
class QWidget;

namespace lume::membership {

QList<ColumnSpec> memberColumns();
// A read-only grid over `model`, whole rows selected.
QTableView* memberGrid(RowsModel& model, QWidget* parent);
// The footer of a member grid: "共" + rows + "条记录" and the sums of the
// balance, points, spend and visits, kept up with the model.
QLabel* memberFooter(RowsModel& model, QWidget* parent);
QString memberFooterText(const RowsModel& model);

// The level tree: "所有会员" with one child per level name, expanded.
void fillLevelTree(QTreeWidget* tree, const QList<Level>& levels);

} // namespace lume::membership

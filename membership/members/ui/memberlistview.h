// The member list as the member window and the balance list show it: one
// shared model of rows, its 24 columns and the level tree both carry.
#pragma once

#include <QList>
#include <functional>

#include "foundation/ui/rowsmodel.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"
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

// The printed member lists: the member list (RMhy), the balance statement
// (RMye) and the balance list in detail (RMye1), each over the member rows
// shown, with the operator as the variable cname.
enum class MemberReport { List, Balances, BalanceDetails };
report::ReportTemplate memberReportTemplate(MemberReport which);
report::ReportData memberReportData(const RowsModel& members, const QString& cname);
// Where a report goes (tests keep it); unset: the print preview.
using ReportShower = std::function<void(const report::ReportTemplate&, const report::ReportData&)>;
// Shows the report of the rows; nothing when there is none. False when nothing was shown.
bool printMembers(QWidget* parent, MemberReport which, RowsModel& members, const QString& cname,
                  const ReportShower& shower);

// The level tree: "所有会员" with one child per level name, expanded, as wide
// as its names; the level chosen stays chosen (by its code, renamed or not)
// when it is filled again, and the tree keeps its scroll.
void fillLevelTree(QTreeWidget* tree, const QList<Level>& levels);

} // namespace lume::membership

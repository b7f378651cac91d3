// Staff commissions under one plan: whole-bill commission per stay and item
// commission per unit or by amount, per employee, with the stays and lines
// behind an employee's totals.
#pragma once

#include <QList>
#include <QSqlDatabase>

#include "foundation/base/dateperiods.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

struct CommissionPlan {
    QString code;
    QString name;
};
QList<CommissionPlan> commissionPlans(const QSqlDatabase& db);

// Per employee matching `find` (anywhere in code or name) with a stay or line
// that earns: Ygxx_bh, Ygxx_lb, Ygxx_xm, YgTcJe_Total(_J, _C), and the
// whole-bill (_ZD…) and item (_CP…) parts, empty where the employee has none.
ResultRows commissionSummary(const QSqlDatabase& db, const QString& plan, const DayRange& range, const QString& find);
// The stays behind an employee's whole-bill commission.
ResultRows billCommissionDetail(const QSqlDatabase& db, const QString& plan, const DayRange& range,
                                const QString& employee);
// The lines behind an employee's item commission.
ResultRows itemCommissionDetail(const QSqlDatabase& db, const QString& plan, const DayRange& range,
                                const QString& employee);

} // namespace lume::desk::queries

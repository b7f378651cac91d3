// The debt-bill list's report: its own template (title "挂账单信息", the
// range, one row per bill, totals, the print time and the operator) and the
// data it prints.
#pragma once

#include <QList>
#include <QString>

#include "desk/accounts/debtlist.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"

namespace lume::desk {

report::ReportTemplate debtListTemplate();

// `from`/`to` as the search panel shows them; `operatorText` "code | name".
report::ReportData debtListData(const QList<accounts::DebtBillRow>& rows, const QString& from, const QString& to,
                                const QString& operatorText);

} // namespace lume::desk

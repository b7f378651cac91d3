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

// One column of a printed list: its caption, the data set's field ("#line"
// the row number), its width in mm, whether it is an amount and summed.
struct ListReportColumn {
    const char* caption;
    const char* field;
    double width;
    bool amount;
    bool summed;
};

// A list on A4 landscape: the title, the range as date1/date2, one row per
// record with the amounts' totals, the print time and cname.
report::ReportTemplate listReportTemplate(const QString& title, const QList<ListReportColumn>& columns);

report::ReportTemplate debtListTemplate();

// `from`/`to` as the search panel shows them; `operatorText` "code | name".
report::ReportData debtListData(const QList<accounts::DebtBillRow>& rows, const QString& from, const QString& to,
                                const QString& operatorText);

} // namespace lume::desk

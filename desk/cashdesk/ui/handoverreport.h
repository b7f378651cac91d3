// The handover report: the shift's takings per payment method under the
// operator handing over, the next operator and the duty period, with the
// total and the print time.
#pragma once

#include <QList>
#include <QString>

#include "desk/cashdesk/shiftmoney.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"

namespace lume::desk::cashdesk {

report::ReportTemplate handoverReportTemplate();

// The variables czy (operator code), dbr (handing over), jbr (taking over),
// jdsj (the duty period) and the takings as the data set.
report::ReportData handoverReportData(const QString& operatorCode, const QString& nextOperator,
                                      const QString& period, const QList<MethodMoney>& takings);

} // namespace lume::desk::cashdesk

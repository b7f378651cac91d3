// The catalogue's item list as the "打印" button prints it: a title, column
// headings and one line per item of the list, with the printing date.
#pragma once

#include "foundation/db/resultrows.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"

namespace lume::settings {

report::ReportTemplate itemsReportTemplate();
// The rows of the item list as the report's data set.
report::ReportData itemsReportData(const ResultRows& items);

} // namespace lume::settings

// Exports what a table view shows into an .xlsx spreadsheet.
#pragma once

#include "foundation/report/spreadsheetexport.h"

class QTableView;

namespace lume::report {

// The view's visible columns, in the order they are shown, and its visible
// rows. `numberColumns` are model column indexes (see exportSpreadsheet).
SpreadsheetResult exportTableView(const QString& fileName, const QTableView& view,
                                  const QSet<int>& numberColumns = {});

} // namespace lume::report

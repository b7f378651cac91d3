// Visible columns and rows of a table view, handed to the spreadsheet exporter.
#include "foundation/report/gridexport.h"

#include <QHeaderView>
#include <QTableView>

namespace lume::report {

// Translates what the view shows into lists of model column and row indexes and leaves the writing
// to exportModel; a view without a model fails before that.
SpreadsheetResult exportTableView(const QString& fileName, const QTableView& view, const QSet<int>& numberColumns)
{
    const QAbstractItemModel* model = view.model();
    if (!model) return {false, xlsxFileName(fileName), QStringLiteral("the grid has no data")};
    const QHeaderView* header = view.horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        // If logical columns 0, 1, 2 are shown as 2, 0, 1, the list becomes 2, 0, 1.
        const int logical = header->logicalIndex(visual);
        if (!view.isColumnHidden(logical)) columns.append(logical);
    }
    QList<int> rows;
    for (int r = 0; r < model->rowCount(); ++r)
        if (!view.isRowHidden(r)) rows.append(r);
    return exportModel(fileName, *model, columns, numberColumns, rows);
}

} // namespace lume::report

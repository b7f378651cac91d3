// The cells of an .xlsx file's first sheet, read back for tests of exports.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace lume::test {

// Rows of cells, from the first row: a text cell as QString, a number as
// double, an empty cell as an invalid QVariant. Trailing empty cells of a row
// are left out. Empty when the file cannot be read.
QList<QVariantList> xlsxSheetCells(const QString& path);
// The number format of a cell (such as "0.00"), empty for the general one;
// `cell` as the sheet names it ("E2").
QString xlsxNumberFormat(const QString& path, const QString& cell);

} // namespace lume::test

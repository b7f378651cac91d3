// Exports a grid's rows into an .xlsx spreadsheet (libxlsxwriter).
//
// Numbers go in as numbers, texts as texts: a value whose type is a number
// (int, double, ...) is a number; a text is a text, except in the columns
// named as number columns, where a decimal text ("12.50", as amounts come from
// the database) is written as a number showing the same decimals. Codes such
// as "0101" stay texts unless their column is named.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QAbstractItemModel;

namespace lume::report {

struct SpreadsheetResult {
    bool ok = false;
    QString path;    // the file written
    QString error;   // why not, when !ok
};

// The name an .xlsx file gets from the name offered for a spreadsheet: the
// stem stays, the suffix becomes .xlsx ("挂账单信息.xls" -> "挂账单信息.xlsx").
QString xlsxFileName(const QString& offered);

// One sheet: a bold header row, then the rows. The file is `xlsxFileName(fileName)`.
SpreadsheetResult exportSpreadsheet(const QString& fileName, const QStringList& headers,
                                    const QList<QVariantList>& rows, const QSet<int>& numberColumns = {});

// The model's columns in `columns` (model indexes, in that order) and the rows
// in `rows` (every row when not given), as the grid shows them (display role);
// `numberColumns` are model indexes too.
SpreadsheetResult exportModel(const QString& fileName, const QAbstractItemModel& model,
                              const QList<int>& columns, const QSet<int>& numberColumns = {},
                              std::optional<QList<int>> rows = std::nullopt);

} // namespace lume::report

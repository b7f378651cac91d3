// Writing .xlsx files with libxlsxwriter.
#include "foundation/report/spreadsheetexport.h"

#include "foundation/report/valueformat.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace lume::report {

namespace {

// A decimal text as the database writes one: no exponent, no grouping.
bool isDecimalText(const QString& text, int* decimals)
{
    // At most 15 digits before the point, near the limit of what a double holds exactly, and at
    // most 6 after it. "12.50" gives 2 decimals and "7" gives 0, while "1e5", "1,200.00" and ".5"
    // are refused.
    static const QRegularExpression decimal(QStringLiteral("^-?\\d{1,15}(\\.(\\d{1,6}))?$"));
    const auto m = decimal.match(text);
    if (!m.hasMatch()) return false;
    *decimals = int(m.capturedLength(2));
    return true;
}

// Goes by the stored type, not the content: a QString "12" is no number here, and neither is a
// bool.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A column's width in characters: CJK characters take two.
double textWidth(const QString& text)
{
    double w = 0;
    for (const QChar c : text) w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

// Owns the libxlsxwriter book and closes it once: through close(), which reports the error, or in
// the destructor when the export ends early. The formats it hands out belong to the book and must
// not be used after closing.
class Workbook {
public:
    explicit Workbook(const QString& path) : m_book(workbook_new(QFile::encodeName(path).constData())) {}
    ~Workbook()
    {
        // An unclosed book still owns its memory and temporary files.
        if (m_book) workbook_close(m_book);
    }
    lxw_workbook* get() const { return m_book; }
    lxw_error close()
    {
        // workbook_close writes the file and frees the book even when it fails, so the pointer is
        // cleared to keep the destructor from closing it again.
        lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        return e;
    }
    lxw_format* decimals(int places)
    {
        // Keeps one format per number of places, so a long column does not add one for every cell.
        // Two places give "0.00". The caller passes only places above 0.
        lxw_format*& f = m_decimalFormats[places];
        if (!f) {
            f = workbook_add_format(m_book);
            const QByteArray pattern = "0." + QByteArray(places, '0');
            format_set_num_format(f, pattern.constData());
        }
        return f;
    }

private:
    lxw_workbook* m_book;
    QHash<int, lxw_format*> m_decimalFormats;
};

} // namespace

QString xlsxFileName(const QString& offered)
{
    const QString suffix = QFileInfo(offered).suffix();
    if (suffix.compare(u"xlsx", Qt::CaseInsensitive) == 0) return offered;
    // Only xls is replaced. Another ending is taken as part of the name, so "2024.05" becomes
    // "2024.05.xlsx".
    if (suffix.compare(u"xls", Qt::CaseInsensitive) == 0) return offered.chopped(suffix.size()) + QStringLiteral("xlsx");
    return offered + QStringLiteral(".xlsx");
}

SpreadsheetResult exportSpreadsheet(const QString& fileName, const QStringList& headers,
                                    const QList<QVariantList>& rows, const QSet<int>& numberColumns)
{
    SpreadsheetResult result;
    result.path = xlsxFileName(fileName);
    Workbook book(result.path);
    // A path that cannot be written shows up later, as the error from book.close().
    if (!book.get()) {
        result.error = QStringLiteral("cannot create %1").arg(result.path);
        return result;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), nullptr);
    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);

    QList<double> widths(headers.size(), 0);
    for (int c = 0; c < headers.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers.at(c).toUtf8().constData(), bold);
        widths[c] = textWidth(headers.at(c));
    }
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList& row = rows.at(r);
        const lxw_row_t sheetRow = lxw_row_t(r + 1);
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            const lxw_col_t col = lxw_col_t(c);
            // A null leaves its cell empty and does not affect the column width.
            if (v.isNull()) continue;
            const QString text = plainText(v);
            int places = 0;
            // The stored type decides first, then the named columns. In a named column "12.50"
            // becomes 12.5 shown as 12.50, and "0101" becomes 101; elsewhere both stay texts.
            if (isNumberType(v)) {
                worksheet_write_number(sheet, sheetRow, col, v.toDouble(), nullptr);
            } else if (numberColumns.contains(c) && isDecimalText(text.trimmed(), &places)) {
                worksheet_write_number(sheet, sheetRow, col, text.trimmed().toDouble(),
                                       places > 0 ? book.decimals(places) : nullptr);
            } else {
                worksheet_write_string(sheet, sheetRow, col, text.toUtf8().constData(), nullptr);
            }
            // A row may be longer than the headers: its extra cells are written, but have no width
            // entry to update.
            if (c < widths.size()) widths[c] = qMax(widths[c], textWidth(text));
        }
    }
    // Two characters of padding, up to 60 in all: a longest text of 10 gives 12, and anything from
    // 58 up gives 60.
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMin(widths[c] + 2, 60.0), nullptr);

    // Must follow all the writes, and is called here rather than left to the destructor because
    // its result tells whether the file was written.
    const lxw_error e = book.close();
    result.ok = e == LXW_NO_ERROR;
    if (!result.ok) result.error = QStringLiteral("%1: %2").arg(result.path, QString::fromUtf8(lxw_strerror(e)));
    return result;
}

SpreadsheetResult exportModel(const QString& fileName, const QAbstractItemModel& model, const QList<int>& columns,
                              const QSet<int>& numberColumns, std::optional<QList<int>> rows)
{
    QStringList headers;
    QSet<int> numbers;
    for (int i = 0; i < columns.size(); ++i) {
        headers.append(model.headerData(columns.at(i), Qt::Horizontal, Qt::DisplayRole).toString());
        // exportSpreadsheet counts columns by position, so model indexes are translated: with
        // columns 3, 0, 5 and number column 5, the set holds 2.
        if (numberColumns.contains(columns.at(i))) numbers.insert(i);
    }
    // No list means every top-level row, while an empty list exports only the headers.
    if (!rows) {
        rows.emplace();
        for (int r = 0; r < model.rowCount(); ++r) rows->append(r);
    }
    QList<QVariantList> values;
    values.reserve(rows->size());
    for (int r : *rows) {
        QVariantList row;
        // The QVariant keeps its type, so a model that returns a double for display gets a number
        // cell without being named in numberColumns.
        for (int c : columns) row.append(model.data(model.index(r, c), Qt::DisplayRole));
        values.append(row);
    }
    return exportSpreadsheet(fileName, headers, values, numbers);
}

} // namespace lume::report

// A read-only model over the rows a query returned: named columns with their
// captions and formats, row numbers in the vertical header, sums per column.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

#include "foundation/base/money.h"
#include "foundation/db/pagedrows.h"
#include "foundation/db/resultrows.h"

namespace lume {

enum class ColumnFormat {
    Text,
    Amount,       // "0.00"; an empty value shows empty
    AmountOrZero, // "0.00"; an empty value shows "0.00"
    Quantity,     // the decimal without trailing zeros
    DateTime,     // "yyyy-MM-dd HH:mm:ss"
    Date,         // "yyyy-MM-dd"
    Percent,      // a percentage already scaled: "12.50%"
};

struct ColumnSpec {
    QString field;
    QString caption;
    ColumnFormat format = ColumnFormat::Text;
};

class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QList<ColumnSpec> columns = {}, QObject* parent = nullptr);

    // Replaces the columns (the rows stay, read by field name).
    void setColumns(QList<ColumnSpec> columns);
    const QList<ColumnSpec>& columns() const { return m_columns; }
    void setRows(ResultRows rows);
    // Shows a held read a page at a time as the view scrolls; the count and
    // the sums cover every row.
    void setHeldRows(HeldRows rows);
    // The same for a list read from the server a page at a time.
    void setPagedRows(PagedRows rows);
    // Replaces the rows taken so far (read again, some perhaps gone) and
    // keeps the rest of a held read to be taken as the view scrolls.
    void replaceTakenRows(ResultRows rows);
    // Runs a held read again and takes as many of its rows as were taken, so
    // the rows, the count and the sums all come from the new read; false
    // when the rows are not a held read that can be repeated. Throws DbError.
    bool readHeldAgain();
    void clear();
    // The rows taken so far (all of them unless held).
    const ResultRows& rows() const { return m_rows; }
    // Every row of the read, taken or not.
    int totalRows() const;
    // Takes the rest of a held read, for an export or a print.
    void fetchAll();
    // Takes every row and orders them by `column` the way its format reads
    // (numbers by value, dates by time, texts as texts; empty cells first),
    // rows of equal cells keeping their order.
    void sortRows(int column, bool descending);

    // Index of the column showing `field`, -1 when none does.
    int columnOf(const QString& field) const;
    // The raw value and the text shown of a cell.
    QVariant raw(int row, int column) const;
    QString text(int row, int column) const;
    Money total(int column) const;
    Money total(const QString& field) const { return total(columnOf(field)); }
    // Columns holding numbers (amounts, quantities), for the export.
    QSet<int> numberColumns() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void mapFields();
    void setPages(std::shared_ptr<const RowPages> pages);
    void takeMore(int count);

    QList<ColumnSpec> m_columns;
    QList<int> m_fieldIndex;   // per column, its field's index in m_rows, -1 when absent
    ResultRows m_rows;
    std::shared_ptr<const RowPages> m_held;   // the rest of a held or paged read
    int m_heldTaken = 0;   // rows of m_held taken into m_rows so far
    mutable QList<Money> m_heldTotals;   // per column, summed once per held read
};

// Shows one row per record: `values(record)` gives its values in the order
// of the model's columns (amounts as Money texts, days as QDate …).
template <class Record, class Values>
void setRecords(RowsModel& model, const QList<Record>& records, Values values)
{
    ResultRows rows;
    for (const ColumnSpec& c : model.columns()) rows.fields << c.field;
    rows.rows.reserve(records.size());
    for (const Record& r : records) rows.rows << QVariantList(values(r));
    model.setRows(std::move(rows));
}

// A value as a column of that format shows it.
QString formatValue(const QVariant& value, ColumnFormat format);

} // namespace lume

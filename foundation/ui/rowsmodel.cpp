// The read-only rows model.
#include "foundation/ui/rowsmodel.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

namespace lume {

// Turns query rows into table cells. Columns are matched to result fields by name in mapFields,
// and raw, text and data read through that map, so it is rebuilt inside a model reset whenever
// columns or rows are replaced. Rows arrive whole through setRows, or as pages kept in m_held,
// from which takeMore appends to m_rows as the view scrolls. Sorting first drains those pages,
// while total can have them summed without taking their rows.
QString formatValue(const QVariant& value, ColumnFormat format)
{
    const bool empty = !value.isValid() || value.isNull() || value.toString().isEmpty();
    switch (format) {
    case ColumnFormat::Text:
        // QVariant's own conversion would give the ISO form with a "T" between date and time, so
        // dates in a text column are spelled out here.
        if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (value.typeId() == QMetaType::QDate) return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return value.toString();
    case ColumnFormat::Amount: return empty ? QString() : Money::fromVariant(value).toString();
    case ColumnFormat::AmountOrZero: return Money::fromVariant(value).toString();
    case ColumnFormat::Percent: return (empty ? Money() : Money::fromVariant(value)).toString() + u'%';
    case ColumnFormat::Quantity: {
        if (empty) return QString();
        QString t = value.toString();
        // Only a text with a decimal point is trimmed: "12.500" becomes "12.5" and "3.000" becomes
        // "3." and then "3", but "100" must keep its zeros.
        if (t.contains(u'.')) {
            while (t.endsWith(u'0')) t.chop(1);
            if (t.endsWith(u'.')) t.chop(1);
        }
        return t;
    }
    case ColumnFormat::DateTime:
        return empty ? QString() : value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ColumnFormat::Date: return empty ? QString() : value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    return value.toString();
}

RowsModel::RowsModel(QList<ColumnSpec> columns, QObject* parent) : QAbstractTableModel(parent), m_columns(std::move(columns))
{
    mapFields();
}

void RowsModel::setColumns(QList<ColumnSpec> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    mapFields();
    endResetModel();
}

void RowsModel::setRows(ResultRows rows)
{
    beginResetModel();
    // Without pages canFetchMore is false, so total adds up m_rows and never reads sums cached
    // from an earlier held read.
    m_held.reset();
    m_heldTaken = 0;
    m_rows = std::move(rows);
    mapFields();
    endResetModel();
}

// Leaves m_heldTaken alone, so the next page still starts where the old rows ended. With 200 rows
// taken of 500 and 198 given back, totalRows is 198 + 300 = 498.
void RowsModel::replaceTakenRows(ResultRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    mapFields();
    endResetModel();
}

bool RowsModel::readHeldAgain()
{
    if (!m_held) return false;
    // Runs before the reset begins, so a read that throws or cannot be repeated leaves the model
    // as it was.
    std::shared_ptr<const RowPages> again = m_held->readAgain();
    if (!again) return false;
    const int taken = qMax(int(m_rows.size()), int(RowPages::kPage));
    beginResetModel();
    m_held = std::move(again);
    m_heldTotals.clear();
    m_rows = {};
    m_rows.fields = m_held->fields();
    m_rows.rows = m_held->rows(0, taken);
    m_heldTaken = int(m_rows.size());
    mapFields();
    endResetModel();
    return true;
}

void RowsModel::setHeldRows(HeldRows rows) { setPages(std::make_shared<HeldRows>(std::move(rows))); }

void RowsModel::setPagedRows(PagedRows rows) { setPages(std::make_shared<PagedRows>(std::move(rows))); }

void RowsModel::setPages(std::shared_ptr<const RowPages> pages)
{
    beginResetModel();
    m_held = std::move(pages);
    m_heldTotals.clear();
    m_rows = {};
    m_rows.fields = m_held->fields();
    m_rows.rows = m_held->rows(0, RowPages::kPage);
    m_heldTaken = int(m_rows.size());
    mapFields();
    endResetModel();
}

int RowsModel::totalRows() const
{
    // Counts the rows shown plus those not yet taken; the clamp keeps a source reporting fewer
    // rows than were taken from lowering the count.
    return int(m_rows.size()) + (m_held ? qMax(0, m_held->size() - m_heldTaken) : 0);
}

bool RowsModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_held && m_held->hasMore(m_heldTaken);
}

// Needs m_held set, which both callers ensure through canFetchMore. The rows are read before the
// insert is announced, because their number has to be known by then.
void RowsModel::takeMore(int count)
{
    const QList<QVariantList> more = m_held->rows(m_heldTaken, count);
    if (more.isEmpty()) {
        m_held.reset();   // the reply is gone, or the list ended short: keep what was taken
        m_heldTaken = 0;
        return;
    }
    m_heldTaken += int(more.size());
    // The last index is inclusive: 50 rows added to 200 are 200 to 249. Positions come from
    // m_rows, not m_heldTaken, as the two differ after replaceTakenRows.
    beginInsertRows({}, m_rows.size(), m_rows.size() + int(more.size()) - 1);
    m_rows.rows << more;
    endInsertRows();
}

void RowsModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent)) takeMore(RowPages::kPage);
}

// Each pass either advances m_heldTaken or drops m_held, so the loop ends even when the source
// runs short. Asking for at least a page covers a reported size that is too low.
void RowsModel::fetchAll()
{
    // the rest in one read where the source allows it
    while (canFetchMore({})) takeMore(qMax(int(RowPages::kPage), m_held->size() - m_heldTaken));
}

namespace {

// A cell's place in its column's order: empty and unreadable cells first,
// then by value.
struct SortKey {
    bool has = false;
    double number = 0;
    QDateTime time;
    QString text;
};

SortKey sortKey(const QVariant& v, ColumnFormat format)
{
    SortKey k;
    const bool empty = !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
    switch (format) {
    case ColumnFormat::Amount:
    case ColumnFormat::AmountOrZero:
    case ColumnFormat::Percent:
    case ColumnFormat::Quantity:
        // numeric columns arrive as exact decimal texts
        k.number = v.toString().trimmed().toDouble(&k.has);
        k.has = k.has && !empty;
        if (!k.has && format == ColumnFormat::AmountOrZero) k.has = true;   // shown as 0.00
        break;
    case ColumnFormat::DateTime:
    case ColumnFormat::Date:
        // A plain date counts as the start of its day, so dates and date-times in one column
        // compare on the same scale.
        k.time = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        k.has = !empty && k.time.isValid();
        break;
    case ColumnFormat::Text:
        k.text = formatValue(v, format);
        // An empty text needs no special case, as it is already less than any other text.
        k.has = true;
        break;
    }
    return k;
}

bool keyLess(const SortKey& a, const SortKey& b, ColumnFormat format)
{
    if (a.has != b.has) return !a.has;
    // Two cells without a value are equal; the stable sort needs false in both directions to keep
    // their order.
    if (!a.has) return false;
    switch (format) {
    case ColumnFormat::DateTime:
    case ColumnFormat::Date:
        return a.time < b.time;
    case ColumnFormat::Text:
        return a.text < b.text;
    default:
        return a.number < b.number;
    }
}

} // namespace

void RowsModel::sortRows(int column, bool descending)
{
    if (column < 0 || column >= m_columns.size()) return;
    fetchAll();
    const int field = m_fieldIndex.value(column, -1);
    if (field < 0) return;
    const ColumnFormat format = m_columns[column].format;
    // Each cell's key once, then one comparison for the whole column.
    QList<QPair<SortKey, int>> keyed;
    keyed.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) keyed.append({sortKey(m_rows.rows[r].value(field), format), r});
    // Descending swaps the arguments instead of negating the result, so equal rows keep their
    // order both ways. It also puts cells without a value last.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return descending ? keyLess(b.first, a.first, format) : keyLess(a.first, b.first, format);
    });
    ResultRows sorted;
    sorted.fields = m_rows.fields;
    sorted.rows.reserve(m_rows.size());
    for (const auto& k : keyed) sorted.rows << m_rows.rows[k.second];
    // The pages are used up by now, so letting setRows drop them loses no rows, but readHeldAgain
    // returns false until new pages are set.
    setRows(std::move(sorted));
}

void RowsModel::clear() { setRows({}); }

void RowsModel::mapFields()
{
    m_fieldIndex.clear();
    for (const ColumnSpec& c : m_columns) m_fieldIndex << m_rows.column(c.field);
}

int RowsModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant RowsModel::raw(int row, int column) const
{
    if (column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0) return {};
    if (row < 0 || row >= m_rows.size()) return {};
    // A row shorter than the field list gives an invalid QVariant here instead of an out-of-range
    // access.
    return m_rows.rows[row].value(m_fieldIndex[column]);
}

QString RowsModel::text(int row, int column) const
{
    if (column < 0 || column >= m_columns.size()) return {};
    return formatValue(raw(row, column), m_columns[column].format);
}

Money RowsModel::total(int column) const
{
    // Rows still waiting in m_held would be missing from a sum over m_rows, so the source adds
    // them up. Columns that are not numbers pass an empty name, keeping the results in step with
    // the column indexes.
    if (canFetchMore({}) && column >= 0 && column < m_columns.size()) {
        // every number column at once: a footer asks for each in turn
        if (m_heldTotals.isEmpty()) {
            QStringList fields;
            const QSet<int> numbers = numberColumns();
            for (int c = 0; c < m_columns.size(); ++c) fields << (numbers.contains(c) ? m_columns[c].field : QString());
            m_heldTotals = m_held->totals(fields);
        }
        return m_heldTotals.value(column);
    }
    Money sum;
    for (int r = 0; r < m_rows.size(); ++r) sum += Money::fromVariant(raw(r, column));
    return sum;
}

// Percent is left out, although it is aligned and sorted as a number.
QSet<int> RowsModel::numberColumns() const
{
    QSet<int> out;
    for (int i = 0; i < m_columns.size(); ++i) {
        const ColumnFormat f = m_columns[i].format;
        if (f == ColumnFormat::Amount || f == ColumnFormat::AmountOrZero || f == ColumnFormat::Quantity) out << i;
    }
    return out;
}

int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }
int RowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return text(index.row(), index.column());
    if (role == Qt::UserRole) return raw(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const ColumnFormat f = m_columns[index.column()].format;
        const bool number = f == ColumnFormat::Amount || f == ColumnFormat::AmountOrZero || f == ColumnFormat::Quantity
                            || f == ColumnFormat::Percent;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    // The number is the row's present position, counted from 1, so it does not travel with a
    // record when the rows are sorted.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= m_columns.size()) return {};
    return m_columns[section].caption;
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace lume

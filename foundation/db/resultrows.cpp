// Reading a query's rows into ResultRows.
#include "foundation/db/resultrows.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "foundation/db/datacontrol.h"
#include "foundation/db/replytext.h"

namespace lume {

namespace {

// Index of a field without regard to case, -1 when absent.
int fieldIndex(const QStringList& fields, const QString& field)
{
    // Where names differ only in case, the first one wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The query's current row; a NULL stays empty, whatever type the driver gives it.
QVariantList currentRow(const QSqlQuery& q, int columns)
{
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) row << (q.isNull(i) ? QVariant() : q.value(i));
    return row;
}

} // namespace

int ResultRows::column(const QString& field) const { return fieldIndex(fields, field); }

QVariant ResultRows::value(int row, const QString& field) const
{
    const int c = column(field);
    // An unknown field or a row out of range gives an invalid QVariant, not an error.
    if (c < 0 || row < 0 || row >= rows.size()) return {};
    return rows[row].value(c);
}

Money ResultRows::total(const QString& field) const
{
    Money sum;
    const int c = column(field);
    if (c < 0) return sum;
    for (const QVariantList& r : rows) sum += Money::fromVariant(r.value(c));
    return sum;
}

ResultRows readRows(const QSqlDatabase& db, const QString& sql, const QStringList& values)
{
    QSqlQuery q = newQuery(db);
    // Must be set before the statement runs; the rows are read once, in order, and copied out.
    q.setForwardOnly(true);
    mustOpen(q, sql, values);
    ResultRows out;
    // Taken before the first row, so the field names are there even when the read returns none.
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) out.fields << rec.fieldName(i);
    while (q.next()) out.rows << currentRow(q, rec.count());
    return out;
}

HeldRows::HeldRows(const QSqlDatabase& db, const QString& sql, const QStringList& values)
    : m_query(std::make_shared<QSqlQuery>(newQuery(db))), m_db(db), m_sql(sql), m_values(values)
{
    // not forward-only: the reply comes whole and stays seekable
    mustOpen(*m_query, sql, values);
    const QSqlRecord rec = m_query->record();
    for (int i = 0; i < rec.count(); ++i) m_fields << rec.fieldName(i);
    // A size the driver cannot tell (-1) becomes 0, an empty list.
    m_size = qMax(0, m_query->size());
}

QList<QVariantList> HeldRows::rows(int from, int count) const
{
    QList<QVariantList> out;
    if (!m_query) return out;
    // The end is cut to the rows held: of 1200 rows, from 1000 with count 500 ends at 1200 and
    // gives 200 rows. A negative count gives none.
    const int end = qMin(m_size, from + qMax(0, count));
    out.reserve(qMax(0, end - from));
    // Moves the cursor of the query that copies of this object share, so each row is sought by
    // number and no position is kept between calls.
    for (int r = qMax(0, from); r < end && m_query->seek(r); ++r) out << currentRow(*m_query, int(m_fields.size()));
    return out;
}

std::shared_ptr<const RowPages> HeldRows::readAgain() const
{
    if (!m_query) return nullptr;
    // Runs the statement anew in an object with its own query; the rows held here stay as they
    // were.
    return std::make_shared<HeldRows>(m_db, m_sql, m_values);
}

ResultRows RowPages::all() const
{
    ResultRows out;
    out.fields = fields();
    // Asks for all the counted rows that remain at once, but at least kPage, since a source may
    // hold more rows than it counted.
    for (int from = 0; hasMore(from);) {
        QList<QVariantList> page = rows(from, qMax(kPage, size() - from));
        // hasMore may only mean that rows could follow: a PagedRows of exactly 500 rows still says
        // yes after 500, and the next page comes back empty. `from` would not advance on such a
        // page, so the loop stops.
        if (page.isEmpty()) break;
        from += int(page.size());
        out.rows << std::move(page);
    }
    return out;
}

QList<Money> HeldRows::totals(const QStringList& fields) const
{
    // One sum per asked field, in the order asked; an absent field keeps its place with an
    // untouched sum.
    QList<Money> sums(fields.size());
    QList<int> columns;
    for (const QString& f : fields) columns << fieldIndex(m_fields, f);
    if (!m_query) return sums;
    // The exact decimal texts, straight from the server's reply where it is
    // at hand: no QVariant per cell.
    const ReplyText reply(*m_query);
    for (int r = 0; r < reply.size(); ++r)
        for (int i = 0; i < columns.size(); ++i) {
            // A NULL adds nothing to its sum.
            if (columns[i] < 0 || reply.isNull(r, columns[i])) continue;
            const QString text = reply.text(r, columns[i]);
            bool ok = false;
            const Money m = Money::parse(text, &ok);
            // A text that Money::parse does not accept goes through Money::fromVariant instead.
            sums[i] += ok ? m : Money::fromVariant(text);
        }
    return sums;
}

} // namespace lume

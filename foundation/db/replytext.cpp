// Reading a PostgreSQL reply's cells as text.
#include "foundation/db/replytext.h"

#include <QSqlRecord>
#include <QSqlResult>

#include <cstring>

#include <libpq-fe.h>

namespace lume {

namespace {

// Takes the cells of a query that has run as text, from the libpq result when the driver hands it
// out and its row and column counts match the query's, else by seeking the query. The constructor
// makes that choice once, and the readers then go by whether m_reply is set. isNull holds the
// range check, so the readers call it before they touch libpq. When reading through the query it
// also moves the query to the row, which text relies on.
const PGresult* pgReply(const QSqlQuery& query)
{
    // the driver names the type by its struct's tag
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    const char* type = handle.isValid() ? handle.typeName() : nullptr;
    return type && (qstrcmp(type, "pg_result*") == 0 || qstrcmp(type, "PGresult*") == 0)
               ? *static_cast<PGresult* const*>(handle.constData())
               : nullptr;
}

} // namespace

ReplyText::ReplyText(QSqlQuery& query) : m_query(query)
{
    // A query that cannot tell its size reports -1; as 0, each row is out of range and reads as
    // NULL.
    m_size = qMax(0, query.size());
    m_columns = query.record().count();
    const PGresult* reply = query.isForwardOnly() ? nullptr : pgReply(query);
    // only a reply that holds every row, as the query counts them
    if (reply && PQntuples(reply) == m_size && PQnfields(reply) == m_columns) m_reply = reply;
}

bool ReplyText::isNull(int row, int column) const
{
    if (row < 0 || row >= m_size || column < 0 || column >= m_columns) return true;
    if (m_reply) return PQgetisnull(static_cast<const PGresult*>(m_reply), row, column);
    // The seek comes first because the query's isNull looks at its current row; a row that cannot
    // be reached counts as NULL.
    return !m_query.seek(row) || m_query.isNull(column);
}

QString ReplyText::text(int row, int column) const
{
    if (isNull(row, column)) return QString();
    if (m_reply) {
        const auto* reply = static_cast<const PGresult*>(m_reply);
        return QString::fromUtf8(PQgetvalue(reply, row, column), PQgetlength(reply, row, column));
    }
    // isNull above has already moved the query to `row`.
    return m_query.value(column).toString();
}

bool ReplyText::sameText(int row, int column, int other) const
{
    if (!m_reply) return text(row, column) == text(row, other) && isNull(row, column) == isNull(row, other);
    // libpq gives a NULL as a value of length 0, so without this step a NULL would equal an empty
    // text.
    if (isNull(row, column) || isNull(row, other)) return isNull(row, column) && isNull(row, other);
    const auto* reply = static_cast<const PGresult*>(m_reply);
    const int length = PQgetlength(reply, row, column);
    return length == PQgetlength(reply, row, other)
           && memcmp(PQgetvalue(reply, row, column), PQgetvalue(reply, row, other), size_t(length)) == 0;
}

QString ReplyText::repeatedText(int row, int column, int* value) const
{
    if (value) *value = -1;
    if (!m_reply || isNull(row, column)) return text(row, column);
    if (m_repeated.empty()) m_repeated.resize(size_t(m_columns));
    std::unique_ptr<Repeated>& made = m_repeated[size_t(column)];
    if (!made) {
        made = std::make_unique<Repeated>();
        made->table.fill(-1);
    }
    Repeated& r = *made;
    if (r.many) return text(row, column);
    const auto* reply = static_cast<const PGresult*>(m_reply);
    const char* bytes = PQgetvalue(reply, row, column);
    const int length = PQgetlength(reply, row, column);
    quint32 h = 2166136261u;   // FNV-1a
    for (int i = 0; i < length; ++i) h = (h ^ quint8(bytes[i])) * 16777619u;
    // The table's size is a power of two, so the mask wraps the probe: slot 511 is followed by
    // slot 0.
    const qsizetype mask = qsizetype(r.table.size()) - 1;
    // Ends without a counter: at most 256 of the 512 slots are ever filled, so a match or a free
    // slot is reached.
    for (qsizetype slot = h & mask;; slot = (slot + 1) & mask) {
        const qint16 at = r.table[slot];
        if (at < 0) {
            // at half the table a column is taken for one of unique texts
            if (r.values.size() >= qsizetype(r.table.size()) / 2) {
                // Reached at the 257th distinct text. The switch is final for the column: even a
                // text numbered earlier gives -1 from here on.
                r.many = true;
                return text(row, column);
            }
            const QString made = QString::fromUtf8(bytes, length);
            if (value) *value = int(r.values.size());
            r.table[slot] = qint16(r.values.size());
            r.values.append({QByteArray(bytes, length), made});
            return made;
        }
        const QByteArray& known = r.values[at].first;
        if (known.size() == length && memcmp(known.constData(), bytes, size_t(length)) == 0) {
            if (value) *value = at;
            return r.values[at].second;
        }
    }
}

} // namespace lume

// Reading a PostgreSQL reply's cells as text.
#include "foundation/db/replytext.h"

#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

namespace lume {

namespace {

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
    return !m_query.seek(row) || m_query.isNull(column);
}

QString ReplyText::text(int row, int column) const
{
    if (isNull(row, column)) return QString();
    if (m_reply) {
        const auto* reply = static_cast<const PGresult*>(m_reply);
        return QString::fromUtf8(PQgetvalue(reply, row, column), PQgetlength(reply, row, column));
    }
    return m_query.value(column).toString();
}

} // namespace lume

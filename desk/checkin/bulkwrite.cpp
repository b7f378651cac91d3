// Set-wise writes through arrays of texts.
#include "desk/checkin/bulkwrite.h"

#include "foundation/db/datacontrol.h"

namespace lume::desk::checkin {

QString textArrayLiteral(const QStringList& values)
{
    QString out = QStringLiteral("{");
    for (int i = 0; i < values.size(); ++i) {
        if (i) out += u',';
        const QString& v = values.at(i);
        if (v.isNull()) {
            out += QStringLiteral("NULL");
            continue;
        }
        QString e = v;
        e.replace(u'\\', QStringLiteral("\\\\"));
        e.replace(u'"', QStringLiteral("\\\""));
        out += u'"' + e + u'"';
    }
    return out + u'}';
}

void StatementRunner::exec(const QString& sql, const QStringList& values)
{
    ++m_count;
    mustExec(m_query, sql, values);
}

void WriteBatch::insertRows(const QString& table, const QList<BulkColumn>& columns)
{
    if (columns.isEmpty() || columns.first().values.isEmpty()) return;
    QStringList names, casts, arrays, aliases, params;
    for (int i = 0; i < columns.size(); ++i) {
        const BulkColumn& c = columns.at(i);
        Q_ASSERT(c.values.size() == columns.first().values.size());
        const QString alias = QStringLiteral("c%1").arg(i + 1);
        names << c.name;
        aliases << alias;
        casts << QStringLiteral("cast(%1 as %2)").arg(alias, c.sqlType);
        arrays << QStringLiteral("cast(%") + QString::number(i + 1) + QStringLiteral(" as text[])");
        params << textArrayLiteral(c.values);
    }
    add(QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(u',') + QStringLiteral(") select ")
            + casts.join(u',') + QStringLiteral(" from unnest(") + arrays.join(u',') + QStringLiteral(") as u(")
            + aliases.join(u',') + u')',
        params);
}

void WriteBatch::add(const QString& sql, const QStringList& values)
{
    QString part = sql;
    // Highest first, so %1 does not eat the start of %12.
    for (int i = values.size(); i >= 1; --i)
        part.replace(u'%' + QString::number(i), QStringLiteral(":a") + QString::number(m_values.size() + i));
    m_parts << part;
    m_values += values;
}

QString WriteBatch::sql() const
{
    if (m_parts.size() == 1) return m_parts.first();
    QStringList ctes;
    for (int i = 0; i + 1 < m_parts.size(); ++i) ctes << QStringLiteral("w%1 as (%2)").arg(i + 1).arg(m_parts.at(i));
    return QStringLiteral("with ") + ctes.join(QStringLiteral(", ")) + u' ' + m_parts.last();
}

void StatementRunner::run(const WriteBatch& batch)
{
    if (batch.isEmpty()) return;
    exec(batch.sql(), batch.values());
}

int StatementRunner::insertRows(const QString& table, const QList<BulkColumn>& columns)
{
    WriteBatch batch;
    batch.insertRows(table, columns);
    run(batch);
    return columns.isEmpty() ? 0 : int(columns.first().values.size());
}

} // namespace lume::desk::checkin

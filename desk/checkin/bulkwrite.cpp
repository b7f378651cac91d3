// Set-wise writes through arrays of texts.
#include "desk/checkin/bulkwrite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "foundation/db/datacontrol.h"

namespace lume::desk::checkin {

// Gathers rows column by column and writes them with few statements. Callers fill columns through
// appendRow, a WriteBatch turns them and other writes into SQL with one shared list of values, and
// a StatementRunner executes the result and counts it.
QList<BulkColumn> bulkColumns(std::initializer_list<const char*> names)
{
    QList<BulkColumn> out;
    for (const char* n : names) out << BulkColumn{QString::fromLatin1(n), {}};
    return out;
}

void appendRow(QList<BulkColumn>& columns, const QStringList& values)
{
    Q_ASSERT(values.size() == columns.size());
    for (int i = 0; i < columns.size(); ++i) columns[i].values << values.at(i);
}

void StatementRunner::exec(const QString& sql, const QStringList& values)
{
    ++m_count;
    mustExec(m_query, sql, values);
}

void WriteBatch::insertRows(const QString& table, const QList<BulkColumn>& columns)
{
    if (columns.isEmpty() || columns.first().values.isEmpty()) return;
    // The rows travel as one JSON array; the table's own row type turns each
    // text into its column's type.
    QJsonArray rows;
    const qsizetype n = columns.first().values.size();
    for (qsizetype r = 0; r < n; ++r) {
        QJsonObject row;
        for (const BulkColumn& c : columns) {
            const QString& v = c.values.at(r);
            // A null text becomes JSON null and so NULL, while an empty text stays an empty text.
            // Keys are lower case because PostgreSQL folds unquoted column names that way.
            row.insert(c.name.toLower(), v.isNull() ? QJsonValue() : QJsonValue(v));
        }
        rows.append(row);
    }
    QStringList names;
    for (const BulkColumn& c : columns) names << c.name;
    const QString list = names.join(u',');
    add(QStringLiteral("insert into ") + table + QStringLiteral(" (") + list + QStringLiteral(") select ") + list
            + QStringLiteral(" from json_populate_recordset(null::") + table + QStringLiteral(", cast(%1 as json))"),
        {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
}

void WriteBatch::add(const QString& sql, const QStringList& values)
{
    // Each part numbers its parameters from %1, so they are shifted past the values already held:
    // with three held, %1 becomes :a4.
    QString part = sql;
    // Highest first, so %1 does not eat the start of %12.
    for (int i = values.size(); i >= 1; --i)
        part.replace(u'%' + QString::number(i), QStringLiteral(":a") + QString::number(m_values.size() + i));
    m_parts << part;
    m_values += values;
}

QString WriteBatch::sql() const
{
    // Needs at least one part, which run and runKept make sure of. With more, the last part is the
    // main statement and the earlier ones become w1, w2 and so on.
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

void StatementRunner::runKept(const WriteBatch& batch)
{
    if (batch.isEmpty()) return;
    // Counted here because this path does not go through exec.
    ++m_count;
    mustOpenKept(m_query, batch.sql(), batch.values());
}

int StatementRunner::insertRows(const QString& table, const QList<BulkColumn>& columns)
{
    WriteBatch batch;
    batch.insertRows(table, columns);
    run(batch);
    return columns.isEmpty() ? 0 : int(columns.first().values.size());
}

} // namespace lume::desk::checkin

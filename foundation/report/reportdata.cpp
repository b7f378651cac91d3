// Report variables and the data set.
#include "foundation/report/reportdata.h"

#include "foundation/base/clock.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlRecord>

namespace lume::report {

// Keeps the values a report prints. Variable names are lowered both on storing and on lookup, so
// case does not matter. Each setDataSet replaces columns and rows together, and cells follow the
// column order, which is why an index from columnIndex also picks the cell in a row. Queries and
// models are copied out at once, so later changes to them do not reach the report.
void ReportData::setVariable(const QString& name, const QString& value)
{
    m_variables.insert(name.toLower(), value);
}

bool ReportData::hasVariable(const QString& name) const { return m_variables.contains(name.toLower()); }

QString ReportData::variable(const QString& name) const { return m_variables.value(name.toLower()); }

void ReportData::setDataSet(const QStringList& columns, const QList<QVariantList>& rows)
{
    m_columns = columns;
    m_rows = rows;
}

void ReportData::setDataSet(QSqlQuery& query)
{
    m_columns.clear();
    m_rows.clear();
    // The names come from the record and not from a row, so a query without rows still yields its
    // columns.
    const QSqlRecord rec = query.record();
    for (int c = 0; c < rec.count(); ++c) m_columns.append(rec.fieldName(c));
    // A forward-only query has already passed its rows once read; start over where possible.
    if (!query.isForwardOnly()) query.seek(QSql::BeforeFirstRow);
    while (query.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int c = 0; c < rec.count(); ++c) row.append(query.value(c));
        m_rows.append(row);
    }
}

void ReportData::setDataSet(const QAbstractItemModel& model)
{
    m_columns.clear();
    m_rows.clear();
    for (int c = 0; c < model.columnCount(); ++c)
        m_columns.append(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < model.columnCount(); ++c) row.append(model.data(model.index(r, c), Qt::DisplayRole));
        m_rows.append(row);
    }
}

int ReportData::columnIndex(const QString& name) const
{
    // With two columns of the same name the first one wins.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// When no moment is set, the clock is read anew at each call.
QDateTime ReportData::printedAt() const { return m_printedAt.isValid() ? m_printedAt : Clock::now(); }

} // namespace lume::report

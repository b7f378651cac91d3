// What a report prints: named variables (texts) and one data set of rows.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;
class QAbstractItemModel;

namespace lume::report {

class ReportData {
public:
    // A variable is a value, never an expression: it prints exactly as given.
    void setVariable(const QString& name, const QString& value);
    bool hasVariable(const QString& name) const;
    QString variable(const QString& name) const;

    void setDataSet(const QStringList& columns, const QList<QVariantList>& rows);
    // Every row of an executed query, its columns named as the query names them.
    void setDataSet(QSqlQuery& query);
    // The model's columns (header texts of the display role as names) and rows.
    void setDataSet(const QAbstractItemModel& model);

    const QStringList& columns() const { return m_columns; }
    const QList<QVariantList>& rows() const { return m_rows; }
    // Column index by name without regard to case, -1 when absent.
    int columnIndex(const QString& name) const;

    // The moment #date, #time and #datetime print; the suite's clock when unset.
    void setPrintedAt(const QDateTime& moment) { m_printedAt = moment; }
    QDateTime printedAt() const;

private:
    QHash<QString, QString> m_variables;   // by lower-case name
    QStringList m_columns;
    QList<QVariantList> m_rows;
    QDateTime m_printedAt;
};

} // namespace lume::report

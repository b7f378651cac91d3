// Set-wise writes: many rows in one statement, every value bound, so a
// commit's statement count does not grow with the rows it writes.
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "desk/domain/recipes.h"

namespace lume::desk::checkin {

// A PostgreSQL array literal of texts (desk/domain/recipes.h).
using lume::desk::textArrayLiteral;

// One column of a bulk insert: its name and one value per row, as texts the
// column's type reads ("12.50", "2024-03-05 12:30:00"); a null text is NULL.
struct BulkColumn {
    QString name;
    QStringList values;
};

// Columns by name, without rows yet.
QList<BulkColumn> bulkColumns(std::initializer_list<const char*> names);
// Adds one row: values in the order of the columns.
void appendRow(QList<BulkColumn>& columns, const QStringList& values);

// Several writes sent as one statement: every write but the last becomes a
// writable common table expression, so one round trip carries them all. The
// writes see the database as it was before the statement.
class WriteBatch {
public:
    // Inserts every row of `columns` (all of one length); nothing without rows.
    void insertRows(const QString& table, const QList<BulkColumn>& columns);
    // A write whose parameters are written %1, %2… in the order of `values`.
    void add(const QString& sql, const QStringList& values = {});
    bool isEmpty() const { return m_parts.isEmpty(); }
    // The statement and its values for :a1…
    QString sql() const;
    const QStringList& values() const { return m_values; }

private:
    QStringList m_parts;
    QStringList m_values;
};

// Counts the statements a piece of work runs, for its callers and benchmark.
class StatementRunner {
public:
    explicit StatementRunner(QSqlQuery& query) : m_query(query) {}
    // Runs `sql` with :a1… bound; throws DbError on failure.
    void exec(const QString& sql, const QStringList& values = {});
    // Inserts every row of `columns` (all of one length) in one statement.
    // Nothing runs when there are no rows. Returns the rows inserted.
    int insertRows(const QString& table, const QList<BulkColumn>& columns);
    // Runs a batch as one statement (nothing when it is empty).
    void run(const WriteBatch& batch);
    // run, as a statement the session keeps prepared (see mustOpenKept)
    void runKept(const WriteBatch& batch);
    int numRowsAffected() const { return m_query.numRowsAffected(); }
    QSqlQuery& query() { return m_query; }
    int count() const { return m_count; }
    void addCounted(int n) { m_count += n; }

private:
    QSqlQuery& m_query;
    int m_count = 0;
};

} // namespace lume::desk::checkin

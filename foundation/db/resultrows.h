// The rows a read returned, held apart from the query so that logic hands
// them to a grid, a report or a test without a live cursor.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "foundation/base/money.h"

namespace lume {

struct ResultRows {
    QStringList fields;          // as the server names them
    QList<QVariantList> rows;

    int size() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    // Index of a field without regard to case, -1 when absent.
    int column(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    QString text(int row, const QString& field) const { return value(row, field).toString(); }
    Money money(int row, const QString& field) const { return Money::fromVariant(value(row, field)); }
    // The sum of an amount field over every row.
    Money total(const QString& field) const;
};

// Runs a read with its values bound as :a1, :a2, … (numerics arrive exact);
// throws DbError when the server refuses it.
ResultRows readRows(const QSqlDatabase& db, const QString& sql, const QStringList& values = {});

// What a list shown a page at a time reads from: its count and sums over
// every row, and its rows in their order a page at a time.
class RowPages {
public:
    // The rows a list takes at a time.
    static constexpr int kPage = 500;

    virtual ~RowPages() = default;
    // The rows counted when the read ran.
    virtual int size() const = 0;
    virtual const QStringList& fields() const = 0;
    // Rows [from, from + count) as readRows gives them, fewer at the end.
    virtual QList<QVariantList> rows(int from, int count) const = 0;
    // Whether rows may follow the first `taken`.
    virtual bool hasMore(int taken) const { return taken < size(); }
    // The sums of amount fields over every row (a field absent sums to zero).
    virtual QList<Money> totals(const QStringList& fields) const = 0;
    // Every row, as readRows gives them.
    ResultRows all() const;
    // The same read run again (rows, count and sums as they are now), or
    // null where the source cannot repeat it; throws DbError when refused.
    virtual std::shared_ptr<const RowPages> readAgain() const { return nullptr; }
};

// A read whose rows stay in the server's reply, one snapshot, and become
// values a page at a time: a list of a year's rows shows at once and takes
// only what is scrolled to.
class HeldRows : public RowPages {
public:
    HeldRows() = default;
    // Runs the read as readRows does; throws DbError when refused.
    HeldRows(const QSqlDatabase& db, const QString& sql, const QStringList& values = {});

    int size() const override { return m_size; }
    const QStringList& fields() const override { return m_fields; }
    QList<QVariantList> rows(int from, int count) const override;
    // In one pass over the reply that reads nothing else.
    QList<Money> totals(const QStringList& fields) const override;
    std::shared_ptr<const RowPages> readAgain() const override;

private:
    std::shared_ptr<QSqlQuery> m_query;
    QSqlDatabase m_db;
    QString m_sql;
    QStringList m_values;
    QStringList m_fields;
    int m_size = 0;
};

} // namespace lume

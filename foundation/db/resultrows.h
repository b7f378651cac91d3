// The rows a read returned, held apart from the query so that logic hands
// them to a grid, a report or a test without a live cursor.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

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

} // namespace lume

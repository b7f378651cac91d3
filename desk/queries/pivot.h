// Turning per-key, per-category sums into one column per category: the
// statistics build their cross tables in the server from bound queries,
// never from statements assembled out of category names.
#pragma once

#include <QString>
#include <QStringList>

namespace lume::desk::queries {

// The select-list fragment ",sum(amount) filter (where category=:aN) as c0,…"
// with one column per entry of `categories`, named `prefix` and the entry's
// index; each category is appended to `values` and bound as the next :aN.
// A key with no amount in a category gets an empty value; categories outside
// the list are left out.
QString categorySumColumns(const QString& amount, const QString& category, const QStringList& categories,
                           QStringList& values, const QString& prefix = QStringLiteral("c"));

} // namespace lume::desk::queries

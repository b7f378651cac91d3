// Turning per-key, per-category sums into one column per category: the
// statistics build their cross tables here from bound queries, never from
// statements assembled out of category names.
#pragma once

#include <QStringList>

#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

// Adds to `base` one field per entry of `categories`, named `prefix` and the
// entry's index ("c0", "c1", …), holding the amount `sums` gives for the
// row's key and that category, or an empty value. `sums` has three fields:
// the key, the category and the amount. Categories outside the list are left
// out.
void addCategoryColumns(ResultRows& base, const QString& keyField, const ResultRows& sums,
                        const QStringList& categories, const QString& prefix = QStringLiteral("c"));

} // namespace lume::desk::queries

// Category columns built by the program.
#include "desk/queries/pivot.h"

#include <QHash>

namespace lume::desk::queries {

void addCategoryColumns(ResultRows& base, const QString& keyField, const ResultRows& sums,
                        const QStringList& categories, const QString& prefix)
{
    QHash<QString, int> categoryIndex;
    for (int i = 0; i < categories.size(); ++i) {
        categoryIndex.insert(categories[i], i);
        base.fields << prefix + QString::number(i);
    }
    const int key = base.column(keyField);
    QHash<QString, int> rowOf;
    for (int r = 0; r < base.rows.size(); ++r) {
        rowOf.insert(base.rows[r].value(key).toString(), r);
        for (int i = 0; i < categories.size(); ++i) base.rows[r] << QVariant();
    }
    const int width = int(base.fields.size());
    for (const QVariantList& s : sums.rows) {
        const auto r = rowOf.constFind(s.value(0).toString());
        const auto c = categoryIndex.constFind(s.value(1).toString());
        if (r == rowOf.constEnd() || c == categoryIndex.constEnd()) continue;
        base.rows[*r][width - int(categories.size()) + *c] = s.value(2);
    }
}

} // namespace lume::desk::queries

// Category columns summed by the server.
#include "desk/queries/pivot.h"

namespace lume::desk::queries {

QString categorySumColumns(const QString& amount, const QString& category, const QStringList& categories,
                           QStringList& values, const QString& prefix)
{
    QString out;
    for (int i = 0; i < categories.size(); ++i) {
        values << categories[i];
        // The marker takes its number from the list's size after the append, so values the caller
        // bound earlier keep theirs: with two already there, the first category becomes :a3 as c0.
        out += QStringLiteral(",sum(%1) filter (where %2=:a%3) as %4%5")
                   .arg(amount, category, QString::number(values.size()), prefix, QString::number(i));
    }
    return out;
}

} // namespace lume::desk::queries

// Stay groups read from UnionSplit.
#include "hotel/stays/staygroups.h"

#include <QSqlQuery>

#include "foundation/db/datacontrol.h"

namespace lume::hotel {

QStringList stayGroupStays(const QSqlDatabase& db, const QString& stayKey, const QString& mergeFlag, bool* ok)
{
    if (ok) *ok = true;
    if (mergeFlag != u"Y" && mergeFlag != u"N") return {stayKey};
    QSqlQuery q = newQuery(db);
    QString main = stayKey;
    if (mergeFlag == u"N") {
        if (!OpenWithParams(q, QStringLiteral("select * from UnionSplit where Us_Cong=:a1"), {stayKey})) {
            if (ok) *ok = false;
            return {};
        }
        main = q.next() ? fieldText(q, QStringLiteral("us_main")) : QString();
    }
    // in the order the stays were merged
    if (!OpenWithParams(q, QStringLiteral("select * from UnionSplit where Us_Main=:a1 order by Us_Time,Us_Xh"),
                        {main})) {
        if (ok) *ok = false;
        return {};
    }
    QStringList list;
    while (q.next()) {
        if (list.isEmpty()) list << fieldText(q, QStringLiteral("us_main"));
        list << fieldText(q, QStringLiteral("us_cong"));
    }
    if (list.isEmpty()) list << stayKey;
    return list;
}

} // namespace lume::hotel

// The shift a started program acts in, checked by every transaction it runs.
#include "hotel/numbering/operatorshift.h"

#include <QVariant>

#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "hotel/numbering/paymentmoment.h"

namespace lume::hotel {

namespace {

// The key of the operator's latest handover, in the order his shifts' money
// is cut by; nothing when the operator is gone.
std::optional<QString> latestHandover(QSqlQuery& q, const QString& operatorCode)
{
    mustOpenKept(q,
                 QStringLiteral("select (select kcjb_bh from kfjb where kcjb_yg1=czy.czy_bh and kcjb_lx=:a2 and "
                                "kcjb_date is not null order by kcjb_date desc,kcjb_bh desc limit 1) "
                                "from czy where czy_bh=:a1"),
                 {operatorCode, kShiftHandoverKind});
    if (!q.next()) return std::nullopt;
    return q.value(0).toString();
}

} // namespace

OperatorShift openShift(const QSqlDatabase& db, const QString& operatorCode)
{
    QSqlQuery q = newQuery(db);
    return {operatorCode, latestHandover(q, operatorCode).value_or(QString())};
}

QString shiftEndedText(const QString& operatorCode)
{
    return QStringLiteral("操作员%1已交班，不能再以其名义办理业务，请从前台重新进入！").arg(operatorCode);
}

QString shiftEndedRefusal(QSqlQuery& q, const OperatorShift& shift)
{
    // The lock first, in a statement of its own: one that waited for a
    // handover reads the handover in the next statement's snapshot.
    if (!holdOperatorForShift(q, shift.operatorCode))
        return QStringLiteral("操作员%1已不存在，不能再以其名义办理业务，请从前台重新进入！").arg(shift.operatorCode);
    if (latestHandover(q, shift.operatorCode) != shift.handoverKey) return shiftEndedText(shift.operatorCode);
    return {};
}

OperatorShift startedShift(const QSqlDatabase& db, const QString& operatorCode, const std::optional<QString>& named)
{
    return named ? OperatorShift{operatorCode, *named} : openShift(db, operatorCode);
}

void writeOnlyInShift(const QSqlDatabase& db, const OperatorShift& shift, const QSqlDatabase& shifts)
{
    const QString own = db.connectionName();
    const QString kept = shifts.connectionName();
    setTransactionGuard(db, [shift, own, kept](QSqlQuery& q) {
        if (kept == own) return shiftEndedRefusal(q, shift);
        QSqlQuery there = newQuery(QSqlDatabase::database(kept, false));
        return shiftEndedRefusal(there, shift);
    });
}

} // namespace lume::hotel

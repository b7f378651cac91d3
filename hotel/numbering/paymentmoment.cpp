// The payment moment under the operator's shift lock.
#include "hotel/numbering/paymentmoment.h"

#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::hotel {

bool holdOperatorForShift(QSqlQuery& q, const QString& operatorCode)
{
    mustOpenKept(q, QStringLiteral("select czy_bh from czy where czy_bh=:a1 for share"), {operatorCode});
    return q.next();
}

QDateTime paymentMoment(QSqlQuery& q, const QString& operatorCode, const QDateTime& now)
{
    QDateTime at = now;
    // Cuts the moment to the whole second, never rounding up: 10:15:30.900 becomes 10:15:30.
    at.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // The answer is not used: for an operator who is gone no row is held, and the moment is still
    // worked out.
    holdOperatorForShift(q, operatorCode);
    mustOpenKept(q, QStringLiteral("select max(kcjb_date) from kfjb where kcjb_yg1=:a1 and kcjb_lx=:a2"),
                 {operatorCode, kShiftHandoverKind});
    // max() gives one row even without a handover, null then, which leaves `at` unchanged.
    if (q.next() && !q.value(0).isNull()) {
        const QDateTime handedOver = q.value(0).toDateTime();
        if (handedOver > at) at = handedOver;
    }
    return at;
}

} // namespace lume::hotel

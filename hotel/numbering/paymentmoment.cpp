// The payment moment under the operator's shift lock.
#include "hotel/numbering/paymentmoment.h"

#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::hotel {

QDateTime paymentMoment(QSqlQuery& q, const QString& operatorCode, const QDateTime& now)
{
    QDateTime at = now;
    at.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    mustOpenKept(q,
             QStringLiteral("select (select max(kcjb_date) from kfjb where kcjb_yg1=czy.czy_bh and kcjb_lx=:a2) "
                            "from czy where czy_bh=:a1 for share"),
             {operatorCode, kShiftHandoverKind});
    if (q.next() && !q.value(0).isNull()) {
        const QDateTime handedOver = q.value(0).toDateTime();
        if (handedOver > at) at = handedOver;
    }
    return at;
}

} // namespace lume::hotel

// Who checks in and where: plain values the check-in logic takes instead of
// reading the run's globals (the session fills them).
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/auth/operatoraccount.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::checkin {

struct CheckInContext {
    QSqlDatabase db;
    QString operatorCode;
    QString operatorName;
    QString siteCode;          // work station (Ktdjxx_gzzd, Xfxx_gzzd)
    QString department;        // business point's department (Xfxx_xzbm)
    QString productionPlan;    // business point's production plan (cpfamx)
    QString timeSlot;          // current time slot of the front desk
    QString timeSlotDate;      // "yyyy-MM-dd" the slot belongs to
    OperatorAccount account;   // the operator's rights, which each change checks itself
};

// The station's operator, site and time slot as the session holds them.
CheckInContext checkInContext(const Session& session);

} // namespace lume::desk::checkin

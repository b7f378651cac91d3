// Moving an open stay to another room: the board's drag of an occupied tile
// onto an available one, and the room change with its new room charge.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "desk/checkin/checkincontext.h"
#include "foundation/db/onetransaction.h"
#include "desk/checkin/registration.h"
#include "foundation/base/money.h"

namespace lume::desk::checkin {

// The failure both moves report.
inline const QString kMoveFailed = QStringLiteral("调换房间失败！");

// Moves the open stay of `from` with all its lines to the available room `to`
// in one transaction: the new room takes over the old room's occupancy and
// the old one becomes available. `kitchenNotice` queues a "zt" job for the
// kitchen. Refusals and failures write nothing.
Outcome moveStay(const CheckInContext& ctx, const QString& from, const QString& to, bool kitchenNotice,
                 const BeforeCommit& beforeCommit = {});

// A room typed into the room change, looked up.
struct NewRoom {
    Outcome outcome;      // refused: "此房间不存在！" or "此房间处于非可供状态！"
    QString room;         // as stored
    QString typeCode;
    QString typeName;
    Money listPrice;      // Ctlx_fj
    QString plan;         // Ctlx_qtjf
};
// Throws DbError.
NewRoom lookUpNewRoom(const QSqlDatabase& db, const QString& entry);

struct RoomChange {
    QString oldRoom;
    QString newRoom;          // as typed
    QString price;            // the new room's price, as typed (a type change only)
    QDateTime chargeFrom;     // when the new type's charge starts
    bool returnOldCharge = false;   // "退掉原房间的房费"
};

// Moves the open stay of the old room to the new one in one transaction and
// appends the old room to the stay's room history. Within one room type the
// lines move along. To another type the stay's running timed lines stop now
// and keep their room, the new type's room charge starts at `chargeFrom`, and
// with `returnOldCharge` the newest room charge not yet settled or audited is
// taken back by a return line (the line itself is never deleted).
Outcome changeRoom(const CheckInContext& ctx, const RoomChange& change, const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::checkin

// The checkout's first decision on a room's open stays and lines.
#include "desk/settlement/checkoutstart.h"

#include <QSqlQuery>
#include <QVariant>

#include "desk/domain/recipes.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/rowlocks.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/onetransaction.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::settlement {

namespace {

// Rows of a query that ran; -1 when it failed.
int countRows(QSqlQuery& q, const QString& sql, const QStringList& params)
{
    // A failed statement gives -1 rather than 0, because the caller reads 0 as a stay without
    // consumption, which may then be removed.
    if (!OpenWithParams(q, sql, params)) return -1;
    int n = 0;
    while (q.next()) ++n;
    return n;
}

} // namespace

CheckoutStart checkoutStart(const QSqlDatabase& db, const QString& room, bool extraCharges)
{
    QSqlQuery q = newQuery(db);
    // The join yields one row per consumption line, so an open stay without lines yields no row at
    // all.
    const QString linesSql = hotel::roomOpenStaysSql(QStringLiteral("*"), QStringLiteral(",Xfxxkf"))
                             + QStringLiteral(" and ktdjxx_xh=Xfxx_ktlsh");
    const int lines = countRows(q, linesSql, hotel::roomOpenStayParams(room));
    if (lines < 0) return CheckoutStart::Failed;
    // With no lines but an extra charge owed, the code goes on: the next count is 0 and the result
    // is still Settle.
    if (lines == 0 && !extraCharges) return CheckoutStart::NeverConsumed;
    const int unsettled = countRows(q, linesSql + QStringLiteral(" and Xfxx_yijie<>:a3"),
                                    hotel::roomOpenStayParams(room) << QStringLiteral("Y"));
    if (unsettled < 0) return CheckoutStart::Failed;
    // The condition groups as (unsettled > 0 || extraCharges). Three lines all marked Y give
    // AllSettled, but the same three with an extra charge give Settle.
    return unsettled > 0 || extraCharges ? CheckoutStart::Settle : CheckoutStart::AllSettled;
}

bool markPreSettled(const QSqlDatabase& db, const QString& room)
{
    QSqlQuery q = newQuery(db);
    try {
        // PreSettled is also among the accepted states, so marking a room a second time is not
        // refused.
        return changeHeldRoomState(q, room, {RoomState::Occupied, RoomState::PreSettled}, RoomState::PreSettled) == 1;
    } catch (const DbError&) {
        return false;
    }
}

bool removeNeverConsumedStay(const QSqlDatabase& db, const QString& room)
{
    QSqlQuery w = newQuery(db);
    QString error;
    const TxEnd end = runTransaction(
        db, "removing a stay never consumed",
        [&] {
            // The room is locked before its stays, the same order the checkout completion takes,
            // so the two cannot block each other crosswise.
            lockRooms(w, {room});
            const int open = hotel::openRoomStays(w, room, QStringLiteral("ktdjxx_xh"));
            if (open < 0) throw queryError(w);
            QStringList stays;
            // The query already stands on its first row here, hence do-while: a plain while would
            // skip the first stay.
            if (open > 0) do stays << w.value(0).toString(); while (w.next());
            lockStays(w, stays);
            // a line added meanwhile by another station would be lost with the stay
            mustOpen(w, QStringLiteral("select count(*) from Xfxxkf where Xfxx_ktlsh=any(cast(:a1 as text[]))"),
                     {textArrayLiteral(stays)});
            // Returning false ends the transaction as refused, before either write has run.
            if (stays.isEmpty() || !w.next() || w.value(0).toInt() > 0) return false;
            hotel::deleteRoomOpenStays(w, room);
            resetRoom(w, room, RoomState::Available);
            return true;
        },
        {}, &error);
    if (end == TxEnd::Failed) throw DbError(error, error == kServerUnreachable);
    return end == TxEnd::Committed;
}

} // namespace lume::desk::settlement

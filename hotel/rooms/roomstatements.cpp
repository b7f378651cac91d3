// Shared statements about rooms: their state, their running amount and the
// bookings of a slot.
#include "hotel/rooms/roomstatements.h"

#include "foundation/db/datacontrol.h"
#include "foundation/db/textarray.h"
#include "hotel/stays/openstays.h"

namespace lume {

using hotel::kStayOpen;
using hotel::openStayCondition;

namespace {

// The stay columns of a room row, emptied; the two times become NULL.
const QString kEmptyStay = QStringLiteral(",Ctxx_ktdate=null,Ctxx_xfje=0,Ctxx_xfsc='',Ctxx_lbrs=0,Ctxx_bz='',"
                                          "Ctxx_ktcd='',ctxx_bkxm='',ctxx_bkxb='',ctxx_hcTime=null");

int conditionalChange(QSqlQuery& query, const QString& room, const QList<RoomState>& from, RoomState to,
                      bool emptyStay)
{
    if (from.isEmpty()) return 0;
    mustExec(query,
             QStringLiteral("update ctxxkf set Ctxx_zt=:a1") + (emptyStay ? kEmptyStay : QString())
                 + QStringLiteral(" where Ctxx_bh=:a2 and ") + roomChangeCondition(QStringLiteral("ctxxkf"), from),
             {roomStateCode(to), room});
    return query.numRowsAffected();
}

} // namespace

QString roomChangeCondition(const QString& alias, const QList<RoomState>& from)
{
    QStringList codes;
    bool available = false;
    for (RoomState s : from) {
        if (s == RoomState::Available) available = true;
        codes << u'\'' + roomStateCode(s) + u'\'';
    }
    QStringList known;
    for (RoomState s : kRoomStates) known << u'\'' + roomStateCode(s) + u'\'';
    const QString state = QStringLiteral("trim(") + alias + QStringLiteral(".Ctxx_zt)");
    return QStringLiteral("(") + state + QStringLiteral(" in (") + codes.join(u',') + u')'
           + (available ? QStringLiteral(" or coalesce(") + state + QStringLiteral(",'') not in (") + known.join(u',') + u')'
                        : QString())
           + QStringLiteral(") and not exists (select 1 from kfdjxx where ktdjxx_ctbh=") + alias
           + QStringLiteral(".Ctxx_bh and ") + openStayCondition(u'\'' + kStayOpen + u'\'') + u')';
}

int changeRoomStateFrom(QSqlQuery& query, const QString& room, const QList<RoomState>& from, RoomState to,
                        bool emptyStay)
{
    QList<RoomState> expected;
    for (RoomState s : from)
        if (s != RoomState::Occupied && s != RoomState::PreSettled) expected << s;
    return conditionalChange(query, room, expected, to, emptyStay);
}

int changeHeldRoomState(QSqlQuery& query, const QString& room, const QList<RoomState>& from, RoomState to)
{
    if (from.isEmpty()) return 0;
    QStringList codes;
    for (RoomState s : from) codes << u'\'' + roomStateCode(s) + u'\'';
    mustExec(query,
             QStringLiteral("update ctxxkf set Ctxx_zt=:a1 where Ctxx_bh=:a2 and trim(Ctxx_zt) in (") + codes.join(u',')
                 + QStringLiteral(") and exists (select 1 from kfdjxx where ktdjxx_ctbh=ctxxkf.Ctxx_bh and ")
                 + openStayCondition(u'\'' + kStayOpen + u'\'') + u')',
             {roomStateCode(to), room});
    return query.numRowsAffected();
}

int resetRoom(QSqlQuery& query, const QString& room, RoomState state)
{
    return conditionalChange(query, room, QList<RoomState>(kRoomStates.begin(), kRoomStates.end()), state, true);
}

void writeRoomAmounts(QSqlQuery& query, const QStringList& rooms, const QStringList& stays)
{
    if (rooms.isEmpty()) return;
    mustExec(query,
             QStringLiteral("update ctxxkf c set Ctxx_xfje=(select coalesce(sum(Xfxx_xfje + Xfxx_yfje),0) "
                            "from Xfxxkf where Xfxx_ktlsh=u.k) "
                            "from unnest(cast(:a1 as text[]), cast(:a2 as text[])) as u(r, k) where c.Ctxx_bh=u.r"),
             {textArrayLiteral(rooms), textArrayLiteral(stays)});
}

void writeRoomAmount(QSqlQuery& query, const QString& room, const QString& stayKey)
{
    writeRoomAmounts(query, {room}, {stayKey});
}

namespace {
QString roomsLocked(const QString& where, const QString& lock)
{
    return QStringLiteral("select Ctxx_bh from ctxxkf where ") + where + QStringLiteral(" order by Ctxx_bh for ") + lock;
}
} // namespace

QString roomsInKeyOrder(const QString& where) { return roomsLocked(where, QStringLiteral("update")); }

QString roomsHeldInKeyOrder(const QString& where)
{
    // the lock the update takes anyway: a row that names a room holds it for key share and goes on
    return QStringLiteral("with held as (") + roomsLocked(where, QStringLiteral("no key update")) + QStringLiteral(") ");
}

QString bookedInSlotCondition(int first)
{
    return QStringLiteral("Ydjl_ctzt=:a%1 and Ydjl_Ydrq=:a%2 and Ydjl_sd=:a%3").arg(first).arg(first + 1).arg(first + 2);
}

QStringList bookedInSlotParams(const QDate& day, const QString& slot)
{
    return {kBookingOpen, day.toString(QStringLiteral("yyyy-MM-dd")), slot};
}

} // namespace lume

// Shared statements about rooms: their state and the bookings of a slot.
#include "desk/domain/roomstatements.h"

#include "foundation/db/datacontrol.h"
#include "hotel/stays/openstays.h"

namespace lume::desk {

using hotel::kStayOpen;
using hotel::openStayCondition;

// Writes the state of a room row in ctxxkf and supplies the condition and values that find the
// open bookings of one day and slot. setRoomState and resetRoom write whatever state the room is
// in, while changeRoomStateFrom puts its conditions into the update itself, so no other write can
// slip in between check and change. The two booking functions belong together: one numbers the
// placeholders, the other gives the values in the same order.
bool setRoomState(QSqlQuery& query, const QString& room, RoomState state)
{
    return ExecWithParams(query, QStringLiteral("update ctxxkf  set Ctxx_zt=:a1 where Ctxx_bh=:a2"),
                          {roomStateCode(state), room});
}

int changeRoomStateFrom(QSqlQuery& query, const QString& room, const QList<RoomState>& from, RoomState to,
                        bool emptyStay)
{
    QStringList params{roomStateCode(to), room, kStayOpen};
    QStringList states;
    bool available = false;
    for (RoomState s : from) {
        // Occupied and PreSettled are dropped even when the caller lists them, so this path cannot
        // take a room out of either state.
        if (s == RoomState::Occupied || s == RoomState::PreSettled) continue;
        if (s == RoomState::Available) available = true;
        params << roomStateCode(s);
        // The list already holds three values, so the first accepted state becomes :a4, the next
        // :a5.
        states << QStringLiteral(":a%1").arg(params.size());
    }
    // An empty "in ()" is not valid SQL; with no state left nothing is run.
    if (states.isEmpty()) return 0;
    // a code the board shows as available (blank, unknown) counts as available
    const QString unknown = available ? QStringLiteral(" or coalesce(trim(Ctxx_zt),'') not in ('0','1','2','3','4','5','6')")
                                      : QString();
    const QString stay = emptyStay ? QStringLiteral(",Ctxx_ktdate=null,Ctxx_xfje=0,Ctxx_xfsc='',Ctxx_lbrs=0,Ctxx_bz='',"
                                                    "Ctxx_ktcd='',ctxx_bkxm='',ctxx_bkxb='',ctxx_hcTime=null")
                                   : QString();
    mustExec(query,
             QStringLiteral("update ctxxkf set Ctxx_zt=:a1") + stay
                 + QStringLiteral(" where Ctxx_bh=:a2 and (trim(Ctxx_zt) in (") + states.join(u',') + u')' + unknown
                 + QStringLiteral(") and not exists (select 1 from kfdjxx where ktdjxx_ctbh=ctxxkf.Ctxx_bh and ")
                 + openStayCondition(QStringLiteral(":a3")) + u')',
             params);
    // 0 means that no row met the conditions: wrong state, an open stay or no such room.
    return query.numRowsAffected();
}

void resetRoom(QSqlQuery& query, const QString& room, RoomState state)
{
    // the two times become NULL: written as such, since bound texts arrive as ''
    mustExec(query,
             QStringLiteral("update ctxxkf  set Ctxx_zt=:a1,Ctxx_ktdate=null,Ctxx_xfje=:a2,Ctxx_xfsc=:a3,"
                            "Ctxx_lbrs=:a4,Ctxx_bz=:a5,Ctxx_ktcd=:a6,ctxx_bkxm=:a7,ctxx_bkxb=:a8,"
                            "ctxx_hcTime=null where Ctxx_bh=:a9"),
             {roomStateCode(state), QStringLiteral("0"), QString(), QStringLiteral("0"), QString(), QString(),
              QString(), QString(), room});
}

QString bookedInSlotCondition(int first)
{
    // With first = 4 the placeholders are :a4, :a5 and :a6.
    return QStringLiteral("Ydjl_ctzt=:a%1 and Ydjl_Ydrq=:a%2 and Ydjl_sd=:a%3").arg(first).arg(first + 1).arg(first + 2);
}

QStringList bookedInSlotParams(const QDate& day, const QString& slot)
{
    return {kBookingOpen, day.toString(QStringLiteral("yyyy-MM-dd")), slot};
}

} // namespace lume::desk

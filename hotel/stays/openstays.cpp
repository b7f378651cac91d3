// The statements that find a room's open stays and a stay's lines.
#include "hotel/stays/openstays.h"

#include "foundation/db/datacontrol.h"

namespace lume::hotel {

QString openStayCondition(const QString& flagParam) { return QStringLiteral("Ktdjxx_xfzt_e=") + flagParam; }

QString roomOpenStaysSql(const QString& columns, const QString& joins)
{
    return QStringLiteral("select ") + columns + QStringLiteral(" from kfdjxx") + joins
           + QStringLiteral(" where ktdjxx_ctbh=:a1 and ") + openStayCondition(QStringLiteral(":a2"));
}

QStringList roomOpenStayParams(const QString& room) { return {room, kStayOpen}; }

int openRoomStays(QSqlQuery& query, const QString& room, const QString& columns, const QString& tail)
{
    if (!OpenWithParams(query, roomOpenStaysSql(columns) + tail, roomOpenStayParams(room))) return -1;
    const int n = query.size();
    if (n > 0) query.first();
    return n;
}

int keptOpenRoomStays(QSqlQuery& query, const QString& room, const QString& columns)
{
    mustOpenKept(query, roomOpenStaysSql(columns), roomOpenStayParams(room));
    const int n = query.size();
    if (n > 0) query.first();
    return n;
}

void deleteRoomOpenStays(QSqlQuery& query, const QString& room)
{
    mustExec(query,
             QStringLiteral("delete from kfdjxx where ktdjxx_ctbh=:a1 and ") + openStayCondition(QStringLiteral(":a2")),
             roomOpenStayParams(room));
}

void openStayLines(QSqlQuery& query, const QString& stayKey, bool withReturned)
{
    mustOpen(query,
             QStringLiteral("select *,(case when Xfxx_yijie='Y' then 'Y' else 'N' end) as jzzt from Xfxxkf "
                            "where Xfxx_ktlsh=:a1")
                 + (withReturned ? QString() : QStringLiteral(" and Xfxx_xfsl>=0"))
                 + QStringLiteral(" order by Xfxx_dctime,Xfxx_xh"),
             {stayKey});
}

} // namespace lume::hotel

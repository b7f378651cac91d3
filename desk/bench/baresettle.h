// One settlement written by hand, for the benchmarks that set the
// settlement logic against its bare SQL.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "desk/bench/benchsql.h"
#include "foundation/base/clock.h"
#include "hotel/numbering/numbers.h"

// The rows of one settlement: the room, the stay and its open lines locked
// in the desk's order (the lines read as the operator sees them, and so
// that a line another station adds meanwhile stays out of both the bill's
// total and the lines marked settled), the member paying by card, the day's
// bill number from its counter, the bill, the payment line, the lines, the
// stay and the room, and the card's balance lowered only while it covers
// the bill, each in one statement. Paid in cash, or from `member`'s stored
// value when given.
inline bool bareSettle(const QSqlDatabase& db, const QString& stay, const QString& room, const QString& member = {})
{
    const QString now = lume::Clock::now().toString("yyyy-MM-dd HH:mm:ss");
    const QString method = member.isEmpty() ? QStringLiteral("现金") : QStringLiteral("储值卡");
    const QString card = member.isEmpty() ? QStringLiteral(" ") : member;
    QSqlDatabase d = db;
    if (!d.transaction()) return false;
    QSqlQuery q(db);
    QString number;
    const bool ok =
        run(q, "select Ctxx_bh from ctxxkf where Ctxx_bh=:a1 for update", {room}) &&
        run(q, "select ktdjxx_xh from kfdjxx where ktdjxx_xh=:a1 for update", {stay}) &&
        run(q,
            "select Xfxx_xh,Xfxx_xmmc,Xfxx_xfsl,Xfxx_xfje from Xfxxkf where Xfxx_ktlsh=:a1 and "
            "coalesce(Xfxx_yijie,'')<>'Y' order by Xfxx_xh for update",
            {stay}) &&
        (member.isEmpty() || run(q, "select hy_kye from hy where hy_bh=:a1 for update", {member})) &&
        run(q,
            "insert into bhjs (bhjs_qz,bhjs_rq,bhjs_xh) values ('ZX',current_date,1) on conflict (bhjs_qz,bhjs_rq) "
            "do update set bhjs_xh=bhjs.bhjs_xh+1 returning 'ZX'||to_char(current_date,'YYYYMMDD')||lpad(bhjs_xh::text,4,'0')") &&
        q.next() && !(number = q.value(0).toString()).isEmpty() &&
        run(q,
            "insert into zdjlkf (zdjl_zdh,zdjl_ctbh,zdjl_ldsj,zdjl_ldrq,zdjl_xfje,zdjl_yhje,zdjl_ssje,zdjl_bkzf,"
            "zdjl_zlje,zdjl_qkje,zdjl_mdje,zdjl_fkfs,zdjl_skr,zdjl_zdlx_E,zdjl_zdlx,zdjl_hybh,zdjl_hyxm,zdjl_czy,"
            "zdjl_yjzd,zdjl_rs,zdjl_yhfa) select :a1,:a2,:a3,current_date,s,0,s,s,0,0,0,:a5,'888','yjz','已结账单',"
            "'*','*','888',1,1,',' from (select sum(Xfxx_xfje) s from Xfxxkf where Xfxx_ktlsh=:a4) x",
            {number, room, now, stay, method}) &&
        run(q,
            "insert into zdfkmxkf (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,zdfkmx_fksm,"
            "zdfkmx_fksj,zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,zdfkmx_lx) select :a1,:a2,:a6,s,:a7,' ',"
            "' ',:a3,'888',:a4,:a6,'*','结账收款' from (select sum(Xfxx_xfje) s from Xfxxkf where Xfxx_ktlsh=:a5) x",
            {lume::NewId(db), number, now, room, stay, method, card}) &&
        run(q, "update Xfxxkf set Xfxx_yijie='Y',Xfxx_jzdh=:a1,Xfxx_jstime=:a2 where Xfxx_ktlsh=:a3",
            {number, now, stay}) &&
        run(q,
            "update kfdjxx set Ktdjxx_xfje=(select sum(Xfxx_xfje) from Xfxxkf where Xfxx_ktlsh=:a1),"
            "Ktdjxx_jzdh=:a2,Ktdjxx_ldsj=:a3,Ktdjxx_yfk=0 where ktdjxx_xh=:a1",
            {stay, number, now}) &&
        run(q, "update ctxxkf set Ctxx_zt='5' where Ctxx_bh=:a1", {room}) &&
        (member.isEmpty() ||
         (run(q,
              "update hy set hy_kye=hy_kye-x.s from (select sum(Xfxx_xfje) s from Xfxxkf where Xfxx_ktlsh=:a1) x "
              "where hy_bh=:a2 and hy_kye>=x.s",
              {stay, member}) &&
          q.numRowsAffected() == 1));
    return endTransaction(d, ok);
}

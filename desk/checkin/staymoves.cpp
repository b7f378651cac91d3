// Moving a stay to another room: the drag's move and the room change.
#include "desk/checkin/staymoves.h"

#include <QVariant>

#include "hotel/numbering/numbers.h"
#include "hotel/rooms/roomstatements.h"
#include "foundation/base/clock.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/edits/references.h"
#include "hotel/stays/openstays.h"
#include "desk/domain/rowlocks.h"

namespace lume::desk::checkin {

namespace {

const QString kInfo = QStringLiteral("info");
// The room field of the room change, focused by the refusals about the new room.
const QString kNewRoomField = QStringLiteral("EtNewFh");

// What the checks of a move found, under the locks of both room rows.
struct MoveCheck {
    Outcome outcome;
    QString newRoom;     // as stored
    QString newType;     // Ctxx_lx
    QString stayKey;
    QString stayType;    // Ktdjxx_ctlx
    QString guests;      // the old room's Ctxx_lbrs
};

// The checks both moves make, in their order, inside the transaction. Both
// room rows are locked first (in one order, so two moves cannot deadlock),
// so no other station takes the new room or changes the old one before the
// commit.
MoveCheck checkMove(QSqlQuery& q, const QString& from, const QString& entry, const QString& lostMessage)
{
    MoveCheck c;
    mustOpen(q, QStringLiteral("select Ctxx_bh from ctxxkf where upper(Ctxx_bh)=upper(:a1)"), {entry});
    const QString stored = q.size() == 1 && q.next() ? q.value(0).toString() : QString();
    mustOpen(q, roomsInKeyOrder(QStringLiteral("Ctxx_bh in (:a1,:a2)")), {from, stored});

    mustOpen(q, QStringLiteral("select Ctxx_lbrs from ctxxkf where Ctxx_bh=:a1 and Ctxx_zt=:a2"),
             {from, roomStateCode(RoomState::Occupied)});
    if (!q.next()) {
        c.outcome = Outcome::refuse(kInfo, QStringLiteral("原房间当前状态非占用，不允许进行调换"));
        return c;
    }
    c.guests = q.isNull(0) ? QStringLiteral("0") : q.value(0).toString();
    mustOpen(q, QStringLiteral("select Ctxx_bh,Ctxx_lx,Ctxx_zt from ctxxkf where Ctxx_bh=:a1"), {stored});
    if (stored.isEmpty() || !q.next()) {
        c.outcome = Outcome::refuse(kInfo, QStringLiteral("新房间 [") + entry + QStringLiteral("] 不存在，请重新输入"),
                                    kNewRoomField);
        return c;
    }
    c.newRoom = q.value(0).toString();
    c.newType = q.value(1).toString();
    if (q.value(2).toString().trimmed() != roomStateCode(RoomState::Available)) {
        c.outcome = Outcome::refuse(kInfo, QStringLiteral("新房间当前状态不可供，不允许进行调换"), kNewRoomField);
        return c;
    }
    if (hotel::openRoomStays(q, from, QStringLiteral("ktdjxx_xh,Ktdjxx_ctlx")) != 1) {
        c.outcome = Outcome::refuse(kInfo, lostMessage);
        return c;
    }
    c.stayKey = fieldText(q, QStringLiteral("ktdjxx_xh"));
    c.stayType = fieldText(q, QStringLiteral("ktdjxx_ctlx"));
    return c;
}

// The stay goes to the new room (with `history` appended to its rooms left,
// when given), the new room takes over the old room's occupancy and the old
// room becomes available.
void moveOccupancy(QSqlQuery& q, const QString& from, const MoveCheck& c, const QString& history = QString())
{
    if (history.isEmpty())
        mustExec(q, QStringLiteral("update kfdjxx set ktdjxx_ctbh=:a1,Ktdjxx_ctlx=:a2 where ktdjxx_xh=:a3"),
                 {c.newRoom, c.newType, c.stayKey});
    else
        mustExec(q,
                 QStringLiteral("update kfdjxx set ktdjxx_ctbh=:a1,Ktdjxx_ctlx=:a2,"
                                "ktdjxx_thfj=coalesce(ktdjxx_thfj,'')||:a3 where ktdjxx_xh=:a4"),
                 {c.newRoom, c.newType, history, c.stayKey});
    mustExec(q,
             QStringLiteral("update ctxxkf n set Ctxx_ktdate=o.Ctxx_ktdate,Ctxx_xfje=o.Ctxx_xfje,"
                            "Ctxx_xfsc=o.Ctxx_xfsc,Ctxx_lbrs=o.Ctxx_lbrs,Ctxx_bz=o.Ctxx_bz,Ctxx_zt=:a1,"
                            "Ctxx_ktcd=o.Ctxx_ktcd,ctxx_bkxm=o.ctxx_bkxm,ctxx_bkxb=o.ctxx_bkxb "
                            "from ctxxkf o where n.Ctxx_bh=:a2 and o.Ctxx_bh=:a3"),
             {roomStateCode(RoomState::Occupied), c.newRoom, from});
    resetRoom(q, from, RoomState::Available);
    // The stay's lines, which every move changes next, in key order as every
    // writer of lines takes them: a night audit or a settlement holding one
    // of them waits for the move, or the move for it, never each for the other.
    lockStayLines(q, {c.stayKey});
}

void moveLines(QSqlQuery& q, const MoveCheck& c)
{
    mustExec(q, QStringLiteral("update Xfxxkf set Xfxx_ctbh=:a1 where Xfxx_ktlsh=:a2"), {c.newRoom, c.stayKey});
}

QString nowText() { return dateTimeText(Clock::now()); }

// The stay and its open lines in their new room hold every row they name
// until the commit; false with the refusal when one was deleted meanwhile.
// `lineFields` tells the lines' own refusals.
bool movedStayHolds(QSqlQuery& q, const QString& stayKey, Outcome* refusal,
                    const QList<hotel::edits::NamedField>& lineFields = {})
{
    hotel::edits::EditResult held;
    if (hotel::edits::holdNamedRows(q, QStringLiteral("kfdjxx"), QStringLiteral("ktdjxx_xh"), stayKey, held)
        && hotel::edits::holdNamedRows(q, QStringLiteral("Xfxxkf"), QStringLiteral("Xfxx_ktlsh"), stayKey, held,
                                       lineFields))
        return true;
    *refusal = Outcome::refuse(kInfo, held.message, held.field);
    return false;
}

Outcome finish(TxEnd end, const Outcome& refusal)
{
    if (end == TxEnd::Failed) return Outcome::refuse(QStringLiteral("err"), kMoveFailed);
    return end == TxEnd::Refused ? refusal : Outcome{};
}

} // namespace

Outcome moveStay(const CheckInContext& ctx, const QString& from, const QString& to, bool kitchenNotice,
                 const BeforeCommit& beforeCommit)
{
    // a drag moves a stay as the room change does, under the same right
    if (Outcome right = rightOutcome(ctx, GuardedAction::RoomChange); !right.ok) return right;
    const QString entry = to.trimmed();
    if (entry.isEmpty()) return Outcome::refuse(kInfo, QStringLiteral("请输入要调换到的新房间名称！"));
    Outcome refusal;
    QSqlQuery q = newQuery(ctx.db);
    const TxEnd end = runTransaction(ctx.db, "move stay", [&] {
        const MoveCheck c =
            checkMove(q, from, entry, QStringLiteral("房间 [") + from + QStringLiteral("] 的开房信息丢失,转单失败！"));
        if (!c.outcome.ok) {
            refusal = c.outcome;
            return false;
        }
        moveOccupancy(q, from, c);
        moveLines(q, c);
        if (kitchenNotice) {
            const QString blank = QStringLiteral(" ");
            mustExec(q,
                     QStringLiteral("insert into DyjkNewkf(DyjkBH,DyjkSJ,DyjkRQ,DyjkBM,DyjkXH,DyjkDJLX,DyjkZTH,DyjkRS,"
                                    "DyjkCZY,DyjkBDSL,DyjkXMLX,DyjkZTNR,DyjkYYZD) "
                                    "values(:a1,:a2,:a3,:a4,0,:a5,:a6,:a7,:a8,0,:a9,:a10,:a11)"),
                     {NewId(ctx.db), nowText(), Clock::today().toString(QStringLiteral("yyyy-MM-dd")), blank,
                      // the notice names the room the guests now sit in, so it prints
                      QStringLiteral("zt"), c.newRoom, c.guests, ctx.operatorCode, blank,
                      QStringLiteral("房间:") + from + QStringLiteral("  转到  房间:") + entry, ctx.siteCode});
        }
        return movedStayHolds(q, c.stayKey, &refusal);
    }, beforeCommit);
    return finish(end, refusal);
}

NewRoom lookUpNewRoom(const QSqlDatabase& db, const QString& entry)
{
    NewRoom r;
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select Ctxx_bh,Ctxx_zt,Ctxx_lx,ctlx_mc,ctlx_fj,ctlx_qtjf from ctxxkf,ctlxkf "
                            "where ctxx_lx=ctlx_bh and upper(Ctxx_bh)=upper(:a1)"),
             {entry.trimmed()});
    if (!q.next()) {
        r.outcome = Outcome::refuse(kInfo, QStringLiteral("此房间不存在！"), kNewRoomField);
        return r;
    }
    if (q.value(1).toString().trimmed() != roomStateCode(RoomState::Available)) {
        r.outcome = Outcome::refuse(kInfo, QStringLiteral("此房间处于非可供状态！"), kNewRoomField);
        return r;
    }
    r.room = q.value(0).toString();
    r.typeCode = q.value(2).toString();
    r.typeName = q.value(3).toString();
    r.listPrice = Money::fromVariant(q.value(4));
    r.plan = q.value(5).toString();
    return r;
}

Outcome changeRoom(const CheckInContext& ctx, const RoomChange& change, const BeforeCommit& beforeCommit)
{
    if (Outcome right = rightOutcome(ctx, GuardedAction::RoomChange); !right.ok) return right;
    const QString entry = change.newRoom.trimmed();
    if (entry.isEmpty()) return Outcome::refuse(kInfo, QStringLiteral("请输入要调换到的房间号！"), kNewRoomField);
    Outcome refusal;
    QSqlQuery q = newQuery(ctx.db);
    const TxEnd end = runTransaction(ctx.db, "room change", [&] {
        const MoveCheck c = checkMove(
            q, change.oldRoom, entry,
            QStringLiteral("房间 [") + change.oldRoom + QStringLiteral("] 的开房信息丢失,转房失败！"));
        if (!c.outcome.ok) {
            refusal = c.outcome;
            return false;
        }
        const bool otherType = c.newType != c.stayType;
        // The new price as the room charge keeps it: bad text gets the
        // move's failure, a number too large is named by its field.
        Money price;
        const TypedTextProblem typed = checkTypedAmount(
            {QStringLiteral("新换房价"), change.price, QStringLiteral("EtNewFj"), true, false, 2, kMoveFailed}, &price);
        if (otherType && !typed.ok()) {
            refusal = Outcome::refuse(typed.tooLarge ? kInfo : QStringLiteral("err"), typed.message, typed.field);
            return false;
        }
        // The new type's room charge names the type's plan, held with the
        // stay's lines once written, so the plan is not deleted under the charge.
        QString typeName = c.newType;
        Money listPrice = price;
        QString plan;
        if (otherType) {
            mustOpen(q, QStringLiteral("select ctlx_mc,ctlx_fj,ctlx_qtjf from ctlxkf where ctlx_bh=:a1"), {c.newType});
            if (q.next()) {
                typeName = q.value(0).toString();
                listPrice = Money::fromVariant(q.value(1));
                plan = q.value(2).toString();
            }
        }
        moveOccupancy(q, change.oldRoom, c, QStringLiteral("; ") + change.oldRoom);
        if (!otherType) {
            moveLines(q, c);
            return movedStayHolds(q, c.stayKey, &refusal);
        }

        const QString now = nowText();
        // The stay's lines still charging by time stop now; settled lines and
        // lines stopped before keep what they hold.
        mustExec(q,
                 QStringLiteral("update Xfxxkf set Xfxx_stopjf=:a1,Xfxx_jstime=:a2 where Xfxx_ktlsh=:a3 "
                                "and Xfxx_jjfs<>:a4 and coalesce(Xfxx_yijie,'N')<>'Y' "
                                "and coalesce(Xfxx_stopjf,'N')<>'Y'"),
                 {QStringLiteral("Y"), now, c.stayKey, QStringLiteral("0")});

        if (change.returnOldCharge) {
            // The old room's newest charge neither billed nor audited is taken
            // back by a return line; the charged line itself stays.
            mustOpen(q,
                     QStringLiteral("select Xfxx_xh from Xfxxkf where Xfxx_ktlsh=:a1 and Xfxx_xmmc=:a2 "
                                    "and Xfxx_xfsl>0 and coalesce(Xfxx_tcsl,0)<Xfxx_xfsl "
                                    "and coalesce(Xfxx_ysbj,'N')<>'Y' and coalesce(Xfxx_yijie,'N')<>'Y' "
                                    "order by Xfxx_dctime desc, Xfxx_xh desc limit 1"),
                     {c.stayKey, QStringLiteral("房间费")});
            if (q.next()) {
                const QString charged = q.value(0).toString();
                mustExec(q,
                         QStringLiteral(
                             "insert into Xfxxkf(Xfxx_xh,Xfxx_ktlsh,Xfxx_ctbh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_xmlxbh,"
                             "Xfxx_xmlxmc,Xfxx_dw,Xfxx_xmdj,Xfxx_dzbl,Xfxx_dzdj,Xfxx_xfsl,Xfxx_xfje,Xfxx_yfje,"
                             "Xfxx_csbh,Xfxx_fwsbh,Xfxx_yxygbh,Xfxx_dctime,Xfxx_xfsc,Xfxx_zcbs,Xfxx_tcbs,Xfxx_tcsl,"
                             "Xfxx_xzbm,Xfxx_cpbm,Xfxx_cpck,Xfxx_llcb,Xfxx_xmzt,Xfxx_kwyq,Xfxx_gzzd,Xfxx_czy,"
                             "Xfxx_jjfs,Xfxx_jffa,Xfxx_cpzt,Xfxx_cpbz,Xfxx_yijie,Xfxx_tcbz,Xfxx_stopjf,Xfxx_jstime,"
                             "Xfxx_ysbj,xfxx_xflx) "
                             "select :a1,Xfxx_ktlsh,Xfxx_ctbh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_dw,"
                             "Xfxx_xmdj,Xfxx_dzbl,Xfxx_dzdj,-(Xfxx_xfsl-coalesce(Xfxx_tcsl,0)),"
                             "-round(Xfxx_xfje*(Xfxx_xfsl-coalesce(Xfxx_tcsl,0))/Xfxx_xfsl,2),"
                             "-round(Xfxx_yfje*(Xfxx_xfsl-coalesce(Xfxx_tcsl,0))/Xfxx_xfsl,2),"
                             "' ',' ',' ',:a2,:a3,'N','Y',0,:a4,Xfxx_cpbm,Xfxx_cpck,0,:a5,' ',:a6,:a7,"
                             "Xfxx_jjfs,Xfxx_jffa,' ',' ','N',:a8,'Y',:a2,'N',xfxx_xflx "
                             "from Xfxxkf where Xfxx_xh=:a9"),
                         {QStringLiteral("kfth") + NewId(ctx.db), now, QStringLiteral("0小时0分"), ctx.department,
                          QStringLiteral("已退"), ctx.siteCode, ctx.operatorCode, QStringLiteral("换房退原房费"),
                          charged});
                mustExec(q, QStringLiteral("update Xfxxkf set Xfxx_tcsl=Xfxx_xfsl where Xfxx_xh=:a1"), {charged});
            }
        }

        // The new type's room charge, from the chosen moment.
        mustExec(q,
                 QStringLiteral(
                     "insert into Xfxxkf(Xfxx_xh,Xfxx_ktlsh,Xfxx_ctbh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_xmlxbh,Xfxx_xmlxmc,"
                     "Xfxx_dw,Xfxx_xmdj,Xfxx_dzdj,Xfxx_xfje,Xfxx_dzbl,Xfxx_xfsl,Xfxx_yfje,Xfxx_csbh,Xfxx_fwsbh,"
                     "Xfxx_yxygbh,Xfxx_cpbm,Xfxx_cpck,Xfxx_xmzt,Xfxx_kwyq,Xfxx_cpzt,Xfxx_cpbz,Xfxx_dctime,"
                     "Xfxx_xfsc,Xfxx_zcbs,Xfxx_tcbs,Xfxx_stopjf,Xfxx_ysbj,xfxx_yijie,Xfxx_tcsl,Xfxx_llcb,"
                     "Xfxx_xzbm,Xfxx_gzzd,Xfxx_czy,Xfxx_jjfs,Xfxx_jffa,xfxx_xflx) "
                     "values(:a1,:a2,:a3,:a3,:a4,:a5,:a6,:a7,:a8,:a8,:a8,1,1,:a9,' ',' ',' ',' ',' ',' ',' ',' ',"
                     "' ',:a10,:a11,'N','N','N','N','N',0,0,:a12,:a13,:a14,:a15,:a16,:a17)"),
                 {QStringLiteral("kfxf") + NewId(ctx.db) + u'0', c.stayKey, c.newRoom, QStringLiteral("房间费"),
                  c.newType, typeName, QStringLiteral("天"), price.toString(), (listPrice - price).toString(),
                  dateTimeText(change.chargeFrom.isValid() ? change.chargeFrom : Clock::now()),
                  QStringLiteral("0小时0分"), ctx.department, ctx.siteCode, ctx.operatorCode, QStringLiteral("2"),
                  plan, QStringLiteral("F")});
        return movedStayHolds(q, c.stayKey, &refusal,
                              {{QStringLiteral("xfxx_jffa"), kNewRoomField,
                                QStringLiteral("房间 [") + c.newRoom + QStringLiteral("] 的计费方式已被删除，请重新选择！")}});
    }, beforeCommit);
    return finish(end, refusal);
}

} // namespace lume::desk::checkin

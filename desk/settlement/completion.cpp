// Checkout completion and the extra-charge test.
#include "desk/settlement/completion.h"

#include <QSqlQuery>
#include <QVariant>

#include "desk/domain/roomstatements.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/extracharges.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"

namespace lume::desk::settlement {

QString openStaysMessage(const QString& room, int count)
{
    return QStringLiteral("房间[%1]有%2条在住记录，未做离店处理，请检查！").arg(room).arg(count);
}

CompletionOutcome completeCheckout(Session& session, bool extraCharges, const QStringList& stays)
{
    if (stays.isEmpty()) return CompletionOutcome::Nothing;
    const QSqlDatabase db = session.db;
    const QString keys = stays.join(u',');
    QSqlQuery q = newQuery(db);
    QStringList rooms;
    try {
        // Each stay open and the only open stay of its room.
        mustOpen(q,
                 QStringLiteral("select k.ktdjxx_xh,k.ktdjxx_ctbh,k.Ktdjxx_xfzt_e,coalesce(k.Ktdjxx_yfk,0),"
                                "(select count(*) from kfdjxx o where o.ktdjxx_ctbh=k.ktdjxx_ctbh and "
                                "o.Ktdjxx_xfzt_e='true'),"
                                "(select count(*) from Xfxxkf where Xfxx_ktlsh=k.ktdjxx_xh),"
                                "(select count(*) from Xfxxkf where Xfxx_ktlsh=k.ktdjxx_xh and "
                                "coalesce(Xfxx_yijie,'')<>'Y') from kfdjxx k where k.ktdjxx_xh")
                     + anyOfKeys(":a1"),
                 {keys});
        int found = 0, lines = 0, unsettled = 0;
        Money deposit;
        while (q.next()) {
            ++found;
            const QString room = q.value(1).toString();
            rooms << room;
            if (q.value(2).toString() != u"true" || q.value(4).toInt() != 1) {
                showWarning(openStaysMessage(room, q.value(4).toInt()));
                return CompletionOutcome::Nothing;
            }
            deposit += Money::fromVariant(q.value(3));
            lines += q.value(5).toInt();
            unsettled += q.value(6).toInt();
        }
        if (found != stays.size()) {
            showWarning(openStaysMessage(rooms.value(0), 0));
            return CompletionOutcome::Nothing;
        }

        if (stays.size() == 1 && lines == 0 && !extraCharges) {
            if (deposit > Money()) {
                showInfo(completionMsg::DepositHeld);
                return CompletionOutcome::Nothing;
            }
            if (!askYesNo(completionMsg::NeverConsumed)) return CompletionOutcome::Nothing;
            try {
                Transaction tx(db);
                QSqlQuery w = newQuery(db);
                mustExec(w, QStringLiteral("delete from kfdjxx where ktdjxx_xh=:a1 and Ktdjxx_xfzt_e=:a2"),
                         {stays.first(), kStayOpen});
                resetRoom(w, rooms.first(), RoomState::Available);
                if (!tx.commit()) throw tx.error();
            } catch (const DbError&) {
                showError(completionMsg::DataError);
                return CompletionOutcome::Failed;
            }
            return CompletionOutcome::RoomFreed;
        }
        if (unsettled > 0 || extraCharges) return CompletionOutcome::NeedsCheckout;
    } catch (const DbError&) {
        showError(completionMsg::Failed);
        return CompletionOutcome::Failed;
    }

    const QString now = dateTimeText(Clock::now());
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const RoomState freed = session.options.cyxtsz_jz_ctzt != 0 ? RoomState::ToClean : RoomState::Available;
    QString lastBill;
    try {
        Transaction tx(db);
        const QString mine = anyOfKeys(":a1");
        mustExec(q, QStringLiteral("update Xfxxkf set Xfxx_ldsj=:a2 where Xfxx_ktlsh") + mine, {keys, now});
        mustExec(q, QStringLiteral("insert into Xfxxedkf select * from Xfxxkf where Xfxx_ktlsh") + mine, {keys});
        mustExec(q, QStringLiteral("delete from Xfxxkf where Xfxx_ktlsh") + mine, {keys});
        mustExec(q, QStringLiteral("insert into XfxxCfedkf select * from XfxxCfkf where XfxxCf_ktlsh") + mine, {keys});
        mustExec(q, QStringLiteral("delete from XfxxCfkf where XfxxCf_ktlsh") + mine, {keys});
        mustExec(q,
                 QStringLiteral("update kfdjxx set Ktdjxx_xfzt_e=:a2,Ktdjxx_xfzt=:a3,Ktdjxx_ldsj=:a4 where ktdjxx_xh")
                     + mine,
                 {keys, QStringLiteral("false"), QStringLiteral("已离店"), now});
        mustExec(q,
                 QStringLiteral("update zdjlkf set zdjl_yjzd=0,zdjl_ldsj=:a2,zdjl_ldrq=:a3 where zdjl_zdh in "
                                "(select Ktdjxx_jzdh from kfdjxx where ktdjxx_xh")
                     + mine + u')',
                 {keys, now, today});
        for (const QString& room : rooms) resetRoom(q, room, freed);
        mustExec(q, QStringLiteral("delete from UnionSplit where Us_Main=:a1"), {stays.first()});
        mustOpen(q, QStringLiteral("select coalesce(Ktdjxx_jzdh,'') from kfdjxx where ktdjxx_xh=:a1"), {stays.last()});
        if (q.next()) lastBill = q.value(0).toString();
        if (!tx.commit()) throw tx.error();
    } catch (const DbError&) {
        showError(completionMsg::Failed);
        return CompletionOutcome::Failed;
    }
    // The head-office upload of the bill follows here once the chain is on.
    Q_UNUSED(lastBill);
    return CompletionOutcome::Completed;
}

bool owesExtraCharges(Session& session, const QString& room)
{
    QSqlQuery q = newQuery(session.db);
    try {
        if (openRoomStays(q, room, QStringLiteral("ktdjxx_xh")) != 1) return false;
        const QString stay = q.value(0).toString();
        return owedExtraCharges(q, stay).any();
    } catch (const DbError&) {
        return false;
    }
}

} // namespace lume::desk::settlement

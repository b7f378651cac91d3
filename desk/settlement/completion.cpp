// Checkout completion and the extra-charge test.
#include "desk/settlement/completion.h"

#include <QMap>
#include <QSqlQuery>
#include <QVariant>

#include "foundation/db/onetransaction.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/rowlocks.h"
#include "desk/settlement/checkout.h"
#include "hotel/catalogue/extracharges.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::settlement {

using hotel::catalogue::owedExtraCharges;

QString openStaysMessage(const QString& room, int count)
{
    return QStringLiteral("房间[%1]有%2条在住记录，未做离店处理，请检查！").arg(room).arg(count);
}

QString linesLeftMessage(const QString& room, int count)
{
    return QStringLiteral("房间[%1]尚有%2项消费未结账，请先结账！").arg(room).arg(count);
}

QString chargesLeftMessage(const QString& room)
{
    return QStringLiteral("房间[%1]尚有服务费或最低消费差额未结，请先结账！").arg(room);
}

namespace {

// What the checks under the locks found.
struct Found {
    enum Next { Complete, NeverConsumed, DepositHeld, Checkout, Report } next = Report;
    QString message;
};

// The rooms of the stays as they are now, read before the locks so the rooms
// can be locked first; the checks under the locks find any change.
QStringList roomsOf(const QSqlDatabase& db, const QString& keys)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select ktdjxx_ctbh from kfdjxx where ktdjxx_xh") + anyOfKeys(":a1"), {keys});
    QStringList rooms;
    while (q.next()) rooms << q.value(0).toString();
    return rooms;
}

// Under the locks of the rooms, the stays and their lines: each stay open and
// alone in its room, then whether the group completes, never consumed, or
// still owes.
Found checkUnderLocks(QSqlQuery& q, const QStringList& stays, const QStringList& rooms, bool extraCharges)
{
    Found f;
    const QString keys = stays.join(u',');
    lockRooms(q, rooms);
    const QList<LockedStay> locked = lockStays(q, stays);
    lockStayLines(q, stays);
    if (locked.size() != stays.size()) {
        f.message = openStaysMessage(rooms.value(0), 0);
        return f;
    }
    mustOpen(q,
             QStringLiteral("select k.ktdjxx_ctbh,(select count(*) from kfdjxx o where o.ktdjxx_ctbh=k.ktdjxx_ctbh "
                            "and o.Ktdjxx_xfzt_e='true') from kfdjxx k where k.ktdjxx_xh")
                 + anyOfKeys(":a1") + QStringLiteral(" order by k.ktdjxx_xh"),
             {keys});
    QMap<QString, int> openInRoom;
    while (q.next()) openInRoom.insert(q.value(0).toString(), q.value(1).toInt());
    Money deposit;
    bool billed = false;
    for (const LockedStay& st : locked) {
        if (!st.open || !rooms.contains(st.room) || openInRoom.value(st.room) != 1) {
            f.message = openStaysMessage(st.room, openInRoom.value(st.room));
            return f;
        }
        deposit += st.deposit;
        billed = billed || !st.bill.isEmpty();
    }
    mustOpen(q,
             QStringLiteral("select count(*),count(*) filter (where coalesce(Xfxx_yijie,'')<>'Y') from Xfxxkf "
                            "where Xfxx_ktlsh")
                 + anyOfKeys(":a1"),
             {keys});
    const int lines = q.next() ? q.value(0).toInt() : 0;
    const int unsettled = q.value(1).toInt();
    // a stay a bill settled has consumed, whatever lines it has left
    if (stays.size() == 1 && lines == 0 && !extraCharges && !billed) {
        f.next = deposit > Money() ? Found::DepositHeld : Found::NeverConsumed;
        return f;
    }
    if (unsettled > 0 || extraCharges) {
        f.next = Found::Checkout;
        // a settled group that still owes is shown what blocks it
        if (billed)
            f.message = unsettled > 0 ? linesLeftMessage(rooms.value(0), unsettled) : chargesLeftMessage(rooms.value(0));
        return f;
    }
    // a deposit taken after the settlement would leave with the closed stay
    f.next = deposit > Money() ? Found::DepositHeld : Found::Complete;
    return f;
}

} // namespace

CompletionOutcome completeCheckout(Session& session, bool extraCharges, const QStringList& stays,
                                   const BeforeCommit& beforeCommit)
{
    if (stays.isEmpty()) return CompletionOutcome::Nothing;
    const QSqlDatabase db = session.db;
    const QString keys = stays.join(u',');
    const QString now = dateTimeText(Clock::now());
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const RoomState freed = session.options.cyxtsz_jz_ctzt != 0 ? RoomState::ToClean : RoomState::Available;
    QStringList rooms;
    try {
        rooms = roomsOf(db, keys);
    } catch (const DbError&) {
        showError(completionMsg::Failed);
        return CompletionOutcome::Failed;
    }
    if (rooms.isEmpty()) {
        showWarning(openStaysMessage(QString(), 0));
        return CompletionOutcome::Nothing;
    }

    // One transaction checks and completes, so a line ordered, a deposit
    // taken or a stay changed at another station meanwhile either waits for
    // it or is found by it.
    Found found;
    QString lastBill;
    QSqlQuery q = newQuery(db);
    const TxEnd end = runTransaction(db, "checkout completion", [&] {
        found = checkUnderLocks(q, stays, rooms, extraCharges);
        if (found.next != Found::Complete) return false;
        const QString mine = anyOfKeys(":a1");
        // Each set of rows is copied and deleted by one statement: nothing
        // committed between a copy and its delete can be lost.
        mustExec(q, QStringLiteral("update Xfxxkf set Xfxx_ldsj=:a2 where Xfxx_ktlsh") + mine, {keys, now});
        mustExec(q,
                 QStringLiteral("with moved as (delete from Xfxxkf where Xfxx_ktlsh") + mine
                     + QStringLiteral(" returning *) insert into Xfxxedkf select * from moved"),
                 {keys});
        mustExec(q,
                 QStringLiteral("with moved as (delete from XfxxCfkf where XfxxCf_ktlsh") + mine
                     + QStringLiteral(" returning *) insert into XfxxCfedkf select * from moved"),
                 {keys});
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
        return true;
    }, beforeCommit);
    if (end == TxEnd::Failed) {
        showError(completionMsg::Failed);
        return CompletionOutcome::Failed;
    }
    if (end == TxEnd::Committed) {
        // The bill goes to the head office once its lines are settled lines.
        if (session.chain.on() && !lastBill.isEmpty()
            && hotel::chain::uploadChainAction(chainUpload(session), lastBill) != hotel::chain::Uploaded)
            showInfo(completionMsg::NotUploaded);
        return CompletionOutcome::Completed;
    }
    switch (found.next) {
    case Found::Checkout:
        if (!found.message.isEmpty()) showInfo(found.message);
        return CompletionOutcome::NeedsCheckout;
    case Found::DepositHeld:
        showInfo(completionMsg::DepositHeld);
        return CompletionOutcome::Nothing;
    case Found::NeverConsumed: break;
    case Found::Complete:
    case Found::Report:
        showWarning(found.message);
        return CompletionOutcome::Nothing;
    }

    // Never consumed: asked outside any transaction, then checked again under
    // the locks before the stay is removed.
    if (!askYesNo(completionMsg::NeverConsumed)) return CompletionOutcome::Nothing;
    const TxEnd removed = runTransaction(db, "freeing a room never consumed", [&] {
        found = checkUnderLocks(q, stays, rooms, extraCharges);
        if (found.next != Found::NeverConsumed) return false;
        mustExec(q, QStringLiteral("delete from kfdjxx where ktdjxx_xh=:a1 and Ktdjxx_xfzt_e=:a2"),
                 {stays.first(), hotel::kStayOpen});
        resetRoom(q, rooms.first(), RoomState::Available);
        return true;
    });
    if (removed == TxEnd::Failed) {
        showError(completionMsg::DataError);
        return CompletionOutcome::Failed;
    }
    if (removed == TxEnd::Refused) {
        showInfo(completionMsg::Changed);
        return CompletionOutcome::Nothing;
    }
    return CompletionOutcome::RoomFreed;
}

bool owesExtraCharges(Session& session, const QString& room)
{
    QSqlQuery q = newQuery(session.db);
    try {
        if (hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh")) != 1) return false;
        const QString stay = q.value(0).toString();
        return owedExtraCharges(q, stay).any();
    } catch (const DbError&) {
        return false;
    }
}

} // namespace lume::desk::settlement

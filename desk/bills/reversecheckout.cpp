// Reverse checkout of a settled bill.
#include "desk/bills/reversecheckout.h"

#include <QSqlQuery>
#include <QVariant>

#include "hotel/rooms/roomstates.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/settlement/payments.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "hotel/edits/references.h"
#include "foundation/db/datacontrol.h"
#include "hotel/catalogue/extracharges.h"
#include "hotel/members/memberpoints.h"
#include "hotel/members/storedvalue.h"
#include "hotel/members/vouchers.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::bills {

namespace {

// Puts a settled bill's stay, room, lines and payments back to their state before checkout, then
// deletes the bill. reversalRefusal tests a bill without locks, so its answer can go stale.
// reverseCheckout therefore takes the locks and tests the same rules again before it writes.
// Inside the transaction, whatever depends on the payment lines (deposit, stored value, vouchers,
// transfer) is read before those lines are deleted, and the bill row goes after them. A refusal
// travels out of the transaction body as a text, with false returned. uploadReversal is a separate
// step for after the commit and matters only in a chain.
const QString kRepaymentBill = QStringLiteral("gzhk");

// The bill's facts a reversal decides on.
struct BillFacts {
    // Stays false when no row matches; the other fields then hold defaults and mean nothing, so it
    // has to be tested first.
    bool found = false;
    QString room;
    QDate settledOn;
    QString type;
    QString member;
    // Kept apart from the amount because a null column and a credited zero both read as 0 in
    // points.
    bool pointsCredited = false;   // the settlement wrote zdjl_bcjf
    Money points;
    Money consumption;
};

// Reads the bill with its nulls turned into empty text or zero, so callers need no null tests.
// With lock set, the row stays locked until the transaction ends; without it, the facts may be
// outdated by the time they are used.
BillFacts readBill(QSqlQuery& q, const QString& bill, bool lock)
{
    mustOpen(q,
             QStringLiteral("select zdjl_ctbh,zdjl_ldsj,coalesce(zdjl_zdlx_E,''),trim(coalesce(zdjl_hybh,'')),"
                            "zdjl_bcjf is not null,coalesce(zdjl_bcjf,0),coalesce(zdjl_xfje,0) from zdjlkf "
                            "where zdjl_zdh=:a1")
                 + (lock ? QStringLiteral(" for update") : QString()),
             {bill});
    BillFacts f;
    if (!q.next()) return f;
    f.found = true;
    f.room = q.value(0).toString();
    // Only the day counts for a reversal. A null settlement time gives an invalid date, which
    // equals no day and so ends in the NotToday refusal.
    f.settledOn = q.value(1).toDateTime().date();
    f.type = q.value(2).toString().trimmed();
    f.member = q.value(3).toString();
    f.pointsCredited = q.value(4).toBool();
    f.points = Money::fromVariant(q.value(5));
    f.consumption = Money::fromVariant(q.value(6));
    return f;
}

// The refusals of the bill itself, in the order the operator is told.
QString billRefusal(const BillFacts& f)
{
    // Must come first: the facts of a missing bill have an invalid date and would otherwise be
    // reported as NotToday.
    if (!f.found) return reverseMsg::BadBill;
    if (f.settledOn != Clock::today()) return reverseMsg::NotToday;
    if (f.type == kRepaymentBill) return reverseMsg::Repayment;
    return {};
}

// Takes the number of stays that name the bill; exactly one can be reversed. With two or more the
// bill was a merged one, and with none there is nothing to open again.
QString staysRefusal(int stays)
{
    if (stays >= 2) return reverseMsg::Merged;
    if (stays == 0) return reverseMsg::BadBill;
    return {};
}

// A debt bill a repayment has paid (part of) keeps the repayment's rows.
bool repaid(QSqlQuery& q, const QString& bill)
{
    mustOpen(q, QStringLiteral("select count(*) from Gzdhkmxkf where Gzdhkmx_gzdh=:a1"), {bill});
    return q.next() && q.value(0).toInt() > 0;
}

// Counts the open stays of the room whichever bill or guest they belong to. The caller must know
// that the bill's own stay is closed for a count above zero to mean another guest.
int openStaysInRoom(QSqlQuery& q, const QString& room)
{
    mustOpen(q, QStringLiteral("select count(*) from kfdjxx where Ktdjxx_xfzt_e=:a1 and ktdjxx_ctbh=:a2"),
             {hotel::kStayOpen, room});
    return q.next() ? q.value(0).toInt() : 0;
}

// Tells a real card code from an empty code, the ordinary guest's code and the asterisk, none of
// which has points to take back.
bool isMember(const QString& code)
{
    return !code.isEmpty() && code != settlement::kOrdinaryGuest && code != u"*";
}

} // namespace

// Runs the tests from the bill outward: its own facts, repayments, its stays, then the room. The
// first refusal wins. No row is locked, so an empty answer is no promise; reverseCheckout decides
// again for itself.
QString reversalRefusal(const QSqlDatabase& db, const QString& bill)
{
    QSqlQuery q = newQuery(db);
    const BillFacts f = readBill(q, bill, false);
    if (const QString r = billRefusal(f); !r.isEmpty()) return r;
    if (repaid(q, bill)) return reverseMsg::Repaid;
    // Joining to the bill counts the stays settled by it: 1 passes, 2 gives Merged, 0 gives
    // BadBill.
    mustOpen(q, QStringLiteral("select count(*) from kfdjxx,zdjlkf where Ktdjxx_jzdh=zdjl_zdh and zdjl_zdh=:a1"), {bill});
    if (const QString r = staysRefusal(q.next() ? q.value(0).toInt() : 0); !r.isEmpty()) return r;
    if (openStaysInRoom(q, f.room) > 0) return reverseMsg::RoomTaken;
    return {};
}

Money depositOfBill(const QSqlDatabase& db, const QString& bill)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select coalesce(zdjl_bkzf,0)-coalesce(zdjl_zlje,0)-(select coalesce(sum(zdfkmx_fkje),0) "
                            "from zdfkmxkf where zdfkmx_zdh=:a1 and zdfkmx_fkfs=:a2 and zdfkmx_lx in (:a3,:a4)) "
                            "from zdjlkf where zdjl_zdh=:a1"),
             {bill, settlement::kCashMethod, QStringLiteral("结账收款"), QStringLiteral("结账退款")});
    return q.next() ? Money::fromVariant(q.value(0)) : Money();
}

ReversalResult reverseCheckout(Session& session, const QString& bill, const BeforeCommit& beforeCommit)
{
    ReversalResult r;
    // The account's right is tested before the transaction starts, so an operator without it takes
    // no locks.
    r.message = rightRefusal(session.account, GuardedAction::ReverseCheckout);
    if (!r.message.isEmpty()) return r;
    const QSqlDatabase db = session.db;
    QSqlQuery q = newQuery(db);
    // Lives outside the transaction body so that the reason for returning false is still there
    // when the result is built.
    QString refusal;
    const TxEnd end = runTransaction(
        db, "reverse checkout",
        [&]() -> bool {
            // The room first, as every change of rooms and stays locks it.
            BillFacts f = readBill(q, bill, false);
            // The first read is unlocked and serves to learn which room to lock. A bill already
            // gone here is reported as Changed, where billRefusal would say BadBill.
            if (!f.found) {
                refusal = reverseMsg::Changed;
                return false;
            }
            // The row lock holds the room until the transaction ends; the result itself isn't
            // needed.
            mustOpen(q, QStringLiteral("select Ctxx_bh from ctxxkf where Ctxx_bh=:a1 for update"), {f.room});
            // Then the bill, read again now that nobody else can reverse it.
            const QString room = f.room;
            f = readBill(q, bill, true);
            // The lock taken above is on the room of the first read. Had the bill moved to another
            // room in between, the wrong room would be locked, so the reversal stops.
            if (!f.found || f.room != room) {
                refusal = reverseMsg::Changed;
                return false;
            }
            // The bill's rules are applied to the locked copy; the day or the bill may have
            // changed since the operator was asked.
            if (refusal = billRefusal(f); !refusal.isEmpty()) return false;
            if (repaid(q, bill)) {
                refusal = reverseMsg::Repaid;
                return false;
            }

            mustOpen(q,
                     QStringLiteral("select ktdjxx_xh,Ktdjxx_xfzt_e from kfdjxx where Ktdjxx_jzdh=:a1 "
                                    "order by ktdjxx_xh for update"),
                     {bill});
            // The loop counts the stays, keeps the code of the last one and notes whether one is
            // open already. As staysRefusal lets through a count of 1 only, the last one is then
            // the only one.
            int stays = 0;
            bool closed = true;
            while (q.next()) {
                ++stays;
                r.stay = q.value(0).toString();
                closed = closed && q.value(1).toString() != hotel::kStayOpen;
            }
            if (refusal = staysRefusal(stays); !refusal.isEmpty()) return false;
            // An open stay that still names the bill isn't in the state a settlement leaves, so
            // nothing of it may be added a second time.
            if (!closed) {
                refusal = reverseMsg::Changed;
                return false;
            }
            // The bill's own stay is known to be closed by now, so an open stay counted here is
            // another one in the room.
            if (openStaysInRoom(q, f.room) > 0) {
                refusal = reverseMsg::RoomTaken;
                return false;
            }
            // Opened for its locks alone. The fixed order by line number makes two transactions
            // wanting the same lines wait for each other instead of deadlocking; the members below
            // are locked by card number for the same reason.
            mustOpen(q, QStringLiteral("select Xfxx_xh from Xfxxedkf where Xfxx_jzdh=:a1 order by Xfxx_xh for update"),
                     {bill});
            mustOpen(q,
                     QStringLiteral("select Hy_Bh from hy where Hy_Bh in (select trim(zdfkmx_hybh) from zdfkmxkf "
                                    "where zdfkmx_zdh=:a1 and zdfkmx_fkfs=:a2) or Hy_Bh=:a3 order by Hy_Bh for update"),
                     {bill, settlement::kStoredValueMethod, f.member});

            // Has to be worked out before the payment lines are deleted further down: without its
            // cash lines the same bill would give a larger deposit.
            const Money deposit = depositOfBill(db, bill);

            // The room occupied with the stay's running data and main guest,
            // from whatever state, while no open stay holds it: before the
            // stay opens again, so the one conditional change decides.
            mustExec(q,
                     QStringLiteral("update ctxxkf c set Ctxx_ktdate=k.Ktdjxx_jdsj,Ctxx_xfje=coalesce(k.Ktdjxx_xfje,0),"
                                    "Ctxx_xfsc=k.Ktdjxx_xfsc,Ctxx_lbrs=coalesce(k.Ktdjxx_jdrs,0),Ctxx_bz=k.Ktdjxx_ktbz,"
                                    "Ctxx_zt=:a2,Ctxx_ktcd=k.Ktdjxx_sd,"
                                    "ctxx_bkxm=coalesce(g.cust_xm,k.Ktdjxx_bkxm),ctxx_bkxb=g.cust_xb "
                                    "from kfdjxx k left join lateral (select cust_xm,cust_xb from cust where "
                                    "cust_khbh=k.Ktdjxx_detailbh order by coalesce(cust_main,'')='Y' desc,cust_bh "
                                    "limit 1) g on true where k.ktdjxx_xh=:a1 and c.Ctxx_bh=:a3 and ")
                         + roomChangeCondition(QStringLiteral("c"), QList<RoomState>(kRoomStates.begin(), kRoomStates.end())),
                     {r.stay, roomStateCode(RoomState::Occupied), f.room});
            // No row changed means that the condition on the room didn't hold or a row was
            // missing. A missing guest row isn't a cause: the left join still yields the stay, and
            // the name falls back to the one on the stay.
            if (q.numRowsAffected() != 1) {
                refusal = reverseMsg::BadBill;
                return false;
            }
            // The stay open again with what the settlement took of its deposit
            // added to what it holds: a deposit taken after the settlement
            // stays the guest's.
            mustExec(q,
                     QStringLiteral("update kfdjxx set Ktdjxx_xfzt_e=:a1,Ktdjxx_xfzt=:a2,Ktdjxx_jzdh=:a3,"
                                    "Ktdjxx_yfk=coalesce(Ktdjxx_yfk,0)+cast(:a4 as numeric) where ktdjxx_xh=:a5"),
                     {hotel::kStayOpen, QStringLiteral("正在消费"), QString(), deposit.toString(), r.stay});
            // The lines and their recipe rows open again; the fee lines are
            // the settlement's own and come back with the next one.
            mustExec(q,
                     QStringLiteral("insert into Xfxxkf select * from Xfxxedkf where Xfxx_jzdh=:a1 and "
                                    "Xfxx_xmbh<>:a2 and Xfxx_xmbh<>:a3"),
                     {bill, hotel::catalogue::kServiceFeeItem, hotel::catalogue::kMinimumSpendItem});
            // open as before the settlement: no line keeps naming the bill deleted below
            mustExec(q, QStringLiteral("update Xfxxkf set Xfxx_yijie=:a1,Xfxx_jzdh=null where Xfxx_jzdh=:a2"),
                     {QStringLiteral("N"), bill});
            // Removes the copied lines and also the fee lines the copy left out, so those end
            // here.
            mustExec(q, QStringLiteral("delete from Xfxxedkf where Xfxx_jzdh=:a1"), {bill});
            // Recipe rows are found by the stay, not by the bill. The copy goes by column
            // position, so both tables must keep the same column order; the copy also has to come
            // before the delete.
            mustExec(q, QStringLiteral("insert into XfxxCfkf select * from XfxxCfedkf where XfxxCf_ktlsh=:a1"), {r.stay});
            mustExec(q, QStringLiteral("delete from XfxxCfedkf where XfxxCf_ktlsh=:a1"), {r.stay});

            // Stored value back to each card, the vouchers usable again.
            if (!session.chain.on()) {
                // Summed for each card: two payments of 30 and 20 from one card go back as a
                // single 50. In a chain this is skipped, as the head office returns the value.
                const QList<hotel::members::MemberAmount> paid = hotel::members::memberAmounts(
                    q,
                    QStringLiteral("select trim(zdfkmx_hybh),sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_zdh=:a1 "
                                   "and zdfkmx_fkfs=:a2 group by trim(zdfkmx_hybh)"),
                    {bill, settlement::kStoredValueMethod});
                // A card that can't be credited refuses the whole reversal, undoing the room, stay
                // and line changes already made in this transaction.
                if (!hotel::members::creditStoredValue(q, paid)) {
                    refusal = reverseMsg::MemberGone;
                    return false;
                }
            }
            mustOpen(q, QStringLiteral("select trim(zdfkmx_djqh) from zdfkmxkf where zdfkmx_zdh=:a1 and zdfkmx_fkfs=:a2"),
                     {bill, settlement::kVoucherMethod});
            // The numbers are collected before the release because that call is handed the same
            // query object and may replace its result.
            QStringList vouchers;
            while (q.next()) vouchers << q.value(0).toString();
            hotel::members::releaseVouchers(q, vouchers);
            // What went to another department's tab comes off it while the tab is open.
            mustOpen(q, QStringLiteral("select count(*) from zdfkmxkf where zdfkmx_zdh=:a1 and zdfkmx_fkfs=:a2"),
                     {bill, hotel::edits::kBillTransferMethod});
            if (q.next() && q.value(0).toInt() > 0) {
                // Counts over both pairs of tables, since the bill doesn't tell which of them
                // received the line.
                int removed = 0;
                // The transferred line is found by its number, "pd" followed by the bill's number:
                // bill 1001 is looked for as pd1001. It is deleted only while unsettled and on an
                // open stay.
                for (const auto& [lines, tabs] : {std::pair{QStringLiteral("xfxxxy"), QStringLiteral("xydjxx")},
                                                  std::pair{QStringLiteral("xfxx"), QStringLiteral("ktdjxx")}}) {
                    mustExec(q,
                             QStringLiteral("delete from %1 x where Xfxx_xh=:a1 and coalesce(Xfxx_yijie,'')<>'Y' and "
                                            "exists (select 1 from %2 k where k.ktdjxx_xh=x.Xfxx_ktlsh and "
                                            "k.Ktdjxx_xfzt_e=:a2)")
                                 .arg(lines, tabs),
                             {QStringLiteral("pd") + bill, hotel::kStayOpen});
                    removed += q.numRowsAffected();
                }
                // Exactly one line must have gone. Zero means that the line was settled, its tab
                // closed or the line removed, and the amount can't be taken back from there.
                if (removed != 1) {
                    refusal = reverseMsg::TransferSettled;
                    return false;
                }
            }
            // From here on the payments can't be read any more; the deposit, cards, vouchers and
            // transfer above all depend on them.
            mustExec(q, QStringLiteral("delete from zdfkmxkf where zdfkmx_zdh=:a1"), {bill});

            // What the settlement credited the member: its points, spend and visit.
            if (!session.chain.on() && isMember(f.member) && f.pointsCredited)
                hotel::members::withdrawMemberPoints(q, f.member, f.points, f.consumption);
            // The reservation learnt the stay's consumption at the settlement.
            mustExec(q,
                     QStringLiteral("update Ydjlkf y set Ydjl_xfje=coalesce(y.Ydjl_xfje,0)-coalesce(k.Ktdjxx_xfje,0) "
                                    "from kfdjxx k where k.ktdjxx_xh=:a1 and y.Ydjl_Bh=k.Ktdjxx_ydbh and "
                                    "trim(coalesce(k.Ktdjxx_ydbh,''))<>''"),
                     {r.stay});
            // The bill row goes once the last statement that needs it has run; the member's points
            // and spend come from the facts read under the lock.
            mustExec(q, QStringLiteral("delete from zdjlkf where zdjl_zdh=:a1"), {bill});
            // the head office gives the stored value and points back with the upload
            hotel::chain::queueUpload(q, chainQueue(session), bill, session.account.code,
                                      hotel::chain::UploadKind::Reverse, Clock::now());
            // Open again, the stay and its lines hold what they name: a row
            // deleted since the settlement refuses the reversal.
            refusal = hotel::edits::namedRowGone(q, QStringLiteral("kfdjxx"), QStringLiteral("ktdjxx_xh"), r.stay);
            // The second test runs only if the first found nothing, so the stay's refusal isn't
            // overwritten by that of its lines.
            if (refusal.isEmpty())
                refusal = hotel::edits::namedRowGone(q, QStringLiteral("Xfxxkf"), QStringLiteral("Xfxx_ktlsh"), r.stay);
            if (!refusal.isEmpty()) return false;
            // Set at the very end, so a refused reversal names no room.
            r.room = f.room;
            return true;
        },
        beforeCommit);
    switch (end) {
    case TxEnd::Committed: r.ok = true; break;
    case TxEnd::Refused: r.message = refusal; break;
    case TxEnd::Failed: r.message = reverseMsg::Failed; break;
    }
    // The stay's code was stored while the checks were still running; clearing it keeps a refused
    // or failed reversal from looking as if a stay had been reopened.
    if (!r.ok) r.stay.clear();
    return r;
}

} // namespace lume::desk::bills

namespace lume::desk::bills {

// Gives true outside a chain, where there is nothing to upload. False doesn't mean that the
// reversal failed: it is committed already, and only its upload is outstanding.
bool uploadReversal(Session& session, const QString& bill)
{
    if (!session.chain.on()) return true;
    if (hotel::chain::uploadChainAction(chainUpload(session), bill) == hotel::chain::Uploaded) return true;
    showInfo(reverseMsg::NotUploaded);
    return false;
}

} // namespace lume::desk::bills

// The checkout transaction.
#include "desk/settlement/checkout.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

#include "hotel/numbering/numbers.h"
#include "hotel/numbering/paymentmoment.h"
#include "hotel/rooms/roomstates.h"
#include "hotel/edits/references.h"
#include "foundation/db/onetransaction.h"
#include "desk/domain/rowlocks.h"
#include "desk/domain/rightstable.h"
#include "hotel/catalogue/extracharges.h"
#include "hotel/catalogue/paymentmethods.h"
#include "hotel/members/memberpoints.h"
#include "hotel/members/vouchers.h"
#include "desk/settlement/payments.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/stays/staygroups.h"

namespace lume::desk::settlement {

using hotel::catalogue::kMinimumSpendItem;
using hotel::catalogue::kServiceFeeItem;

namespace {

const QString kCash = kCashMethod;
const QString kStoredValue = kStoredValueMethod;

// The statements of the transaction, counted. Each is kept prepared for the
// session: a settlement then sends one round trip per statement instead of
// a prepare, an execute and a release, and the server plans it once.
struct Steps {
    QSqlQuery& q;
    int n = 0;
    void exec(const QString& sql, const QStringList& params = {})
    {
        mustOpenKept(q, sql, params);
        ++n;
    }
    void open(const QString& sql, const QStringList& params = {})
    {
        mustOpenKept(q, sql, params);
        ++n;
    }
};

QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

const QString kPaymentColumns = QStringLiteral(
    "zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,zdfkmx_fksm,zdfkmx_fksj,zdfkmx_czy,"
    "zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,zdfkmx_lx");

// Numbers the :aN parameters of a statement built in parts.
struct Params {
    QStringList values;
    QString add(const QString& v)
    {
        values << v;
        return QStringLiteral(":a%1").arg(values.size());
    }
};

// A part of the settlement's one writing statement: common table
// expressions numbering their parameters :a1… on their own.
struct Part {
    QString sql;
    QStringList params;
};

// `sql`'s :aN placeholders numbered after `offset` others.
QString shifted(const QString& sql, int offset)
{
    QString out;
    out.reserve(sql.size() + 64);
    for (qsizetype i = 0; i < sql.size();) {
        qsizetype j = i + 2;
        while (j < sql.size() && sql[j].isDigit()) ++j;
        if (sql[i] == u':' && i + 2 < j && sql[i + 1] == u'a') {
            out += QStringLiteral(":a%1").arg(QStringView(sql).mid(i + 2, j - i - 2).toInt() + offset);
            i = j;
        } else {
            out += sql[i++];
        }
    }
    return out;
}

// A payment line the settlement itself adds (cash, transfer); its key is
// drawn by the statement that writes it.
struct OwnPayment {
    QString method, amount, remark, kind;
};

} // namespace

std::optional<OpenTab> findOpenTab(const QSqlDatabase& db, bool recreation, const QString& number)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select ktdjxx_xh,coalesce(Ktdjxx_yfk,0),ktdjxx_jdsj from ")
                 + (recreation ? QStringLiteral("xydjxx") : QStringLiteral("ktdjxx"))
                 + QStringLiteral(" where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2 order by Ktdjxx_jdsj desc,ktdjxx_xh"),
             {number.trimmed(), QStringLiteral("true")});
    if (!q.next()) return std::nullopt;
    return OpenTab{q.value(0).toString(), Money::fromVariant(q.value(1)), q.value(2).toDateTime()};
}

namespace {

// Why the facts a settlement was loaded on no longer stand.
enum class Refusal { None, Held, Changed };

// Takes the settlement's locks in the desk's order and compares what the
// load read with what stands now.
Refusal checkLoadedFacts(const QSqlDatabase& db, QSqlQuery& q, const SettlementDraft& d, int* statements)
{
    QStringList rooms = d.roomOf.values();
    rooms << d.room;
    lockRooms(q, rooms);
    const QList<LockedStay> stays = lockStays(q, d.stays);
    *statements += 2;
    bool changed = stays.size() != d.stays.size();
    Money deposit;
    QString mainFlag;
    // the window's room still holds a stay of the group: a stay moved away
    // between the load's reads, and a newcomer in the room, would otherwise
    // leave the newcomer's stay unbilled in a pre-settled room
    bool windowRoomHeld = false;
    for (const LockedStay& st : stays) {
        changed = changed || !st.open || st.bill != d.billOf.value(st.key) || st.room != d.roomOf.value(st.key);
        windowRoomHeld = windowRoomHeld || st.room.compare(d.room, Qt::CaseInsensitive) == 0;
        deposit += st.deposit;
        if (st.key == d.mainStay) mainFlag = st.mergeFlag;
    }
    if (!windowRoomHeld) changed = true;
    if (deposit != d.deposit) changed = true;
    // the group as it stands: a stay merged in or split off since the load
    bool ok = true;
    if (!changed && hotel::stayGroupStays(db, d.mainStay, mainFlag, &ok) != d.stays) changed = true;
    if (!ok) throw DbError(QStringLiteral("stay group"));
    lockStayLines(q, d.stays);
    mustOpenKept(q,
             QStringLiteral("select (select Ctxx_zt from ctxxkf where Ctxx_bh=:a1),"
                            "(select count(*) from Xfxxkf where xfxx_xmzt=:a2 and Xfxx_ktlsh")
                 + anyOfKeys(":a3")
                 + QStringLiteral("),(select count(*) from ") + kLoadedLines
                 // the group's lines by their stays' key, not every open line of the hotel: a line
                 // moved to another stay since the load counts as changed either way
                 + QStringLiteral(" l left join (select * from Xfxxkf where Xfxx_ktlsh") + anyOfKeys(":a3")
                 + QStringLiteral(") x on x.Xfxx_xh=l.xh where x.Xfxx_xh is null or ")
                 + lineFactsSql(QStringLiteral("x")) + QStringLiteral("<>l.facts)"),
             {d.room, kHeldLine, d.stayList()});
    *statements += 4;
    if (!q.next()) throw DbError(QStringLiteral("settlement check"));
    if (q.value(1).toInt() > 0) return Refusal::Held;
    if (changed || roomStateFromCode(q.value(0).toString()) != RoomState::Occupied || q.value(2).toInt() > 0)
        return Refusal::Changed;
    return Refusal::None;
}

SettlementTotals totalsWith(const Session& session, const SettlementDraft& d, const CheckoutRequest& request,
                            Money otherPayments)
{
    SettlementInputs in;
    in.consumption = d.consumption;
    in.lineDiscounts = d.lineDiscounts;
    in.waived = request.waived;
    in.onAccount = request.onAccount;
    in.deposit = d.deposit;
    in.otherPayments = otherPayments;
    in.cash = request.cash;
    in.rounding = yuanRoundingFor(session.options.cyxtsz_jz_round, session.options.cyxtsz_jz_trunc);
    if (request.transfer) {
        // what is left to collect goes to the other department, nothing in cash
        in.cash = Money();
        const SettlementTotals before = computeTotals(in);
        in.otherPayments += before.stillDue;
    }
    return computeTotals(in);
}

// What a transfer carries over of totals computed with it.
Money carriedOver(const SettlementTotals& t, const SettlementDraft& d, Money otherPayments)
{
    return t.due - d.deposit - otherPayments;
}

} // namespace

Money transferAmount(Session& session, const SettlementDraft& d, const CheckoutRequest& request)
{
    CheckoutRequest withTransfer = request;
    if (!withTransfer.transfer) withTransfer.transfer = BillTransfer{};
    const Money other = otherPaymentsTotal(session.db, d.mainStay, session.account.code);
    return carriedOver(totalsWith(session, d, withTransfer, other), d, other);
}

PaymentTarget settlementPaymentTarget(const Session& session, const SettlementDraft& d, const QString& guest)
{
    PaymentTarget t{d.mainStay, session.account.code, d.room.trimmed(), guest.trimmed()};
    t.keySuffix = branchSuffix(session);
    return t;
}

QString upcomingBillNumber(const Session& session, const SettlementDraft& d)
{
    if (d.billExists) return d.billNumber;
    // the settlement draws it for real
    const QString number = peekDailyNumber(session.db, QStringLiteral("ZD")).number;
    return number.isEmpty() ? number : number + branchSuffix(session);
}

SettlementTotals currentTotals(Session& session, const SettlementDraft& d, const CheckoutRequest& request)
{
    return totalsWith(session, d, request, otherPaymentsTotal(session.db, d.mainStay, session.account.code));
}

void queueHeadOfficeUpload(QSqlQuery& q, const Session& session, const QString& billNumber, int* statements)
{
    if (!session.chain.on()) return;
    hotel::chain::queueUpload(q, chainQueue(session), billNumber, session.account.code,
                              hotel::chain::UploadKind::Checkout, Clock::now());
    if (statements) ++*statements;
}

namespace {

// One settlement inside its transaction: what its steps share. Each step
// returns a refusal ("" to go on); a failed statement throws DbError.
struct Settling {
    Session& session;
    SettlementDraft& d;
    const CheckoutRequest& request;
    CheckoutResult& r;
    QSqlQuery& q;
    Steps s{q};
    QSqlDatabase db = session.db;
    QString op = session.account.code;
    // taken under the operator's shift lock (takePaymentMoment)
    QString now{};
    QString today{};
    bool member = !request.memberCard.trimmed().isEmpty();
    QString card = member ? request.memberCard.trimmed() : QStringLiteral("*");
    QString guest = member ? request.memberName.trimmed() : QStringLiteral("*");
    Money otherPayments{};
    // the payment work rows, read once with the totals
    PaymentWork work{};
    QList<OwnPayment> own{};
    Money transferred{};
    QString bill{};
    bool pointsFailed = false;

    QString refuseChangedFacts();
    QString computeTotals();
    void listOwnPayments();
    QString chargeMemberPayments();
    QString drawBillNumber();
    QString paymentsHold();
    void takePaymentMoment();
    void planWriteOnce();
    Part writeBill();
    std::pair<QString, QStringList> composeWrite();
    void prepareWrite();
    void write();
    Part writeBackLines();
    Part closeStays();
    void creditPoints();
    QString carryOverTransfer();
};

// Under the locks, in the desk's order (rooms, stays, lines), what the
// settlement was decided on must still stand: each stay open with its room,
// bill and deposit as loaded, the group as loaded, the window's room
// occupied, no line held, and every loaded line unchanged. Another station's
// settlement, deposit, line command, move, merge or split meanwhile refuses
// it; lines added meanwhile stay open for a later settlement.
QString Settling::refuseChangedFacts()
{
    switch (checkLoadedFacts(db, q, d, &s.n)) {
    case Refusal::Held: return checkoutMsg::HeldLines;
    case Refusal::Changed: return checkoutMsg::SettledElsewhere;
    case Refusal::None: break;
    }
    return QString();
}

// The totals from the work table and the payment work rows as they stand.
QString Settling::computeTotals()
{
    // one row for the work table, beside each payment work row
    s.open(QStringLiteral("select (select coalesce(sum(Xfxx_xfje+Xfxx_yfje),0) from ") + kWorkTable
               + QStringLiteral("),(select coalesce(sum(Xfxx_yfje),0) from ") + kWorkTable
               + QStringLiteral("),p.zdfkmx_fkfs,p.zdfkmx_hybh,p.zdfkmx_djqh,p.zdfkmx_fkje from (select 1) one "
                                "left join zdfkmxkftemp p on p.zdfkmx_zdh=:a1 and p.zdfkmx_czy=:a2 "
                                "order by p.zdfkmx_bh"),
           {d.mainStay, op});
    while (q.next()) {
        d.consumption = Money::fromVariant(q.value(0));
        d.lineDiscounts = Money::fromVariant(q.value(1));
        if (!q.isNull(2))
            work.add(q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                     Money::fromVariant(q.value(5)));
    }
    otherPayments = work.total;
    r.totals = totalsWith(session, d, request, otherPayments);
    const SettlementTotals& t = r.totals;
    if (t.change > d.deposit + t.cash) return checkoutMsg::Overpaid;
    if (t.stillDue > Money()) return checkoutMsg::Underpaid;
    return QString();
}

// The payment lines the settlement adds.
void Settling::listOwnPayments()
{
    const SettlementTotals& t = r.totals;
    const Money net = t.netCash();
    if (!net.isZero())
        own << OwnPayment{kCash, net.toString(), QStringLiteral(" "),
                          net > Money() ? QStringLiteral("结账收款") : QStringLiteral("结账退款")};
    if (request.transfer) {
        transferred = carriedOver(t, d, otherPayments);
        own << OwnPayment{hotel::edits::kBillTransferMethod, transferred.toString(),
                          (request.transfer->recreation ? QStringLiteral("洗浴部") : QStringLiteral("餐饮部")) + u':'
                              + request.transfer->number,
                          QStringLiteral("结账收款")};
    }
}

// Stored value and vouchers (the member's locks) before the bill's number
// (the counter's): a balance another station has lowered meanwhile, or a
// voucher another settlement took, refuses the whole settlement.
QString Settling::chargeMemberPayments()
{
    // the bill's member is locked with the paying cards, before the counters,
    // so the points credited later take no lock of their own
    QString unusable;
    if (!debitStoredValue(q, work.storedValue, &s.n, &unusable, member ? card : QString(), chainSpend(session)))
        return unusable.isEmpty() ? checkoutMsg::BalanceTooLow : unusable;
    if (!hotel::members::useVouchers(q, work.vouchers, Clock::today(), &s.n)) return checkoutMsg::VoucherTaken;
    return QString();
}

QString Settling::drawBillNumber()
{
    bill = d.billNumber;
    if (d.billExists) return QString();
    const DailyNumber n = drawDailyNumber(q, QStringLiteral("ZD"));
    ++s.n;   // and one more for the first number of a day
    if (n.number.isEmpty())
        return n.error == DailyNumberError::ClockBehind ? dailyNumberMessage(n)
                                                                 : checkoutMsg::NoBillNumber;
    bill = n.number + branchSuffix(session);
    return QString();
}

// The bill's payment lines, once written, hold their methods until the
// commit: a deletion in the settings program waits for them and then finds them.
QString Settling::paymentsHold()
{
    ++s.n;
    return hotel::catalogue::paymentLinesHold(q, QStringLiteral("zdfkmxkf"), QStringLiteral("zdfkmx_zdh"), {bill});
}

// The settlement's moment, taken under its operator's shift lock: a
// handover of his shift either counts the payment lines or comes before
// them, whatever the clocks. Taken before the bill's number, whose counter
// every settlement waits for, so that the counter is held for the write.
void Settling::takePaymentMoment()
{
    const QDateTime at = hotel::paymentMoment(q, op, Clock::now());
    ++s.n;
    now = dateTimeText(at);
    today = dateText(at.date());
}

// The write is planned once for the session, not at each settlement under
// the bill number's counter: planning its many parts anew costs more than
// running them.
void Settling::planWriteOnce()
{
    mustExec(q, QStringLiteral("set local plan_cache_mode = force_generic_plan"));
    ++s.n;
}

// The bill: a new one, or the stays' existing bill with this settlement added.
Part Settling::writeBill()
{
    const SettlementTotals& t = r.totals;
    const bool onAccount = request.onAccount > Money();
    const QString typeCode = onAccount ? QStringLiteral("gz") : QStringLiteral("yjz");
    const QString typeText = onAccount ? QStringLiteral("挂账账单") : QStringLiteral("已结账单");
    const QString plan = d.planText + u',' + d.freeDiscountText;
    const Money paidIn = d.deposit + t.cash;

    if (!d.billExists) {
        return {QStringLiteral(
                   "bill as (insert into zdjlkf (zdjl_zdh,zdjl_ctbh,zdjl_jdsj,zdjl_jdrq,zdjl_ldsj,zdjl_ldrq,zdjl_xfje,"
                   "zdjl_yhje,zdjl_ssje,zdjl_bkzf,zdjl_zlje,zdjl_qkje,zdjl_mdje,zdjl_fkfs,zdjl_skr,zdjl_zdlx_E,"
                   "zdjl_zdlx,zdjl_hybh,zdjl_hyxm,zdjl_czye,zdjl_fpbs,zdjl_fpje,zdjl_fwf,zdjl_jzbz,zdjl_gzzd,"
                   "zdjl_czy,zdjl_yxyg,zdjl_yjzd,zdjl_Allyhje,zdjl_mlje,zdjl_DzCzy,zdjl_MdCzy,zdjl_rs,zdjl_yhfa) "
                   "values (:a1,:a2,cast(nullif(:a3,'') as timestamp),cast(nullif(:a4,'') as date),:a5,:a6,:a7,"
                   ":a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,:a17,:a18,:a19,0,'N',0,0,:a20,:a21,:a15,' ',1,"
                   ":a22,:a23,'','',:a24,:a25))"),
               {bill, d.room, dateTimeText(d.checkInTime), dateText(d.checkInDate), now, today,
                d.consumption.toString(), d.lineDiscounts.toString(), t.due.toString(), paidIn.toString(),
                t.change.toString(), request.onAccount.toString(), request.waived.toString(), kCash, op, typeCode,
                typeText, card, guest, request.remark.trimmed(), session.siteCode(), t.totalDiscount.toString(),
                t.roundingOff.toString(), QString::number(d.guestCount), plan}};
    }
    return {QStringLiteral(
                   "bill as (update zdjlkf set zdjl_ctbh=:a2,zdjl_ldsj=:a3,zdjl_ldrq=:a4,"
                   "zdjl_xfje=coalesce(zdjl_xfje,0)+:a5,zdjl_yhje=coalesce(zdjl_yhje,0)+:a6,"
                   "zdjl_ssje=coalesce(zdjl_ssje,0)+:a7,zdjl_bkzf=coalesce(zdjl_bkzf,0)+:a8,"
                   "zdjl_zlje=coalesce(zdjl_zlje,0)+:a9,zdjl_qkje=coalesce(zdjl_qkje,0)+:a10,"
                   "zdjl_mdje=coalesce(zdjl_mdje,0)+:a11,zdjl_Allyhje=coalesce(zdjl_Allyhje,0)+:a12,"
                   "zdjl_mlje=coalesce(zdjl_mlje,0)+:a13,zdjl_yhfa=coalesce(zdjl_yhfa,'')||' | '||:a14,"
                   "zdjl_zdlx_E=case when :a15='gz' then :a15 else zdjl_zdlx_E end,"
                   "zdjl_zdlx=case when :a15='gz' then :a16 else zdjl_zdlx end where zdjl_zdh=:a1)"),
               {bill, d.room, now, today, d.consumption.toString(), d.lineDiscounts.toString(), t.due.toString(),
                paidIn.toString(), t.change.toString(), request.onAccount.toString(), request.waived.toString(),
                t.totalDiscount.toString(), t.roundingOff.toString(), plan, typeCode, typeText}};
}

// One statement writes the settlement: `parts` (the bill, the lines, the
// stays), and moves the payment work rows and the settlement's own lines
// into the bill's payment lines, answering the card payments. Its parts
// touch rows apart from each other, so none needs to see another's effect.
// The bill, the lines written back and the stays closed, in one statement
// with its values; its text does not depend on the bill's number.
std::pair<QString, QStringList> Settling::composeWrite()
{
    const QList<Part> parts{writeBill(), writeBackLines(), closeStays()};
    Params p;
    QString ctes;
    for (const Part& part : parts) {
        ctes += shifted(part.sql, int(p.values.size())) + QStringLiteral(", ");
        p.values += part.params;
    }
    const QString billP = p.add(bill), mainP = p.add(d.mainStay), opP = p.add(op);
    const QString storedP = p.add(kStoredValue);
    const QString nowP = p.add(now);
    // the own lines' keys: drawn here, and suffixed with the branch
    const QString keyP = own.isEmpty() ? QString()
                                       : newIdSql(p.add(newIdMoment()))
                                             + QStringLiteral("||cast(%1 as varchar)").arg(p.add(branchSuffix(session)));
    QString sql = QStringLiteral("with ") + ctes + QStringLiteral("moved as (delete from zdfkmxkftemp where zdfkmx_zdh=%1 and zdfkmx_czy=%2 "
                                 "returning *), lines as (insert into zdfkmxkf (")
                      .arg(mainP, opP)
                  + kPaymentColumns
                  // paid when the settlement commits: the shift that counts a line is cut by that moment
                  + QStringLiteral(") select zdfkmx_bh,%1,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,"
                                   "zdfkmx_fksm,cast(%2 as timestamp),zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,"
                                   "zdfkmx_lx from moved")
                        .arg(billP, nowP);
    for (const OwnPayment& o : own) {
        const QString method = p.add(o.method);
        sql += QStringLiteral(" union all select %1,cast(%2 as varchar),cast(%3 as varchar),"
                              "cast(%4 as numeric),' ',' ',cast(%5 as varchar),cast(%6 as timestamp),"
                              "cast(%7 as varchar),cast(%8 as varchar),cast(%3 as varchar),"
                              "cast(%9 as varchar),cast(%10 as varchar)")
                   .arg(keyP, billP, method, p.add(o.amount), p.add(o.remark), nowP, opP,
                        p.add(d.room), p.add(guest))
                   .arg(p.add(o.kind));
    }
    sql += QStringLiteral(") select zdfkmx_hybh,zdfkmx_fkje from moved where zdfkmx_fkfs=%1").arg(storedP);
    return {sql, p.values};
}

// The write is made ready before the bill's number is drawn: the counter
// every settlement waits for is then not held while a session that settles
// for the first time prepares and plans it.
void Settling::prepareWrite()
{
    const auto [sql, values] = composeWrite();
    prepareKept(q, sql, values);
}

void Settling::write()
{
    const auto [sql, values] = composeWrite();
    s.open(sql, values);
    if (session.sms.DxSet_QyJzdx.trimmed() == u"Y")
        while (q.next()) r.cardUses << CardUse{q.value(0).toString().trimmed(), Money::fromVariant(q.value(1))};
}

// The lines copied at the load are written back by their keys; lines
// another station added meanwhile stay open.
Part Settling::writeBackLines()
{
    return {QStringLiteral("written as (update Xfxxkf x set Xfxx_xmdj=w.Xfxx_xmdj,Xfxx_dzbl=w.Xfxx_dzbl,"
                          "Xfxx_dzdj=w.Xfxx_dzdj,Xfxx_xfje=w.Xfxx_xfje,Xfxx_yfje=w.Xfxx_yfje,"
                          "Xfxx_yijie='Y',Xfxx_jzdh=:a1,Xfxx_jstime=cast(:a2 as timestamp) from ")
               + kWorkTable
               + QStringLiteral(" w where x.Xfxx_xh=w.Xfxx_xh and coalesce(x.Xfxx_yijie,'')<>'Y' and x.Xfxx_ktlsh")
               + anyOfKeys(":a5") + QStringLiteral("), "
                                // the fee lines exist only in the work table: added whole, marked settled
                                "fees as (insert into Xfxxkf select (jsonb_populate_record(w,jsonb_build_object("
                                "'xfxx_yijie','Y','xfxx_jzdh',cast(:a1 as text),'xfxx_jstime',cast(:a2 as text)))).* "
                                "from ")
               + kWorkTable
               + QStringLiteral(" w where (w.Xfxx_xmbh=:a3 or w.Xfxx_xmbh=:a4) and not exists "
                                "(select 1 from Xfxxkf x where x.Xfxx_xh=w.Xfxx_xh))"),
           {bill, now, kServiceFeeItem, kMinimumSpendItem, d.stayList()}};
}

// The stays carry the bill, the main stay the consumption; their rooms and
// the window's room are pre-settled; reservations learn the stays'
// consumption.
Part Settling::closeStays()
{
    return {QStringLiteral("stays as (update kfdjxx set Ktdjxx_jzdh=:a1,Ktdjxx_ldsj=:a2,Ktdjxx_yfk=0,"
                          "Ktdjxx_xfje=case when ktdjxx_xh=:a4 then ")
               + (d.billExists ? QStringLiteral("coalesce(Ktdjxx_xfje,0)+cast(:a5 as numeric)")
                               : QStringLiteral("cast(:a5 as numeric)"))
               + QStringLiteral(" else Ktdjxx_xfje end where ktdjxx_xh") + anyOfKeys(":a3")
               + QStringLiteral(" returning ktdjxx_ctbh,Ktdjxx_ydbh,Ktdjxx_xfje), rooms as (update ctxxkf set "
                                // by the rooms' keys, not a look at every room
                                "Ctxx_zt=:a6 where Ctxx_bh=any(array(select ktdjxx_ctbh from stays)||cast(:a7 as varchar))), "
                                "reservations as (update Ydjlkf y set Ydjl_xfje=stays.Ktdjxx_xfje from stays where "
                                "y.Ydjl_Bh=stays.Ktdjxx_ydbh and trim(coalesce(stays.Ktdjxx_ydbh,''))<>'')"),
           {bill, now, d.stayList(), d.mainStay, d.consumption.toString(), roomStateCode(RoomState::PreSettled),
            d.room}};
}

void Settling::creditPoints()
{
    // in a chain the head office credits the member with the upload
    if (!member || session.chain.on()) return;
    try {
        hotel::members::creditMemberPoints(q, bill, QStringLiteral("Xfxxkf"), &s.n);
    } catch (const DbError&) {
        pointsFailed = true;
        throw;
    }
}

// What is left to collect goes onto the other department's open tab as one line.
QString Settling::carryOverTransfer()
{
    if (!request.transfer) return QString();
    const bool rec = request.transfer->recreation;
    s.open(QStringLiteral("select 1 from ") + (rec ? QStringLiteral("xydjxx") : QStringLiteral("ktdjxx"))
               + QStringLiteral(" where ktdjxx_xh=:a1 and Ktdjxx_xfzt_e='true' for update"),
           {request.transfer->tabKey});
    if (!q.next())
        return QStringLiteral("此") + (rec ? QStringLiteral("手牌号") : QStringLiteral("餐台号"))
               + QStringLiteral("不存在或尚未开单！");
    s.exec(QStringLiteral("insert into ") + (rec ? QStringLiteral("xfxxxy") : QStringLiteral("xfxx"))
               + QStringLiteral(
                   " (Xfxx_xh,Xfxx_ktlsh,Xfxx_ctbh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_dw,"
                   "Xfxx_xmdj,Xfxx_dzbl,Xfxx_dzdj,Xfxx_xfsl,Xfxx_xfje,Xfxx_yfje,Xfxx_csbh,Xfxx_fwsbh,"
                   "Xfxx_yxygbh,Xfxx_dctime,Xfxx_xfsc,Xfxx_zcbs,Xfxx_tcbs,Xfxx_tcsl,Xfxx_xzbm,Xfxx_cpbm,"
                   "Xfxx_cpck,Xfxx_llcb,Xfxx_xmzt,Xfxx_kwyq,Xfxx_gzzd,Xfxx_czy,Xfxx_jjfs,Xfxx_jffa,Xfxx_tj,"
                   "Xfxx_tuiJ,Xfxx_cpzt,Xfxx_cpbz,Xfxx_yijie) values (:a1,:a2,:a3,:a3,'客房消费','9999','抛单',"
                   "'单',:a4,1,:a4,1,:a4,0,' ',:a5,' ',:a6,'0','N','N',0,:a7,'1001','1001',0,' ',' ',:a8,"
                   ":a5,'0',' ',' ',' ',' ',' ','N')"),
           {QStringLiteral("pd") + bill, request.transfer->tabKey, request.transfer->number, transferred.toString(),
            op, now, session.site.departmentCode, session.siteCode()});
    return QString();
}

} // namespace

CheckoutResult settle(Session& session, SettlementDraft& d, const CheckoutRequest& request)
{
    CheckoutResult r;
    // the rights of what this request does, before anything is read or written
    r.message = rightRefusal(session.account, GuardedAction::Checkout);
    if (r.message.isEmpty() && request.waived > Money())
        r.message = rightRefusal(session.account, GuardedAction::Waiver);
    if (r.message.isEmpty() && request.onAccount > Money())
        r.message = rightRefusal(session.account, GuardedAction::OnAccount);
    if (!r.message.isEmpty()) return r;
    if (d.stays.isEmpty() || d.stays.contains(QString())) {
        r.message = checkoutMsg::BadStays;
        return r;
    }
    QSqlQuery q = newQuery(session.db);
    bool pointsFailed = false;
    Settling run{session, d, request, r, q};
    const auto refused = [&r](const QString& refusal) {
        r.message = refusal;
        return !refusal.isEmpty();
    };
    // each step in turn; the first refusal ends the settlement, writing nothing
    const auto work = [&] {
        if (refused(run.refuseChangedFacts()) || refused(run.computeTotals())) return false;
        run.listOwnPayments();
        if (refused(run.chargeMemberPayments())) return false;
        run.takePaymentMoment();
        run.planWriteOnce();
        run.prepareWrite();
        if (refused(run.drawBillNumber())) return false;
        run.write();
        if (refused(run.paymentsHold())) return false;
        try {
            run.creditPoints();
        } catch (const DbError&) {
            pointsFailed = run.pointsFailed;
            throw;
        }
        // a member's bill, and any bill a card paid: the card's money is the head office's
        if (run.member || !run.work.storedValue.isEmpty()) queueHeadOfficeUpload(q, session, run.bill, &run.s.n);
        return !refused(run.carryOverTransfer());
    };
    BeforeCommit beforeCommit;
    if (request.beforeCommit) beforeCommit = [&] { request.beforeCommit(q); };
    QString error;
    switch (runTransaction(session.db, "the settlement", work, beforeCommit, &error)) {
    case TxEnd::Committed:
        r.ok = true;
        r.billNumber = run.bill;
        r.settledStays = d.stays;
        r.statements = run.s.n;
        break;
    case TxEnd::Refused:
        break;
    case TxEnd::Failed:
        r.cardUses.clear();
        r.message = shownFailure(error, checkoutMsg::Failed);
        if (pointsFailed) r.message = checkoutMsg::PointsFailed + u'\n' + r.message;
        break;
    }
    return r;
}

} // namespace lume::desk::settlement

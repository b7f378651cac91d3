// Loading a settlement and changing the lines of its work table.
#include "desk/settlement/settlementdraft.h"
#include "hotel/numbering/numbers.h"
#include "desk/settlement/settlementtotals.h"

#include <QSqlRecord>
#include <QVariant>

#include "hotel/rooms/roomstatements.h"
#include "desk/domain/rowlocks.h"
#include "hotel/catalogue/extracharges.h"
#include "hotel/edits/referencetriggers.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/routines.h"
#include "hotel/stays/openstays.h"
#include "hotel/stays/staygroups.h"

namespace lume::desk::settlement {

using hotel::catalogue::ExtraCharges;
using hotel::catalogue::kMinimumSpendItem;
using hotel::catalogue::kServiceFeeItem;
using hotel::catalogue::owedExtraCharges;

namespace {

const QString kNoSingleStay = QStringLiteral("此房间没有唯一的在住记录，无法结账！");
const QString kLoadFailed = QStringLiteral("读取结账信息失败：");
// Work lines beyond which the load gathers the work table's statistics.
constexpr int kAnalysedAbove = 500;
// Bytes of the work tables (their dead rows) beyond which a load truncates them.
constexpr qint64 kTruncatedAbove = 1048576;

// The room's plan of a stay, by the stay's room column.
QString planOfStaySql(const QString& roomColumn)
{
    // Goes from the room to its type and on to the plan the type names. The join to cpxx also
    // demands that the type's Ctlx_cp exists there, else the plan is null. The limit keeps this
    // usable as a single value in a select list. The argument is pasted in as SQL, so it has to be
    // a column name, never data.
    return QStringLiteral("(select t.ctlx_yhfa from ctxxkf c join ctlxkf t on t.Ctlx_bh=c.Ctxx_lx join cpxx m on "
                          "m.Cpxx_bh=t.Ctlx_cp where c.Ctxx_bh=%1 limit 1)")
        .arg(roomColumn);
}

// The work table's consumption and line discounts, as amount and discount.
QString workSumsSql()
{
    // Xfxx_xfje is what is charged after the discount, so the discount is added back to get the
    // consumption: 80 charged with 20 off counts as amount 100 and discount 20.
    return QStringLiteral("select coalesce(sum(Xfxx_xfje+Xfxx_yfje),0) as amount,coalesce(sum(Xfxx_yfje),0) as discount "
                          "from ")
           + kWorkTable;
}

} // namespace

// Every figure starts from the list price Xfxx_xmdj, so pricing a line again replaces the former
// ratio and does not compound it. The discount is the rounded list amount less the rounded charge,
// so the two always add up. At 1.95 × 4 and ratio 0.85 the unit price is 1.66, the charge 6.63 and
// the discount 1.17, together 7.80; 1.66 × 4 would have given 6.64. `r` is an SQL expression,
// `line` the table's alias or empty.
QString pricedAt(const QString& r, const QString& line)
{
    const QString p = line.isEmpty() ? QString() : line + u'.';
    return QStringLiteral("Xfxx_dzbl=%1,Xfxx_dzdj=round(%2Xfxx_xmdj*%1,2),"
                          "Xfxx_xfje=round(%2Xfxx_xmdj*%2Xfxx_xfsl*%1,2),"
                          "Xfxx_yfje=round(%2Xfxx_xmdj*%2Xfxx_xfsl,2)-round(%2Xfxx_xmdj*%2Xfxx_xfsl*%1,2)")
        .arg(r, p);
}

// The keys travel as one comma-joined text, so the statement reads the same for one stay or twenty
// and needs no placeholder per key. A key must therefore not contain a comma. An empty text gives
// an empty array, which matches nothing.
QString anyOfKeys(const QString& param)
{
    return QStringLiteral(" = any(string_to_array(cast(%1 as text), ','))").arg(param);
}

// The coalesce matters: a line whose flag is null would compare as unknown and drop out, though it
// is still to be settled. stayBalances and loadSettlement share this condition, so a balance shown
// and a settlement opened count the same lines.
QString linesToSettleCondition(const QString& settledParam, const QString& heldParam)
{
    return QStringLiteral("coalesce(Xfxx_yijie,'')<>%1 and coalesce(xfxx_xmzt,'')<>%2").arg(settledParam, heldParam);
}

// The lines are summed per stay before the join, so a stay stays one row and its deposit is not
// repeated for each line. The left join keeps a stay without open lines, with zeros. A key not
// found in kfdjxx gets no entry. The last value is the deposit less what is due: 200 paid and 150
// due give 50, and a negative value means money is still owed.
QMap<QString, StayBalance> stayBalances(const QSqlDatabase& db, const QStringList& stayKeys)
{
    QMap<QString, StayBalance> out;
    if (stayKeys.isEmpty()) return out;
    QSqlQuery q = newQuery(db);
    mustOpenKept(q,
             QStringLiteral("select k.ktdjxx_xh,coalesce(k.Ktdjxx_yfk,0),coalesce(l.amount,0),coalesce(l.discount,0) "
                            "from kfdjxx k left join (select Xfxx_ktlsh,sum(Xfxx_xfje+Xfxx_yfje) as amount,"
                            "sum(Xfxx_yfje) as discount from Xfxxkf where ")
                 + linesToSettleCondition(QStringLiteral(":a1"), QStringLiteral(":a2"))
                 + QStringLiteral(" and Xfxx_ktlsh") + anyOfKeys(QStringLiteral(":a3"))
                 + QStringLiteral(" group by Xfxx_ktlsh) l on l.Xfxx_ktlsh=k.ktdjxx_xh where k.ktdjxx_xh")
                 + anyOfKeys(QStringLiteral(":a3")),
             {QStringLiteral("Y"), kHeldLine, stayKeys.join(u',')});
    while (q.next()) {
        SettlementInputs in;
        in.deposit = Money::fromVariant(q.value(1));
        in.consumption = Money::fromVariant(q.value(2));
        in.lineDiscounts = Money::fromVariant(q.value(3));
        const SettlementTotals t = computeTotals(in);
        out.insert(q.value(0).toString(), {in.deposit, t.due, in.deposit - t.due});
    }
    return out;
}

// Fills the draft and this connection's work tables in steps that build on each other: the room's
// stay, its group, the bill number, the copied lines, plans and extra charges per stay, and last
// the sums. `d` refers into the result, so an early return carries a partly filled draft; callers
// go by `ok`, set at the very end.
LoadResult loadSettlement(Session& session, const QString& roomText)
{
    LoadResult r;
    SettlementDraft& d = r.draft;
    d.room = roomText.trimmed();
    const QSqlDatabase db = session.db;
    QSqlQuery q = newQuery(db);
    try {
        const int n = hotel::keptOpenRoomStays(q, d.room,
                                    QStringLiteral("ktdjxx_xh,Ktdjxx_ktbz,Ktdjxx_jdrq,Ktdjxx_jdsj,Ktdjxx_jzdh,"
                                                   "Ktdjxx_zdbj,Ktdjxx_ddf,Ktdjxx_ddrxm,Ktdjxx_ddrdh,ktdjxx_ctbh,"
                                                   "coalesce(Ktdjxx_yfk,0) as yfk,coalesce(Ktdjxx_jdrs,0) as jdrs,")
                                        + planOfStaySql(QStringLiteral("kfdjxx.ktdjxx_ctbh")) + QStringLiteral(" as yhfa"));
        // No open stay and several open stays end alike, as neither tells which one to settle.
        if (n != 1) {
            r.message = kNoSingleStay;
            return r;
        }
        // Everything needed of this row is copied out here, because `q` runs other statements
        // further down and the row is lost then.
        const QString stayKey = fieldText(q, QStringLiteral("ktdjxx_xh"));
        const QString mergeFlag = fieldText(q, QStringLiteral("ktdjxx_zdbj")).trimmed();
        const QString remark = fieldText(q, QStringLiteral("ktdjxx_ktbz")).trimmed();
        if (!remark.isEmpty()) d.remark = QStringLiteral("[开单备注:") + remark + u']';
        d.checkInTime = q.value(q.record().indexOf(QStringLiteral("ktdjxx_jdsj"))).toDateTime();
        d.checkInDate = q.value(q.record().indexOf(QStringLiteral("ktdjxx_jdrq"))).toDate();
        const QString bill = fieldText(q, QStringLiteral("ktdjxx_jzdh")).trimmed();
        d.agentBooked = fieldText(q, QStringLiteral("ktdjxx_ddf")).trimmed() == u"Y";
        d.agentName = fieldText(q, QStringLiteral("ktdjxx_ddrxm"));
        d.agentPhone = fieldText(q, QStringLiteral("ktdjxx_ddrdh"));
        const QString ownRoom = fieldText(q, QStringLiteral("ktdjxx_ctbh"));
        const Money ownDeposit = Money::fromVariant(q.value(q.record().indexOf(QStringLiteral("yfk"))));
        const int ownGuests = q.value(q.record().indexOf(QStringLiteral("jdrs"))).toInt();
        const QString ownPlan = fieldText(q, QStringLiteral("yhfa")).trimmed();

        bool ok = true;
        // A group that could not be read, is empty or holds an empty key is thrown as a DbError,
        // so it ends in the catch below like any failed reading and no line is copied for it.
        d.stays = hotel::stayGroupStays(db, stayKey, mergeFlag, &ok);
        if (!ok || d.stays.isEmpty() || d.stays.contains(QString())) throw DbError(QStringLiteral("stay group"));
        // The first stay stands for the whole group: the payment work rows are kept under its key.
        d.mainStay = d.stays.first();

        if (d.stays == QStringList{stayKey}) {
            // a stay alone: the row read above is the group's
            d.billOf.insert(stayKey, bill);
            d.roomOf.insert(stayKey, ownRoom);
            d.deposit = ownDeposit;
            d.guestCount = ownGuests;
        } else {
            // Deposits and guests are added up over the group, so stays with deposits of 100 and
            // 200 settle against 300.
            mustOpenKept(q,
                         QStringLiteral("select ktdjxx_xh,coalesce(Ktdjxx_jzdh,''),coalesce(Ktdjxx_yfk,0),"
                                        "coalesce(Ktdjxx_jdrs,0),ktdjxx_ctbh from kfdjxx where ktdjxx_xh")
                             + anyOfKeys(QStringLiteral(":a1")),
                         {d.stayList()});
            while (q.next()) {
                d.billOf.insert(q.value(0).toString(), q.value(1).toString().trimmed());
                d.roomOf.insert(q.value(0).toString(), q.value(4).toString());
                d.deposit += Money::fromVariant(q.value(2));
                d.guestCount += q.value(3).toInt();
            }
        }
        // billOf has one entry for each stay row found, so fewer entries than stays means a row is
        // gone. Going on would settle the group with too small a deposit.
        if (d.billOf.size() != d.stays.size()) throw DbError(QStringLiteral("a stay of the group is missing"));

        // The number noted on the room's stay is taken over only when zdjlkf really has that bill;
        // otherwise billExists is false and billNumber is not set here.
        if (!bill.isEmpty()) {
            mustOpenKept(q, QStringLiteral("select 1 from zdjlkf where zdjl_zdh=:a1"), {bill});
            d.billExists = q.next();
            if (d.billExists) d.billNumber = bill;
        }

        // The work table holds only this group's open lines; held lines stay out.
        // With each line's facts as loaded, from the same reading.
        // Emptied at each load by a delete, which keeps the kept plans that
        // name them (a truncate gives the tables new files, and every kept
        // statement naming them is planned again); truncated only once the
        // dead rows of a long session fill a megabyte.
        makeWorkTables(q);
        // PostgreSQL carries out both deletes although the select does not refer to them. A delete
        // leaves the files at their size, so the sum, which includes indexes, still shows the
        // space dead rows take.
        mustOpenKept(q,
                     QStringLiteral("with work as (delete from ") + kWorkTable + QStringLiteral("), loaded as (delete from ")
                         + kLoadedLines + QStringLiteral(") select pg_total_relation_size('") + kWorkTable
                         + QStringLiteral("')+pg_total_relation_size('") + kLoadedLines + QStringLiteral("')"),
                     {});
        if (q.next() && q.value(0).toLongLong() > kTruncatedAbove)
            mustExec(q, QStringLiteral("truncate ") + kWorkTable + QStringLiteral(", ") + kLoadedLines);
        // One reading feeds both tables, so the facts kept for a line belong to the very state
        // that was copied. The fee and minimum lines are left out of the work table but do get
        // their facts recorded. "Is distinct from" lets a line with a null item through, which
        // "<>" would drop. The "select *" needs both tables to have the same columns in the same
        // order.
        mustOpenKept(q,
                 QStringLiteral("with src as (select * from Xfxxkf where ")
                     + linesToSettleCondition(QStringLiteral(":a1"), QStringLiteral(":a2"))
                     + QStringLiteral(" and Xfxx_ktlsh")
                     + anyOfKeys(QStringLiteral(":a3")) + QStringLiteral("), work as (insert into ") + kWorkTable
                     // the fee and minimum lines are the load's own to add (below)
                     + QStringLiteral(" select * from src where Xfxx_xmbh is distinct from :a4 and Xfxx_xmbh is "
                                      "distinct from :a5) insert into ")
                     + kLoadedLines
                     + QStringLiteral(" select src.Xfxx_xh,") + lineFactsSql(QStringLiteral("src"))
                     + QStringLiteral(" from src"),
                 {QStringLiteral("Y"), kHeldLine, d.stayList(), kServiceFeeItem, kMinimumSpendItem});
        // The count is that of the outer insert, so it covers every source line, the fee and
        // minimum lines included.
        const int loadedLines = q.numRowsAffected();

        // Each stay is priced by the plan of its own room's type. applyPlan puts the fee and
        // minimum lines in itself when it succeeds, so they are added here only when there is no
        // plan or it is not in force; doing both would charge them twice.
        for (const QString& stay : d.stays) {
            QString plan = ownPlan;
            if (stay != stayKey) {
                mustOpenKept(q,
                             QStringLiteral("select ") + planOfStaySql(QStringLiteral("k.ktdjxx_ctbh"))
                                 + QStringLiteral(" from kfdjxx k where k.ktdjxx_xh=:a1"),
                             {stay});
                // A stay without a row or a plan leaves this empty, and only its extra charges are
                // added.
                plan = q.next() ? q.value(0).toString().trimmed() : QString();
            }
            // fee and minimum are owed whether or not a plan applies
            if (plan.isEmpty() || !applyPlan(session, d, plan, QString(), stay)) addExtraChargeLines(session, stay);
        }
        // Emptied, the work table is estimated at a few pages of lines, which
        // plans the settle's joins well for an ordinary group; only a large
        // one is worth the statistics' cost at every opening.
        if (loadedLines > kAnalysedAbove) mustExec(q, QStringLiteral("analyze ") + kWorkTable);

        // In one reading: the sums of the work table, the other methods
        // offered, and away with the rows an unfinished settlement of the
        // group left.
        mustOpenKept(q,
                 QStringLiteral("with left_over as (delete from zdfkmxkftemp where zdfkmx_zdh=:a7 and zdfkmx_czy=:a8) "
                                "select s.amount,s.discount,f.Fkfs_mc from (") + workSumsSql()
                     + QStringLiteral(") s left join fkfs f on f.Fkfs_mc<>:a1 and f.Fkfs_mc<>:a2 and f.Fkfs_mc<>:a3 "
                                      "and f.Fkfs_mc<>:a4 and f.Fkfs_mc<>:a5 and f.Fkfs_mc<>:a6 "
                                      "order by f.Fkfs_sx,f.fkfs_bh"),
                 {QStringLiteral("现金"), QStringLiteral("储值卡"), QStringLiteral("代金券"), QStringLiteral("银行卡"),
                  QStringLiteral("会员挂账"), QStringLiteral("免单金额"), d.mainStay, session.account.code});
        // The sums repeat on each row. The left join yields one row even when no other method
        // exists; its method is null then and is skipped, while the sums are still read.
        while (q.next()) {
            d.consumption = Money::fromVariant(q.value(0));
            d.lineDiscounts = Money::fromVariant(q.value(1));
            if (!q.isNull(2)) d.extraMethods << q.value(2).toString().trimmed();
        }
    } catch (const DbError& e) {
        // The database errors of all the steps above end here, including the two thrown by the
        // group checks.
        r.message = kLoadFailed + failureMessage(e, QStringLiteral("请重试！"));
        return r;
    }
    r.ok = true;
    return r;
}

// Prices one stay's work lines in a fixed order: the flat ratio, the plan's rules, the extra
// charges, the sums. `ratio` replaces the plan's own ratio when it is not empty. Without exactly
// one plan row in force it returns false before touching any line, and the extra charges are then
// the caller's to add.
bool applyPlan(Session& session, SettlementDraft& d, const QString& plan, const QString& ratio,
               const QString& stayKey)
{
    QSqlQuery q = newQuery(session.db);
    mustOpenKept(q, QStringLiteral("select Dzfa_mc,Dzfa_dzbl,Dzfa_ts from dzfa where Dzfa_bh=:a1 and Dzfa_zt=:a2"),
             {plan, QStringLiteral("Y")});
    if (q.size() != 1 || !q.next()) {
        d.planText.clear();
        return false;
    }
    // planText shows the plan's own ratio even when another one is applied, and planRatio holds
    // the one applied: a plan of 0.9 used with 0.8 shows 0.9 in its text and 0.8 as ratio.
    const QString own = q.value(1).toString();
    const bool rules = q.value(2).toString().trimmed() == u"Y";
    d.planText = q.value(0).toString().trimmed() + u'(' + generalNumber(own) + u')';
    d.planRatio = generalNumber(ratio.isEmpty() ? own : ratio);

    // Shared by all the updates below, so each must name the work table `a` and pass the stay as
    // its second value. Lines flagged 'Y' in Xfxx_zcbs and the items FW001 and DX001 keep their
    // prices; a line with a null item is not matched either.
    const QString mine = QStringLiteral(" and a.Xfxx_ktlsh=:a2 and coalesce(a.Xfxx_zcbs,'')<>'Y' "
                                        "and a.Xfxx_xmbh<>'FW001' and a.Xfxx_xmbh<>'DX001'");
    // The derived table casts the ratio's text to a number once, under a name pricedAt can repeat.
    // Every line of the stay that may be discounted gets this ratio, so lines no rule matches are
    // priced too.
    mustOpenKept(q,
             QStringLiteral("update ") + kWorkTable + QStringLiteral(" a set ") + pricedAt(QStringLiteral("p.r"), "a")
                 + QStringLiteral(" from (select cast(:a1 as numeric) as r) p where true") + mine,
             {ratio.isEmpty() ? own : ratio, stayKey});
    // Each matching rule prices again from the list price, so the last match stands: with a plan
    // at 0.9, a category rule at 0.8 and an item rule at 0.95, the item ends at 0.95. Rules also
    // win over a ratio given by the caller, which only the flat update uses.
    if (rules) {
        // broad to narrow, so an item's rule overrides its category's
        const QString rule = QStringLiteral("(select * from dzfamx where Dzfamx_dzfa=:a1 and Dzfamx_dzlxbh=:a3) b");
        const QString priced = pricedAt(QStringLiteral("b.Dzfamx_dzbl"), "a");
        // Rules of type "0" name the group a category belongs to, so the line's category is first
        // looked up in cpxl to reach its Cpxl_dl.
        mustOpenKept(q,
                 QStringLiteral("update ") + kWorkTable + QStringLiteral(" a set ") + priced + QStringLiteral(" from cpxl c,")
                     + rule + QStringLiteral(" where a.Xfxx_xmlxbh=c.Cpxl_bh and c.Cpxl_dl=b.Dzfamx_dzxm") + mine,
                 {plan, stayKey, QStringLiteral("0")});
        // Type "1" is compared with the line's own category.
        mustOpenKept(q,
                 QStringLiteral("update ") + kWorkTable + QStringLiteral(" a set ") + priced + QStringLiteral(" from ")
                     + rule + QStringLiteral(" where a.Xfxx_xmlxbh=b.Dzfamx_dzxm") + mine,
                 {plan, stayKey, QStringLiteral("1")});
        // Type "2" names the single item and therefore comes last.
        mustOpenKept(q,
                 QStringLiteral("update ") + kWorkTable + QStringLiteral(" a set ") + priced + QStringLiteral(" from ")
                     + rule + QStringLiteral(" where a.Xfxx_xmbh=b.Dzfamx_dzxm") + mine,
                 {plan, stayKey, QStringLiteral("2")});
    }
    // The extra charges are worked out on the work table, so they follow the repricing, and the
    // sums follow both to include the new lines.
    replaceExtraChargeLines(session, stayKey);
    refreshSums(session.db, d);
    return true;
}

// Deleting before adding lets this run after any change of the stay's lines without piling up a
// second fee. The draft's sums are not touched, so refreshSums has to follow.
void replaceExtraChargeLines(Session& session, const QString& stayKey)
{
    QSqlQuery q = newQuery(session.db);
    mustOpenKept(q,
             QStringLiteral("delete from ") + kWorkTable
                 + QStringLiteral(" where Xfxx_ktlsh=:a1 and (Xfxx_xmbh=:a2 or Xfxx_xmbh=:a3)"),
             {stayKey, kServiceFeeItem, kMinimumSpendItem});
    addExtraChargeLines(session, stayKey);
}

// Each charge owed becomes an ordinary work line with quantity 1, ratio 1 and no discount, so the
// sums take it in like any other. It neither removes earlier lines of this kind nor refreshes the
// draft's sums.
void addExtraChargeLines(Session& session, const QString& stayKey)
{
    QSqlQuery q = newQuery(session.db);
    const ExtraCharges owed = owedExtraCharges(q, stayKey, kWorkTable);
    const auto add = [&](const QString& item, const QString& name, Money amount) {
        // A charge of zero or less gets no line.
        if (amount <= Money()) return;
        // The stay key and room come from the stay's row, so a stay no longer in kfdjxx gets no
        // line instead of one without a room.
        mustOpenKept(q,
                 QStringLiteral("insert into ") + kWorkTable
                     + QStringLiteral(
                         " (Xfxx_xh,Xfxx_ktlsh,Xfxx_ctbh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_cpbm,"
                         "Xfxx_cpck,Xfxx_kwyq,Xfxx_dw,Xfxx_xmdj,Xfxx_dzdj,Xfxx_xfje,Xfxx_dzbl,Xfxx_xfsl,Xfxx_yfje,"
                         "Xfxx_tcsl,Xfxx_llcb,Xfxx_csbh,Xfxx_fwsbh,Xfxx_yxygbh,Xfxx_xfsc,Xfxx_xmzt,Xfxx_jffa,"
                         "Xfxx_cpzt,Xfxx_cpbz,Xfxx_zcbs,Xfxx_tcbs,Xfxx_tj,Xfxx_tuiJ,Xfxx_jjfs,Xfxx_dctime,Xfxx_xzbm,"
                         "Xfxx_gzzd,Xfxx_czy,Xfxx_yijie) "
                         "select :a1,ktdjxx_xh,ktdjxx_ctbh,:a2,:a3,'*','*','*','*','*','个',:a4,:a4,:a4,1,1,0,0,0,"
                         "' ',' ',' ',' ',' ',' ',' ',' ','N','N','N','N','0',:a5,:a6,:a7,:a8,'N' "
                         "from kfdjxx where ktdjxx_xh=:a9"),
                 {NewId(session.db), item, name, amount.toString(), dateTimeText(Clock::now()),
                  session.site.departmentCode, session.siteCode(), session.account.code, stayKey});
    };
    add(kServiceFeeItem, QStringLiteral("服务费"), owed.serviceFee);
    add(kMinimumSpendItem, QStringLiteral("低消差"), owed.minimumShortfall);
}

// Sums the whole work table, thus all stays of the group, even when only one of them was repriced.
void refreshSums(const QSqlDatabase& db, SettlementDraft& d)
{
    QSqlQuery q = newQuery(db);
    mustOpenKept(q, workSumsSql(), {});
    if (!q.next()) return;
    d.consumption = Money::fromVariant(q.value(0));
    d.lineDiscounts = Money::fromVariant(q.value(1));
}

// What has been entered so far under the main stay by this operator; zero when there is nothing.
Money otherPaymentsTotal(const QSqlDatabase& db, const QString& mainStay, const QString& operatorCode)
{
    QSqlQuery q = newQuery(db);
    mustOpenKept(q,
             QStringLiteral("select coalesce(sum(zdfkmx_fkje),0) from zdfkmxkftemp where zdfkmx_zdh=:a1 "
                            "and zdfkmx_czy=:a2"),
             {mainStay, operatorCode});
    return q.next() ? Money::fromVariant(q.value(0)) : Money();
}

// Rows entered at the same moment are ordered by key, so the list does not change its order
// between readings. Texts are passed on as stored: a missing card, voucher or remark arrives as
// one blank.
QList<PaymentRow> paymentRows(const QSqlDatabase& db, const QString& mainStay, const QString& operatorCode)
{
    QList<PaymentRow> out;
    QSqlQuery q = newQuery(db);
    mustOpenKept(q,
             QStringLiteral("select zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,zdfkmx_fksm from zdfkmxkftemp "
                            "where zdfkmx_zdh=:a1 and zdfkmx_czy=:a2 order by zdfkmx_fksj,zdfkmx_bh"),
             {mainStay, operatorCode});
    while (q.next())
        out << PaymentRow{q.value(0).toString(), Money::fromVariant(q.value(1)).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString()};
    return out;
}

// No stay has to be named, as the temporary table is private to the connection and holds just the
// group last loaded. The left join keeps a line whose room is not found, with an empty room name.
QList<WorkLine> workLines(const QSqlDatabase& db)
{
    QList<WorkLine> out;
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select w.Xfxx_xmzt,c.Ctxx_mc,w.Xfxx_xmmc,w.Xfxx_dw,w.Xfxx_xmdj,w.Xfxx_dzbl,"
                               "w.Xfxx_xfsl,w.Xfxx_xfje,w.Xfxx_xmlxmc from ")
                    + kWorkTable
                    + QStringLiteral(" w left join ctxxkf c on c.Ctxx_bh=w.Xfxx_ctbh order by w.Xfxx_dctime,w.Xfxx_xh"));
    while (q.next()) {
        out << WorkLine{q.value(0).toString(),
                        q.value(1).toString(),
                        q.value(2).toString(),
                        q.value(3).toString(),
                        Money::fromVariant(q.value(4)).toString(),
                        generalNumber(q.value(5).toString()),
                        generalNumber(q.value(6).toString()),
                        Money::fromVariant(q.value(7)).toString(),
                        q.value(8).toString()};
    }
    return out;
}

// The to_regclass tests make a repeated run harmless. "Like" gives jztemp the columns of Xfxxkf in
// the same order, which the load's "select *" relies on. The names written out here have to agree
// with kWorkTable and kLoadedLines.
void makeWorkTables(QSqlQuery& query)
{
    // Made once per session and emptied at each load: creating and dropping
    // them at every settlement cost the server more than the settlement's own
    // statements, and dropped its kept plans.
    mustExecOncePerSession(query, QStringLiteral("do $$ begin if to_regclass('pg_temp.jztemp') is null then "
                                                 "create temporary table jztemp (like Xfxxkf); end if; "
                                                 "if to_regclass('pg_temp.jzloaded') is null then "
                                                 "create temporary table jzloaded (xh varchar primary key, facts text); "
                                                 "end if; end $$"));
}

// Both steps are registered before prepareSession runs, so that the preparation of `db` can
// include them. loadSettlement still calls makeWorkTables itself and does not depend on this
// having run.
void prepareDeskSessions(const QSqlDatabase& db)
{
    addSessionPreparation(QStringLiteral("settlement work tables"), makeWorkTables);
    addSessionPreparation(QStringLiteral("reference triggers"), hotel::edits::warmReferenceTriggers);
    prepareSession(db);
}

} // namespace lume::desk::settlement

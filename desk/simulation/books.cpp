// The books after the simulated day, checked by SQL: bills against their
// lines and payments, shifts, stored value and vouchers, stock, rooms and
// stays, numbers and debts. Each difference is one text naming what differs.
#include <QDateTime>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "desk/accounts/debtlist.h"
#include "desk/simulation/hotelday.h"
#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "hotel/chain/chainlink.h"

namespace lume::simulation {

namespace {

// Runs `sql` with parameters :a1…; false, with the check named in `out`,
// when it cannot run.
bool runCheck(QStringList& out, QSqlQuery& q, const QString& sql, const QStringList& params)
{
    // A failed prepare skips both the binding and the run, so a statement that cannot be prepared
    // and one that fails while running end in the same message below.
    bool ok = q.prepare(sql);
    // The list counts from zero and the placeholders from one: params[0] goes to :a1, params[1] to
    // :a2. The caller's list has to follow the numbers in its SQL.
    for (int i = 0; ok && i < params.size(); ++i) q.bindValue(QStringLiteral(":a%1").arg(i + 1), params[i]);
    if (ok && q.exec()) return true;
    // The failure joins the same list as the differences, so a query that breaks here does not
    // pass for books that agree.
    out << QStringLiteral("check could not run: ") + q.lastError().text() + QStringLiteral(" in ") + sql.left(80);
    return false;
}

// Runs `sql` and adds one text per row: `format` with %1… the row's columns.
void differences(const QSqlDatabase& db, QStringList& out, const QString& sql, const QString& format,
                 const QStringList& params = {})
{
    QSqlQuery q = newQuery(db);
    // The reason is already in `out`, and nothing is thrown, so the caller goes on with its next
    // check.
    if (!runCheck(out, q, sql, params)) return;
    // The queries passed in select only what disagrees, so an empty result means the check passed
    // and adds no text.
    while (q.next()) {
        QString text = format;
        // Each arg() fills the lowest-numbered marker still left, so the first column lands in %1
        // and the second in %2, wherever they stand in the text. A query therefore has to select
        // as many columns as its format has markers, in the order of their numbers.
        for (int c = 0; c < q.record().count(); ++c) text = text.arg(q.value(c).toString());
        out << text;
    }
}

// Bills of settlements: lines, totals and payments.
void checkBills(const QSqlDatabase& db, QStringList& out)
{
    // Settled lines come from two tables: the rows of Xfxxkf marked 'Y' and all rows of Xfxxedkf.
    // "union all" matters: a plain union would merge two equal lines of one bill and lose the
    // second from the sums. Consumption is amount plus given, so a line of 80.00 with 20.00 given
    // counts as 100.00 of consumption and 20.00 of discount. A bill without lines is compared with
    // 0.
    const QString lines = QStringLiteral(
        "(select Xfxx_jzdh as bill,Xfxx_xfje as amount,Xfxx_yfje as given from Xfxxkf where coalesce(Xfxx_yijie,'')='Y' "
        "union all select Xfxx_jzdh,Xfxx_xfje,Xfxx_yfje from Xfxxedkf)");
    // consumption and line discounts equal the settled lines of the bill
    differences(db, out,
                QStringLiteral("select b.zdjl_zdh,b.zdjl_xfje,coalesce(l.c,0),b.zdjl_yhje,coalesce(l.d,0) from zdjlkf b "
                               "left join (select bill,sum(amount+given) c,sum(given) d from %1 l group by bill) l "
                               "on l.bill=b.zdjl_zdh where b.zdjl_zdlx_E<>'gzhk' and (b.zdjl_xfje<>coalesce(l.c,0) or "
                               "b.zdjl_yhje<>coalesce(l.d,0)) order by 1").arg(lines),
                QStringLiteral("bill %1: consumption %2 but its settled lines make %3; discounts %4 but lines give %5"));
    // the amount due: consumption less discounts, waiver, on account (as
    // written at the settlement: what is owed now plus what was repaid) and
    // rounding
    differences(db, out,
                QStringLiteral("select b.zdjl_zdh,b.zdjl_ssje,d.due,b.zdjl_ssje-d.due from zdjlkf b, lateral (select "
                               "b.zdjl_xfje-b.zdjl_yhje-b.zdjl_mdje-b.zdjl_mlje-(b.zdjl_qkje+coalesce((select "
                               "sum(Gzdhkmx_hkje+Gzdhkmx_yhdhk) from Gzdhkmxkf where Gzdhkmx_gzdh=b.zdjl_zdh),0)) as due) d "
                               "where b.zdjl_zdlx_E<>'gzhk' and b.zdjl_ssje<>d.due order by 1"),
                QStringLiteral("bill %1: due %2 but consumption less discounts, waiver, on-account and rounding is %3 "
                               "(difference %4)"));
    // what was paid: the deposit and cash counted less change, and the other
    // payment lines
    differences(db, out,
                QStringLiteral("select b.zdjl_zdh,b.zdjl_ssje,p.paid,p.paid-b.zdjl_ssje from zdjlkf b, lateral (select "
                               "b.zdjl_bkzf-b.zdjl_zlje+coalesce((select sum(zdfkmx_fkje) from zdfkmxkf where "
                               "zdfkmx_zdh=b.zdjl_zdh and zdfkmx_fkfs<>'现金'),0) as paid) p where "
                               "b.zdjl_zdlx_E<>'gzhk' and b.zdjl_ssje<>p.paid order by 1"),
                QStringLiteral("bill %1: due %2 but paid %3 (difference %4)"));
    // the cash lines: deposit and cash counted less change, less the deposit
    // the bill's stays held, is the cash the bill recorded
    differences(db, out,
                QStringLiteral("select coalesce(sum(zdfkmx_fkje),0),(select coalesce(sum(Ktdjxx_yfk),0) from kfdjxx),"
                               "(select coalesce(sum(b.zdjl_bkzf-b.zdjl_zlje-coalesce((select sum(zdfkmx_fkje) from "
                               "zdfkmxkf c where c.zdfkmx_zdh=b.zdjl_zdh and c.zdfkmx_fkfs='现金'),0)),0) from zdjlkf b "
                               "where b.zdjl_zdlx_E<>'gzhk') from zdfkmxkf where zdfkmx_lx in ('收取押金','退还押金') "
                               "having coalesce(sum(zdfkmx_fkje),0)<>(select coalesce(sum(Ktdjxx_yfk),0) from kfdjxx)+"
                               "(select coalesce(sum(b.zdjl_bkzf-b.zdjl_zlje-coalesce((select sum(zdfkmx_fkje) from "
                               "zdfkmxkf c where c.zdfkmx_zdh=b.zdjl_zdh and c.zdfkmx_fkfs='现金'),0)),0) from zdjlkf b "
                               "where b.zdjl_zdlx_E<>'gzhk')"),
                QStringLiteral("deposits: %1 taken in, but stays hold %2 and bills used %3"));
    // every settled line belongs to one bill that exists; no line is both
    differences(db, out,
                QStringLiteral("select Xfxx_xh,coalesce(Xfxx_jzdh,''),coalesce(Xfxx_yijie,'') from Xfxxkf where "
                               "(coalesce(Xfxx_yijie,'')='Y')<>(trim(coalesce(Xfxx_jzdh,''))<>'') or "
                               "(coalesce(Xfxx_yijie,'')='Y' and not exists (select 1 from zdjlkf where "
                               "zdjl_zdh=Xfxx_jzdh)) order by 1"),
                QStringLiteral("line %1: bill \"%2\" settled \"%3\""));
    // The first half finds rows of Xfxxedkf whose bill does not exist; the second joins both line
    // tables on the line number to find a line held in both. The second half puts its own words in
    // the bill column, so both kinds of finding share one format.
    differences(db, out,
                QStringLiteral("select Xfxx_xh,coalesce(Xfxx_jzdh,'') from Xfxxedkf where not exists (select 1 from "
                               "zdjlkf where zdjl_zdh=Xfxx_jzdh) union all select x.Xfxx_xh,'both open and settled' "
                               "from Xfxxkf x join Xfxxedkf e on e.Xfxx_xh=x.Xfxx_xh order by 1"),
                QStringLiteral("settled line %1: bill \"%2\" not found"));
}

// Every handover's takings per method against the payment lines of its
// operator in its period; the day's payment lines against the shifts.
void checkShifts(const QSqlDatabase& db, QStringList& out)
{
    // A shift runs from the operator's previous handover, or from '2000-01-01' for the first one,
    // up to its own time. The start is included and the end is not, so with handovers at 14:00 and
    // 22:00 a payment at exactly 14:00 counts in the second shift and only there. The full join
    // keeps a method found on one side alone, which is then compared with 0.
    differences(db, out,
                QStringLiteral("with h as (select kcjb_bh,kcjb_yg1,kcjb_date,coalesce((select max(p.kcjb_date) from kfjb "
                               "p where p.kcjb_yg1=k.kcjb_yg1 and p.kcjb_lx=k.kcjb_lx and p.kcjb_date<k.kcjb_date),"
                               "'2000-01-01') as since from kfjb k where kcjb_lx='交班'), "
                               "paid as (select h.kcjb_bh,z.zdfkmx_fkfs as method,sum(z.zdfkmx_fkje) as amount from h "
                               "join zdfkmxkf z on z.zdfkmx_czy=h.kcjb_yg1 and z.zdfkmx_fksj>=h.since and "
                               "z.zdfkmx_fksj<h.kcjb_date group by 1,2), "
                               "shown as (select jbmx_bh,jbmx_fkfs as method,sum(jbmx_fkje) as amount from jbmxkf "
                               "where jbmx_bh in (select kcjb_bh from h) group by 1,2) "
                               "select h.kcjb_yg1,coalesce(p.method,s.method),coalesce(s.amount,0),coalesce(p.amount,0) "
                               "from paid p full join shown s on s.jbmx_bh=p.kcjb_bh and s.method=p.method "
                               "join h on h.kcjb_bh=coalesce(p.kcjb_bh,s.jbmx_bh) "
                               "where coalesce(s.amount,0)<>coalesce(p.amount,0) order by 1,2"),
                QStringLiteral("shift of operator %1, %2: handed over %3 but its payment lines make %4"));
    // For each payment method the lines of the day must equal the shifts handed over plus the
    // lines no later handover of their operator covers. With 1000.00 taken, 700.00 handed over and
    // 300.00 taken since, the sum agrees. The second full join matches on either earlier method,
    // because d.method is null for a method that appears only in the shifts.
    differences(db, out,
                QStringLiteral("with day as (select zdfkmx_fkfs as method,sum(zdfkmx_fkje) as amount from zdfkmxkf "
                               "group by 1), shifts as (select jbmx_fkfs as method,sum(jbmx_fkje) as amount from jbmxkf "
                               "where jbmx_bh in (select kcjb_bh from kfjb where kcjb_lx='交班') group by 1), "
                               "open as (select zdfkmx_fkfs as method,sum(zdfkmx_fkje) as amount from zdfkmxkf z where "
                               "not exists (select 1 from kfjb k where k.kcjb_lx='交班' and k.kcjb_yg1=z.zdfkmx_czy and "
                               "k.kcjb_date>z.zdfkmx_fksj) group by 1) "
                               "select coalesce(d.method,s.method,o.method),coalesce(d.amount,0),coalesce(s.amount,0),"
                               "coalesce(o.amount,0) from day d full join shifts s on s.method=d.method full join open o "
                               "on o.method=coalesce(d.method,s.method) where coalesce(d.amount,0)<>coalesce(s.amount,0)+"
                               "coalesce(o.amount,0) order by 1"),
                QStringLiteral("takings in %1: the day's payment lines make %2, the shifts %3 and the unfinished "
                               "shifts %4"));
}

void checkMembersAndVouchers(const QSqlDatabase& db, QStringList& out, bool chain)
{
    // every balance: what it started with, its top-ups (credited) and
    // transfers, less what it paid; in a chain the money lies at the head
    // office and the branch's row keeps its start (and transfers, which no
    // upload carries)
    if (chain)
        differences(db, out,
                    QStringLiteral("select hy_bh,hy_kye,e.expected,hy_kye-e.expected from hy, lateral (select 5000+"
                                   "coalesce((select sum(hyzz_je) from hyzz where hyzz_zzbh=hy_bh),0) as expected) e "
                                   "where hy_jbbh='JM' and (hy_kye<>e.expected or hy_kye<0) order by 1"),
                    QStringLiteral("member %1: balance %2 at the branch, but a branch of a chain keeps 5000.00 with "
                                   "its transfers, %3 (difference %4)"));
    else
    differences(db, out,
                QStringLiteral("select hy_bh,hy_kye,e.expected,hy_kye-e.expected from hy, lateral (select 5000+"
                               "coalesce((select sum(hycz_czje) from hycz where hycz_bh=hy_bh),0)+coalesce((select "
                               "sum(hyzz_je) from hyzz where hyzz_zzbh=hy_bh),0)-coalesce((select sum(zdfkmx_fkje) from "
                               "zdfkmxkf where trim(zdfkmx_hybh)=hy_bh and zdfkmx_fkfs='储值卡'),0) as expected) e where "
                               "hy_jbbh='JM' and (hy_kye<>e.expected or hy_kye<0) order by 1"),
                QStringLiteral("member %1: balance %2 but 5000.00 with its top-ups and transfers less its stored-value "
                               "payments is %3 (difference %4)"));
    // each top-up and renewal has one payment line of the amount paid, and
    // no such line stands without its record
    differences(db, out,
                QStringLiteral("select r.id,r.kind,r.paid,coalesce(sum(z.zdfkmx_fkje),0),count(z.zdfkmx_bh) from "
                               "(select hycz_id as id,'会员充值' as kind,hycz_ssje as paid from hycz union all select "
                               "hyckxf_bh,'次卡续费',hyckxf_bcje from hyckxf) r left join zdfkmxkf z on z.zdfkmx_zdh=r.id "
                               "and z.zdfkmx_lx=r.kind group by r.id,r.kind,r.paid having count(z.zdfkmx_bh)<>1 or "
                               "coalesce(sum(z.zdfkmx_fkje),0)<>r.paid order by 1"),
                QStringLiteral("%2 %1: paid %3 but its payment lines make %4 in %5 lines"));
    // The query above starts from the records, so it cannot see a payment line whose record is
    // gone. This one starts from the payment lines and looks for the record.
    differences(db, out,
                QStringLiteral("select zdfkmx_bh,zdfkmx_lx,zdfkmx_fkje from zdfkmxkf z where (zdfkmx_lx='会员充值' and not "
                               "exists (select 1 from hycz where hycz_id=z.zdfkmx_zdh)) or (zdfkmx_lx='次卡续费' and not "
                               "exists (select 1 from hyckxf where hyckxf_bh=z.zdfkmx_zdh)) order by 1"),
                QStringLiteral("payment line %1 (%2, %3) without its record"));
    // The bonus must be the credited amount less the amount paid, and only a payment of exactly
    // 500 earns one: 500 paid credits 600 with a bonus of 100, while 300 or 1000 paid credits the
    // same amount with a bonus of 0.
    differences(db, out,
                QStringLiteral("select hycz_id,hycz_czje,hycz_ssje,hycz_yhje from hycz where hycz_czje-hycz_ssje<>hycz_yhje "
                               "or hycz_czje<>(case when hycz_ssje=500 then 600 else hycz_ssje end) order by 1"),
                QStringLiteral("top-up %1: credited %2 for %3 paid with a bonus of %4"));
    // a transfer's two sides cancel out
    differences(db, out,
                QStringLiteral("select sum(hyzz_je),count(*) filter (where hyzz_zzfsbj='zc'),count(*) filter (where "
                               "hyzz_zzfsbj='zr') from hyzz having coalesce(sum(hyzz_je),0)<>0 or count(*) filter (where "
                               "hyzz_zzfsbj='zc')<>count(*) filter (where hyzz_zzfsbj='zr')"),
                QStringLiteral("transfers: their sides make %1 in %2 out and %3 in rows"));
    // the counted item holds five uses for each unit renewed
    differences(db, out,
                QStringLiteral("select hyjcmx_hybh,hyjcmx_total,5*coalesce((select sum(hyckxf_bccz) from hyckxf where "
                               "hyckxf_hybh=hyjcmx_hybh),0) from hyjcmx where hyjcmx_xmbm='JX' and hyjcmx_total<>5*"
                               "coalesce((select sum(hyckxf_bccz) from hyckxf where hyckxf_hybh=hyjcmx_hybh),0) order by 1"),
                QStringLiteral("member %1: %2 uses of its count card but its renewals give %3"));
    // The numbers are trimmed before grouping, so the same voucher written with and without
    // padding counts as one and its second use shows.
    differences(db, out,
                QStringLiteral("select trim(zdfkmx_djqh),count(*) from zdfkmxkf where zdfkmx_fkfs='代金券' group by 1 "
                               "having count(*)>1 order by 1"),
                QStringLiteral("voucher %1 paid %2 times"));
    // Both sides of the <> are truth values, so one query finds both errors: a voucher in state
    // '2' that no payment line uses, and a voucher that a payment line uses but that is in another
    // state.
    differences(db, out,
                QStringLiteral("select Djqglbh,Djqglzt from Djqgl v where (Djqglzt='2')<>exists (select 1 from zdfkmxkf "
                               "where zdfkmx_fkfs='代金券' and trim(zdfkmx_djqh)=v.Djqglbh) order by 1"),
                QStringLiteral("voucher %1: marked \"%2\" against its payment lines"));
}

// Works out what M1, M2 and M3 should have left from a start of 100000 each, less what the
// consumption rows of both tables used. Other items are not looked at, and the start has to match
// what the stock held before the day.
void checkStock(const QSqlDatabase& db, QStringList& out)
{
    // Each row's use is rounded to three decimals before the sum, and the order matters: two rows
    // of 0.0004 give 0, while rounding their sum would give 0.001. A row of 3 times 0.25 takes
    // 0.75 and leaves 99999.25. An item nobody used has no row in the sum, and coalesce makes its
    // use 0.
    differences(db, out,
                QStringLiteral("select k.Ckkc_ckbh,k.Ckkc_wlbh,k.Ckkc_kcsl,100000-coalesce(u.used,0) from ckkc k left join "
                               "(select XfxxCf_YlCf as m,sum(round(XfxxCf_xfsl*XfxxCf_Ylcfsl,3)) as used from (select "
                               "XfxxCf_YlCf,XfxxCf_xfsl,XfxxCf_Ylcfsl from XfxxCfkf union all select XfxxCf_YlCf,"
                               "XfxxCf_xfsl,XfxxCf_Ylcfsl from XfxxCfedkf) r group by 1) u on u.m=k.Ckkc_wlbh where "
                               "k.Ckkc_wlbh in ('M1','M2','M3') and k.Ckkc_kcsl<>100000-coalesce(u.used,0) order by 2"),
                QStringLiteral("stock %1/%2: %3 in stock but the standing lines leave %4"));
}

// Compares each room's state with its open stays, an open stay being a row of kfdjxx with
// Ktdjxx_xfzt_e 'true', and then looks for deposits left on the others.
void checkRooms(const QSqlDatabase& db, QStringList& out)
{
    // Three rules in one query: no room has more than one open stay, states '0' and '5' need one,
    // and state '1' must have none. A room in some other state is held only to the first rule.
    differences(db, out,
                QStringLiteral("select r.ctxx_bh,r.ctxx_zt,(select count(*) from kfdjxx s where s.ktdjxx_ctbh=r.ctxx_bh and "
                               "s.Ktdjxx_xfzt_e='true') n from ctxxkf r where ((select count(*) from kfdjxx s where "
                               "s.ktdjxx_ctbh=r.ctxx_bh and s.Ktdjxx_xfzt_e='true')>1) or (r.ctxx_zt in ('0','5') and "
                               "not exists (select 1 from kfdjxx s where s.ktdjxx_ctbh=r.ctxx_bh and "
                               "s.Ktdjxx_xfzt_e='true')) or (r.ctxx_zt='1' and exists (select 1 from kfdjxx s where "
                               "s.ktdjxx_ctbh=r.ctxx_bh and s.Ktdjxx_xfzt_e='true')) order by 1"),
                QStringLiteral("room %1: state %2 with %3 open stays"));
    // The inner join leaves out a room in state '5' without an open stay, which the query above
    // already reports. A stay without a bill number matches no bill, so it is reported too, with
    // an empty number.
    differences(db, out,
                QStringLiteral("select r.ctxx_bh,coalesce(s.Ktdjxx_jzdh,'') from ctxxkf r join kfdjxx s on "
                               "s.ktdjxx_ctbh=r.ctxx_bh and s.Ktdjxx_xfzt_e='true' where r.ctxx_zt='5' and not exists "
                               "(select 1 from zdjlkf where zdjl_zdh=s.Ktdjxx_jzdh) order by 1"),
                QStringLiteral("room %1: pre-settled without its bill \"%2\""));
    // a closed stay keeps no deposit: no bill will ever give it back
    differences(db, out,
                QStringLiteral("select ktdjxx_xh,ktdjxx_ctbh,Ktdjxx_yfk from kfdjxx where Ktdjxx_xfzt_e<>'true' and "
                               "coalesce(Ktdjxx_yfk,0)<>0 order by 1"),
                QStringLiteral("stay %1 of room %2: closed holding a deposit of %3"));
}

// Numbers are drawn inside the transaction that uses them, so a rolled-back
// transaction gives its number back and the next one takes it: the only
// gaps allowed are the numbers the day removed on purpose.
void checkNumbers(const QSqlDatabase& db, QStringList& out, const QStringList& reversedBills,
                  const QStringList& cancelledRegistrations)
{
    // Several stays may share a check-in number as long as they belong to one registration, so the
    // distinct detail numbers are counted and not the rows: details A, A and B under one number
    // count as 2 and are reported.
    differences(db, out,
                QStringLiteral("select Ktdjxx_bh,count(distinct Ktdjxx_detailbh) from kfdjxx group by 1 having "
                               "count(distinct Ktdjxx_detailbh)>1 order by 1"),
                QStringLiteral("check-in number %1 used by %2 registrations"));
    // Repeated numbers have to be found in SQL, because the search for gaps below collects the
    // counts in sets, where a number written twice looks like one written once.
    differences(db, out,
                QStringLiteral("select zdjl_zdh,count(*) from zdjlkf group by 1 having count(*)>1 order by 1"),
                QStringLiteral("bill number %1 written %2 times"));
    differences(db, out,
                QStringLiteral("select jcgl_djh,count(*) from jcglkf group by 1 having count(*)>1 order by 1"),
                QStringLiteral("storage number %1 written %2 times"));
    // One run of numbers to search for gaps: the query yields the numbers in its first column, and
    // givenBack names those whose absence is accepted. The prefix here serves only the message;
    // the filter on it is in the SQL.
    struct Series {
        const char* prefix;
        QString sql;
        QStringList givenBack;
    };
    // Only ZD and JZ have numbers the day may have removed. For HK and CW the list is empty, so
    // any gap below their highest count is reported.
    const Series series[] = {
        {"ZD", QStringLiteral("select zdjl_zdh from zdjlkf where zdjl_zdh like 'ZD%'"), reversedBills},
        {"HK", QStringLiteral("select zdjl_zdh from zdjlkf where zdjl_zdh like 'HK%'"), {}},
        {"JZ", QStringLiteral("select distinct Ktdjxx_bh from kfdjxx where Ktdjxx_bh like 'JZ%'"),
         cancelledRegistrations},
        {"CW", QStringLiteral("select jcgl_djh from jcglkf where jcgl_djh like 'CW%'"), {}},
    };
    for (const Series& s : series) {
        QSqlQuery q = newQuery(db);
        if (!q.exec(s.sql)) continue;
        // prefix, date and count; a branch of a chain follows them with "_" and its id
        const auto counted = [](const QString& number) { return number.trimmed().left(14); };
        QMap<QString, QSet<int>> byDay;   // prefix + date → counts used
        while (q.next()) {
            const QString n = q.value(0).toString().trimmed();
            // The first ten characters, prefix and date, form the key, and the next four are the
            // count, so "0012" is stored as 12. Text that is no number becomes 0, which the loop
            // below does not ask for, as it starts at 1.
            byDay[n.left(10)].insert(n.mid(10, 4).toInt());
        }
        QSet<QString> givenBack;
        // The numbers given back are cut to the same 14 characters as the ones built below; with a
        // branch's ending left on they would match nothing and their gaps would be reported.
        for (const QString& n : s.givenBack) givenBack.insert(counted(n));
        for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
            // A key exists only once a count was put under it, so the set is not empty and there
            // is a highest count to read. Gaps are sought only below it: with 1, 2 and 5 used, 3
            // and 4 are tested. A removed number at the end of the day's run leaves no gap.
            const int top = *std::max_element(it->cbegin(), it->cend());
            for (int i = 1; i < top; ++i) {
                // The count is padded back to four digits, 3 becoming "0003", so that the text has
                // the same form as the entries of givenBack.
                const QString n = it.key() + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
                if (!it->contains(i) && !givenBack.contains(n))
                    out << QStringLiteral("number %1 skipped: no %2 holds it and none was given back")
                               .arg(n, QLatin1String(s.prefix));
            }
        }
    }
}

// Each bill on account: what it still owes is what the debt list shows.
void checkDebts(const QSqlDatabase& db, QStringList& out)
{
    desk::accounts::DebtSearch search;
    // The bounds are set far apart so that the period does not keep any of the day's bills off the
    // list.
    search.from = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    search.to = QDateTime(QDate(2100, 1, 1), QTime(0, 0));
    QMap<QString, Money> listed;
    // An exception here becomes one text and ends the debt check, so checkBooks still returns the
    // differences the earlier checks found.
    try {
        for (const desk::accounts::DebtBillRow& r : desk::accounts::searchDebtBills(db, search)) listed.insert(r.number, r.owed);
    } catch (const std::exception& e) {
        out << QStringLiteral("the debt list could not be read: ") + QString::fromUtf8(e.what());
        return;
    }
    // The same debts are read a second time straight from the bills, so that the debt list is
    // compared with figures it did not produce itself.
    QSqlQuery q = newQuery(db);
    // bills on account of completed stays, as the list shows them
    if (!q.exec(QStringLiteral("select zdjl_zdh,zdjl_qkje from zdjlkf where zdjl_zdlx_E='gz' and zdjl_qkje<>0 and "
                               "not exists (select 1 from kfdjxx where Ktdjxx_jzdh=zdjl_zdh and Ktdjxx_xfzt_e='true')"))) {
        out << QStringLiteral("debts could not be read: ") + q.lastError().text();
        return;
    }
    QMap<QString, Money> owed;
    while (q.next()) owed.insert(q.value(0).toString(), Money::fromVariant(q.value(1)));
    // A number missing from the list yields a default Money. The query took only bills whose debt
    // is not 0, so such a bill differs and is reported as showing "nothing".
    for (auto it = owed.cbegin(); it != owed.cend(); ++it)
        if (listed.value(it.key()) != it.value())
            out << QStringLiteral("debt %1: owes %2 but the debt list shows %3")
                       .arg(it.key(), it.value().toString(),
                            listed.contains(it.key()) ? listed.value(it.key()).toString() : QStringLiteral("nothing"));
    // The other direction looks only for numbers the bills do not have; a wrong amount was
    // reported above and is not repeated. A listed row of zero is accepted, since the query leaves
    // settled debts out.
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        if (!owed.contains(it.key()) && !it.value().isZero())
            out << QStringLiteral("debt %1: listed owing %2 but owes nothing").arg(it.key(), it.value().toString());
    // a repayment's lines are its payment lines
    differences(db, out,
                QStringLiteral("select h.zdjl_zdh,coalesce((select sum(zdfkmx_fkje) from zdfkmxkf where "
                               "zdfkmx_zdh=h.zdjl_zdh),0),coalesce((select sum(Gzdhkmx_hkje) from Gzdhkmxkf where "
                               "Gzdhkmx_hkdh=h.zdjl_zdh),0) from zdjlkf h where h.zdjl_zdlx_E='gzhk' and "
                               "coalesce((select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_zdh=h.zdjl_zdh),0)<>"
                               "coalesce((select sum(Gzdhkmx_hkje) from Gzdhkmxkf where Gzdhkmx_hkdh=h.zdjl_zdh),0) "
                               "order by 1"),
                QStringLiteral("repayment %1: payment lines %2 but it repaid %3"));
}


// Reads `sql` (parameters :a1…) into rows of texts; false, with the
// difference named, when it cannot run.
bool readRows(const QSqlDatabase& db, QStringList& out, const QString& sql, QList<QStringList>& rows,
              const QStringList& params = {})
{
    QSqlQuery q = newQuery(db);
    if (!runCheck(out, q, sql, params)) return false;
    while (q.next()) {
        QStringList row;
        // Trimming lets a padded number from one database match the plain one from the other, as
        // the callers use these texts as map keys and compare them directly. A null becomes an
        // empty text.
        for (int c = 0; c < q.record().count(); ++c) row << q.value(c).toString().trimmed();
        rows << row;
    }
    // No rows is still a success: the callers compare an empty list like any other, and only a
    // query that could not run stops them.
    return true;
}

// Every member's money at the head office is what the branch's own rows
// make of it: the start, the top-ups credited, less the stored-value
// payments standing (a reversal removed its bill's).
void checkHeadOfficeBalances(const QSqlDatabase& db, const QSqlDatabase& office, QStringList& out)
{
    // Both queries give the member number first and the amount second. If either cannot run the
    // comparison is dropped, as an empty list in its place would make every member look missing.
    // Transfers are left out of the expected amount because they are not uploaded: a member with
    // 600.00 topped up, 250.00 paid and 100.00 received by transfer is expected to hold 5350.00.
    QList<QStringList> branch, held;
    if (!readRows(db, out,
                  QStringLiteral("select hy_bh,5000+coalesce((select sum(hycz_czje) from hycz where hycz_bh=hy_bh),0)-"
                                 "coalesce((select sum(zdfkmx_fkje) from zdfkmxkf where trim(zdfkmx_hybh)=hy_bh and "
                                 "zdfkmx_fkfs='储值卡'),0) from hy where hy_jbbh='JM' order by 1"),
                  branch)
        || !readRows(office, out, QStringLiteral("select hy_bh,hy_kye from hy where hy_jbbh='JM' order by 1"), held))
        return;
    QMap<QString, QString> atOffice;
    for (const QStringList& r : held) atOffice.insert(r[0], r[1]);
    for (const QStringList& r : branch) {
        const Money expected = Money::fromVariant(r[1]);
        if (!atOffice.contains(r[0])) {
            out << QStringLiteral("member %1: not at the head office, where its balance should be %2")
                       .arg(r[0], expected.toString());
            continue;
        }
        // take() also removes the member from the map, so whatever is left after the loop is known
        // to the head office alone. The check for a missing member has to come first, because
        // take() on an absent key would only give an empty text.
        const Money balance = Money::fromVariant(atOffice.take(r[0]));
        // Tested apart from the difference below, so a negative balance is named even when the
        // branch's rows lead to the same figure. One member can therefore give two texts.
        if (balance < Money())
            out << QStringLiteral("member %1: head-office balance %2, below nothing").arg(r[0], balance.toString());
        if (balance != expected)
            out << QStringLiteral("member %1: head-office balance %2 but 5000.00 with its top-ups less its "
                                  "stored-value payments at the branch is %3 (difference %4)")
                       .arg(r[0], balance.toString(), expected.toString(), (balance - expected).toString());
    }
    for (auto it = atOffice.cbegin(); it != atOffice.cend(); ++it)
        out << QStringLiteral("member %1: at the head office only").arg(it.key());
}

// Each queue row the branch committed (its journal) applied once at the
// head office, as what it was queued for, and nothing else applied; and the
// branch's operations each queued as often as they happened.
void checkUploadsOnce(const QSqlDatabase& db, const QSqlDatabase& office, const hotel::chain::ChainSettings& chain,
                      QStringList& out, const QStringList& reversedBills)
{
    // Everything is read before anything is compared, and one failed read ends the check, since a
    // list left empty would turn each entry on the other side into a false difference. The head
    // office's rows are limited to this branch, and the applied ones also to the desk's queue, so
    // that other branches' uploads are not taken for strays.
    QList<QStringList> journal, applied, topUps, officeTopUps, storedValue, bills;
    if (!readRows(db, out, QStringLiteral("select va_id,va_jzlx,va_zdh from day_chain_journal order by va_id"), journal)
        || !readRows(office, out,
                     QStringLiteral("select ca_id,ca_jzlx,ca_zdh from ChainApplied where ca_fdbs=:a1 and ca_queue=:a2 "
                                    "order by ca_id"),
                     applied, {chain.branchId, hotel::chain::kDeskQueue})
        || !readRows(db, out, QStringLiteral("select hycz_id from hycz"), topUps)
        || !readRows(office, out, QStringLiteral("select hycz_id from hycz where hycz_fdbs=:a1"), officeTopUps,
                     {chain.branchId})
        || !readRows(db, out,
                     QStringLiteral("select zdfkmx_zdh,sum(zdfkmx_fkje),min(trim(zdfkmx_hybh)) from zdfkmxkf where "
                                    "zdfkmx_fkfs='储值卡' group by 1 order by 1"),
                     storedValue)
        || !readRows(db, out, QStringLiteral("select zdjl_zdh from zdjlkf"), bills))
        return;
    QMap<QString, QStringList> queued;   // queue row id → kind, number
    for (const QStringList& r : journal) queued.insert(r[0], {r[1], r[2]});
    for (const QStringList& r : applied) {
        const auto it = queued.constFind(r[0]);
        if (it == queued.cend())
            out << QStringLiteral("queue row %1: applied at the head office (kind %2, %3) but never committed at the "
                                  "branch").arg(r[0], r[1], r[2]);
        else if (*it != QStringList{r[1], r[2]})
            out << QStringLiteral("queue row %1: queued as kind %2 %3 but applied as kind %4 %5")
                       .arg(r[0], it->at(0), it->at(1), r[1], r[2]);
        // Removing the matched row is what checks for "once": a second applied row with the same
        // id finds nothing and is reported as never committed, and rows still left after the loop
        // were never applied. It has to stay last in the loop, because `it` points into this map.
        queued.remove(r[0]);
    }
    for (auto it = queued.cbegin(); it != queued.cend(); ++it)
        out << QStringLiteral("queue row %1 (kind %2, %3): never applied at the head office")
                   .arg(it.key(), it->at(0), it->at(1));

    // how often each number was queued, by kind
    QMap<QString, int> byKind[5];
    // The kind is used as an index, so the range test keeps other values, and text that is no
    // number (read as 0), outside the array of five. Slot 0 stays unused. The checks below take 1
    // as a checkout, 2 as a repayment, 3 as a top-up and 4 as a reversal.
    for (const QStringList& r : journal)
        if (const int kind = r[1].toInt(); kind >= 1 && kind <= 4) ++byKind[kind][r[2]];
    // Reversals are counted and not just noted, because a number given back can be taken by a new
    // bill and reversed again.
    QMap<QString, int> reversals;
    for (const QString& b : reversedBills) ++reversals[b];
    QSet<QString> standing;
    for (const QStringList& r : bills) standing.insert(r[0]);

    // a top-up: one queue row, and one record at the head office
    QMap<QString, int> atOffice;
    for (const QStringList& r : officeTopUps) ++atOffice[r[0]];
    // Every top-up must be found exactly once on each side; a missing number reads as 0 and is
    // reported as "0 times". Both entries are then removed, so that the two loops after this one
    // see only numbers the branch does not hold.
    for (const QStringList& r : topUps) {
        if (byKind[3].value(r[0]) != 1)
            out << QStringLiteral("top-up %1: queued %2 times").arg(r[0]).arg(byKind[3].value(r[0]));
        if (atOffice.value(r[0]) != 1)
            out << QStringLiteral("top-up %1: at the head office %2 times").arg(r[0]).arg(atOffice.value(r[0]));
        byKind[3].remove(r[0]);
        atOffice.remove(r[0]);
    }
    for (auto it = byKind[3].cbegin(); it != byKind[3].cend(); ++it)
        out << QStringLiteral("top-up %1: queued %2 times but the branch holds no such top-up").arg(it.key()).arg(*it);
    for (auto it = atOffice.cbegin(); it != atOffice.cend(); ++it)
        out << QStringLiteral("top-up %1: at the head office but the branch holds no such top-up").arg(it.key());

    // a reversal: one queue row each
    QSet<QString> reversed(reversals.keyBegin(), reversals.keyEnd());
    // The set joins the bills reversed with the bills queued as reversals, so a difference shows
    // from either side: two reversals queued once, or a queue row for a bill that was not
    // reversed.
    for (auto it = byKind[4].cbegin(); it != byKind[4].cend(); ++it) reversed.insert(it.key());
    for (const QString& b : reversed)
        if (byKind[4].value(b) != reversals.value(b))
            out << QStringLiteral("reversal of bill %1: queued %2 times for %3 reversals")
                       .arg(b)
                       .arg(byKind[4].value(b))
                       .arg(reversals.value(b));

    // a bill paid from stored value goes to the head office with its checkout or repayment
    for (const QStringList& r : storedValue) {
        // The prefix decides which kind to look for: a number starting with HK is a repayment, any
        // other a checkout. Only a missing queue row is reported here; the loop after this one
        // limits how many there may be.
        const int kind = r[0].startsWith(u"HK") ? 2 : 1;
        if (byKind[kind].value(r[0]) < 1)
            out << QStringLiteral("bill %1: paid %2 from member %3's stored value but never queued for the head "
                                  "office").arg(r[0], Money::fromVariant(r[1]).toString(), r[2]);
    }
    // and what was queued as a checkout or repayment stands, or was reversed
    for (const int kind : {1, 2})
        for (auto it = byKind[kind].cbegin(); it != byKind[kind].cend(); ++it) {
            // Each time a number was written it may have been queued once: once for the bill that
            // stands and once for each reversal. A number reversed once and taken again by a later
            // bill allows 2, one reversed and not taken again 1, and one that neither stands nor
            // was reversed 0. Fewer is no difference here, since only bills paid from stored value
            // are required to be queued.
            const int limit = (standing.contains(it.key()) ? 1 : 0) + reversals.value(it.key());
            if (*it > limit)
                out << QStringLiteral("bill %1: queued %2 times as kind %3 but it stands %4 and was reversed %5 "
                                      "times")
                           .arg(it.key())
                           .arg(*it)
                           .arg(kind)
                           .arg(standing.contains(it.key()) ? QStringLiteral("once") : QStringLiteral("no more"))
                           .arg(reversals.value(it.key()));
        }
}

// A branch of a chain: the queue emptied, and the head office its settings
// name checked against the branch.
void checkChain(const QSqlDatabase& db, const hotel::chain::ChainSettings& chain, QStringList& out,
                const QStringList& reversedBills)
{
    // A queue that cannot be read is noted as a difference and the check goes on, because the
    // comparison with the head office does not need this count.
    try {
        if (const int waiting = hotel::chain::queuedRows(db, hotel::chain::kDeskQueue); waiting > 0)
            out << QStringLiteral("upload queue: %1 rows still waiting for the head office").arg(waiting);
    } catch (const DbError& e) {
        out << QStringLiteral("the upload queue could not be read: ") + e.message();
    }
    // The same name opens the connection and removes it below, so the two uses have to stay in
    // step.
    const QString name = QStringLiteral("books#headoffice");
    {
        // The inner block ends the life of `office` before removeDatabase is called. Qt warns when
        // a connection is removed while a handle to it still exists, and queries on it stop
        // working.
        hotel::chain::HeadOffice office(chain, name);
        // A head office that cannot be reached counts as a difference as well, so a day whose
        // uploads were not compared does not come out as one that agrees.
        if (!office.connect()) {
            out << QStringLiteral("head office %1: out of reach, its balances not checked").arg(chain.catalogue());
        } else {
            checkHeadOfficeBalances(db, office.db(), out);
            checkUploadsOnce(db, office.db(), chain, out, reversedBills);
        }
        office.db().close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

// Runs all the checks one after another on the finished day and returns their texts; an empty list
// means none was reported. The checks do not depend on each other, as each only adds to `out`. A
// bill reversed twice has to stand twice in reversedBills: the upload check counts the entries,
// while the number check only asks whether the number is among them.
QStringList checkBooks(const QSqlDatabase& db, const QStringList& reversedBills,
                       const QStringList& cancelledRegistrations)
{
    QStringList out;
    const hotel::chain::ChainSettings chain = hotel::chain::readChainSettings(db, QStringLiteral("kf"));
    checkBills(db, out);
    checkShifts(db, out);
    // This flag and the condition on the next line must agree: with a chain the member check
    // expects the branch's balances not to move, and only checkChain then compares the top-ups and
    // payments with the money at the head office.
    checkMembersAndVouchers(db, out, chain.on());
    if (chain.on()) checkChain(db, chain, out, reversedBills);
    checkStock(db, out);
    checkRooms(db, out);
    checkNumbers(db, out, reversedBills, cancelledRegistrations);
    checkDebts(db, out);
    return out;
}

} // namespace lume::simulation

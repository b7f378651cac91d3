// The commission statistics, every value bound.
#include "desk/queries/commissionqueries.h"

namespace lume::desk::queries {

namespace {

// :a1 from, :a2 until, :a3 the plan.
const QString kBillRows = QStringLiteral(
    "select A.Ygxx_bh,A.Ygxx_lb,A.Ygxx_xm,B.ktdjxx_xh,B.ktdjxx_ctbh,B.Ktdjxx_fws,B.Ktdjxx_xfje,B.Ktdjxx_jdsj,"
    "B.Ktdjxx_ldsj,B.Ktdjxx_czy,B.Ktdjxx_gzzd,C.billtc_tcfabh,C.billtc_yglx,C.billtc_fsmc,C.billtc_fsbh,C.billtc_je,"
    "case C.billtc_fsbh when 'C' then C.billtc_je when 'J' then B.Ktdjxx_xfje*C.billtc_je end as YgTcJe,"
    "case C.billtc_fsbh when 'C' then 0 when 'J' then B.Ktdjxx_xfje*C.billtc_je end as YgTcJe_J,"
    "case C.billtc_fsbh when 'C' then C.billtc_je when 'J' then 0 end as YgTcJe_C "
    "from ygxx A join kfdjxx B on A.Ygxx_bh=B.Ktdjxx_fws join billtc C on A.Ygxx_lb=C.billtc_yglx "
    "where B.Ktdjxx_ldsj>=:a1 and B.Ktdjxx_ldsj<:a2 and C.billtc_bcbs='Y' and C.billtc_tcfabh=:a3");

const QString kItemRows = QStringLiteral(
    "select A.Ygxx_bh,A.Ygxx_lb,A.Ygxx_xm,B.Xfxx_xh,B.Xfxx_xmbh,B.Xfxx_xmmc,B.Xfxx_xmlxmc,B.Xfxx_dctime,B.Xfxx_czy,"
    "B.Xfxx_gzzd,B.Xfxx_xmdj,(B.Xfxx_xfsl-coalesce(B.Xfxx_tcsl,0)) as xfxx_xfsl,"
    "B.Xfxx_xmdj*(B.Xfxx_xfsl-coalesce(B.Xfxx_tcsl,0)) as xfxx_total_Yj,C.foodtc_tcfabh,C.foodtc_yglx,C.foodtc_fsmc,"
    "C.foodtc_fsbh,C.foodtc_je,"
    "case C.foodtc_fsbh when 'C' then C.foodtc_je*(B.Xfxx_xfsl-coalesce(B.Xfxx_tcsl,0)) "
    "when 'J' then B.Xfxx_xmdj*(B.Xfxx_xfsl-coalesce(B.Xfxx_tcsl,0))*C.foodtc_je end as YgTcJe,"
    "case C.foodtc_fsbh when 'C' then 0 when 'J' then B.Xfxx_xmdj*(B.Xfxx_xfsl-coalesce(B.Xfxx_tcsl,0))*C.foodtc_je "
    "end as YgTcJe_J,"
    "case C.foodtc_fsbh when 'C' then C.foodtc_je*(B.Xfxx_xfsl-coalesce(B.Xfxx_tcsl,0)) when 'J' then 0 end as YgTcJe_C "
    "from ygxx A join xfxxedkf B on A.Ygxx_bh=B.Xfxx_fwsbh join foodtc C on A.Ygxx_lb=C.foodtc_yglx "
    "and B.Xfxx_xmbh=C.foodtc_foodbh where B.Xfxx_zcbs='N' and (B.Xfxx_tcbs='N' or (B.Xfxx_tcbs='Y' and B.Xfxx_xfsl>0)) "
    "and B.Xfxx_ldsj>=:a1 and B.Xfxx_ldsj<:a2 and C.foodtc_bcbs='Y' and C.foodtc_tcfabh=:a3");

// Wraps a row query as a subselect and adds up its three amounts per employee; suffix "ZD" yields
// YgTcJe_Total_ZD, _ZD_J and _ZD_C. Rounding comes after the sum, so 0.004 and 0.004 give 0.01 and
// not 0. The suffix is filled in before `rows` is joined on, so arg never scans the inner query.
QString perEmployee(const QString& rows, const QString& suffix)
{
    return QStringLiteral("select Ygxx_bh,Ygxx_lb,Ygxx_xm,round(sum(YgTcJe),2) as YgTcJe_Total_%1,"
                          "round(sum(YgTcJe_J),2) as YgTcJe_Total_%1_J,round(sum(YgTcJe_C),2) as YgTcJe_Total_%1_C from (")
               .arg(suffix)
           + rows + QStringLiteral(") E group by Ygxx_bh,Ygxx_lb,Ygxx_xm");
}

} // namespace

QList<CommissionPlan> commissionPlans(const QSqlDatabase& db)
{
    // The fields are read by position below, so the select list must keep code first and name
    // second.
    const ResultRows rows = readRows(db, QStringLiteral("select tcfa_bh,tcfa_mc from tcfa order by tcfa_bh"));
    QList<CommissionPlan> out;
    for (const QVariantList& r : rows.rows) out << CommissionPlan{r.value(0).toString(), r.value(1).toString()};
    return out;
}

// Each per-employee query is used twice: once in the union that forms the grand total, once in a
// left join that shows its own part. The union brings in employees who have only one part, and the
// left joins leave the other part null. Bills of 120.00 and items of 30.50 give one row with a
// total of 150.50, which always matches the rounded parts beside it.
ResultRows commissionSummary(const QSqlDatabase& db, const QString& plan, const DayRange& range, const QString& find)
{
    const QString zd = perEmployee(kBillRows, QStringLiteral("ZD"));
    const QString cp = perEmployee(kItemRows, QStringLiteral("CP"));
    const QString sql =
        QStringLiteral("select G.Ygxx_bh,G.Ygxx_lb,G.Ygxx_xm,G.YgTcJe_Total,G.YgTcJe_Total_J,G.YgTcJe_Total_C,"
                       "H.YgTcJe_Total_ZD,H.YgTcJe_Total_ZD_J,H.YgTcJe_Total_ZD_C,"
                       "J.YgTcJe_Total_CP,J.YgTcJe_Total_CP_J,J.YgTcJe_Total_CP_C from "
                       "(select Ygxx_bh,Ygxx_lb,Ygxx_xm,sum(T) as YgTcJe_Total,sum(TJ) as YgTcJe_Total_J,"
                       "sum(TC) as YgTcJe_Total_C from (select Ygxx_bh,Ygxx_lb,Ygxx_xm,YgTcJe_Total_ZD as T,"
                       "YgTcJe_Total_ZD_J as TJ,YgTcJe_Total_ZD_C as TC from (")
        + zd + QStringLiteral(") Z union all select Ygxx_bh,Ygxx_lb,Ygxx_xm,YgTcJe_Total_CP,YgTcJe_Total_CP_J,YgTcJe_Total_CP_C from (")
        + cp + QStringLiteral(") P) F group by Ygxx_bh,Ygxx_lb,Ygxx_xm) G left join (") + zd
        + QStringLiteral(") H on G.Ygxx_bh=H.Ygxx_bh left join (") + cp
        + QStringLiteral(") J on G.Ygxx_bh=J.Ygxx_bh where G.Ygxx_bh ilike :a4 or G.Ygxx_xm ilike :a4 order by G.Ygxx_bh");
    // The values stand in the order :a1 to :a4, and the repeated subqueries share them. An empty
    // search becomes %%, which matches every employee.
    return readRows(db, sql, {range.fromText(), range.untilText(), plan, u'%' + find.trimmed() + u'%'});
}

// Extends the where clause that ends kBillRows. YgTcJe is not rounded here, while the summary
// rounds only the sum of these rows.
ResultRows billCommissionDetail(const QSqlDatabase& db, const QString& plan, const DayRange& range,
                                const QString& employee)
{
    return readRows(db, kBillRows + QStringLiteral(" and A.Ygxx_bh=:a4 order by B.Ktdjxx_ldsj,B.ktdjxx_xh"),
                    {range.fromText(), range.untilText(), plan, employee});
}

// Works like the bill detail, on the rows the item totals add up; Xfxx_xh settles the order of
// lines with the same Xfxx_ldsj.
ResultRows itemCommissionDetail(const QSqlDatabase& db, const QString& plan, const DayRange& range,
                                const QString& employee)
{
    return readRows(db, kItemRows + QStringLiteral(" and A.Ygxx_bh=:a4 order by B.Xfxx_ldsj,B.Xfxx_xh"),
                    {range.fromText(), range.untilText(), plan, employee});
}

} // namespace lume::desk::queries

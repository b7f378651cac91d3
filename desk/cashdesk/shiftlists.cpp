// The handover window's lists of a shift.
#include "desk/cashdesk/shiftlists.h"

#include "foundation/base/clock.h"

namespace lume::desk::cashdesk {

namespace {

// Reads the handover window's lists, each with one query. The queries bound to a shift share one
// rule: a bill counts when its zdjl_ldsj lies from start up to, not including, end, so a bill
// stamped exactly at end is left to the following period. periodParams supplies both bounds as the
// first two values, and callers append theirs behind them. The guest list takes no period and
// shows the state at the time of reading.
QStringList periodParams(const DutyPeriod& p) { return {dateTimeText(p.start), dateTimeText(p.end)}; }

} // namespace

ResultRows shiftBills(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period)
{
    return readRows(db,
                    QStringLiteral("select * from zdjlkf where zdjl_ldsj>=cast(:a1 as timestamp) and "
                                   "zdjl_ldsj<cast(:a2 as timestamp) and zdjl_skr=:a3 order by zdjl_ldsj,zdjl_zdh"),
                    periodParams(period) << operatorCode);
}

ResultRows shiftDebtBills(const QSqlDatabase& db, const DutyPeriod& period)
{
    // Repayments are summed per bill before the join; joined raw, a bill repaid twice would be
    // listed twice. Repayments of 100+50 and 30 give one row with hkje 180. The left join keeps
    // bills with no repayment, whose hkje is then null, not 0.
    return readRows(db,
                    QStringLiteral("select * from zdjlkf left join (select Gzdhkmx_gzdh,"
                                   "sum(coalesce(Gzdhkmx_hkje,0)+coalesce(Gzdhkmx_yhdhk,0)) as hkje from Gzdhkmxkf "
                                   "group by Gzdhkmx_gzdh) tmp on zdjl_zdh=Gzdhkmx_gzdh where "
                                   "zdjl_ldsj>=cast(:a1 as timestamp) and zdjl_ldsj<cast(:a2 as timestamp) and "
                                   "zdjl_zdlx_E=:a3 and zdjl_yjzd=:a4 order by zdjl_ldrq desc,zdjl_zdh desc"),
                    periodParams(period) << QStringLiteral("gz") << QStringLiteral("0"));
}

ResultRows guestsInHouse(const QSqlDatabase& db)
{
    // A null counts as 0 in ye: 500 less null stays 500, and 300 less 420 gives -120.
    return readRows(db,
                    QStringLiteral("select kfdjxx.*,Ctxx_xfje,(coalesce(Ktdjxx_yfk,0)-coalesce(Ctxx_xfje,0)) as ye "
                                   "from ctxxkf,kfdjxx where Ctxx_bh=ktdjxx_ctbh and Ktdjxx_xfzt_e=:a1 "
                                   "order by ktdjxx_ctbh,ktdjxx_xh"),
                    {QStringLiteral("true")});
}

ResultRows shiftSalesLines(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period)
{
    // The bill's time and operator decide, not anything on the sales line.
    return readRows(db,
                    QStringLiteral("select xfxxedkf.* from zdjlkf,xfxxedkf where Xfxx_jzdh=zdjl_zdh and "
                                   "zdjl_ldsj>=cast(:a1 as timestamp) and zdjl_ldsj<cast(:a2 as timestamp) and "
                                   "zdjl_skr=:a3 order by Xfxx_jzdh,Xfxx_xh"),
                    periodParams(period) << operatorCode);
}

ResultRows shiftSalesSummary(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period)
{
    // Grouped by code and name together, so one code sold under two names gives two rows.
    return readRows(db,
                    QStringLiteral("select Xfxx_xmbh,Xfxx_xmmc,sum(Xfxx_xfsl) as xfxx_xfsl,sum(Xfxx_xfje) as xfxx_xfje "
                                   "from zdjlkf,xfxxedkf where Xfxx_jzdh=zdjl_zdh and zdjl_skr=:a3 and "
                                   "zdjl_ldsj>=cast(:a1 as timestamp) and zdjl_ldsj<cast(:a2 as timestamp) "
                                   "group by Xfxx_xmbh,Xfxx_xmmc order by Xfxx_xmbh"),
                    periodParams(period) << operatorCode);
}

} // namespace lume::desk::cashdesk

// Service fee and minimum-spend shortfall of a stay.
#include "hotel/catalogue/extracharges.h"

#include <QVariant>

#include <algorithm>

#include "foundation/db/datacontrol.h"

namespace lume::hotel::catalogue {

namespace {

// The stay's lines as the settlement sees them: the recorded ones, with the
// unsettled ones replaced by the work table's copies (which carry the
// discounts applied since) when there is one.
QString stayLines(const QString& workTable)
{
    if (workTable.isEmpty())
        return QStringLiteral("(select Xfxx_xh,Xfxx_ktlsh,Xfxx_xmbh,Xfxx_dzdj,Xfxx_xfsl,Xfxx_xfje,Xfxx_yijie "
                              "from Xfxxkf where Xfxx_ktlsh=:a1)");
    return QStringLiteral("(select Xfxx_xh,Xfxx_ktlsh,Xfxx_xmbh,Xfxx_dzdj,Xfxx_xfsl,Xfxx_xfje,Xfxx_yijie "
                          "from Xfxxkf x where Xfxx_ktlsh=:a1 and not exists (select 1 from %1 w "
                          "where w.Xfxx_xh=x.Xfxx_xh) "
                          "union all select Xfxx_xh,Xfxx_ktlsh,Xfxx_xmbh,Xfxx_dzdj,Xfxx_xfsl,Xfxx_xfje,Xfxx_yijie "
                          "from %1 where Xfxx_ktlsh=:a1)")
        .arg(workTable);
}

} // namespace

ExtraCharges owedExtraCharges(QSqlQuery& q, const QString& stayKey, const QString& workTable)
{
    ExtraCharges out;
    // One row: the room's plan and minimum, the base of a rate fee (the
    // recorded net prices, so a discount at the settlement does not lower
    // it), the spend that counts toward the minimum, and what settled bills
    // already charged.
    const QString lines = stayLines(workTable);
    mustOpenKept(q,
             QStringLiteral(
                 "select f.fwfy_je, f.fwfy_jsfs, c.Ctxx_lbrs, t.Ctlx_zdxf, t.Ctlx_zdxfbj, "
                 " (select coalesce(sum(Xfxx_dzdj*Xfxx_xfsl),0) from Xfxxkf where Xfxx_ktlsh=:a1 "
                 "   and Xfxx_xmbh<>:a2 and Xfxx_xmbh<>:a3) as feebase, "
                 " (select coalesce(sum(l.Xfxx_dzdj*l.Xfxx_xfsl),0) from %1 l join cpzl p on p.Cpzl_bm=l.Xfxx_xmbh "
                 "   where l.Xfxx_xmbh<>:a3 and coalesce(p.Cpzl_zdxfN,'')<>'Y') as spend, "
                 " (select coalesce(sum(Xfxx_xfje),0) from Xfxxkf where Xfxx_ktlsh=:a1 and Xfxx_xmbh=:a2 "
                 "   and Xfxx_yijie='Y') as feepaid, "
                 " (select coalesce(sum(Xfxx_xfje),0) from Xfxxkf where Xfxx_ktlsh=:a1 and Xfxx_xmbh=:a3 "
                 "   and Xfxx_yijie='Y') as shortpaid "
                 "from kfdjxx k join ctxxkf c on c.Ctxx_bh=k.ktdjxx_ctbh join ctlxkf t on t.Ctlx_bh=c.Ctxx_lx "
                 "left join fwfy f on f.fwfy_bh=t.Ctlx_fwffs where k.ktdjxx_xh=:a1")
                 .arg(lines),
             {stayKey, kServiceFeeItem, kMinimumSpendItem});
    if (!q.next()) return out;
    const int guests = q.value(2).toInt();

    const Money rate = Money::fromVariant(q.value(0));   // an amount, or a rate such as 0.1
    const QString rateText = q.value(0).toString();
    Money fee;
    if (rate > Money()) {
        switch (q.value(1).toInt()) {
        case 0: fee = rate; break;
        case 1: fee = rate.multipliedBy(int64_t(guests)); break;
        case 2: fee = Money::fromVariant(q.value(5)).multipliedBy(rateText); break;
        default: break;
        }
    }
    out.serviceFee = std::max(Money(), fee - Money::fromVariant(q.value(7)));

    Money minimum = Money::fromVariant(q.value(3));
    if (minimum > Money()) {
        if (q.value(4).toString().trimmed() == u"R") minimum = minimum.multipliedBy(int64_t(guests));
        const Money spend = Money::fromVariant(q.value(6));
        out.minimumShortfall = std::max(Money(), minimum - spend - Money::fromVariant(q.value(8)));
    }
    return out;
}

} // namespace lume::hotel::catalogue

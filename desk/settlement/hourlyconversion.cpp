// Hourly to whole-day conversion.
#include "desk/settlement/hourlyconversion.h"

#include "foundation/base/typedtext.h"

#include <QSqlRecord>

#include "desk/domain/rightstable.h"
#include "desk/domain/rowlocks.h"
#include "desk/domain/session.h"
#include "hotel/rooms/roomstatements.h"
#include "foundation/db/datacontrol.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::settlement {

namespace {

// This value both selects the stays to list and guards the conversion's update, so a stay already
// converted matches neither.
const QString kHourly = QStringLiteral("1");
const QString kWholeDay = QStringLiteral("2");

// The text takes :a1 and :a2, so a condition appended to it has to number its own parameters from
// :a3. A stay whose room has no row in ctxxkf drops out of the join.
const QString kHourlyStays =
    QStringLiteral("select Kfdjxx.*,Ctxx_xfje,ctxx_bh,(Ktdjxx_yfk-Ctxx_xfje)as ye from ctxxkf,kfdjxx "
                   "where Ctxx_bh=ktdjxx_ctbh and Ktdjxx_xfzt_e=:a1 and Ktdjxx_zdf=:a2");

QList<HourlyStay> readHourlyStays(const QSqlDatabase& db, const QString& tail, const QStringList& params)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, kHourlyStays + tail, QStringList{hotel::kStayOpen, kHourly} + params);
    QList<HourlyStay> rows;
    // Fields are read by name because Kfdjxx.* leaves their positions to the table's definition.
    while (q.next())
        rows.append({fieldText(q, QStringLiteral("ktdjxx_xh")), fieldText(q, QStringLiteral("ctxx_bh")),
                     fieldText(q, QStringLiteral("ktdjxx_bkxm")),
                     q.value(q.record().indexOf(QStringLiteral("ktdjxx_jdsj"))).toDateTime(),
                     Money::parse(fieldText(q, QStringLiteral("ktdjxx_yfk"))),
                     Money::parse(fieldText(q, QStringLiteral("ctxx_xfje")))});
    return rows;
}

} // namespace

QList<HourlyStay> hourlyStays(const QSqlDatabase& db)
{
    return readHourlyStays(db, QStringLiteral(" order by ctxx_bh"), {});
}

std::optional<HourlyStay> hourlyStayOfRoom(const QSqlDatabase& db, const QString& room)
{
    const QList<HourlyStay> rows = readHourlyStays(db, QStringLiteral(" and ktdjxx_ctbh=:a3"), {room});
    // Two hourly open stays in one room give nothing, just as none does: the caller never gets an
    // arbitrary one of them.
    if (rows.size() != 1) return std::nullopt;
    return rows.first();
}

std::optional<RoomTypeFacts> roomTypeOf(const QSqlDatabase& db, const QString& room)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select Ctlx_mc,Ctlx_fj,Ctlx_yj from ctlxkf,ctxxkf where Ctlx_bh=ctxx_lx and ctxx_bh=:a1"),
             {room});
    // No row means that the room is unknown or that its type has no entry in ctlxkf.
    if (!q.next()) return std::nullopt;
    return RoomTypeFacts{q.value(0).toString(), Money::parse(q.value(1).toString()),
                         Money::parse(q.value(2).toString())};
}

std::optional<Money> wholeDayPrice(const QString& text)
{
    // the one amount parser: no places beyond the fen, nothing beyond any bill
    const std::optional<Money> price = typedAmount(text);
    // Zero and negative amounts are refused in the same way as text that is no amount.
    if (!price || *price <= Money()) return std::nullopt;
    return price;
}

WriteOutcome convertToWholeDay(const Session& session, const QString& stayKey, Money price,
                               const BeforeCommit& beforeCommit)
{
    // The right is tested before the transaction starts, so a refusal takes no locks.
    if (QString right = rightRefusal(session.account, GuardedAction::HourlyToWholeDay); !right.isEmpty())
        return WriteOutcome{WriteOutcome::Refused, QString(), right};
    return runInOneTransaction(session.db, "hourly to whole day", [&](QSqlQuery& q) {
        // The condition repeats hourly and open, so a stay converted or closed meanwhile matches
        // no row. A match also keeps the stay's row locked until the transaction ends, ahead of
        // its lines.
        mustExec(q,
                 QStringLiteral("update kfdjxx set Ktdjxx_zdf=:a1,Ktdjxx_zdfmc=:a2 "
                                "where ktdjxx_xh=:a3 and Ktdjxx_zdf=:a4 and Ktdjxx_xfzt_e=:a5"),
                 {kWholeDay, QStringLiteral("全天房"), stayKey, kHourly, hotel::kStayOpen});
        // Leaving here keeps the lines from being repriced for a stay that was not converted.
        if (q.numRowsAffected() != 1) return false;
        // the stay's lines in key order, as the night audit and a settlement take them
        lockStayLines(q, {stayKey});
        // The whole-day price is the line's list and charged price: the line
        // then describes one sale, undiscounted (amount = price × quantity).
        mustExec(q,
                 QStringLiteral("update Xfxxkf set Xfxx_xmdj=:a1,Xfxx_dzdj=:a1,Xfxx_dzbl=1,Xfxx_jjfs=:a2,"
                                "Xfxx_xfje=round(cast(:a1 as numeric)*Xfxx_xfsl,2),Xfxx_yfje=0 "
                                "where xfxx_ktlsh=:a3 and Xfxx_jjfs<>:a4"),
                 {price.toString(), kWholeDay, stayKey, QStringLiteral("0")});
        // At a price of 288.00 a line with quantity 2 now stands at 576.00, while lines with
        // Xfxx_jjfs "0" keep their amounts. The number of repriced lines is not tested, so a stay
        // without any such line is converted too.
        return true;
    }, beforeCommit);
}

} // namespace lume::desk::settlement

// Room prices of a registration and the payer checks.
#include "desk/checkin/roompricing.h"

#include <QSqlRecord>
#include <QVariant>

#include "desk/checkin/bulkwrite.h"
#include "foundation/db/datacontrol.h"
#include "hotel/members/memberlookup.h"

namespace lume::desk::checkin {

namespace {

// Prices the rooms of a registration and checks whether a member or unit can pay for it. priceFor
// hands a room's figures to the hotel's rule, applyPrices runs that over the stored rows and saves
// the results, and roomChargeLine turns a priced room into the unit price and rate of a charge
// line. The payer checks return their verdict together with the code and name found.
constexpr int kRateScale = 4;   // numeric(18,4)

QString one() { return QStringLiteral("1"); }

} // namespace

RoomPrice priceFor(const PriceTerms& terms, const RoomRow& room)
{
    // The values are matched by position, so their order must follow the hotel's room structure.
    return hotel::catalogue::priceFor(terms, {room.type, room.listPrice, room.rateName, room.rate, room.price});
}

ChargeLine roomChargeLine(const RoomRow& room)
{
    ChargeLine line;
    line.discounted = room.price;
    // Goes negative when the charged price is above the list price.
    line.discount = room.listPrice - room.price;
    if (room.chargeMode != kHourly) {
        line.unitPrice = room.price;
        line.rate = one();
        return line;
    }
    line.unitPrice = room.listPrice;
    // The stored rate is used only if it gives the price back exactly: 200.00 at 0.85 is 170.00.
    if (!room.rate.isEmpty() && room.listPrice.multipliedBy(room.rate) == room.price) {
        line.rate = room.rate;
        return line;
    }
    // A zero list price would be the divisor below.
    if (!room.listPrice.isZero()) {
        // The ratio to four places; kept only when it gives the price back.
        const Money ratioScaled = room.price.scaled(10000, room.listPrice.fen());
        // List 200.00 and price 150.00 give 7500, so "0.7500", which fits. List 300.00 and price
        // 200.00 give about 0.6667, which misses 200.00, so the price itself is used.
        const QString ratio = formatScaledDecimal(ratioScaled.fen(), kRateScale);
        if (room.listPrice.multipliedBy(ratio) == room.price) {
            line.rate = ratio;
            return line;
        }
    }
    // No four-place ratio gives the price: the price itself is the unit price.
    line.unitPrice = room.price;
    line.rate = one();
    return line;
}

QList<RoomRow> applyPrices(const CheckInContext& ctx, const QString& registrationNo, const PriceTerms& terms)
{
    QList<RoomRow> rooms = loadRooms(ctx.db, registrationNo);
    if (rooms.isEmpty()) return rooms;
    QStringList keys, names, rates, prices;
    // The four lists run in parallel: unnest pairs them by position, so each room must add one
    // item to each.
    for (RoomRow& r : rooms) {
        const RoomPrice p = priceFor(terms, r);
        r.rateName = p.rateName;
        r.rate = p.rate;
        r.price = p.price;
        keys << r.key;
        names << r.rateName;
        rates << r.rate;
        prices << r.price.toString();
    }
    QSqlQuery q = newQuery(ctx.db);
    // Rates and prices travel as text and are cast to numeric, which keeps the decimals exact.
    mustExec(q,
             QStringLiteral("update kfzl_temp k set kfzl_dzblmc=u.n, kfzl_dzbl=cast(u.r as numeric), "
                            "kfzl_zkfj=cast(u.p as numeric) "
                            "from unnest(cast(:a1 as text[]), cast(:a2 as text[]), cast(:a3 as text[]), "
                            "cast(:a4 as text[])) as u(k, n, r, p) where k.kfzl_bh=u.k and k.kfzl_khbh=:a5"),
             {textArrayLiteral(keys), textArrayLiteral(names), textArrayLiteral(rates), textArrayLiteral(prices),
              registrationNo});
    return rooms;
}

PayerCheck checkMember(const QSqlDatabase& db, const QString& memberCode)
{
    PayerCheck out;
    const QString caption = QStringLiteral("提示信息");
    const std::optional<hotel::members::MemberStanding> member = hotel::members::memberStanding(db, memberCode);
    if (!member) {
        out.outcome = Outcome::refuse(QStringLiteral("B"), QStringLiteral("您还没有选定会员！"), QString(), caption);
        return out;
    }
    // Filled in before the state is checked, so a refused member still has a code and name;
    // callers must look at the outcome.
    out.code = member->number;
    out.name = member->name;
    if (!member->usable())
        out.outcome = Outcome::refuse(QStringLiteral("B"), QStringLiteral("此会中卡已") + member->state + QStringLiteral("！"),
                                      QString(), caption);
    return out;
}

PayerCheck checkUnit(const QSqlDatabase& db, const QString& unitCode, const QDate& today)
{
    PayerCheck out;
    const QString caption = QStringLiteral("提示信息");
    QSqlQuery q = newQuery(db);
    // The code matches in either case, and the stored spelling is what is returned.
    mustOpen(q,
             QStringLiteral("select Xydw_bh,Xydw_dwmc,Xydw_enddate,Xydw_zt from xydw where upper(Xydw_bh)=upper(:a1)"),
             {unitCode.trimmed()});
    if (!q.next()) {
        out.outcome =
            Outcome::refuse(QStringLiteral("B"), QStringLiteral("您还没有选定协议单位！"), QString(), caption);
        return out;
    }
    out.code = q.value(0).toString();
    out.name = q.value(1).toString();
    const QDate end = q.value(2).toDate();
    // The end date itself still counts as valid, and a missing one counts as expired. Expiry is
    // tested first, so an expired and disabled unit is reported as expired.
    if (!end.isValid() || today > end)
        out.outcome =
            Outcome::refuse(QStringLiteral("B"), QStringLiteral("此协议单位协议已到期！"), QString(), caption);
    else if (q.value(3).toString().trimmed() != u"正常")
        out.outcome =
            Outcome::refuse(QStringLiteral("B"), QStringLiteral("此协议单位处于停用状态！"), QString(), caption);
    return out;
}

} // namespace lume::desk::checkin

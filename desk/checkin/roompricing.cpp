// Prices by guest type.
#include "desk/checkin/roompricing.h"

#include <QSqlRecord>
#include <QVariant>

#include "desk/checkin/bulkwrite.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::checkin {

namespace {

constexpr int kRateScale = 4;   // numeric(18,4)

bool isZeroRate(const QString& rate)
{
    int64_t v = 0;
    return !parseScaledDecimal(rate, kRateScale, &v) || v == 0;
}

QString one() { return QStringLiteral("1"); }

} // namespace

QString guestTypeText(GuestType t)
{
    switch (t) {
    case GuestType::WalkIn: return kWalkIn;
    case GuestType::Member: return kMember;
    case GuestType::Unit: return kUnit;
    }
    return kWalkIn;
}

GuestType guestTypeFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t == kMember) return GuestType::Member;
    if (t == kUnit) return GuestType::Unit;
    return GuestType::WalkIn;
}

PriceTerms walkInTerms() { return PriceTerms{}; }

RoomPrice priceFor(const PriceTerms& terms, const RoomRow& room)
{
    const RoomPrice list{QStringLiteral("系统折扣"), one(), room.listPrice};
    // what the room holds now: terms that say nothing for it leave it so
    const RoomPrice unchanged{room.rateName, room.rate, room.price};
    switch (terms.type) {
    case GuestType::WalkIn:
        return list;
    case GuestType::Member:
        if (isZeroRate(terms.memberRate)) return unchanged;
        return RoomPrice{room.rateName, terms.memberRate, room.listPrice.multipliedBy(terms.memberRate)};
    case GuestType::Unit:
        for (const UnitTerm& t : terms.unitTerms) {
            if (t.roomType != room.type) continue;
            // an agreed price replaces the price only; the rate stays as it was
            if (terms.unitByPrice) return RoomPrice{room.rateName, room.rate, t.agreedPrice};
            return RoomPrice{room.rateName, t.rate, room.listPrice.multipliedBy(t.rate)};
        }
        return unchanged;
    }
    return list;
}

ChargeLine roomChargeLine(const RoomRow& room)
{
    ChargeLine line;
    line.discounted = room.price;
    line.discount = room.listPrice - room.price;
    if (room.chargeMode != kHourly) {
        line.unitPrice = room.price;
        line.rate = one();
        return line;
    }
    line.unitPrice = room.listPrice;
    if (!room.rate.isEmpty() && room.listPrice.multipliedBy(room.rate) == room.price) {
        line.rate = room.rate;
        return line;
    }
    if (!room.listPrice.isZero()) {
        // The ratio to four places; kept only when it gives the price back.
        const Money ratioScaled = room.price.scaled(10000, room.listPrice.fen());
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

namespace {
PriceTerms payerTerms(GuestType type, const QString& code, const QString& name)
{
    PriceTerms t;
    t.type = type;
    t.payerCode = code;
    t.payerName = name;
    return t;
}
} // namespace

PriceTerms memberTerms(const QSqlDatabase& db, const QString& memberCode, const QString& memberName)
{
    PriceTerms t = payerTerms(GuestType::Member, memberCode, memberName);
    QSqlQuery q = newQuery(db);
    mustOpen(
        q,
        QStringLiteral("select Dzfa_dzbl from dzfa,hyjb,hy where dzfa_bh=hyjb_dzfa and hyjb_bh=hy_jbbh and hy_bh=:a1"),
        {memberCode});
    if (q.next() && !q.isNull(0)) t.memberRate = q.value(0).toString();
    return t;
}

PriceTerms unitTerms(const QSqlDatabase& db, const QString& unitCode, const QString& unitName)
{
    PriceTerms t = payerTerms(GuestType::Unit, unitCode, unitName);
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from xyfj,Xydw where Xyfj_xybh=xydw_bh and xydw_bh=:a1"), {unitCode});
    while (q.next()) {
        t.unitByPrice = fieldText(q, QStringLiteral("xydw_yhfsbj")).trimmed() == u"0";
        t.unitTerms << UnitTerm{fieldText(q, QStringLiteral("xyfj_fjlxbh")),
                                Money::fromVariant(q.value(q.record().indexOf(QStringLiteral("xyfj_xyfj")))),
                                fieldText(q, QStringLiteral("xyfj_dzbl"))};
    }
    return t;
}

QList<RoomRow> applyPrices(const CheckInContext& ctx, const QString& registrationNo, const PriceTerms& terms)
{
    QList<RoomRow> rooms = loadRooms(ctx.db, registrationNo);
    if (rooms.isEmpty()) return rooms;
    QStringList keys, names, rates, prices;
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
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select hy_bh,hy_mc,hy_zt from hy where upper(hy_bh)=upper(:a1)"),
             {memberCode.trimmed()});
    if (!q.next()) {
        out.outcome = Outcome::refuse(QStringLiteral("B"), QStringLiteral("您还没有选定会员！"), QString(), caption);
        return out;
    }
    out.code = q.value(0).toString();
    out.name = q.value(1).toString();
    const QString state = q.value(2).toString();
    if (state.trimmed() != u"正常")
        out.outcome = Outcome::refuse(QStringLiteral("B"), QStringLiteral("此会中卡已") + state + QStringLiteral("！"),
                                      QString(), caption);
    return out;
}

PayerCheck checkUnit(const QSqlDatabase& db, const QString& unitCode, const QDate& today)
{
    PayerCheck out;
    const QString caption = QStringLiteral("提示信息");
    QSqlQuery q = newQuery(db);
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
    if (!end.isValid() || today > end)
        out.outcome =
            Outcome::refuse(QStringLiteral("B"), QStringLiteral("此协议单位协议已到期！"), QString(), caption);
    else if (q.value(3).toString().trimmed() != u"正常")
        out.outcome =
            Outcome::refuse(QStringLiteral("B"), QStringLiteral("此协议单位处于停用状态！"), QString(), caption);
    return out;
}

} // namespace lume::desk::checkin

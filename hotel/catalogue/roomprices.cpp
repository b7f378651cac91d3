// Room prices by guest type.
#include "hotel/catalogue/roomprices.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"

namespace lume::hotel::catalogue {

namespace {

// Prices a room for a walk-in guest, a member or a unit. memberTerms and unitTerms read what was
// agreed with the payer into a PriceTerms, and priceFor applies it to a room without touching the
// database, so terms read once can price many rooms. Rates stay decimal text from the query to the
// result.
constexpr int kRateScale = 4;   // numeric(18,4)

bool isZeroRate(const QString& rate)
{
    int64_t v = 0;
    // Text that does not parse counts as zero too, so a missing plan rate and a rate of "0.0000"
    // are treated alike.
    return !parseScaledDecimal(rate, kRateScale, &v) || v == 0;
}

PriceTerms payerTerms(GuestType type, const QString& code, const QString& name)
{
    PriceTerms t;
    t.type = type;
    t.payerCode = code;
    t.payerName = name;
    return t;
}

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

RoomPrice priceFor(const PriceTerms& terms, const PricedRoom& room)
{
    const RoomPrice list{QStringLiteral("系统折扣"), QStringLiteral("1"), room.listPrice};
    // what the room holds now: terms that say nothing for it leave it so
    const RoomPrice unchanged{room.rateName, room.rate, room.price};
    switch (terms.type) {
    case GuestType::WalkIn:
        return list;
    case GuestType::Member:
        if (isZeroRate(terms.memberRate)) return unchanged;
        // Worked out from the list price, not the current one, so pricing the room again does not
        // compound the discount: 200.00 at "0.85" gives 170.00 each time.
        return RoomPrice{room.rateName, terms.memberRate, room.listPrice.multipliedBy(terms.memberRate)};
    case GuestType::Unit:
        for (const UnitTerm& t : terms.unitTerms) {
            // The first term with exactly this room type decides; later ones for the same type are
            // not looked at.
            if (t.roomType != room.type) continue;
            // an agreed price replaces the price only; the rate stays as it was
            if (terms.unitByPrice) return RoomPrice{room.rateName, room.rate, t.agreedPrice};
            return RoomPrice{room.rateName, t.rate, room.listPrice.multipliedBy(t.rate)};
        }
        return unchanged;
    }
    return list;
}

PriceTerms memberTerms(const QSqlDatabase& db, const QString& memberCode, const QString& memberName)
{
    PriceTerms t = payerTerms(GuestType::Member, memberCode, memberName);
    // The rate is still empty here, so priceFor leaves the room's price unchanged.
    if (!searchableText(memberCode)) return t;
    QSqlQuery q = newQuery(db);
    mustOpen(
        q,
        QStringLiteral("select Dzfa_dzbl from dzfa,hyjb,hy where dzfa_bh=hyjb_dzfa and hyjb_bh=hy_jbbh and hy_bh=:a1"),
        {memberCode});
    // No row comes back when the member, its level or the level's plan is missing; the rate then
    // stays empty.
    if (q.next() && !q.isNull(0)) t.memberRate = q.value(0).toString();
    return t;
}

PriceTerms unitTerms(const QSqlDatabase& db, const QString& unitCode, const QString& unitName)
{
    PriceTerms t = payerTerms(GuestType::Unit, unitCode, unitName);
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from xyfj,Xydw where Xyfj_xybh=xydw_bh and xydw_bh=:a1"), {unitCode});
    while (q.next()) {
        // The price mode belongs to the unit and repeats on each joined row. A unit without xyfj
        // rows never gets here and keeps an empty term list.
        t.unitByPrice = fieldText(q, QStringLiteral("xydw_yhfsbj")).trimmed() == u"0";
        t.unitTerms << UnitTerm{fieldText(q, QStringLiteral("xyfj_fjlxbh")),
                                Money::fromVariant(q.value(q.record().indexOf(QStringLiteral("xyfj_xyfj")))),
                                fieldText(q, QStringLiteral("xyfj_dzbl"))};
    }
    return t;
}

} // namespace lume::hotel::catalogue

// Room prices by guest type (walk-in, member, agreement unit): a pure rule
// over plain values, the readers of the member's and the unit's terms, and the
// room-charge line that keeps the price a later charging pass starts from.
#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "desk/checkin/registration.h"
#include "foundation/base/money.h"

namespace lume::desk::checkin {

enum class GuestType { WalkIn, Member, Unit };
inline const QString kWalkIn = QStringLiteral("普通散客");
inline const QString kMember = QStringLiteral("VIP会员");
inline const QString kUnit = QStringLiteral("协议单位");
QString guestTypeText(GuestType t);
GuestType guestTypeFromText(const QString& text);   // unknown texts: walk-in

// The agreed terms of a unit for one room type (an xyfj row).
struct UnitTerm {
    QString roomType;
    Money agreedPrice;   // Xyfj_xyfj
    QString rate;        // Xyfj_dzbl
};

// Everything the price of a room depends on besides the room itself.
struct PriceTerms {
    GuestType type = GuestType::WalkIn;
    QString payerCode = QStringLiteral("*");   // hy_bh or Xydw_bh
    QString payerName = QStringLiteral("*");
    QString memberRate;             // Dzfa_dzbl of the member's level; empty: no plan
    bool unitByPrice = false;       // Xydw_yhfsbj = 0
    QList<UnitTerm> unitTerms;
};

struct RoomPrice {
    QString rateName;
    QString rate;
    Money price;
    bool operator==(const RoomPrice&) const = default;
};

// The price of a room for the terms: walk-in: the list price, rate 1,
// "系统折扣"; member with a non-zero plan rate: list × rate; unit: its agreed
// price (the rate kept) or list × its rate for the room's type. A member
// without a plan (or a plan rate of 0) or a unit without terms for the type
// leaves the room's price and rate as they are.
RoomPrice priceFor(const PriceTerms& terms, const RoomRow& room);

// The values of a room-charge line. Whole day: the charged price as unit
// price with rate 1. Hourly: the list (plan) price as unit price and a rate
// that gives the charged price, so a later charging pass that starts from
// unit price × rate keeps the member's or unit's price.
struct ChargeLine {
    Money unitPrice;      // Xfxx_xmdj
    QString rate;         // Xfxx_dzbl
    Money discounted;     // Xfxx_dzdj = Xfxx_xfje
    Money discount;       // Xfxx_yfje
};
ChargeLine roomChargeLine(const RoomRow& room);

// Terms of a member: its level's discount plan rate.
PriceTerms memberTerms(const QSqlDatabase& db, const QString& memberCode, const QString& memberName);
// Terms of a unit: its price mode and its xyfj rows.
PriceTerms unitTerms(const QSqlDatabase& db, const QString& unitCode, const QString& unitName);
PriceTerms walkInTerms();

// Reprices every room of the registration for `terms` (one statement) and
// returns the rooms as now stored.
QList<RoomRow> applyPrices(const CheckInContext& ctx, const QString& registrationNo, const PriceTerms& terms);

// Pick checks: the reason a member or unit can't pay for a stay, empty when it can.
struct PayerCheck {
    Outcome outcome;
    QString code;
    QString name;
};
PayerCheck checkMember(const QSqlDatabase& db, const QString& memberCode);
PayerCheck checkUnit(const QSqlDatabase& db, const QString& unitCode, const QDate& today);

} // namespace lume::desk::checkin

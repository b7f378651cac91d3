// Room prices by guest type (walk-in, member, agreement unit): the rule over
// plain values and the readers of a member's and a unit's terms. Every
// program that prices a room for a guest uses this rule.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "foundation/base/money.h"

namespace lume::hotel::catalogue {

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

// A room's type and its price as it stands.
struct PricedRoom {
    QString type;
    Money listPrice;
    QString rateName = QStringLiteral("系统折扣");
    QString rate = QStringLiteral("1");   // exact decimal text
    Money price;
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
RoomPrice priceFor(const PriceTerms& terms, const PricedRoom& room);

// Terms of a member: its level's discount plan rate. Throws DbError.
PriceTerms memberTerms(const QSqlDatabase& db, const QString& memberCode, const QString& memberName);
// Terms of a unit: its price mode and its xyfj rows. Throws DbError.
PriceTerms unitTerms(const QSqlDatabase& db, const QString& unitCode, const QString& unitName);
PriceTerms walkInTerms();

} // namespace lume::hotel::catalogue

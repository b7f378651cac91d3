// Room prices of a registration by guest type (the rule is
// hotel/catalogue/roomprices), the room-charge line that keeps the price a
// later charging pass starts from, and the payer checks of the pick dialogs.
#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "desk/checkin/registration.h"
#include "foundation/base/money.h"
#include "hotel/catalogue/roomprices.h"

namespace lume::desk::checkin {

// The rule itself is the hotel's; the check-in's names for it.
using hotel::catalogue::guestTypeFromText;
using hotel::catalogue::guestTypeText;
using hotel::catalogue::GuestType;
using hotel::catalogue::kMember;
using hotel::catalogue::kUnit;
using hotel::catalogue::kWalkIn;
using hotel::catalogue::memberTerms;
using hotel::catalogue::PriceTerms;
using hotel::catalogue::RoomPrice;
using hotel::catalogue::UnitTerm;
using hotel::catalogue::unitTerms;
using hotel::catalogue::walkInTerms;

// The price of `room` for the terms, by the hotel's rule.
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

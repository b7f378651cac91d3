// Adding rooms to a registration and changing one room's terms: the choices
// of the add-rooms dialog as values, written in one transaction.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "desk/checkin/registration.h"
#include "desk/checkin/roompricing.h"

namespace lume::desk::checkin {

// The discount entries of the dialog with their rates (text as listed, the
// two with a trailing blank included); an unknown text has the rate 0.
QStringList discountNames();
QString discountRate(const QString& name);

// Charging modes by their names: "全天房", "钟点房", "午夜房".
QString chargeModeOf(const QString& modeName);

struct AddRoomsChoice {
    QString registrationNo;
    QStringList rooms;           // add: the chosen room codes, in order
    QString rowKey;              // modify: the row to change
    QString modeName = QStringLiteral("全天房");
    QString discountName = QStringLiteral("系统折扣");
    QString rate;                // empty: the discount's rate; a change keeps the row's until another is chosen
    QString planName;
    QString planCode;            // empty: no plan chosen
    Money planPrice;             // hourly: the plan's jsfa_jg
    QString price;               // "折后价格" as typed
    QString days;                // "预住天数"
    QString deposit;             // "预估押金"
    bool extraBed = false;
    QString extraBedCharge;
    bool breakfast = false, confidential = false, sharing = false;
    bool hourlyAllowed = false;      // Ctlx_zdf reads "允许"
    bool midnightAllowed = false;    // Ctlx_wyf reads "允许"
};

// The room types the dialog offers (by code) and the areas its room tree
// groups the rooms by (by code, those without a free room included).
struct CodeName {
    QString code, name;
};
QList<CodeName> roomTypes(const QSqlDatabase& db);
QList<CodeName> roomAreas(const QSqlDatabase& db);

// What the dialog shows of a room type: list price, deposit, midnight price,
// whether hourly and midnight letting are allowed, and its default plans.
struct RoomTypeTerms {
    bool found = false;
    QString name;
    Money listPrice;         // Ctlx_fj
    Money deposit;           // Ctlx_yj
    Money midnightPrice;     // ctlx_wyfj
    bool hourlyAllowed = false;     // Ctlx_zdf reads "允许"
    bool midnightAllowed = false;   // Ctlx_wyf reads "允许"
    QString dayPlan;         // ctlx_qtjf
    QString hourlyPlan;      // ctlx_zdjf
};
RoomTypeTerms roomTypeTerms(const QSqlDatabase& db, const QString& type);

// A charging plan: whole-day plans (qtjf) or hourly plans (jsfa, with price).
struct ChargingPlan {
    QString code, name;
    Money price;             // hourly plans only
};
QList<ChargingPlan> chargingPlans(const QSqlDatabase& db, bool hourly);

// Rooms of a type that may be added: available or reserved, in no
// operator's work rows, by area.
struct FreeRoom {
    QString area, areaName, room;
};
QList<FreeRoom> freeRoomsOfType(const QSqlDatabase& db, const QString& type);

// The price the dialog offers for a room type: the guest type's price.
Money offeredPrice(const PriceTerms& terms, const QString& type, Money listPrice);

// The dialog's inputs preset from a row for a change: its stored mode,
// discount, plan, price, days, deposit and extra bed, kept as they are.
AddRoomsChoice choiceFromRow(const RoomRow& row);

// Adds the chosen rooms (one row each; the first carries the deposit) in one
// transaction; the price typed is stored (hourly: plan price × rate). The
// checks of the dialog refuse first.
Outcome addRooms(const CheckInContext& ctx, const AddRoomsChoice& choice);
// Rewrites the terms of one row (its list price, room and arrival stay).
Outcome changeRoom(const CheckInContext& ctx, const AddRoomsChoice& choice);

} // namespace lume::desk::checkin

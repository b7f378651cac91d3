// The add-rooms dialog's writes.
#include "desk/checkin/addrooms.h"

#include <QSqlRecord>
#include <QVariant>

#include "hotel/numbering/numbers.h"
#include "desk/checkin/bulkwrite.h"
#include "desk/checkin/workrows.h"
#include "foundation/base/clock.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/routines.h"
#include "foundation/db/onetransaction.h"

namespace lume::desk::checkin {

namespace {

// Checks the choices made in the add-rooms dialog and turns them into rows of kfzl_temp, and reads
// the lists the dialog picks from. Adding and changing follow one path: checkChoice refuses or
// parses the typed amounts, typedDeposit parses the deposit, applyChoice puts the terms on a
// RoomRow, and the row is then inserted or updated. choiceFromRow runs the other way and turns a
// stored row back into dialog inputs. The two writes turn a database failure into a refusal, while
// the lookups leave it to their caller.
struct Discount {
    const char16_t* name;
    const char* rate;
};
// The order here is the order discountNames returns. The first two names share the rate 1, so a
// rate cannot be turned back into its name; rows therefore store both.
const Discount kDiscounts[] = {
    {u"系统折扣", "1"}, {u"不打折", "1"}, {u"95折", "0.95"}, {u"90折", "0.9"}, {u"85折", "0.85"},  {u"80折", "0.8"},
    {u"75折 ", "0.75"}, {u"70折", "0.7"}, {u"65折", "0.65"}, {u"60折", "0.6"}, {u"55折", "0.55"},  {u"50折", "0.5"},
    {u"45折", "0.45"},  {u"40折", "0.4"}, {u"35折", "0.35"}, {u"30折", "0.3"}, {u"25折 ", "0.25"}, {u"20折", "0.2"},
    {u"15折", "0.15"},  {u"10折", "0.1"}, {u"05折", "0.05"}, {u"免费", "0"},
};

// The amounts typed in the dialog, read by the one amount parser; a blank
// is nothing.
struct TypedCharges {
    // Stays at its default for an hourly choice, because applyChoice then works the price out from
    // the plan.
    Money price;
    Money extraBedCharge;
};

// The dialog's refusals, in its order; the amounts it stores in `typed`.
Outcome checkChoice(const AddRoomsChoice& c, bool adding, TypedCharges* typed)
{
    const QString err = QStringLiteral("err");
    // A change names its row by rowKey and passes `adding` as false, so an empty room list is
    // refused only when adding.
    if (adding && c.rooms.isEmpty())
        return Outcome::refuse(err, QStringLiteral("请选择要开的房间!"), QStringLiteral("TreeView1"));
    if (c.planCode.trimmed().isEmpty())
        return Outcome::refuse(err, QStringLiteral("请选择计费方式!"), QStringLiteral("ejf"));
    const QString mode = c.modeName.trimmed();
    // The permission flags are taken from the choice, not read again here, so the caller must have
    // filled them from the room type.
    if (mode == u"钟点房" && !c.hourlyAllowed)
        return Outcome::refuse(err, QStringLiteral("当前房间不允许开钟点房!"), QStringLiteral("efs"));
    if (mode == u"午夜房" && !c.midnightAllowed)
        return Outcome::refuse(err, QStringLiteral("当前房间不允许开午夜房!"), QStringLiteral("efs"));
    *typed = TypedCharges{};
    // an hourly price is the plan's, and an extra bed not taken costs nothing
    const auto typedCharge = [](const QString& caption, const QString& text, const QString& field, Money* amount) {
        return checkTypedAmount({caption, text, field, false, false, 2, QString()}, amount);
    };
    TypedTextProblem p;
    // When this step is skipped `p` stays ok, so an hourly choice still has its extra bed charge
    // checked. The first amount that fails supplies the message and the field.
    if (chargeModeOf(c.modeName) != kHourly)
        p = typedCharge(QStringLiteral("折后价格"), c.price, QStringLiteral("ejg"), &typed->price);
    if (p.ok() && c.extraBed)
        p = typedCharge(QStringLiteral("加床费"), c.extraBedCharge, QStringLiteral("ejcf"), &typed->extraBedCharge);
    if (!p.ok()) return Outcome::refuse(err, p.message, p.field);
    return Outcome{};
}

// The terms the choice gives a row: mode, discount, price, plan, days, extra
// bed and flags. `listPrice` is the row's list price (plan price for hourly).
void applyChoice(RoomRow& r, const AddRoomsChoice& c, const TypedCharges& typed, const QDateTime& from)
{
    r.chargeModeName = c.modeName;
    // The name is stored as given and the code is derived from it. 午夜房 gets the whole-day code, so
    // only the stored name tells it from 全天房.
    r.chargeMode = chargeModeOf(c.modeName);
    r.rateName = c.discountName;
    // A rate set in the choice wins over the one listed for the discount name, which keeps a
    // special rate that the table does not hold.
    r.rate = c.rate.isEmpty() ? discountRate(c.discountName) : c.rate;
    // A plan price of 50 at rate 0.9 gives an hourly price of 45. In the other modes the typed
    // price already is the discounted one, so the rate is stored but not applied again.
    if (r.chargeMode == kHourly)
        r.price = c.planPrice.multipliedBy(r.rate);
    else
        r.price = typed.price;
    r.planName = c.planName;
    r.planCode = c.planCode;
    // Blank counts as one day. The departure keeps the time of day of `from`: 3 typed gives the
    // same hour three days later.
    r.days = c.days.trimmed().isEmpty() ? 1 : c.days.trimmed().toInt();
    r.departure = from.addDays(r.days);
    r.extraBed = c.extraBed;
    // Without an extra bed this is the default amount, so a change that drops the bed also clears
    // its old charge.
    r.extraBedCharge = typed.extraBedCharge;
    r.breakfast = c.breakfast;
    r.confidential = c.confidential;
    r.sharing = c.sharing;
}

} // namespace

QStringList discountNames()
{
    QStringList out;
    for (const Discount& d : kDiscounts) out << QString::fromUtf16(d.name);
    return out;
}

// The match is exact and nothing is trimmed, so a name must arrive just as discountNames gave it,
// trailing blank included. The 0 for an unknown name brings an hourly price down to nothing but
// leaves a typed whole-day price as it is.
QString discountRate(const QString& name)
{
    for (const Discount& d : kDiscounts)
        if (name == QString::fromUtf16(d.name)) return QString::fromLatin1(d.rate);
    return QStringLiteral("0");
}

QString chargeModeOf(const QString& modeName) { return modeName.trimmed() == u"钟点房" ? kHourly : kWholeDay; }

namespace {
// Expects a query that selects the code first and the name second, since the columns are read by
// position.
QList<CodeName> codesAndNames(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql);
    QList<CodeName> out;
    while (q.next()) out << CodeName{q.value(0).toString(), q.value(1).toString()};
    return out;
}
} // namespace

QList<CodeName> roomTypes(const QSqlDatabase& db)
{
    return codesAndNames(db, QStringLiteral("select ctlx_bh,ctlx_mc from ctlxkf order by ctlx_bh"));
}

QList<CodeName> roomAreas(const QSqlDatabase& db)
{
    return codesAndNames(db, QStringLiteral("select ctqy_bh,ctqy_mc from ctqykf order by ctqy_bh"));
}

RoomTypeTerms roomTypeTerms(const QSqlDatabase& db, const QString& type)
{
    RoomTypeTerms t;
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select ctlx_mc,ctlx_fj,ctlx_yj,ctlx_wyfj,ctlx_zdf,ctlx_wyf,ctlx_qtjf,ctlx_zdjf "
                               "from ctlxkf where Ctlx_bh=:a1"),
             {type});
    // An unknown type returns the defaults with `found` false, so both permissions read as not
    // allowed.
    if (!q.next()) return t;
    const QString allowed = QStringLiteral("允许");
    t.found = true;
    t.name = q.value(0).toString();
    t.listPrice = Money::fromVariant(q.value(1));
    t.deposit = Money::fromVariant(q.value(2));
    t.midnightPrice = Money::fromVariant(q.value(3));
    // Anything but 允许 after trimming, a NULL included, means not allowed.
    t.hourlyAllowed = q.value(4).toString().trimmed() == allowed;
    t.midnightAllowed = q.value(5).toString().trimmed() == allowed;
    t.dayPlan = q.value(6).toString();
    t.hourlyPlan = q.value(7).toString();
    return t;
}

QList<ChargingPlan> chargingPlans(const QSqlDatabase& db, bool hourly)
{
    QSqlQuery q = newQuery(db);
    // The constant 0 gives the whole-day query the same three columns as the hourly one, so one
    // loop reads both.
    mustOpen(q, hourly ? QStringLiteral("select jsfa_bh,jsfa_mc,jsfa_jg from jsfa order by jsfa_bh")
                       : QStringLiteral("select qtjf_bh,qtjf_mc,0 from qtjf order by qtjf_bh"));
    QList<ChargingPlan> out;
    while (q.next()) out << ChargingPlan{q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2))};
    return out;
}

QList<FreeRoom> freeRoomsOfType(const QSqlDatabase& db, const QString& type)
{
    QSqlQuery q = newQuery(db);
    // The `is not null` in the subquery matters: a single NULL room there would make `not in` true
    // for no room, and the list would come back empty.
    mustOpen(q,
             QStringLiteral("select ctqy_bh,ctqy_mc,Ctxx_bh from ctqykf join ctxxkf on Ctxx_qy=ctqy_bh "
                            "where Ctxx_lx=:a1 and (Ctxx_zt=:a2 or Ctxx_zt=:a3) "
                            "and ctxx_bh not in (select kfzl_fjh from kfzl_temp where kfzl_fjh is not null) "
                            "order by ctqy_bh, Ctxx_bh"),
             {type, QStringLiteral("1"), QStringLiteral("3")});
    QList<FreeRoom> out;
    while (q.next()) out << FreeRoom{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return out;
}

Money offeredPrice(const PriceTerms& terms, const QString& type, Money listPrice)
{
    // A scratch row that is never stored; it only carries the type and prices that priceFor works
    // on, with the other fields at their defaults.
    RoomRow r;
    r.type = type;
    r.listPrice = listPrice;
    r.price = listPrice;   // a new room starts at its list price
    return priceFor(terms, r).price;
}

AddRoomsChoice choiceFromRow(const RoomRow& row)
{
    // The two permission flags are not part of a row and stay false here. The caller must set them
    // from the room type, or changeRoom refuses a row in mode 钟点房 or 午夜房.
    AddRoomsChoice c;
    c.registrationNo = row.registrationNo;
    c.rowKey = row.key;
    c.modeName = row.chargeModeName;
    c.discountName = row.rateName;
    c.rate = row.rate;   // a member's or unit's rate under the name it kept
    c.planName = row.planName;
    c.planCode = row.planCode;
    // For an hourly row the list price is the plan's price, as addRooms and changeRoom store it.
    // For other rows it is the room's own list price, which applyChoice does not use unless the
    // mode becomes hourly; the plan's price must then be put here first.
    c.planPrice = row.listPrice;
    // Amounts go back to text because changeRoom parses them again like typed input.
    c.price = row.price.toString();
    c.days = QString::number(row.days);
    c.deposit = row.deposit.toString();
    c.extraBed = row.extraBed;
    c.extraBedCharge = row.extraBedCharge.toString();
    c.breakfast = row.breakfast;
    c.confidential = row.confidential;
    c.sharing = row.sharing;
    return c;
}

Outcome addRooms(const CheckInContext& ctx, const AddRoomsChoice& c)
{
    TypedCharges typed;
    Outcome o = checkChoice(c, true, &typed);
    if (!o.ok) return o;
    // Without a value, typedDeposit has put the refusal in `o`, which is returned before anything
    // is written.
    const std::optional<Money> deposit = typedDeposit(c.deposit, &o);
    if (!deposit) return o;
    QSqlQuery q = newQuery(ctx.db);
    QString error;
    const TxEnd end = runTransaction(
        ctx.db, "adding rooms",
        [&] {
            mustOpen(q,
                     QStringLiteral("select Ctxx_bh,Ctxx_lx,Ctlx_fj,ctlx_mc from ctxxkf,ctlxkf where ctxx_lx=ctlx_bh "
                                    "and ctxx_bh = any(cast(:a1 as text[]))"),
                     {textArrayLiteral(c.rooms)});
            // The query returns the rooms in no set order, so they are looked up by code to keep
            // the order of the choice.
            QHash<QString, RoomRow> byRoom;
            while (q.next()) {
                RoomRow r;
                r.room = q.value(0).toString();
                r.type = q.value(1).toString();
                r.listPrice = Money::fromVariant(q.value(2));
                r.typeName = q.value(3).toString();
                byRoom.insert(r.room, r);
            }
            const QString id = NewId(ctx.db);
            const QDateTime now = Clock::now();
            QList<RoomRow> rows;
            for (int i = 0; i < c.rooms.size(); ++i) {
                RoomRow r = byRoom.value(c.rooms.at(i));
                // A code the query did not return, through a missing room or a room type without a
                // match, yields an empty row. Throwing here stops the whole add before the insert,
                // so no part of the selection is stored.
                if (r.room.isEmpty()) throw DbError(QStringLiteral("unknown room ") + c.rooms.at(i));
                // One new id serves the whole call and the position makes each key distinct: id X
                // with three rooms gives X0, X1 and X2.
                r.key = id + QString::number(i);
                r.registrationNo = c.registrationNo;
                r.roomName = r.room;
                applyChoice(r, c, typed, now);
                // Must follow applyChoice, which sets the charge mode tested here.
                if (r.chargeMode == kHourly) r.listPrice = c.planPrice;
                // The deposit covers the whole selection: 300 typed for three rooms is stored
                // once, on the first, so adding up the rows still gives 300.
                r.deposit = i == 0 ? *deposit : Money();
                r.owner = ctx.operatorCode;
                // All rows share one time, which is also the base of their departure. changeRoom
                // counts from this stored value later.
                r.made = now;
                rows << r;
            }
            StatementRunner run(q);
            run.insertRows(QStringLiteral("kfzl_temp"), roomColumns(rows));
            return true;
        },
        {}, &error);
    if (end != TxEnd::Committed) return Outcome::refuse(QStringLiteral("err"), shownFailure(error, kChangeFailed));
    return o;
}

Outcome changeRoom(const CheckInContext& ctx, const AddRoomsChoice& c)
{
    TypedCharges typed;
    Outcome o = checkChoice(c, false, &typed);
    if (!o.ok) return o;
    const std::optional<Money> deposit = typedDeposit(c.deposit, &o);
    if (!deposit) return o;
    try {
        QSqlQuery q = newQuery(ctx.db);
        mustOpen(q, QStringLiteral("select * from kfzl_temp where kfzl_bh=:a1"), {c.rowKey});
        // If the row is gone, nothing is written and the outcome stays ok.
        if (!q.next()) return o;
        RoomRow r = roomFrom(q);
        // Counting from the time the row was made, not from now, keeps the departure steady when a
        // row is edited later with the same number of days.
        applyChoice(r, c, typed, r.made);
        if (r.chargeMode == kHourly) r.listPrice = c.planPrice;
        r.deposit = *deposit;
        // Values bind by position, so the list must keep the order of the set clause, with the row
        // key last as :a17. Room, type, owner and creation time are not written.
        mustExec(q,
                 QStringLiteral("update kfzl_temp set kfzl_kffs=:a1,kfzl_kffsmc=:a2,kfzl_dzblmc=:a3,kfzl_dzbl=:a4,"
                                "kfzl_zkfj=:a5,kfzl_jffs=:a6,kfzl_jffsbh=:a7,kfzl_ts=:a8,kfzl_ygyj=:a9,kfzl_ylsj=:a10,"
                                "kfzl_mrf=:a11,kfzl_bmf=:a12,kfzl_pf=:a13,kfzl_hzc=:a14,kfzl_jcf=:a15,kfzl_ysfj=:a16 "
                                "where kfzl_bh=:a17"),
                 {r.chargeMode, r.chargeModeName, r.rateName, r.rate, r.price.toString(), r.planName, r.planCode,
                  QString::number(r.days), r.deposit.toString(), dateTimeText(r.departure), flag(r.extraBed),
                  flag(r.confidential), flag(r.sharing), flag(r.breakfast), r.extraBedCharge.toString(),
                  r.listPrice.toString(), c.rowKey});
    } catch (const DbError& e) {
        return Outcome::refuse(QStringLiteral("err"), failureMessage(e, kChangeFailed));
    }
    return o;
}

} // namespace lume::desk::checkin

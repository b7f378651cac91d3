// Fixture builders: the rows of a check-in, of order entry and of a settlement.
#include "testsupport/fixtures.h"
#include "hotel/numbering/numbers.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <stdexcept>


namespace lume::test {

namespace {

// Writes the database rows of a hotel stay, of the items charged to it and of the bill that closes
// it, directly through SQL. The stay keys that registerStay returns are what addLines and
// settleBill take, so a stay has to exist before lines or a bill can refer to it. These three do
// their work inside transaction(): the helpers throw on an SQL error, the transaction rolls back
// with a warning, and the caller gets empty keys. Times that are not given derive from one fixed
// morning, which keeps rows and day-based numbers repeatable.
const QString kDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDate = QStringLiteral("yyyy-MM-dd");
const QString kHeld = QStringLiteral("挂起");

// Thrown to abandon a builder halfway. Being a std::exception, it is caught in transaction() and
// updateStay, which turn it into a warning and false.
struct Failed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An invalid time becomes a null QVariant and so NULL in the row; a valid one is passed as text
// such as 2024-03-05 08:00:00.
QVariant text(const QDateTime& t) { return t.isValid() ? QVariant(t.toString(kDateTime)) : QVariant(); }
QVariant text(const QDate& d) { return d.isValid() ? QVariant(d.toString(kDate)) : QVariant(); }
QVariant text(Money m) { return m.toString(); }
QString yesNo(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

using Values = QList<QPair<QString, QVariant>>;

// Runs `sql` with :a1… bound to `values` (a null QVariant is NULL); throws on error.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    // Has numeric columns fetched as strings rather than doubles, so sums of money reach
    // Money::fromVariant without binary rounding.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) throw Failed((sql + u' ' + q.lastError().text()).toStdString());
    // Values are matched by number, not by position in the text: values[0] is :a1 wherever it
    // stands. settleBill depends on this, as some of its statements mention :a3 before :a1. A
    // value whose mark does not occur is skipped.
    for (int i = 0; i < values.size(); ++i)
        if (sql.contains(QStringLiteral(":a%1").arg(i + 1))) q.bindValue(QStringLiteral(":a%1").arg(i + 1), values[i]);
    if (!q.exec()) throw Failed((sql + u' ' + q.lastError().text()).toStdString());
    return q;
}

// Builds the column list and the marks side by side, so columns x and y of table t give "insert
// into t (x,y) values (:a1,:a2)". Table and column names go into the SQL text as they are; only
// the values are bound.
void insert(const QSqlDatabase& db, const QString& table, const Values& row)
{
    QStringList names, marks;
    QVariantList values;
    for (const auto& [name, value] : row) {
        names << name;
        values << value;
        // The size is read after the value was appended, so numbering starts at :a1 as run()
        // expects.
        marks << QStringLiteral(":a%1").arg(values.size());
    }
    run(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), marks.join(u',')),
        values);
}

QVariant one(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = run(db, sql, values);
    // Without a row the result is a null QVariant, which callers read as 0 through toInt() or as
    // an empty string through toString().
    return q.next() ? q.value(0) : QVariant();
}

// The day's next number of `prefix` + yyyyMMdd + four digits among `column` of `table`.
QString nextNumber(const QSqlDatabase& db, const QString& table, const QString& column, const QString& prefix,
                   const QDate& day)
{
    const QString head = prefix + day.toString(QStringLiteral("yyyyMMdd"));
    // Counts distinct numbers because the rooms of one registration repeat the same bill number.
    // The next number is free only while the day's numbers run from 0001 without gaps, since the
    // highest one is not looked at.
    const int used = one(db, QStringLiteral("select count(distinct %1) from %2 where %1 like :a1").arg(column, table),
                         {head + u'%'})
                         .toInt();
    // With two numbers used on 5 March 2024, prefix JZ gives JZ202403050003.
    return head + QStringLiteral("%1").arg(used + 1, 4, 10, QChar(u'0'));
}

// Runs `body` in a transaction; false (and a warning naming `what`) when it throws.
template <typename Body>
bool transaction(const QSqlDatabase& db, const char* what, Body body)
{
    // Beginning and ending a transaction need a non-const object. The copy shares the connection
    // with `db`, so statements the body runs on `db` belong to this transaction.
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        qWarning() << what << "could not begin:" << conn.lastError().text();
        return false;
    }
    try {
        body();
        if (conn.commit()) return true;
        qWarning() << what << "could not commit:" << conn.lastError().text();
    } catch (const std::exception& e) {
        qWarning() << what << "failed:" << e.what();
    }
    // Reached both when the body threw and when the commit failed, so neither case leaves the
    // transaction open on the connection.
    conn.rollback();
    return false;
}

// Text copied into the stay, its lines and its kfzl row. Fields are empty when the room, its type
// or its plan has no row.
struct RoomFacts {
    QString name, type, typeName, plan, planName;
};

// What the room list of the check-in knows of `room`; nothing for a room
// without a row when `required` is false.
RoomFacts roomFacts(const QSqlDatabase& db, const QString& room, bool required)
{
    // Left joins keep the room's row even if its type or plan is missing from the other tables;
    // the names from there are then empty instead of the room seeming not to exist.
    QSqlQuery q = run(db,
                      QStringLiteral("select Ctxx_mc,Ctxx_lx,ctlx_mc,ctlx_qtjf,qtjf_mc from ctxxkf "
                                     "left join ctlxkf on ctlx_bh=Ctxx_lx left join qtjf on qtjf_bh=ctlx_qtjf "
                                     "where Ctxx_bh=:a1"),
                      {room});
    if (!q.next()) {
        if (required) throw Failed(("no room " + room).toStdString());
        return {};
    }
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

// The discount rate price / list price with four decimals, 1 without a list price.
QString rate(Money price, Money list)
{
    // Also keeps a zero list price away from the division below.
    if (list.isZero() || price == list) return QStringLiteral("1");
    // Integer rounding to the nearest ten-thousandth: adding one list price before dividing by two
    // of them adds a half. For 20000 fen on a list of 30000 it is 400030000 / 60000 = 6667, that
    // is 0.6667.
    return formatScaledDecimal((price.fen() * 10000 * 2 + list.fen()) / (list.fen() * 2), 4);
}

// The columns every opening line of a room shares.
Values openingLine(const QString& key, const QString& stay, const QString& room, const StayRoom& r,
                   const RoomFacts& facts, const StayOptions& o, const QDateTime& at)
{
    // Leaves out the item name and the amounts, which registerStay appends separately for the room
    // charge and the extra bed. Xfxx_yijie "N" and a blank Xfxx_xmzt make the line count as open
    // in settleBill; a NULL in either would fail its <> tests and drop the line from the bill.
    return {{"Xfxx_xh", key},
            {"Xfxx_ktlsh", stay},
            {"Xfxx_ctbh", room},
            {"Xfxx_xmbh", room},
            {"Xfxx_xmlxbh", facts.type},
            {"Xfxx_xmlxmc", facts.typeName},
            {"Xfxx_dw", QStringLiteral("天")},
            {"Xfxx_dzbl", 1},
            {"Xfxx_xfsl", 1},
            {"Xfxx_csbh", " "},
            {"Xfxx_fwsbh", " "},
            {"Xfxx_yxygbh", " "},
            {"Xfxx_dctime", text(at)},
            {"Xfxx_xfsc", QStringLiteral("0小时0分")},
            {"Xfxx_zcbs", "N"},
            {"Xfxx_tcbs", "N"},
            {"Xfxx_tcsl", 0},
            {"Xfxx_xzbm", "1001"},
            {"Xfxx_cpbm", "1001"},
            {"Xfxx_cpck", "1001"},
            {"Xfxx_llcb", 0},
            {"Xfxx_xmzt", " "},
            {"Xfxx_kwyq", " "},
            {"Xfxx_gzzd", o.station},
            {"Xfxx_czy", o.operatorCode},
            {"Xfxx_jjfs", r.chargeMode},
            {"Xfxx_jffa", facts.plan},
            {"Xfxx_cpzt", " "},
            {"Xfxx_cpbz", " "},
            {"Xfxx_stopjf", "N"},
            {"Xfxx_ysbj", "N"},
            {"Xfxx_yijie", "N"},
            {"xfxx_xflx", "F"}};
}

} // namespace

// The fixed start of the fixture day. addLines defaults to one hour later, 09:00, and settleBill
// to four hours later, 12:00, so the default times follow the order of a real stay.
QDateTime fixtureMorning() { return QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)); }

// Writes one stay row and one kfzl row per room, all sharing a registration and a bill number,
// while guests, reminder and deposit payment are written once for the whole registration. Either
// everything is stored or nothing is.
StayKeys registerStay(const QSqlDatabase& db, const StayOptions& o)
{
    StayKeys keys;
    if (o.rooms.isEmpty() || o.guests.isEmpty()) {
        qWarning("registerStay: a registration needs a room and a guest");
        return keys;
    }
    const QDateTime at = o.openedAt.isValid() ? o.openedAt : fixtureMorning();
    // Without a reminder time it is noon of the following day: a stay opened on 5 March at 08:00
    // is reminded on 6 March at 12:00.
    const QDateTime remindAt = o.reminderAt.isValid() ? o.reminderAt : QDateTime(at.date().addDays(1), QTime(12, 0));
    const Guest& main = o.guests.first();
    // Blank text counts as no reminder, so no khtx row is written for it.
    const bool hasReminder = !o.reminder.trimmed().isEmpty();
    const QString open = o.open ? QStringLiteral("true") : QStringLiteral("false");

    keys.ok = transaction(db, "registerStay", [&] {
        keys.registration = o.registration.isEmpty() ? QStringLiteral("BJ") + o.operatorCode + NewId(db) : o.registration;
        // Taken once before the loop and given to each room, so a registration of several rooms
        // uses up a single number of the day.
        keys.billNumber = o.billNumber.isEmpty() ? nextNumber(db, "kfdjxx", "Ktdjxx_bh", "JZ", at.date()) : o.billNumber;
        // One id serves the whole registration. The room's index is appended to it and a prefix
        // put before it, giving kfdj<id>0 and kfdj<id>1 for stays and kfxf<id>0 for a charge line.
        const QString id = NewId(db);
        for (int i = 0; i < o.rooms.size(); ++i) {
            const StayRoom& r = o.rooms[i];
            // The room must exist only if its row is going to be updated further down. Otherwise
            // an unknown room just leaves the type and plan columns empty.
            const RoomFacts facts = roomFacts(db, r.room, o.open && o.roomRows);
            // A room without a list price counts as sold at list price: the rate becomes 1 and the
            // discount zero.
            const Money list = r.listPrice.isZero() ? r.price : r.listPrice;
            // An explicit departure wins over the nights; otherwise two nights from 5 March 08:00
            // end on 7 March 08:00.
            const QDateTime departure = r.departure.isValid() ? r.departure : at.addDays(r.nights);
            const QString mode = r.chargeMode == u"1" ? QStringLiteral("钟点房") : QStringLiteral("全天房");
            const QString stay = r.key.isEmpty() ? QStringLiteral("kfdj") + id + QString::number(i) : r.key;
            // A single room gets a blank, while in a group the first room is marked Y and the
            // others N.
            const QString mark = o.rooms.size() == 1 ? QStringLiteral(" ") : yesNo(i == 0);
            keys.stays << stay;
            // Ties each further room to the first stay, so three rooms give two rows. The first
            // stay's key is already in the list, because it was appended in the first round.
            if (i > 0)
                insert(db, "UnionSplit",
                       {{"Us_Xh", NewId(db) + QString::number(i)},
                        {"Us_Main", keys.stays.first()},
                        {"Us_Cong", stay},
                        {"Us_Time", text(at)}});
            // The deposit goes on the first room only. settleBill sums Ktdjxx_yfk over the stays
            // of a bill, so repeating it per room would credit it several times. Ktdjxx_ldsj stays
            // NULL while the stay is open and takes the planned departure when it is written as
            // closed.
            insert(db, "kfdjxx",
                   {{"ktdjxx_xh", stay},
                    {"ktdjxx_ctbh", r.room},
                    {"Ktdjxx_ctlx", facts.type},
                    {"Ktdjxx_jdrs", o.guests.size()},
                    {"Ktdjxx_fws", o.salesStaff},
                    {"Ktdjxx_zdbj", mark},
                    {"Ktdjxx_xfzt_e", open},
                    {"Ktdjxx_xfzt", o.open ? QStringLiteral("正在消费") : QStringLiteral("已离店")},
                    {"Ktdjxx_ydbh", o.reservation},
                    {"Ktdjxx_jdrq", text(at.date())},
                    {"Ktdjxx_jdsj", text(at)},
                    {"Ktdjxx_czy", o.operatorCode},
                    {"Ktdjxx_gzzd", o.station},
                    {"Ktdjxx_ktbz", o.remark},
                    {"Ktdjxx_sd", o.slot},
                    {"Ktdjxx_bklx", o.guestType},
                    {"Ktdjxx_bkly", o.source},
                    {"Ktdjxx_bkxm", main.name},
                    {"Ktdjxx_xb", main.sex},
                    {"Ktdjxx_lxdh", main.phone},
                    {"Ktdjxx_zjlx", main.idType},
                    {"Ktdjxx_zjbh", main.idNumber},
                    {"Ktdjxx_dwmc", main.company},
                    {"Ktdjxx_dz", main.address},
                    {"Ktdjxx_yzts", r.nights},
                    {"Ktdjxx_xsyg", o.salesStaffName},
                    {"Ktdjxx_fkfs", o.paymentMethod},
                    {"Ktdjxx_yfk", text(i == 0 ? o.deposit : Money())},
                    {"Ktdjxx_fkdh", o.voucher},
                    {"Ktdjxx_ly", o.reminder},
                    {"Ktdjxx_lytstime", text(remindAt)},
                    {"Ktdjxx_bz", o.remark},
                    {"Ktdjxx_zdf", r.chargeMode},
                    {"Ktdjxx_zdfmc", mode},
                    {"Ktdjxx_mrf", yesNo(r.extraBed)},
                    {"Ktdjxx_pf", yesNo(r.sharing)},
                    {"Ktdjxx_hzc", yesNo(r.breakfast)},
                    {"Ktdjxx_bmf", yesNo(r.confidential)},
                    {"Ktdjxx_ylsj", text(departure)},
                    {"Ktdjxx_zkbl", rate(r.price, list)},
                    {"Ktdjxx_zkblmc", QStringLiteral("系统折扣")},
                    {"Ktdjxx_ysfj", text(list)},
                    {"Ktdjxx_dzfj", text(r.price)},
                    {"Ktdjxx_jffs", facts.planName},
                    {"Ktdjxx_jffsbh", facts.plan},
                    {"Ktdjxx_detailbh", keys.registration},
                    {"Ktdjxx_xfje", text(r.price)},
                    {"Ktdjxx_bh", keys.billNumber},
                    {"ktdjxx_hybh", o.memberCode},
                    {"Ktdjxx_hyxm", o.memberName},
                    {"Ktdjxx_jcf", text(r.extraBedCharge)},
                    {"Ktdjxx_ddf", yesNo(!o.agentName.isEmpty())},
                    {"Ktdjxx_ddrxm", o.agentName},
                    {"Ktdjxx_ddrdh", o.agentPhone},
                    {"Ktdjxx_ldsj", o.open ? QVariant() : text(departure)}});
            if (o.openingLines) {
                const QString charge = QStringLiteral("kfxf") + id + QString::number(i);
                Values line = openingLine(charge, stay, r.room, r, facts, o, at);
                // The price goes to Xfxx_xfje and the discount to Xfxx_yfje, so their sum is the
                // list price. A room at 268 with list price 300 stores 268 and 32; settleBill
                // reads that as consumption 300, discount 32 and 268 due. With charge mode "2" the
                // unit price shown is the agreed price instead of the list price.
                line << QPair<QString, QVariant>{"Xfxx_xmmc", QStringLiteral("房间费")}
                     << QPair<QString, QVariant>{"Xfxx_xmdj", text(r.chargeMode == u"2" ? r.price : list)}
                     << QPair<QString, QVariant>{"Xfxx_dzdj", text(r.price)}
                     << QPair<QString, QVariant>{"Xfxx_xfje", text(r.price)}
                     << QPair<QString, QVariant>{"Xfxx_yfje", text(list - r.price)};
                insert(db, "Xfxxkf", line);
                keys.openingLines << charge;
                // The extra bed is a line of its own under the same stay. It is never discounted,
                // so Xfxx_yfje is 0 and its sum is the plain charge.
                if (r.extraBed) {
                    const QString bed = QStringLiteral("jc") + id + QString::number(i);
                    Values extra = openingLine(bed, stay, r.room, r, facts, o, at);
                    extra << QPair<QString, QVariant>{"Xfxx_xmmc", QStringLiteral("加床费")}
                          << QPair<QString, QVariant>{"Xfxx_xmdj", text(r.extraBedCharge)}
                          << QPair<QString, QVariant>{"Xfxx_dzdj", text(r.extraBedCharge)}
                          << QPair<QString, QVariant>{"Xfxx_xfje", text(r.extraBedCharge)}
                          << QPair<QString, QVariant>{"Xfxx_yfje", 0};
                    insert(db, "Xfxxkf", extra);
                    keys.openingLines << bed;
                }
            }
            // Only an open stay occupies its room row. Under this same condition roomFacts has
            // already thrown for a missing room, so the update cannot pass silently without a row.
            if (o.open && o.roomRows)
                run(db,
                    QStringLiteral("update ctxxkf set Ctxx_ktdate=:a1,Ctxx_xfje=:a2,Ctxx_xfsc=:a3,Ctxx_lbrs=:a4,"
                                   "Ctxx_bz=:a5,Ctxx_zt=:a6,Ctxx_ktcd=:a7,ctxx_bkxm=:a8,ctxx_bkxb=:a9 where Ctxx_bh=:a10"),
                    {text(at), text(r.price), QStringLiteral("0小时0分"), 0, o.remark, QStringLiteral("0"), o.slot,
                     main.name, main.sex, r.room});
            // Belongs to the registration rather than to the stay, and again carries the deposit
            // for the first room alone.
            insert(db, "kfzl",
                   {{"kfzl_bh", NewId(db)},
                    {"kfzl_khbh", keys.registration},
                    {"kfzl_fjh", r.room},
                    {"kfzl_fjmc", facts.name},
                    {"kfzl_fjlx", facts.type},
                    {"kfzl_fjlxmc", facts.typeName},
                    {"kfzl_kffs", r.chargeMode},
                    {"kfzl_kffsmc", mode},
                    {"kfzl_ysfj", text(list)},
                    {"kfzl_dzblmc", QStringLiteral("系统折扣")},
                    {"kfzl_dzbl", rate(r.price, list)},
                    {"kfzl_zkfj", text(r.price)},
                    {"kfzl_jffs", facts.planName},
                    {"kfzl_jffsbh", facts.plan},
                    {"kfzl_ts", r.nights},
                    {"kfzl_ygyj", text(i == 0 ? o.deposit : Money())},
                    {"kfzl_ylsj", text(departure)},
                    {"kfzl_mrf", yesNo(r.extraBed)},
                    {"kfzl_bmf", yesNo(r.confidential)},
                    {"kfzl_pf", yesNo(r.sharing)},
                    {"kfzl_hzc", yesNo(r.breakfast)},
                    {"kfzl_user", o.operatorCode},
                    {"kfzl_now", text(at)},
                    {"kfzl_jcf", text(r.extraBedCharge)}});
        }
        // Guests hang on the registration, not on a room. The first is the main guest, whose
        // details were also copied into each stay row.
        for (int g = 0; g < o.guests.size(); ++g) {
            const Guest& guest = o.guests[g];
            keys.guests << NewId(db);
            insert(db, "cust",
                   {{"cust_khbh", keys.registration},
                    {"cust_bh", keys.guests.last()},
                    {"cust_xm", guest.name},
                    {"cust_xb", guest.sex},
                    {"cust_zj", guest.idType},
                    {"cust_zjbh", guest.idNumber},
                    {"cust_dwmc", guest.company},
                    {"cust_lxdh", guest.phone},
                    {"cust_dz", guest.address},
                    {"cust_lx", "Y"},
                    {"cust_user", o.operatorCode},
                    {"cust_djnow", text(at)},
                    {"cust_hmd", "N"},
                    {"cust_main", yesNo(g == 0)},
                    {"cust_bz", ""}});
        }
        // A single row for the registration, holding the main guest's phone and the number of the
        // last room.
        if (hasReminder)
            insert(db, "khtx",
                   {{"khtx_bh", keys.registration},
                    {"khtx_txnr", o.reminder},
                    {"khtx_txlxmc", QStringLiteral("当次提醒")},
                    {"khtx_txlx", "C"},
                    {"khtx_date", remindAt.date().toString(kDate)},
                    {"khtx_time", remindAt.time().toString(QStringLiteral("HH:mm:ss"))},
                    {"khtx_sysdate", text(at.date())},
                    {"Khtx_txbj", "Y"},
                    {"khtx_czy", o.operatorCode},
                    {"khtx_txdatetime", text(remindAt)},
                    {"khtx_dh", main.phone},
                    {"khtx_txdx", o.rooms.last().room}});
        // Written even for a zero deposit, under the registration's bill number. settleBill does
        // not read this row; it takes the deposit from the stay rows, so both have to carry the
        // same amount.
        keys.depositLine = NewId(db);
        insert(db, "zdfkmxkf",
               {{"zdfkmx_bh", keys.depositLine},
                {"zdfkmx_zdh", keys.billNumber},
                {"zdfkmx_fkfs", o.paymentMethod},
                {"zdfkmx_fkje", text(o.deposit)},
                {"zdfkmx_hybh", " "},
                {"zdfkmx_djqh", " "},
                {"zdfkmx_fksm", QStringLiteral("开房预付押金")},
                {"zdfkmx_fksj", text(at)},
                {"zdfkmx_czy", o.operatorCode},
                {"zdfkmx_fjh", o.rooms.first().room},
                {"zdfkmx_fkfsmc", o.paymentMethod},
                {"zdfkmx_bkmx", main.name},
                {"zdfkmx_lx", QStringLiteral("收取押金")}});
    });
    // The body fills in keys as it goes. After a rollback they would name rows that do not exist,
    // so they are all dropped.
    if (!keys.ok) keys = StayKeys{};
    return keys;
}

// Splits column values into those registerStay has an option for and those it has not. The latter
// go to `later`, in the form updateStay takes once the stay exists.
StayOptions stayOptions(StayOptions base, const Columns& columns, Columns* later)
{
    // Room columns apply to the first room only, so `base` has to come with at least one room.
    StayRoom& r = base.rooms.first();
    for (const auto& [column, value] : columns) {
        // Column names are compared without regard to case, but `later` keeps them as they were
        // spelled.
        const QString c = column.toLower();
        // Tried on each value, though only the two time columns use the result. Text in another
        // format gives an invalid time, for which registerStay then falls back to its default.
        const QDateTime when = QDateTime::fromString(value, kDateTime);
        // Has to come first: the options cannot express NULL, and a null departure, for one, would
        // be replaced by a computed one. Sent to `later`, it is written as a real NULL.
        if (value.isNull()) *later << QPair<QString, QString>{column, value};
        else if (c == u"ktdjxx_zdf") r.chargeMode = value;
        else if (c == u"ktdjxx_bmf") r.confidential = value == u"Y";
        else if (c == u"ktdjxx_pf") r.sharing = value == u"Y";
        else if (c == u"ktdjxx_bklx") base.guestType = value;
        else if (c == u"ktdjxx_ylsj") r.departure = when;
        else if (c == u"ktdjxx_jdsj") base.openedAt = when;
        else if (c == u"ktdjxx_yfk") base.deposit = Money::parse(value);
        else if (c == u"ktdjxx_xfje") r.price = Money::parse(value);
        else if (c == u"ktdjxx_fws") base.salesStaff = value;
        else *later << QPair<QString, QString>{column, value};
    }
    return base;
}

// Runs one update per column without a transaction of its own, so columns before a failing one
// stay changed unless the caller has opened one. The column name becomes part of the SQL, and a
// key that matches no stay still gives true.
bool updateStay(const QSqlDatabase& db, const QString& stayKey, const Columns& columns)
{
    for (const auto& [column, value] : columns) {
        try {
            run(db, QStringLiteral("update kfdjxx set %1=:a1 where ktdjxx_xh=:a2").arg(column),
                {value.isNull() ? QVariant() : QVariant(value), stayKey});
        } catch (const std::exception& e) {
            qWarning() << "updateStay failed:" << e.what();
            return false;
        }
    }
    return true;
}

bool openBathTab(const QSqlDatabase& db)
{
    // The tab is written only if the row for 88 went in. There is no transaction around the two,
    // so a failure of the second leaves the first in place.
    return insertRow(db, QStringLiteral("ctxxxy"),
                     {{QStringLiteral("Ctxx_bh"), QStringLiteral("88")}, {QStringLiteral("Ctxx_mc"), QStringLiteral("88")},
                      {QStringLiteral("Ctxx_lx"), QStringLiteral("1")}, {QStringLiteral("Ctxx_qy"), QStringLiteral("11")}})
           && insertRow(db, QStringLiteral("xydjxx"),
                        {{QStringLiteral("ktdjxx_xh"), QStringLiteral("XY1")}, {QStringLiteral("ktdjxx_ctbh"), QStringLiteral("88")},
                         {QStringLiteral("Ktdjxx_xfzt_e"), QStringLiteral("true")},
                         {QStringLiteral("Ktdjxx_jdsj"), QStringLiteral("2024-03-05 10:00:00")}});
}

// Keys come in key order, which need not be the order in which the lines were added or dated.
QStringList stayLineKeys(const QSqlDatabase& db, const QString& stayKey)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select Xfxx_xh from xfxxkf where xfxx_ktlsh=:k order by Xfxx_xh"));
    q.bindValue(QStringLiteral(":k"), stayKey);
    QStringList keys;
    // After a failed query next() gives false, so the result is an empty list, the same as for a
    // stay without lines; only the warning tells them apart.
    if (!q.exec()) qWarning() << "stayLineKeys:" << q.lastError().text();
    while (q.next()) keys << q.value(0).toString();
    return keys;
}

// Adds the lines as one unit and returns their keys in the order given. One bad line undoes the
// whole batch, including items newly put into the catalogue, and gives an empty list.
QStringList addLines(const QSqlDatabase& db, const QString& stayKey, const QList<Line>& lines, RoomAmount roomAmount)
{
    QStringList keys;
    const bool ok = transaction(db, "addLines", [&] {
        // The room is looked up from the stay, so lines cannot name a room different from the
        // stay's own.
        const QString room = one(db, QStringLiteral("select ktdjxx_ctbh from kfdjxx where ktdjxx_xh=:a1"), {stayKey})
                                 .toString();
        for (const Line& l : lines) {
            // an open line names its item: one the catalogue lacks is made, in
            // no category, under the line's name unless another item has it
            run(db,
                QStringLiteral("insert into cpzl (cpzl_bh,cpzl_bm,cpzl_mc) select cast(:a1 as varchar),cast(:a2 as varchar),"
                               "case when exists (select 1 from cpzl where cpzl_mc=:a3) then null else cast(:a4 as varchar) end "
                               "where not exists (select 1 from cpzl where cpzl_bm=:a5)"),
                {l.item, l.item, l.name, l.name, l.item});
            bool exact = false;
            const Money amount = l.price.multipliedBy(l.quantity, &exact);
            // Quantities are text and must multiply exactly: 12.50 times "2" is stored as 25.00,
            // while one that cannot be multiplied exactly ends the batch here.
            if (!exact) throw Failed(("not a quantity: " + l.quantity).toStdString());
            // A leading minus makes the line a return. With price 10 and quantity "-2" the amount
            // is -20 and Xfxx_tcbs is Y.
            const bool isReturn = l.quantity.trimmed().startsWith(u'-');
            const QDateTime at = l.at.isValid() ? l.at : fixtureMorning().addSecs(3600);
            keys << (l.key.isEmpty() ? NewId(db) : l.key);
            // Without a discount the amount is all in Xfxx_xfje. A held line carries kHeld in
            // Xfxx_xmzt and a settled one Y in Xfxx_yijie; either keeps it out of a later
            // settleBill.
            insert(db, "Xfxxkf",
                   {{"Xfxx_xh", keys.last()},
                    {"Xfxx_ktlsh", stayKey},
                    {"Xfxx_ctbh", room},
                    {"Xfxx_xmbh", l.item},
                    {"Xfxx_xmmc", l.name},
                    {"Xfxx_xmlxbh", l.category},
                    {"Xfxx_xmlxmc", l.categoryName},
                    {"Xfxx_dw", l.unit},
                    {"Xfxx_xmdj", text(l.price)},
                    {"Xfxx_dzbl", 1},
                    {"Xfxx_dzdj", text(l.price)},
                    {"Xfxx_xfsl", l.quantity},
                    {"Xfxx_xfje", text(amount)},
                    {"Xfxx_yfje", 0},
                    {"Xfxx_csbh", " "},
                    {"Xfxx_fwsbh", ""},
                    {"Xfxx_yxygbh", " "},
                    {"Xfxx_dctime", text(at)},
                    {"Xfxx_xfsc", " "},
                    {"Xfxx_zcbs", "N"},
                    {"Xfxx_tcbs", yesNo(isReturn)},
                    {"Xfxx_tcsl", 0},
                    {"Xfxx_xzbm", "1001"},
                    {"Xfxx_cpbm", "1001"},
                    {"Xfxx_cpck", "1001"},
                    {"Xfxx_llcb", "0"},
                    {"Xfxx_xmzt", l.held ? kHeld : QStringLiteral(" ")},
                    {"Xfxx_kwyq", " "},
                    {"Xfxx_gzzd", "1001"},
                    {"Xfxx_czy", "888"},
                    {"Xfxx_jjfs", "0"},
                    {"Xfxx_jffa", " "},
                    {"Xfxx_tj", "N"},
                    {"Xfxx_tuiJ", "N"},
                    {"Xfxx_cpzt", " "},
                    {"Xfxx_cpbz", " "},
                    {"Xfxx_yijie", yesNo(l.settled)},
                    {"Xfxx_jstime", l.settled ? text(at) : QVariant()}});
        }
        // The room's amount is summed afresh from all lines of the stay, the opening ones as well
        // as held and settled ones. An opening line with 268 and 32 plus a new one of 25 gives
        // 325.
        if (roomAmount == RoomAmount::Update)
            run(db,
                QStringLiteral("update ctxxkf set Ctxx_xfje=(select coalesce(sum(Xfxx_xfje+Xfxx_yfje),0) from Xfxxkf "
                               "where Xfxx_ktlsh=:a1) where Ctxx_bh=:a2"),
                {stayKey, room});
    });
    return ok ? keys : QStringList();
}

// Closes one or more stays with a single bill. The first stay is the main one: its room and
// arrival go on the bill, and it receives the total.
BillKeys settleBill(const QSqlDatabase& db, const BillOptions& o)
{
    BillKeys bill;
    if (o.stays.isEmpty()) {
        qWarning("settleBill: a bill needs a stay");
        return bill;
    }
    const QDateTime at = o.at.isValid() ? o.at : fixtureMorning().addSecs(4 * 3600);
    // All stay keys travel as one comma-joined string that PostgreSQL splits again, so the SQL is
    // the same for any number of stays. Keys must not contain a comma, and each statement using
    // this must bind the string as :a1.
    const QString stays = QStringLiteral("(select unnest(string_to_array(:a1, ',')))");
    const QString joined = o.stays.join(u',');
    bill.ok = transaction(db, "settleBill", [&] {
        QSqlQuery main = run(db, QStringLiteral("select ktdjxx_ctbh,Ktdjxx_jdsj,Ktdjxx_jdrq from kfdjxx where ktdjxx_xh=:a1"),
                             {o.stays.first()});
        if (!main.next()) throw Failed("no main stay");
        const QString room = main.value(0).toString();
        QSqlQuery group = run(db,
                              QStringLiteral("select coalesce(sum(Ktdjxx_yfk),0),coalesce(sum(Ktdjxx_jdrs),0) from kfdjxx "
                                             "where ktdjxx_xh in ") + stays,
                              {joined});
        // An aggregate without grouping gives exactly one row, so the result needs no check;
        // coalesce turns empty sums into 0.
        group.next();
        const Money deposit = Money::fromVariant(group.value(0));
        const int guests = group.value(1).toInt();
        // Shared by the sum below and the later update, so exactly the lines that were charged are
        // marked as settled. Both statements have to bind kHeld as :a2.
        const QString open = QStringLiteral(" and Xfxx_yijie<>'Y' and xfxx_xmzt<>:a2");
        QSqlQuery sums = run(db,
                             QStringLiteral("select coalesce(sum(Xfxx_xfje+Xfxx_yfje),0),coalesce(sum(Xfxx_yfje),0) "
                                            "from Xfxxkf where Xfxx_ktlsh in ") + stays + open,
                             {joined, kHeld});
        sums.next();
        bill.consumption = Money::fromVariant(sums.value(0));
        const Money discounts = Money::fromVariant(sums.value(1));
        // Consumption is at list price, so the discount comes off here: 300 less 32 leaves 268
        // due.
        const Money due = bill.consumption - discounts;
        Money paid;
        for (const Payment& p : o.payments) paid += p.amount;
        // Without a given cash amount the guest pays just the rest, and never less than nothing.
        // With 268 due, a deposit of 200 leaves 68 in cash; a deposit of 300 needs none and gives
        // 32 in change.
        const Money cash = o.cash ? *o.cash : std::max(Money(), due - deposit - paid - o.onAccount);
        bill.change = deposit + cash + paid + o.onAccount - due;
        // Can only happen with a cash amount set by the caller: 200 deposit and 50 cash against
        // 268 due give -18. Computed cash always covers the rest.
        if (bill.change < Money()) throw Failed("the payments do not cover the bill");
        const bool onAccount = o.onAccount > Money();
        bill.number = o.number.isEmpty() ? nextNumber(db, "zdjlkf", "zdjl_zdh", "ZD", at.date()) : o.number;

        // zdjl_bkzf holds deposit plus cash; amounts paid by other methods appear only in the
        // payment rows below. Anything put on account turns the whole bill into the on-account
        // kind.
        insert(db, "zdjlkf",
               {{"zdjl_zdh", bill.number},         {"zdjl_ctbh", room},
                {"zdjl_jdsj", text(main.value(1).toDateTime())}, {"zdjl_jdrq", text(main.value(2).toDate())},
                {"zdjl_ldsj", text(at)},           {"zdjl_ldrq", text(at.date())},
                {"zdjl_xfje", text(bill.consumption)}, {"zdjl_yhje", text(discounts)},
                {"zdjl_ssje", text(due)},          {"zdjl_bkzf", text(deposit + cash)},
                {"zdjl_zlje", text(bill.change)},  {"zdjl_qkje", text(o.onAccount)},
                {"zdjl_mdje", 0},                  {"zdjl_fkfs", QStringLiteral("现金")},
                {"zdjl_skr", o.operatorCode},
                {"zdjl_zdlx_E", onAccount ? "gz" : "yjz"},
                {"zdjl_zdlx", onAccount ? QStringLiteral("挂账账单") : QStringLiteral("已结账单")},
                {"zdjl_hybh", o.memberCode},       {"zdjl_hyxm", o.memberName},
                {"zdjl_czye", 0},
                {"zdjl_fpbs", "N"},                {"zdjl_fpje", 0},
                {"zdjl_fwf", 0},                   {"zdjl_jzbz", o.remark.trimmed()},
                {"zdjl_gzzd", o.station},          {"zdjl_czy", o.operatorCode},
                {"zdjl_yxyg", " "},                {"zdjl_yjzd", 1},
                {"zdjl_Allyhje", text(discounts)}, {"zdjl_mlje", 0},
                {"zdjl_DzCzy", ""},                {"zdjl_MdCzy", ""},
                {"zdjl_rs", guests},               {"zdjl_yhfa", ","}});

        // Adds one payment row under the new bill number and notes its key, so bill.paymentLines
        // follows the order of the calls.
        auto payment = [&](const QString& method, Money amount, const QString& card, const QString& voucher,
                           const QString& kind) {
            bill.paymentLines << NewId(db);
            insert(db, "zdfkmxkf",
                   {{"zdfkmx_bh", bill.paymentLines.last()},
                    {"zdfkmx_zdh", bill.number},
                    {"zdfkmx_fkfs", method},
                    {"zdfkmx_fkje", text(amount)},
                    {"zdfkmx_hybh", card},
                    {"zdfkmx_djqh", voucher},
                    {"zdfkmx_fksm", " "},
                    {"zdfkmx_fksj", text(at)},
                    {"zdfkmx_czy", o.operatorCode},
                    {"zdfkmx_fjh", room},
                    {"zdfkmx_fkfsmc", method},
                    {"zdfkmx_bkmx", "*"},
                    {"zdfkmx_lx", kind}});
        };
        for (const Payment& p : o.payments) payment(p.method, p.amount, p.card, p.voucher, QStringLiteral("结账收款"));
        // Cash is booked after change. 100 handed over with 32 back is a receipt of 68; no cash
        // and 32 returned from the deposit is a refund of -32. If nothing remains, no row is
        // written.
        const Money net = cash - bill.change;
        if (!net.isZero())
            payment(QStringLiteral("现金"), net, " ", " ",
                    net > Money() ? QStringLiteral("结账收款") : QStringLiteral("结账退款"));

        // Must run after the sums were taken, since from here on the open filter no longer finds
        // these lines. Held lines stay unsettled.
        run(db,
            QStringLiteral("update Xfxxkf set Xfxx_yijie='Y',Xfxx_jzdh=:a3,Xfxx_jstime=:a4 where Xfxx_ktlsh in ") + stays
                + open,
            {joined, kHeld, bill.number, text(at)});
        // The total goes on the main stay alone. It has to be stored before the Ydjlkf update at
        // the end, which copies this column.
        run(db, QStringLiteral("update kfdjxx set Ktdjxx_xfje=:a2 where ktdjxx_xh=:a1"),
            {o.stays.first(), text(bill.consumption)});
        // The deposit is now used up by the bill. Setting it to 0 on the stays keeps it from being
        // credited again, which is why this follows the sum above.
        run(db,
            QStringLiteral("update kfdjxx set Ktdjxx_jzdh=:a2,Ktdjxx_ldsj=:a3,Ktdjxx_yfk=0 where ktdjxx_xh in ") + stays,
            {joined, bill.number, text(at)});
        // Rooms are found through their stays, so the rooms of the whole group change and not just
        // the main one.
        run(db, QStringLiteral("update ctxxkf set Ctxx_zt='5' where Ctxx_bh in (select ktdjxx_ctbh from kfdjxx "
                               "where ktdjxx_xh in ") + stays + u')',
            {joined});
        // Stays without a reservation hold a blank here; the trim test keeps them from matching a
        // Ydjlkf row whose own number is blank.
        run(db,
            QStringLiteral("update Ydjlkf set Ydjl_xfje=k.Ktdjxx_xfje from kfdjxx k where Ydjl_Bh=k.Ktdjxx_ydbh "
                           "and trim(k.Ktdjxx_ydbh)<>'' and k.ktdjxx_xh in ") + stays,
            {joined});
    });
    // Number, amounts and payment keys may already be set when a later step fails, so they are
    // cleared along with the rolled-back rows.
    if (!bill.ok) bill = BillKeys{};
    return bill;
}

} // namespace lume::test

// Work rows of a registration being edited.
#include "desk/checkin/registration.h"

#include <QSqlRecord>
#include <QVariant>

#include "hotel/catalogue/paymentmethods.h"
#include "hotel/customers/guestchoices.h"
#include "hotel/numbering/numbers.h"
#include "desk/checkin/bulkwrite.h"
#include "desk/checkin/workrows.h"
#include "desk/domain/worktables.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::checkin {

// Keeps a registration's rooms and guests as rows of kfzl_temp and cust_temp while it is edited,
// joined by the registration number. startNewRegistration writes the first room rows, priced from
// their room types. The loaders, the guest count and the deposit total query the tables afresh on
// each call, so they show what earlier edits stored. addGuest and updateGuest write an entry only
// after checkGuestEntry accepts it. Rows also carry the operator code, which clearWorkRows deletes
// by, while the other edits go by row key or registration number.
QString flag(bool yes) { return yes ? QStringLiteral("Y") : QStringLiteral("N"); }

Outcome rightOutcome(const CheckInContext& ctx, GuardedAction action)
{
    // An empty text means the right is held; otherwise the text itself becomes the message shown.
    const QString refusal = rightRefusal(ctx.account, action);
    return refusal.isEmpty() ? Outcome{} : Outcome::refuse(QStringLiteral("info"), refusal);
}

std::optional<Money> typedDeposit(const QString& text, Outcome* refusal)
{
    // Blank text is parsed as "0", so it gives a zero deposit and no refusal. The refusal is
    // written only when parsing fails.
    const std::optional<Money> deposit = typedAmount(text.trimmed().isEmpty() ? QStringLiteral("0") : text);
    if (!deposit)
        *refusal = Outcome::refuse(QStringLiteral("info"), QStringLiteral("请输入正确的预收押金！"),
                                   QStringLiteral("eyj"), QStringLiteral("系统提示"));
    return deposit;
}

QString newRegistrationNumber(const CheckInContext& ctx)
{
    // With operator code 01 the number is "BJ01" followed by the new id.
    return QStringLiteral("BJ") + ctx.operatorCode + NewId(ctx.db);
}

void clearWorkRows(const CheckInContext& ctx)
{
    // Rows are matched by operator, not by registration, so everything this operator has in work
    // goes at once.
    QSqlQuery q = newQuery(ctx.db);
    mustExec(q, QStringLiteral("delete from cust_temp where cust_user=:a1"), {ctx.operatorCode});
    mustExec(q, QStringLiteral("delete from kfzl_temp where kfzl_user=:a1"), {ctx.operatorCode});
}

RegistrationChoices registrationChoices(const QSqlDatabase& db)
{
    RegistrationChoices c;
    c.sources = hotel::customers::guestSources(db);
    c.idTypes = hotel::customers::idDocumentTypes(db);
    QSqlQuery q = newQuery(db);
    // The query object is reused for the staff below, so this result must be read to its end
    // first.
    mustOpen(q, QStringLiteral("select fkfs_mc from fkfs order by ") + hotel::catalogue::kPaymentMethodOrder);
    while (q.next()) c.paymentMethods << q.value(0).toString();
    mustOpen(q, QStringLiteral("select Ygxx_bh,Ygxx_xm from ygxx where Ygxx_kf=:a1 order by Ygxx_bh"),
             {QStringLiteral("Y")});
    while (q.next()) c.staff << StaffMember{q.value(0).toString(), q.value(1).toString()};
    return c;
}

StartedRegistration startNewRegistration(const CheckInContext& ctx, const QString& registrationNo,
                                         const BoardRoom& board, const QList<ArrivalRoom>& arrival)
{
    StartedRegistration out;
    QList<ArrivalRoom> rooms = arrival;
    // Must be decided before the board room is appended, because the list is never empty after
    // that.
    const bool fromBoard = rooms.isEmpty();
    if (fromBoard) rooms << ArrivalRoom{board.room, board.roomName, board.type, QString()};

    QSqlQuery q = newQuery(ctx.db);
    const QString id = NewId(ctx.db);
    const QDateTime now = Clock::now();
    for (int i = 0; i < rooms.size(); ++i) {
        const ArrivalRoom& a = rooms.at(i);
        // The left join keeps a room type whose plan code matches no qtjf row.
        mustOpen(q, QStringLiteral("select * from ctlxkf left join qtjf on ctlx_qtjf=qtjf_bh where Ctlx_bh=:a1"),
                 {a.type});
        if (!q.next()) continue;
        const QString typeName = fieldText(q, QStringLiteral("ctlx_mc"));
        // Each type found overwrites this, so the window gets the deposit of the last one, not a
        // sum.
        out.deposit = Money::fromVariant(q.value(q.record().indexOf(QStringLiteral("ctlx_yj"))));
        // Two qtjf rows with the same plan code would double the joined row, and the room then
        // gets no work row.
        if (q.size() != 1) continue;   // the type must be one row
        if (fromBoard) out.typeName = typeName;
        RoomRow r;
        // One id serves the whole batch, so the index keeps the keys apart: three arrival rooms
        // get id0, id1 and id2. A skipped room leaves a gap in the numbering.
        r.key = fromBoard ? id : id + QString::number(i);
        r.registrationNo = registrationNo;
        r.room = a.room;
        r.roomName = a.roomName;
        r.type = a.type;
        r.typeName = typeName;
        r.listPrice = Money::fromVariant(q.value(q.record().indexOf(QStringLiteral("ctlx_fj"))));
        // Starts undiscounted, in step with the default rate of "1"; applyPrices sets the price
        // for the guest type later.
        r.price = r.listPrice;
        r.planName = fieldText(q, QStringLiteral("qtjf_mc"));
        r.planCode = fieldText(q, QStringLiteral("ctlx_qtjf"));
        r.deposit = out.deposit;
        // Same time tomorrow, matching the row's default of one day.
        r.departure = now.addDays(1);
        r.owner = ctx.operatorCode;
        r.made = now;
        out.rooms << r;
    }
    StatementRunner run(q);
    // Rows are collected first and written in one call, so the returned list holds the same values
    // as the insert.
    run.insertRows(QStringLiteral("kfzl_temp"), roomColumns(out.rooms));
    return out;
}

QList<RoomRow> loadRooms(const QSqlDatabase& db, const QString& registrationNo)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from kfzl_temp where kfzl_khbh=:a1 ") + registrationRoomOrder(), {registrationNo});
    QList<RoomRow> out;
    while (q.next()) out << roomFrom(q);
    return out;
}

QList<GuestRow> loadGuests(const QSqlDatabase& db, const QString& registrationNo)
{
    QSqlQuery q = newQuery(db);
    // cust_bh settles the order of guests registered at the same moment, so the list does not
    // shuffle between loads.
    mustOpen(q, QStringLiteral("select * from cust_temp where cust_khbh=:a1 order by cust_djnow, cust_bh"),
             {registrationNo});
    QList<GuestRow> out;
    while (q.next()) out << guestFrom(q);
    return out;
}

int guestCountOf(const QSqlDatabase& db, const QString& registrationNo)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select count(*) from cust_temp where cust_khbh=:a1"), {registrationNo});
    return q.next() ? q.value(0).toInt() : 0;
}

Money depositTotal(const QSqlDatabase& db, const QString& registrationNo)
{
    QSqlQuery q = newQuery(db);
    // With no rooms left, sum still returns one row, holding null, so the null goes through
    // fromVariant and the fallback is not used.
    mustOpen(q, QStringLiteral("select sum(kfzl_ygyj)as yj from kfzl_temp where kfzl_khbh=:a1"), {registrationNo});
    return q.next() ? Money::fromVariant(q.value(0)) : Money();
}

void deleteRoom(const QSqlDatabase& db, const QString& roomKey)
{
    // Only the row goes; a caller showing the deposit has to read depositTotal again afterwards.
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("delete from kfzl_temp where kfzl_bh=:A1"), {roomKey});
}

// Each text is trimmed before it is measured, so surrounding spaces do not count towards the
// limit. The control name beside each limit is what gets the focus when that text is refused.
QList<TypedText> guestTexts(const GuestEntry& e)
{
    // the columns of cust, cust_temp and the stay's guest columns
    return {{QStringLiteral("宾客姓名"), e.name.trimmed(), 50, QStringLiteral("exm1"), TypedCharset::PersonName},
            {QStringLiteral("性别"), e.sex.trimmed(), 10, QStringLiteral("exb1")},
            {QStringLiteral("证件类型"), e.idType.trimmed(), 20, QStringLiteral("ezj1")},
            {QStringLiteral("证件编号"), e.idNumber.trimmed(), 50, QStringLiteral("ebh1")},
            {QStringLiteral("联系电话"), e.phone.trimmed(), 30, QStringLiteral("edh1")},
            {QStringLiteral("单位名称"), e.company.trimmed(), 100, QStringLiteral("edwmc1")},
            {QStringLiteral("联系地址"), e.address.trimmed(), 255, QStringLiteral("edz1")}};
}

Outcome checkGuestEntry(const GuestEntry& e)
{
    const QString caption = QStringLiteral("提示信息");
    // The first failure ends the check, so the user sees one message at a time. Lengths and
    // characters are looked at only once the three required fields are filled.
    if (e.idType.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("B"), QStringLiteral("证件类型不能为空!"), QStringLiteral("ezj1"),
                               caption);
    if (e.idNumber.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("B"), QStringLiteral("证件编号不能为空!"), QStringLiteral("ebh1"),
                               caption);
    if (e.name.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("B"), QStringLiteral("宾客姓名不能为空!"), QStringLiteral("exm1"),
                               caption);
    const TypedTextProblem p = checkTypedTexts(guestTexts(e));
    if (!p.ok()) return Outcome::refuse(QStringLiteral("B"), p.message, p.field, caption);
    return Outcome{};
}

GuestAdded addGuest(const CheckInContext& ctx, const QString& registrationNo, const GuestEntry& entry,
                    const QByteArray& photo)
{
    GuestAdded out;
    out.outcome = checkGuestEntry(entry);
    if (!out.outcome.ok) return out;
    QSqlQuery q = newQuery(ctx.db);
    if (!entry.idNumber.trimmed().isEmpty()) {
        // A match does not stop the guest from being added; the names are only handed back for the
        // caller to act on.
        mustOpen(q, QStringLiteral("select cust_xm from cust where cust_hmd=:a1 and cust_zjbh=:a2"),
                 {QStringLiteral("Y"), entry.idNumber.trimmed()});
        while (q.next()) out.blacklistedAs << q.value(0).toString();
    }
    GuestRow g;
    g.registrationNo = registrationNo;
    g.key = NewId(ctx.db);
    // The trimmed entry is stored, the same form in which the texts were checked.
    g.entry = trimmed(entry);
    g.photo = photo;
    g.owner = ctx.operatorCode;
    g.registered = Clock::now();
    StatementRunner run(q);
    run.insertRows(QStringLiteral("cust_temp"), guestColumns({g}));
    out.key = g.key;
    // Counted after the insert, so 1 means the new guest is the only one. A registration emptied
    // of guests therefore gets a main guest again with the next one added.
    if (guestCountOf(ctx.db, registrationNo) == 1) {
        setMainGuest(ctx.db, registrationNo, g.key);
        out.becameMain = true;
    }
    return out;
}

Outcome updateGuest(const QSqlDatabase& db, const QString& guestKey, const GuestEntry& entry, const QByteArray& photo)
{
    Outcome o = checkGuestEntry(entry);
    if (!o.ok) return o;
    const GuestEntry e = trimmed(entry);
    QSqlQuery q = newQuery(db);
    // Owner, registration time and main flag are not in the list, so an edited guest keeps its
    // place in loadGuests and its role.
    mustExec(q,
             QStringLiteral("update cust_temp set cust_xm=:a1,cust_xb=:a2,cust_zj=:a3,cust_zjbh=:a4,cust_dwmc=:a5,"
                            "cust_lxdh=:a6,cust_dz=:a7 where cust_bh=:a8"),
             {e.name, e.sex, e.idType, e.idNumber, e.company, e.phone, e.address, guestKey});
    // Null and empty differ here: a null array leaves the stored photo alone, while an empty one
    // that is not null still runs the update.
    if (!photo.isNull()) {
        q.prepare(QStringLiteral("update cust_temp set cust_zp=:p where cust_bh=:k"));
        q.bindValue(QStringLiteral(":p"), photo);
        q.bindValue(QStringLiteral(":k"), guestKey);
        // exec reports failure only through its return value, so it is turned into an exception
        // here.
        if (!q.exec()) throw DbError(QStringLiteral("photo not stored"));
    }
    return o;
}

void deleteGuest(const QSqlDatabase& db, const QString& guestKey)
{
    // The cust_main flags of the remaining guests stay as they are.
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("delete from cust_temp where cust_bh=:A1"), {guestKey});
}

void setMainGuest(const QSqlDatabase& db, const QString& registrationNo, const QString& guestKey)
{
    // One statement sets the new flag and clears the old one, so there is no moment with two main
    // guests. The key must belong to this registration, or all its guests end up with 'N'.
    QSqlQuery q = newQuery(db);
    // Only this registration's guests: other operators' rows stay as they are.
    mustExec(q,
             QStringLiteral("update cust_temp set cust_main=case when cust_bh=:a1 then 'Y' else 'N' end "
                            "where cust_khbh=:a2"),
             {guestKey, registrationNo});
}

} // namespace lume::desk::checkin

// Writing a booking and its customer in one transaction.
#include "reservations/bookings/bookingwrite.h"

#include <QSqlQuery>
#include <algorithm>

#include "foundation/base/clock.h"
#include "foundation/base/typedtext.h"
#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/textarray.h"
#include "foundation/db/resultrows.h"
#include "hotel/customers/customers.h"
#include "hotel/edits/references.h"
#include "hotel/numbering/numbers.h"
#include "reservations/domain/slots.h"

namespace lume::reservations {

namespace {

// Checks a booking draft, writes it as one reservation row per room together with its customer,
// and loads it back for editing. saveBooking refuses bad input before it opens the transaction;
// inside, it locks the rooms, tests that they are free, compares the booking's rows with those the
// window loaded, settles the customer and only then writes. loadBooking supplies that comparison
// list, so a draft for a change has to start from it. Rows of rooms that stay are updated under
// their old keys, new rooms are inserted and dropped ones deleted.
const QString kDate = QStringLiteral("yyyy-MM-dd");

QString roomArray(const QList<BookingRoom>& rooms)
{
    QStringList codes;
    for (const BookingRoom& r : rooms) codes << r.room;
    return textArrayLiteral(codes);
}

// Sorting comes first because std::unique removes only neighbouring duplicates. One entry per room
// matters later: saveBooking compares this list's size with the number of room rows it locked, so
// A1, A1, A2 left as three entries would look like a missing room.
QList<BookingRoom> sortedRooms(QList<BookingRoom> rooms)
{
    std::sort(rooms.begin(), rooms.end(), [](const BookingRoom& a, const BookingRoom& b) { return a.room < b.room; });
    rooms.erase(std::unique(rooms.begin(), rooms.end(),
                            [](const BookingRoom& a, const BookingRoom& b) { return a.room == b.room; }),
                rooms.end());
    return rooms;
}

SaveOutcome refused(const QString& message, DraftField focus = DraftField::None)
{
    SaveOutcome o;
    o.result = SaveOutcome::Refused;
    o.message = message;
    o.focus = focus;
    return o;
}

// The columns of a reservation row that a save writes (all but the key, the
// registration time and the amount the desk's settlement writes).
const QStringList kRowColumns = {
    QStringLiteral("Ydjl_ctlxid"), QStringLiteral("Ydjl_ctlxmc"), QStringLiteral("Ydjl_ctid"),
    QStringLiteral("Ydjl_ctmc"),   QStringLiteral("Ydjl_ctzt"),   QStringLiteral("Ydjl_SdDate"),
    QStringLiteral("Ydjl_sd"),     QStringLiteral("Ydjl_Ydrq"),   QStringLiteral("Ydjl_Ydsj"),
    QStringLiteral("Ydjl_Ycsj"),   QStringLiteral("Ydjl_khbh"),   QStringLiteral("Ydjl_khmc"),
    QStringLiteral("Ydjl_dh"),     QStringLiteral("Ydjl_xb"),     QStringLiteral("Ydjl_yj"),
    QStringLiteral("Ydjl_rs"),     QStringLiteral("Ydjl_bz"),     QStringLiteral("Ydjl_updrq"),
    QStringLiteral("Ydjl_PydBh"),  QStringLiteral("Ydjl_YNydcp"), QStringLiteral("Ydjl_yxr"),
    QStringLiteral("Ydjl_fdbs"),   QStringLiteral("Ydjl_gzzd"),   QStringLiteral("Ydjl_czy"),
};

// The three columns a later update must not touch come first, followed by kRowColumns. Callers
// have to pass their values in that same order: key, registration time, amount, then the shared
// list.
QString insertRowSql()
{
    QStringList names = {QStringLiteral("Ydjl_Bh"), QStringLiteral("Ydjl_djrq"), QStringLiteral("Ydjl_xfje")};
    names += kRowColumns;
    QStringList params;
    for (int i = 1; i <= names.size(); ++i) params << QStringLiteral(":a%1").arg(i);
    return QStringLiteral("insert into Ydjlkf(") + names.join(u',') + QStringLiteral(") values(") + params.join(u',') + u')';
}

// A booking's rows as a save compares them, in key order.
QString rowStatesSql()
{
    // The change time is turned into text to the second, and a null into an empty string, so that
    // two readings can be compared as plain strings. Loading and saving must both use this query,
    // or unchanged rows would seem changed.
    return QStringLiteral("select Ydjl_Bh, Ydjl_ctid, cast(Ydjl_ctzt as text), "
                          "coalesce(to_char(Ydjl_updrq,'YYYY-MM-DD HH24:MI:SS'),'') from Ydjlkf where Ydjl_PydBh=:a1 "
                          "order by Ydjl_Bh");
}

// Fills LoadedBookingRow by position, so the select list of rowStatesSql and the struct's members
// must keep the same order.
QList<LoadedBookingRow> rowStates(QSqlQuery& q)
{
    QList<LoadedBookingRow> rows;
    while (q.next())
        rows << LoadedBookingRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString()};
    return rows;
}

// Numbers the columns from :a1 in list order, and the key takes the next number after the last
// column. The caller therefore appends the key to the same value list that an insert uses.
QString updateRowSql()
{
    QStringList sets;
    for (int i = 0; i < kRowColumns.size(); ++i) sets << kRowColumns[i] + QStringLiteral("=:a%1").arg(i + 1);
    return QStringLiteral("update Ydjlkf set ") + sets.join(u',') + QStringLiteral(" where Ydjl_Bh=:a%1").arg(kRowColumns.size() + 1);
}

} // namespace

QString unavailableRoomsText(const QList<BookingRoom>& taken)
{
    // The text has to begin with kNotBookable: saveBooking looks for that start to decide whether
    // to send the focus to the rooms.
    QString text = kNotBookable + u'\n';
    for (const BookingRoom& r : taken) text += u'(' + r.room + u' ' + r.name + QStringLiteral(")  ");
    return text;
}

QList<BookingRoom> takenRooms(const RunValues& run, const QList<BookingRoom>& rooms, const QDate& slotDate,
                              const QString& slotCode, const QString& ownBooking)
{
    // Only state 1 holds a room. "is distinct from" also counts rows whose booking number is null,
    // which a plain <> would pass over. The answer is only firm while the caller holds the locks
    // on these rooms; otherwise another station can book one right after the query.
    const ResultRows r = readRows(run.db,
                                  QStringLiteral("select distinct Ydjl_ctid from Ydjlkf where Ydjl_SdDate=:a1 and Ydjl_sd=:a2 "
                                                 "and Ydjl_ctzt=1 and Ydjl_PydBh is distinct from :a3 "
                                                 "and Ydjl_ctid = any(cast(:a4 as text[])) order by Ydjl_ctid"),
                                  {slotDate.toString(kDate), slotCode, ownBooking, roomArray(rooms)});
    QList<BookingRoom> taken;
    for (int i = 0; i < r.size(); ++i) {
        const QString room = r.text(i, QStringLiteral("ydjl_ctid"));
        // Goes back to the caller's entries, since the query returns only codes while the message
        // needs the names too.
        for (const BookingRoom& b : rooms)
            if (b.room == room) taken << b;
    }
    return taken;
}

std::optional<CustomerMatch> customerByPhone(const RunValues& run, const QString& phone)
{
    try {
        const ResultRows r = readRows(run.db, QStringLiteral("select cust_bh,cust_xm,cust_xb from cust where cust_lxdh=:a1"),
                                      {phone.trimmed()});
        // A number shared by several customers gives no match, the same as an unknown one, because
        // nothing here could tell which of them is meant.
        if (r.size() != 1) return std::nullopt;
        return CustomerMatch{r.text(0, QStringLiteral("cust_bh")), r.text(0, QStringLiteral("cust_xm")),
                             r.text(0, QStringLiteral("cust_xb"))};
    } catch (const DbError&) {
        // A database error also counts as no match, so a caller cannot tell it from an unknown
        // number.
        return std::nullopt;
    }
}

SaveOutcome saveBooking(const RunValues& run, const BookingDraft& draft, const BeforeCommit& beforeCommit)
{
    // The right needed depends on the booking number: without one this is an addition, with one a
    // change.
    if (!run.granted(draft.bookingNo.trimmed().isEmpty() ? BookingRight::Add : BookingRight::Modify))
        return refused(kNoRight);
    const QString name = draft.name.trimmed();
    const QString phone = draft.phone.trimmed();
    if (name.isEmpty()) return refused(QStringLiteral("请输入客户姓名"), DraftField::Name);
    if (phone.isEmpty()) return refused(QStringLiteral("请输入联系电话"), DraftField::Phone);
    // held to the columns they are written to (the customer's name to cust's)
    const TypedTextProblem typed =
        checkTypedTexts({{QStringLiteral("客户姓名"), name, 50, QStringLiteral("Name"), TypedCharset::PersonName},
                         {QStringLiteral("联系电话"), phone, 30, QStringLiteral("Phone")},
                         {QStringLiteral("营销员工"), draft.salesStaff.trimmed(), 50, QStringLiteral("SalesStaff")},
                         {QStringLiteral("备注信息"), draft.remark.trimmed(), 255, QStringLiteral("Remark")}});
    // The tags given to the check above come back in typed.field and are mapped to the box to
    // focus. Remark is the remaining case, so a further text added to the check needs its own
    // branch here.
    if (!typed.ok())
        return refused(typed.message, typed.field == u"Name"         ? DraftField::Name
                                      : typed.field == u"Phone"      ? DraftField::Phone
                                      : typed.field == u"SalesStaff" ? DraftField::SalesStaff
                                                                     : DraftField::Remark);
    const auto time = timeOfDay(draft.time);
    if (!time || !draft.date.isValid()) return refused(QStringLiteral("请输入正确的预抵时间"), DraftField::Time);
    const QDateTime now = Clock::now();
    if (draft.date < now.date()) return refused(QStringLiteral("预抵日期已过,不能进行预订"), DraftField::Date);
    // An arrival at the present minute is refused as well: at 18:00:20 a typed 18:00 is already
    // past. A later date skips this test.
    if (draft.date == now.date() && now.time() >= *time)
        return refused(QStringLiteral("预抵时间已过,不能进行预订"), DraftField::Time);
    const QList<BookingRoom> rooms = sortedRooms(draft.rooms);
    if (rooms.isEmpty()) return refused(QStringLiteral("请增加要预订的房间"), DraftField::Rooms);

    int hold = 0, days = 1;
    Money deposit;
    // Each number through the one parser, held to its column (the minutes
    // and days are integers), its field named when refused.
    if (const TypedTextProblem p = checkTypedAmount(
            TypedAmount{QStringLiteral("预订押金"), draft.deposit, QStringLiteral("EdtYdyj"), false, true, 2}, &deposit);
        !p.ok())
        return refused(p.message, DraftField::Deposit);
    // Returns the refusal message, empty when the number is fine. Blank text leaves *out as it
    // was, which is how an empty box ends up as 0 minutes or 1 day. Nine digits at most keep the
    // value, up to 999999999, within an int for the cast.
    const auto whole = [](const QString& caption, const QString& text, int* out) {
        TypedAmount typed{caption, text, QString(), false, true, 0};
        typed.integerDigits = 9;
        int64_t n = 0;
        const TypedTextProblem p = checkTypedAmount(typed, &n);
        if (p.ok() && !text.trimmed().isEmpty()) *out = int(n);
        return p.message;
    };
    if (const QString bad = whole(QStringLiteral("保留时长"), draft.hold, &hold); !bad.isEmpty())
        return refused(bad, DraftField::Hold);
    if (const QString bad = whole(QStringLiteral("预住天数"), draft.days, &days); !bad.isEmpty())
        return refused(bad, DraftField::Days);
    if (hold < 0) return refused(kBadHold, DraftField::Hold);
    if (days < 0) return refused(kBadDays, DraftField::Days);

    // The slot carries its own date and code, stored apart from the typed arrival date and time.
    // Availability is judged by the slot, so two bookings with different times in the same slot
    // compete for a room.
    const auto slot = bookingSlot(run.db, draft.date, draft.time);
    if (!slot) {
        // the periods could not be read: a lost server says so plainly
        SaveOutcome failed = refused(kSaveFailed);
        if (connectionLost(run.db)) {
            failed.result = SaveOutcome::Failed;
            failed.message = kServerUnreachable;
        }
        return failed;
    }

    SaveOutcome out;
    // Working copies: the transaction may assign new numbers to them, and they reach the result
    // only after a commit.
    QString bookingNo = draft.bookingNo;
    QString customerNo = draft.customerNo;
    QString refusal;
    const WriteOutcome w = runInOneTransaction(
        run.db, "saving a booking",
        [&](QSqlQuery& q) {
            // The rooms first, in room order: a second station booking one of
            // them waits here and then sees this booking.
            mustOpen(q, QStringLiteral("select Ctxx_bh from ctxxkf where Ctxx_bh = any(cast(:a1 as text[])) "
                                       "order by Ctxx_bh for update"),
                     {roomArray(rooms)});
            // Fewer locked rows than rooms asked for means that a room was deleted since it was
            // picked. This relies on the list holding no duplicates.
            if (q.size() != rooms.size()) {
                refusal = QStringLiteral("所选房间已不存在，请重新选择房间");
                return false;
            }
            // A new booking gets its number before the availability test, which leaves out rows
            // bearing that number; a fresh one leaves out none.
            if (bookingNo.isEmpty()) bookingNo = NewId(run.db);
            const QList<BookingRoom> taken = takenRooms(run, rooms, slot->date, slot->code, bookingNo);
            if (!taken.isEmpty()) {
                refusal = unavailableRoomsText(taken);
                return false;
            }
            // The booking's own rows, which keep their keys.
            QHash<QString, QString> keyOfRoom;
            if (draft.modify) {
                // Locking the booking's rows keeps the desk and other stations from changing them
                // between the comparison below and the update.
                mustOpen(q, rowStatesSql() + QStringLiteral(" for update"), {bookingNo});
                if (q.size() == 0) {
                    refusal = QStringLiteral("此预订已被删除，请刷新后重新操作");
                    return false;
                }
                const QList<LoadedBookingRow> current = rowStates(q);
                // A row the desk checked in, or another station changed, since
                // the window loaded the booking: writing the window's rows
                // back would undo that.
                QList<LoadedBookingRow> loaded = draft.loaded;
                // The lists are compared element by element, so the loaded rows are put in key
                // order to match the query's.
                std::sort(loaded.begin(), loaded.end(),
                          [](const LoadedBookingRow& a, const LoadedBookingRow& b) { return a.key < b.key; });
                if (current != loaded) {
                    refusal = kBookingChanged;
                    return false;
                }
                // Maps each room to its existing key. A room found here is updated in place
                // further down, and a key whose room is no longer in the draft marks a row to
                // delete.
                for (const LoadedBookingRow& row : current)
                    if (!keyOfRoom.contains(row.room)) keyOfRoom.insert(row.room, row.key);
            }
            // One stamp for the whole save, so all rows written by it carry the same change time.
            const QString stamp = dateTimeText(Clock::now());
            // The customer named so far keeps the booking only while the phone
            // is still his: a corrected phone names the customer who has it.
            bool otherCustomer = false;
            if (!customerNo.isEmpty()) {
                mustOpen(q, QStringLiteral("select cust_lxdh from cust where cust_bh=:a1 for share"), {customerNo});
                const bool found = q.next();
                const bool samePhone = found && q.value(0).toString().trimmed() == phone;
                // For a new booking, a customer who has been deleted or has another phone is
                // dropped here and looked up by phone below.
                if (!draft.modify && !samePhone) {
                    customerNo.clear();
                } else if (draft.modify && found && !samePhone) {
                    // A changed booking's customer whose number was corrected
                    // keeps the booking, unless the number is another's.
                    mustOpen(q, QStringLiteral("select cust_bh from cust where cust_lxdh=:a1 for share"), {phone});
                    if (q.size() == 1 && q.next()) {
                        customerNo = q.value(0).toString();
                        // Marks that the booking moved to the customer who owns the number. The
                        // update further down is then skipped; it would otherwise put the typed
                        // name and sex over that customer's record.
                        otherCustomer = true;
                    }
                }
            }
            if (!draft.modify) {
                // The customer is locked before the booking names it: a
                // deletion waits and then sees the booking. One deleted
                // meanwhile is looked up by phone again, or added anew.
                if (!customerNo.isEmpty() && !hotel::customers::lockForNaming(q, customerNo)) customerNo.clear();
                // Exactly one holder of the phone is taken, and none leads to a new customer. With
                // several, the number stays empty and the booking carries only the typed name and
                // phone.
                if (customerNo.isEmpty()) {
                    mustOpen(q, QStringLiteral("select cust_bh from cust where cust_lxdh=:a1 for share"), {phone});
                    if (q.size() == 1 && q.next()) customerNo = q.value(0).toString();
                    else if (q.size() == 0) {
                        customerNo = NewId(run.db);
                        mustExec(q,
                                 QStringLiteral("insert into cust (cust_khbh,cust_bh,cust_xm,cust_xb,cust_zj,cust_zjbh,cust_dwmc,"
                                                "cust_lxdh,cust_dz,cust_zp,cust_lx,cust_user,cust_djnow,cust_hmd) values "
                                                "('',:a1,:a2,:a3,'','','',:a4,'',null,'Y',:a5,:a6,'N')"),
                                 {customerNo, name, draft.sex, phone, run.operatorCode, stamp});
                    }
                }
            } else if (!customerNo.isEmpty() && !otherCustomer) {
                // Reached only for a change that keeps its customer: corrections to name, phone
                // and sex are carried over to the customer's record too.
                mustExec(q, QStringLiteral("update cust set cust_xm=:a1,cust_lxdh=:a2,cust_xb=:a3 where cust_bh=:a4"),
                         {name, phone, draft.sex, customerNo});
            }
            // Types' names, read once.
            QHash<QString, QString> typeNames;
            // A type code not found in this map gives an empty type name on the row.
            mustOpen(q, QStringLiteral("select Ctlx_bh,Ctlx_mc from ctlxkf"));
            while (q.next()) typeNames.insert(q.value(0).toString(), q.value(1).toString());

            bool first = true;
            QStringList kept;
            for (const BookingRoom& room : rooms) {
                // The order must match kRowColumns entry for entry, because both statements bind
                // by position. Adding, removing or moving a column means changing both lists
                // together.
                const QStringList values = {room.typeCode,
                                            typeNames.value(room.typeCode),
                                            room.room,
                                            room.name,
                                            QStringLiteral("1"),
                                            slot->date.toString(kDate),
                                            slot->code,
                                            draft.date.toString(kDate),
                                            time->toString(QStringLiteral("HH:mm")),
                                            QString::number(hold),
                                            customerNo,
                                            name,
                                            phone,
                                            draft.sex,
                                            first ? deposit.toString() : QStringLiteral("0"),
                                            QString::number(days),
                                            draft.remark.trimmed(),
                                            stamp,
                                            bookingNo,
                                            QStringLiteral("0"),
                                            draft.salesStaff.trimmed(),
                                            QString(),
                                            run.businessPoint,
                                            run.operatorCode};
                // Only the first room in code order carries the deposit. With 200 for rooms A1 and
                // A2, the rows get 200 and 0, and loadBooking's total gives 200 again; the full
                // sum on every row would come back as 400.
                first = false;
                const QString key = keyOfRoom.value(room.room);
                if (!key.isEmpty()) {
                    mustExec(q, updateRowSql(), values + QStringList{key});
                    kept << key;
                } else {
                    // Starts with the three values that only an insert writes: a new key, the
                    // registration time and a zero amount.
                    mustExec(q, insertRowSql(), QStringList{NewId(run.db), stamp, QStringLiteral("0")} + values);
                }
            }
            // Rooms taken off the booking.
            for (auto it = keyOfRoom.cbegin(); it != keyOfRoom.cend(); ++it)
                if (!kept.contains(it.value()))
                    mustExec(q, QStringLiteral("delete from Ydjlkf where Ydjl_Bh=:a1"), {it.value()});
            // every room, type, slot and guest the booking names stays until the
            // commit: the settings program cannot delete the slot under it
            refusal = hotel::edits::namedRowGone(q, QStringLiteral("Ydjlkf"), QStringLiteral("Ydjl_PydBh"), bookingNo,
                                                 {{QStringLiteral("ydjl_sd"), QString(), kSlotGone}});
            // Any text in refusal turns the save down even though the rows are already written,
            // which is why this check has to stay inside the transaction.
            return refusal.isEmpty();
        },
        beforeCommit);
    if (w.ok()) {
        out.result = SaveOutcome::Saved;
        out.bookingNo = bookingNo;
        out.customerNo = customerNo;
        return out;
    }
    // Only the message about taken rooms moves the focus to the room list; the other refusals from
    // inside the transaction leave it unset.
    if (w.result == WriteOutcome::Refused) return refused(refusal, refusal.startsWith(kNotBookable) ? DraftField::Rooms : DraftField::None);
    out.result = SaveOutcome::Failed;
    out.message = shownFailure(w.error, kSaveFailed);
    return out;
}

// Gives nothing both for a booking without rows and for a database error. The common fields are
// read from the first row, since a save writes them alike to all rows; only the deposit and the
// rooms need the whole set.
std::optional<BookingDraft> loadBooking(const RunValues& run, const QString& bookingNo)
{
    try {
        const ResultRows r = readRows(run.db, QStringLiteral("select * from Ydjlkf where Ydjl_PydBh=:a1 order by Ydjl_ctid, Ydjl_Bh"),
                                      {bookingNo});
        if (r.isEmpty()) return std::nullopt;
        BookingDraft d;
        d.modify = true;
        d.bookingNo = bookingNo;
        d.customerNo = r.text(0, QStringLiteral("ydjl_khbh"));
        d.phone = r.text(0, QStringLiteral("ydjl_dh"));
        d.name = r.text(0, QStringLiteral("ydjl_khmc"));
        // Anything other than 男, an empty value included, loads as 女, so the draft has one of the
        // two in every case.
        d.sex = r.text(0, QStringLiteral("ydjl_xb")) == QLatin1String("男") ? QStringLiteral("男") : QStringLiteral("女");
        d.date = r.value(0, QStringLiteral("ydjl_ydrq")).toDate();
        d.time = r.text(0, QStringLiteral("ydjl_ydsj")).trimmed();
        d.hold = r.text(0, QStringLiteral("ydjl_ycsj"));
        d.days = r.text(0, QStringLiteral("ydjl_rs"));
        // the deposit stands on one row of the booking
        d.deposit = r.total(QStringLiteral("ydjl_yj")).toString();
        d.salesStaff = r.text(0, QStringLiteral("ydjl_yxr"));
        d.remark = r.text(0, QStringLiteral("ydjl_bz"));
        for (int i = 0; i < r.size(); ++i) {
            const BookingRoom room{r.text(i, QStringLiteral("ydjl_ctid")), r.text(i, QStringLiteral("ydjl_ctmc")),
                                   r.text(i, QStringLiteral("ydjl_ctlxid"))};
            // Two rows for the same room give a single entry in the draft.
            if (!d.rooms.contains(room)) d.rooms << room;
        }
        QSqlQuery q = newQuery(run.db);
        mustOpen(q, rowStatesSql(), {bookingNo});
        // Remembers key, room, state and change time of each row; saveBooking refuses the change
        // when these no longer match the table.
        d.loaded = rowStates(q);
        return d;
    } catch (const DbError&) {
        return std::nullopt;
    }
}

} // namespace lume::reservations

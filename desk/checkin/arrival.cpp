// Pickers and the reserved-guest arrival.
#include "desk/checkin/arrival.h"

#include <QSet>
#include <QSqlRecord>
#include <QVariant>

#include "desk/checkin/workrows.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "hotel/customers/customers.h"

namespace lume::desk::checkin {

// Runs the check-in's searches and carries a booking over into a new registration. For an arrival,
// bookingOfSlot loads the booked rooms, decideArrival compares them with the current room states,
// and fieldsFromBooking fills the registration from the booking and the rooms decided on. The
// functions share no state beyond the database, and they catch no failures, so a failed query
// reaches the caller.
QList<GuestRow> searchGuestHistory(const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& sex,
                                   const QString& keyword)
{
    using namespace hotel::customers;
    const ResultRows rows = findCustomers(db, CustomerFilter{DayRange::days(from, to), Listed::Everyone, sex, keyword});
    QList<GuestRow> out;
    for (int i = 0; i < rows.size(); ++i) out << guestFrom(rows, i);
    return out;
}

QList<MemberListRow> searchMembers(const QSqlDatabase& db, const QString& number)
{
    // Text that fails this test gives an empty list without a query.
    if (!searchableText(number)) return {};
    // The join drops members whose level has no row in hyjb. Its where clause is always there, so
    // the number condition can be added with a plain `and`.
    QString sql = QStringLiteral("select * from hy,hyjb where (hy_jbbh=hyjb_bh) ");
    QStringList params;
    if (!number.trimmed().isEmpty()) {
        // Case is ignored but the whole number must match: a12 finds A12 and not A123.
        sql += QStringLiteral("and upper(hy_bh)=upper(:a1)");
        params << number.trimmed();
    }
    sql += QStringLiteral(" order by hy_bh");
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql, params);
    QList<MemberListRow> out;
    while (q.next()) {
        auto t = [&](const char* c) { return fieldText(q, QString::fromLatin1(c)); };
        out << MemberListRow{t("hy_bh"),   t("hy_mc"),   t("hy_xb"),   t("hy_lx"), t("hy_jb"),
                             t("hy_zt"),   t("hy_zjlx"), t("hy_zjbh"), t("hy_sj"), t("hy_dz"),
                             t("hy_xfcs").toInt(), t("hy_gw")};
    }
    return out;
}

QList<UnitListRow> searchUnits(const QSqlDatabase& db, const QString& text)
{
    // The left join keeps units whose type has no row in dwlx.
    QString sql = QStringLiteral("select * from xydw left join dwlx on Xydw_dwlxbh=dwlx_bh");
    QStringList params;
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        sql += QStringLiteral(
            " where (Xydw_bh ilike :a1 or Xydw_dwmc ilike :a2  or Xydw_lxr ilike :a3 or Xydw_tel ilike :a4 "
            " or Xydw_mobile ilike :a5)");
        // Each of the five placeholders needs its own copy of the pattern. Typing ab binds %ab%,
        // and a % or _ in the text acts as a wildcard too. Blank text adds no condition and lists
        // every unit.
        for (int i = 0; i < 5; ++i) params << u'%' + t + u'%';
    }
    sql += QStringLiteral(" order by Xydw_begindate desc,Xydw_bh");
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql, params);
    QList<UnitListRow> out;
    while (q.next()) {
        auto f = [&](const char* c) { return fieldText(q, QString::fromLatin1(c)); };
        auto d = [&](const char* c) { return q.value(q.record().indexOf(QString::fromLatin1(c))).toDate(); };
        out << UnitListRow{f("xydw_bh"), f("xydw_dwlxmc"), f("xydw_dwmc"), f("xydw_zt"), f("xydw_lxr"), f("xydw_tel"),
                           d("xydw_begindate"), d("xydw_enddate")};
    }
    return out;
}

QList<PayerStay> staysOfPayer(const QSqlDatabase& db, const QString& payerCode)
{
    QSqlQuery q = newQuery(db);
    // The second sort column gives stays with the same check-in time a settled order. The values
    // below are read by position, so they must follow the select list.
    mustOpen(q,
             QStringLiteral("select Ktdjxx_jdsj,ktdjxx_ctbh,ktdjxx_dzfj,Ktdjxx_zkbl,Ktdjxx_ldsj,Ktdjxx_mrf,"
                            "Ktdjxx_bmf from kfdjxx where ktdjxx_hybh=:a1 order by Ktdjxx_jdsj desc,ktdjxx_xh"),
             {payerCode});
    QList<PayerStay> out;
    while (q.next())
        out << PayerStay{q.value(0).toDateTime(), q.value(1).toString(), Money::fromVariant(q.value(2)),
                         q.value(3).toString(), q.value(4).toDateTime(), q.value(5).toString(),
                         q.value(6).toString()};
    return out;
}

QList<BookingRow> bookingOfSlot(const QSqlDatabase& db, const QString& bookingNo, const QString& slotDate,
                                const QString& slot)
{
    QSqlQuery q = newQuery(db);
    // The order matters for the loop below: sorting by reservation within a room decides which of
    // its rows is kept.
    mustOpen(q,
             QStringLiteral("select * from Ydjlkf where Ydjl_PydBh=:a1 and Ydjl_SdDate=:a2 and Ydjl_sd=:a3 "
                            "and Ydjl_ctzt=:a4 order by Ydjl_ctid, Ydjl_Bh"),
             {bookingNo, slotDate, slot, QStringLiteral("1")});
    QList<BookingRow> out;
    QSet<QString> seen;
    while (q.next()) {
        auto t = [&](const char* c) { return fieldText(q, QString::fromLatin1(c)); };
        const QString room = t("ydjl_ctid");
        // Keeps the first row of each room. If reservations R1 and R2 both hold room 301, only R1
        // is returned.
        if (seen.contains(room)) continue;
        seen.insert(room);
        out << BookingRow{t("ydjl_bh"), room, t("ydjl_ctmc"), t("ydjl_ctlxid"), t("ydjl_ctlxmc"), t("ydjl_khmc"),
                          t("ydjl_dh"), t("ydjl_xb"), t("ydjl_yxr"), t("ydjl_bz"),
                          Money::fromVariant(q.value(q.record().indexOf(QStringLiteral("ydjl_yj"))))};
    }
    return out;
}

ArrivalDecision decideArrival(const QSqlDatabase& db, const QList<BookingRow>& booking, bool notBookingGuest,
                              const QList<ArrivalRoom>& previous)
{
    ArrivalDecision d;
    // Set before any check, so each early return still hands back the rooms held so far.
    d.rooms = previous;
    if (notBookingGuest) {
        d.proceed = true;
        return d;
    }
    QList<ArrivalRoom> taken;
    QSqlQuery q = newQuery(db);
    for (const BookingRow& b : booking) {
        mustOpen(q, QStringLiteral("select Ctxx_bh,Ctxx_zt from ctxxkf where Ctxx_bh=:a1"), {b.room});
        // The state is read afresh because it may have changed since the booking was loaded. A
        // room missing from ctxxkf counts as not reserved.
        const bool reserved = q.next() && q.value(1).toString().trimmed() == u"3";
        if (!reserved) {
            d.outcome =
                Outcome::refuse(QStringLiteral("info"), QStringLiteral("【") + b.room + QStringLiteral("】非预订状态"),
                                QString(), QStringLiteral("提示"));
            // Rooms accepted before the failing one replace `previous`. With 301, 302 and 303
            // booked and 302 failing, the result holds 301 alone and `proceed` stays false; if 301
            // itself fails, `previous` is kept.
            if (!taken.isEmpty()) d.rooms = taken;
            return d;
        }
        taken << ArrivalRoom{b.room, b.roomName, b.type, b.reservation};
    }
    // An empty booking passes the loop untouched and goes on with no rooms, even if `previous`
    // held some.
    d.rooms = taken;
    d.proceed = true;
    return d;
}

RegistrationFields fieldsFromBooking(const QList<BookingRow>& booking, const QList<ArrivalRoom>& rooms)
{
    RegistrationFields f;
    f.arrival = rooms;
    // Without a booking, only the rooms are filled in.
    if (booking.isEmpty()) return f;
    // The guest's details and the remark come from the first row alone; those on later rows are
    // not used.
    const BookingRow& b = booking.first();
    f.mainGuest.name = b.customer;
    f.mainGuest.phone = b.phone;
    // A blank sex leaves the default of the main guest in place.
    if (!b.sex.trimmed().isEmpty()) f.mainGuest.sex = b.sex.trimmed();
    f.remark = b.remark;
    return f;
}

} // namespace lume::desk::checkin

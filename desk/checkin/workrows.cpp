// Row layouts of the registration's rooms and guests.
#include "desk/checkin/workrows.h"

#include <QSqlRecord>
#include <QVariant>

namespace lume::desk::checkin {

namespace {

// A column the statement did not select reads as null.
QVariant value(const QSqlQuery& q, const char* column)
{
    // Columns are found by name, so a statement may select them in any order.
    const int i = q.record().indexOf(QLatin1String(column));
    return i < 0 ? QVariant() : q.value(i);
}
// A null or unselected column comes out as an empty string here, so callers of text cannot tell
// the two apart.
QString text(const QSqlQuery& q, const char* column) { return value(q, column).toString(); }
// Only "Y" counts as yes. Trimming lets a padded "Y " pass, while "y", "N" and null are all false.
bool yes(const QSqlQuery& q, const char* column) { return text(q, column).trimmed() == u"Y"; }
QString moneyText(Money m) { return m.toString(); }

// One row of rows read before, read like a query's current row.
struct ReadRow {
    // A reference, not a copy: the rows must outlive the ReadRow. guestFrom keeps to this by using
    // it only within one call.
    const ResultRows& rows;
    int row;
};
// These overloads carry the same names as those for QSqlQuery, which is what lets guestOf serve
// both kinds of row.
QVariant value(const ReadRow& r, const char* column) { return r.rows.value(r.row, QLatin1String(column)); }
QString text(const ReadRow& r, const char* column) { return value(r, column).toString(); }
bool yes(const ReadRow& r, const char* column) { return text(r, column).trimmed() == u"Y"; }

// Holds the single mapping from cust columns to GuestRow, for a live query and for rows already
// read. A new field belongs here and in guestColumns, or it is lost on the way in or out.
template <class Row>
GuestRow guestOf(const Row& q)
{
    GuestRow g;
    g.registrationNo = text(q, "cust_khbh");
    g.key = text(q, "cust_bh");
    g.entry.name = text(q, "cust_xm");
    g.entry.sex = text(q, "cust_xb");
    g.entry.idType = text(q, "cust_zj");
    g.entry.idNumber = text(q, "cust_zjbh");
    g.entry.company = text(q, "cust_dwmc");
    g.entry.phone = text(q, "cust_lxdh");
    g.entry.address = text(q, "cust_dz");
    g.photo = value(q, "cust_zp").toByteArray();
    g.owner = text(q, "cust_user");
    g.registered = value(q, "cust_djnow").toDateTime();
    g.blacklisted = yes(q, "cust_hmd");
    g.main = yes(q, "cust_main");
    g.remark = text(q, "cust_bz");
    return g;
}

} // namespace

// Reads the query's current row, so the caller must have moved it onto a record first. Columns are
// named here again, apart from roomColumns, and the two lists have to be kept in step.
RoomRow roomFrom(const QSqlQuery& q)
{
    RoomRow r;
    r.key = text(q, "kfzl_bh");
    r.registrationNo = text(q, "kfzl_khbh");
    r.room = text(q, "kfzl_fjh");
    r.roomName = text(q, "kfzl_fjmc");
    r.type = text(q, "kfzl_fjlx");
    r.typeName = text(q, "kfzl_fjlxmc");
    r.chargeMode = text(q, "kfzl_kffs");
    r.chargeModeName = text(q, "kfzl_kffsmc");
    r.listPrice = Money::fromVariant(value(q, "kfzl_ysfj"));
    r.rateName = text(q, "kfzl_dzblmc");
    r.rate = text(q, "kfzl_dzbl");
    r.price = Money::fromVariant(value(q, "kfzl_zkfj"));
    r.planName = text(q, "kfzl_jffs");
    r.planCode = text(q, "kfzl_jffsbh");
    r.days = value(q, "kfzl_ts").toInt();
    r.deposit = Money::fromVariant(value(q, "kfzl_ygyj"));
    r.departure = value(q, "kfzl_ylsj").toDateTime();
    r.extraBed = yes(q, "kfzl_mrf");
    r.confidential = yes(q, "kfzl_bmf");
    r.sharing = yes(q, "kfzl_pf");
    r.breakfast = yes(q, "kfzl_hzc");
    r.owner = text(q, "kfzl_user");
    r.made = value(q, "kfzl_now").toDateTime();
    r.extraBedCharge = Money::fromVariant(value(q, "kfzl_jcf"));
    return r;
}

GuestRow guestFrom(const QSqlQuery& q) { return guestOf(q); }

GuestRow guestFrom(const ResultRows& rows, int row) { return guestOf(ReadRow{rows, row}); }

// The values are set by position and all are strings, so the compiler would not notice a swap. The
// order is that of GuestEntry, with phone before company, unlike the column order in guestColumns.
GuestEntry trimmed(const GuestEntry& e)
{
    return GuestEntry{e.name.trimmed(),     e.sex.trimmed(),   e.idType.trimmed(), e.idNumber.trimmed(),
                      e.phone.trimmed(),    e.company.trimmed(), e.address.trimmed()};
}

// Column names and values are paired purely by position, 24 of each; adding a column means adding
// its value at the same place. An empty list returns the columns without any rows.
QList<BulkColumn> roomColumns(const QList<RoomRow>& rooms)
{
    QList<BulkColumn> c = bulkColumns({"kfzl_bh", "kfzl_khbh", "kfzl_fjh", "kfzl_fjmc", "kfzl_fjlx", "kfzl_fjlxmc",
                                       "kfzl_kffs", "kfzl_kffsmc", "kfzl_ysfj", "kfzl_dzblmc", "kfzl_dzbl",
                                       "kfzl_zkfj", "kfzl_jffs", "kfzl_jffsbh", "kfzl_ts", "kfzl_ygyj", "kfzl_ylsj",
                                       "kfzl_mrf", "kfzl_bmf", "kfzl_pf", "kfzl_hzc", "kfzl_user", "kfzl_now",
                                       "kfzl_jcf"});
    for (const RoomRow& r : rooms) {
        // An empty rate is written as "0", so it reads back as "0" and not as empty.
        const QStringList v = {r.key,          r.registrationNo,
                               r.room,         r.roomName,
                               r.type,         r.typeName,
                               r.chargeMode,   r.chargeModeName,
                               moneyText(r.listPrice), r.rateName,
                               r.rate.isEmpty() ? QStringLiteral("0") : r.rate, moneyText(r.price),
                               r.planName,     r.planCode,
                               QString::number(r.days), moneyText(r.deposit),
                               dateTimeText(r.departure), flag(r.extraBed),
                               flag(r.confidential), flag(r.sharing),
                               flag(r.breakfast), r.owner,
                               dateTimeText(r.made), moneyText(r.extraBedCharge)};
        appendRow(c, v);
    }
    return c;
}

// Works like roomColumns, with 16 names and 16 values that must stay in the same order.
QList<BulkColumn> guestColumns(const QList<GuestRow>& guests)
{
    QList<BulkColumn> c = bulkColumns({"cust_khbh", "cust_bh", "cust_xm", "cust_xb", "cust_zj", "cust_zjbh",
                                       "cust_dwmc", "cust_lxdh", "cust_dz", "cust_zp", "cust_lx", "cust_user",
                                       "cust_djnow", "cust_hmd", "cust_main", "cust_bz"});
    for (const GuestRow& g : guests) {
        // The photo travels as hex text behind \x, the PostgreSQL bytea form: the bytes FF D8
        // become \xffd8. No photo gives a null string, not a bare prefix.
        const QString photo =
            g.photo.isEmpty() ? QString() : QStringLiteral("\\x") + QString::fromLatin1(g.photo.toHex());
        // The fixed "Y" fills cust_lx, a column guestOf does not read back.
        const QStringList v = {g.registrationNo, g.key,          g.entry.name,    g.entry.sex,
                               g.entry.idType,   g.entry.idNumber, g.entry.company, g.entry.phone,
                               g.entry.address,  photo,          QStringLiteral("Y"), g.owner,
                               dateTimeText(g.registered), flag(g.blacklisted), flag(g.main),
                               g.remark.isNull() ? QString() : g.remark};
        appendRow(c, v);
    }
    return c;
}

} // namespace lume::desk::checkin

// Row layouts of the registration's rooms and guests.
#include "desk/checkin/workrows.h"

#include <QSqlRecord>
#include <QVariant>

namespace lume::desk::checkin {

namespace {

// A column the statement did not select reads as null.
QVariant value(const QSqlQuery& q, const char* column)
{
    const int i = q.record().indexOf(QLatin1String(column));
    return i < 0 ? QVariant() : q.value(i);
}
QString text(const QSqlQuery& q, const char* column) { return value(q, column).toString(); }
bool yes(const QSqlQuery& q, const char* column) { return text(q, column).trimmed() == u"Y"; }
QString moneyText(Money m) { return m.toString(); }

} // namespace

QString roomOrder()
{
    return QStringLiteral("order by left(kfzl_bh, 25), length(kfzl_bh), kfzl_bh");
}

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

GuestRow guestFrom(const QSqlQuery& q)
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

GuestEntry trimmed(const GuestEntry& e)
{
    return GuestEntry{e.name.trimmed(),     e.sex.trimmed(),   e.idType.trimmed(), e.idNumber.trimmed(),
                      e.phone.trimmed(),    e.company.trimmed(), e.address.trimmed()};
}

QList<BulkColumn> roomColumns(const QList<RoomRow>& rooms)
{
    QList<BulkColumn> c = {
        {"kfzl_bh", "varchar", {}},     {"kfzl_khbh", "varchar", {}},   {"kfzl_fjh", "varchar", {}},
        {"kfzl_fjmc", "varchar", {}},   {"kfzl_fjlx", "varchar", {}},   {"kfzl_fjlxmc", "varchar", {}},
        {"kfzl_kffs", "varchar", {}},   {"kfzl_kffsmc", "varchar", {}}, {"kfzl_ysfj", "numeric", {}},
        {"kfzl_dzblmc", "varchar", {}}, {"kfzl_dzbl", "numeric", {}},   {"kfzl_zkfj", "numeric", {}},
        {"kfzl_jffs", "varchar", {}},   {"kfzl_jffsbh", "varchar", {}}, {"kfzl_ts", "integer", {}},
        {"kfzl_ygyj", "numeric", {}},   {"kfzl_ylsj", "timestamp", {}}, {"kfzl_mrf", "varchar", {}},
        {"kfzl_bmf", "varchar", {}},    {"kfzl_pf", "varchar", {}},     {"kfzl_hzc", "varchar", {}},
        {"kfzl_user", "varchar", {}},   {"kfzl_now", "timestamp", {}},  {"kfzl_jcf", "numeric", {}},
    };
    for (const RoomRow& r : rooms) {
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
        for (int i = 0; i < c.size(); ++i) c[i].values << v.at(i);
    }
    return c;
}

QList<BulkColumn> guestColumns(const QList<GuestRow>& guests)
{
    QList<BulkColumn> c = {
        {"cust_khbh", "varchar", {}}, {"cust_bh", "varchar", {}},     {"cust_xm", "varchar", {}},
        {"cust_xb", "varchar", {}},   {"cust_zj", "varchar", {}},     {"cust_zjbh", "varchar", {}},
        {"cust_dwmc", "varchar", {}}, {"cust_lxdh", "varchar", {}},   {"cust_dz", "varchar", {}},
        {"cust_zp", "bytea", {}},     {"cust_lx", "varchar", {}},     {"cust_user", "varchar", {}},
        {"cust_djnow", "timestamp", {}}, {"cust_hmd", "varchar", {}}, {"cust_main", "varchar", {}},
        {"cust_bz", "varchar", {}},
    };
    for (const GuestRow& g : guests) {
        const QString photo = g.photo.isEmpty() ? QString() : QStringLiteral("\\x") + QString::fromLatin1(g.photo.toHex());
        const QStringList v = {g.registrationNo, g.key,          g.entry.name,    g.entry.sex,
                               g.entry.idType,   g.entry.idNumber, g.entry.company, g.entry.phone,
                               g.entry.address,  photo,          QStringLiteral("Y"), g.owner,
                               dateTimeText(g.registered), flag(g.blacklisted), flag(g.main),
                               g.remark.isNull() ? QString() : g.remark};
        for (int i = 0; i < c.size(); ++i) c[i].values << v.at(i);
    }
    return c;
}

} // namespace lume::desk::checkin

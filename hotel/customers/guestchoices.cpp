// The guest sources and ID document types in their shown order.
#include "hotel/customers/guestchoices.h"

#include "foundation/db/datacontrol.h"

namespace lume::hotel::customers {

namespace {

// The pattern admits up to nine digits, so the cast cannot overflow an integer: '9999999999'
// yields NULL and sorts last instead of failing the statement. The name settles equal orders.
QString numberOrder(const QString& flag, const QString& order, const QString& name)
{
    return QStringLiteral("%1 desc,case when trim(%2) ~ '^[0-9]{1,9}$' then cast(trim(%2) as integer) end nulls last,%3")
        .arg(flag, order, name);
}

// Reads only the statement's first column; an empty table gives an empty list.
QStringList names(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql);
    QStringList out;
    while (q.next()) out << q.value(0).toString().trimmed();
    return out;
}

} // namespace

// Built while the program's static objects are initialised, so an initialiser in another source
// file cannot count on either text being filled yet.
const QString kGuestSourceOrder = numberOrder(QStringLiteral("krly_mr"), QStringLiteral("krly_xs"),
                                              QStringLiteral("krly_mc"));
const QString kIdTypeOrder = numberOrder(QStringLiteral("cardType_mr"), QStringLiteral("cardType_bz"),
                                         QStringLiteral("cardType_mc"));

QStringList guestSources(const QSqlDatabase& db)
{
    return names(db, QStringLiteral("select krly_mc from krly order by ") + kGuestSourceOrder);
}

QStringList idDocumentTypes(const QSqlDatabase& db)
{
    return names(db, QStringLiteral("select cardType_mc from cardType order by ") + kIdTypeOrder);
}

} // namespace lume::hotel::customers

// The order window's data: stay, category tree, catalogue, lines and totals.
#include "desk/orders/orderentry.h"

#include <QSqlQuery>
#include <QVariant>

#include "desk/domain/recipes.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::orders {

namespace {

const QString kEntryYes = QStringLiteral("Y");

// Trimmed so that a padded column still matches; null and any other text, a lower-case "y"
// included, count as no.
bool yes(const QVariant& v) { return v.toString().trimmed() == kEntryYes; }

QString likeText(const QString& search) { return u'%' + search.trimmed() + u'%'; }

// readLine takes these columns by position, 0 to 25, so a column added or moved here must be
// changed there too. The left join keeps a line whose item has no cpzl row. The text ends in a
// blank so that callers can append their where clause directly.
const QString kLineColumns = QStringLiteral(
    "select Xfxx_xh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_dw,Xfxx_xfsl,Xfxx_tcsl,Xfxx_xmdj,Xfxx_xfje,Xfxx_yfje,Xfxx_xmlxmc,"
    "xfxx_xmzt,Xfxx_dctime,Xfxx_czy,Xfxx_xzbm,Xfxx_cpck,Xfxx_kwyq,Xfxx_fwsbh,xfxx_yijie,Xfxx_zcbs,Xfxx_tcbs,"
    "Cpzl_tcbj,Xfxx_ctbh,Xfxx_xmlxbh,Xfxx_cpbm,Xfxx_llcb,Xfxx_ktlsh from Xfxxkf left join cpzl on Cpzl_bm=Xfxx_xmbh ");

OrderLine readLine(const QSqlQuery& q)
{
    OrderLine l;
    l.key = q.value(0).toString();
    l.item = q.value(1).toString();
    l.name = q.value(2).toString();
    l.unit = q.value(3).toString();
    // Quantities go through text into whole thousandths, so 1.5 is held as 1500 and comparisons
    // stay exact.
    l.quantity = quantityOf(q.value(4).toString());
    l.returned = quantityOf(q.value(5).toString());
    l.price = Money::fromVariant(q.value(6));
    l.amount = Money::fromVariant(q.value(7));
    l.given = Money::fromVariant(q.value(8));
    l.categoryName = q.value(9).toString();
    // Kept as stored, without trimming; held() compares the whole text.
    l.state = q.value(10).toString();
    l.orderedAt = q.value(11).toDateTime();
    l.operatorCode = q.value(12).toString();
    l.department = q.value(13).toString();
    l.warehouse = q.value(14).toString();
    l.note = q.value(15).toString();
    l.staff = q.value(16).toString();
    l.settled = yes(q.value(17));
    l.gift = yes(q.value(18));
    l.returnFlag = yes(q.value(19));
    // Null when the left join found no item, which reads as not a package.
    l.package = yes(q.value(20));
    l.room = q.value(21).toString();
    l.category = q.value(22).toString();
    l.production = q.value(23).toString();
    l.cost = Money::fromVariant(q.value(24));
    l.stayKey = q.value(25).toString();
    return l;
}

} // namespace

// Without a session this is a default-constructed, invalid connection, on which no query can run.
QSqlDatabase OrderContext::db() const { return session ? session->db : QSqlDatabase(); }

OrderContext openOrderContext(Session& session, const QString& room, const QString& typeCode, const QString& typeName)
{
    OrderContext ctx;
    // Only the address is kept, so the session must outlive the context.
    ctx.session = &session;
    ctx.room = room;
    ctx.typeName = typeName;
    QSqlQuery q = newQuery(session.db);
    // The menu comes first: if it is missing the function returns before looking for a stay, so
    // hasStay() is false as well. If only the stay is missing, the menu fields remain filled.
    if (!OpenWithParams(q, QStringLiteral("select Cpxx_bh,Cpxx_mc from ctlxkf,cpxx where Ctlx_cp=Cpxx_bh and Ctlx_bh=:a1"),
                        {typeCode})
        || q.size() != 1) {
        showError(orderMsg::NoMenu);
        return ctx;
    }
    q.first();
    ctx.menuCode = q.value(0).toString();
    ctx.menuName = q.value(1).toString();
    if (hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh,Ktdjxx_jdrs")) != 1) {
        showError(orderMsg::NoStay);
        ctx.guestCount = 1;
        return ctx;
    }
    ctx.stayKey = q.value(0).toString();
    bool ok = false;
    const int guests = q.value(1).toInt(&ok);
    // A guest count that does not convert to a number is taken as one guest.
    ctx.guestCount = ok ? guests : 1;
    return ctx;
}

QList<OrderLine> loadStayLines(const QSqlDatabase& db, const QString& stayKey, const QString& search)
{
    // Return lines carry a negative quantity and are left out here, while loadTotals counts them.
    QString condition = QStringLiteral("Xfxx_ktlsh=:a1 and Xfxx_xfsl>=0");
    // The brackets keep the three alternatives under the stay condition; without them the search
    // would bring in lines of other stays. A null Cpzl_jp does not prevent a match on code or
    // name.
    if (!search.isEmpty())
        condition += QStringLiteral(" and (Xfxx_xmbh ilike :a2 or Xfxx_xmmc ilike :a2 or Cpzl_jp ilike :a2)");
    return loadLinesWhere(db, condition, {stayKey, likeText(search)});
}

QList<OrderLine> loadLinesWhere(const QSqlDatabase& db, const QString& condition, const QStringList& params)
{
    QList<OrderLine> out;
    QSqlQuery q = newQuery(db);
    // The condition is pasted into the statement, so values belong in params. Ordering by key
    // after time gives lines of the same second a fixed order.
    if (!OpenWithParams(q, kLineColumns + QStringLiteral("where ") + condition + QStringLiteral(" order by Xfxx_dctime,Xfxx_xh"),
                        params))
        return out;
    while (q.next()) out << readLine(q);
    return out;
}

std::optional<OrderLine> loadLine(const QSqlDatabase& db, const QString& lineKey)
{
    QSqlQuery q = newQuery(db);
    // Unlike loadLinesWhere this throws on a database error, so an empty result means only that
    // the line does not exist.
    mustOpen(q, kLineColumns + QStringLiteral("where Xfxx_xh=:a1"), {lineKey});
    if (!q.next()) return std::nullopt;
    return readLine(q);
}

OrderTotals loadTotals(const QSqlDatabase& db, const QString& stayKey)
{
    OrderTotals t;
    QSqlQuery q = newQuery(db);
    // both totals in one statement: the category rows, then the stay's row (null category)
    if (!OpenWithParams(q,
                        QStringLiteral("select xfxx_xmlxmc,sum(Xfxx_xfsl) as sl,sum(Xfxx_xfje) as je,"
                                       "grouping(xfxx_xmlxmc) as g from Xfxxkf where Xfxx_ktlsh=:a1 "
                                       "group by rollup(xfxx_xmlxmc) order by g,xfxx_xmlxmc"),
                        {stayKey}))
        return t;
    QString text = QStringLiteral("  ");
    while (q.next()) {
        const int64_t sl = quantityOf(q.value(1).toString());
        // grouping() is 1 only on the row over all categories. The name alone could not tell them
        // apart, as a line without a category name also gives a null there.
        if (q.value(3).toInt() == 1) {
            // Rounds thousandths to hundredths, halves away from zero: 1235 becomes 1240 / 10 =
            // 124, shown as 1.24, and -1235 becomes -1.24. The sign decides the direction because
            // integer division cuts towards zero.
            t.quantity = formatScaledDecimal((sl >= 0 ? sl + 5 : sl - 5) / 10, 2);
            t.amount = Money::fromVariant(q.value(2)).toString();
        } else {
            text += q.value(0).toString() + QStringLiteral("：") + shortQuantityText(sl) + QStringLiteral("      ");
        }
    }
    // The text starts as two blanks, so without any category row it trims to nothing and
    // perCategory stays empty.
    if (!text.trimmed().isEmpty()) t.perCategory = text;
    return t;
}

void insertRow(QSqlQuery& query, const QString& table, const RowValues& values)
{
    QStringList names, marks, texts;
    // Names, marks and texts grow together, so the first pair is bound as :a1, the second as :a2
    // and so on. Only the values are bound; table and column names go into the statement as they
    // are.
    for (int i = 0; i < values.size(); ++i) {
        names << values[i].first;
        marks << QStringLiteral(":a%1").arg(i + 1);
        texts << values[i].second;
    }
    mustExec(query,
             QStringLiteral("insert into ") + table + u'(' + names.join(u',') + QStringLiteral(") values (")
                 + marks.join(u',') + u')',
             texts);
}

RowValues lineRow(const OrderContext& ctx, const LineValues& v)
{
    // The session is used without a test, so callers must have one set.
    const Session& s = *ctx.session;
    const QString blank = QStringLiteral(" "), no = QStringLiteral("N"), yes = QStringLiteral("Y");
    // The line is stamped with the current time, which is what later makes it count as new against
    // openedAt. A return line gets the "Y" mark and the returned state together, and either one
    // sets it apart from an ordinary line.
    RowValues row{{"Xfxx_xh", v.key},
                  {"Xfxx_ktlsh", ctx.stayKey},
                  {"Xfxx_ctbh", v.room.isEmpty() ? ctx.room : v.room},
                  {"Xfxx_xmbh", v.item},
                  {"Xfxx_xmmc", v.name},
                  {"Xfxx_xmlxbh", v.category},
                  {"Xfxx_xmlxmc", v.categoryName},
                  {"Xfxx_dw", v.unit},
                  {"Xfxx_xmdj", v.price.toString()},
                  {"Xfxx_dzbl", QStringLiteral("1")},
                  {"Xfxx_dzdj", v.price.toString()},
                  {"Xfxx_xfsl", quantityText(v.quantity)},
                  {"Xfxx_xfje", v.amount.toString()},
                  {"Xfxx_yfje", QStringLiteral("0")},
                  {"Xfxx_csbh", blank},
                  {"Xfxx_fwsbh", v.staff},
                  {"Xfxx_yxygbh", blank},
                  {"Xfxx_dctime", nowText()},
                  {"Xfxx_xfsc", v.duration},
                  {"Xfxx_zcbs", no},
                  {"Xfxx_tcbs", v.returnLine ? yes : no},
                  {"Xfxx_tcsl", QStringLiteral("0")},
                  {"Xfxx_xzbm", s.site.departmentCode},
                  {"Xfxx_cpbm", v.production},
                  {"Xfxx_cpck", v.warehouse},
                  {"Xfxx_llcb", v.cost.toString()},
                  {"Xfxx_xmzt", v.returnLine ? QStringLiteral("已退") : blank},
                  {"Xfxx_kwyq", v.note.trimmed().isEmpty() ? blank : v.note.trimmed()},
                  {"Xfxx_gzzd", s.siteCode()},
                  {"Xfxx_czy", s.account.code},
                  {"Xfxx_jjfs", v.chargeMode},
                  {"Xfxx_jffa", v.plan},
                  {"Xfxx_tj", v.special ? yes : no},
                  {"Xfxx_tuiJ", v.recommended ? yes : no},
                  {"Xfxx_cpzt", blank},
                  {"Xfxx_cpbz", blank},
                  {"Xfxx_yijie", no}};
    // The reason column is named only for return lines; for other lines the insert leaves it to
    // the table's default.
    if (v.returnLine) row.append({QStringLiteral("Xfxx_tcbz"), v.reason});
    return row;
}

QString nowText() { return dateTimeText(Clock::now()); }

void updateRoomAmount(const QSqlDatabase& db, const QString& room, const QString& stayKey)
{
    QSqlQuery q = newQuery(db);
    try {
        // writeRoomAmount reports failure by DbError. In moveLines that belongs to the
        // transaction; here it is caught and logged, so the caller does not learn of it.
        writeRoomAmount(q, room, stayKey);
    } catch (const DbError& e) {
        qWarning("room amount not brought up to date: %s", e.what());
    }
}

QString newLinesCondition()
{
    // The comparison is strict, as is the opposite one in movableCondition, so no line is both new
    // and movable for the same opening.
    return QStringLiteral("Xfxx_ktlsh=:a1 and Xfxx_czy=:a2 and Xfxx_dctime>:a3");
}

QStringList newLinesParams(const OrderContext& ctx)
{
    // The order matches :a1 to :a3 of newLinesCondition, and the two must be changed together.
    return {ctx.stayKey, ctx.session ? ctx.session->account.code : QString(), dateTimeText(ctx.openedAt)};
}

} // namespace lume::desk::orders

// The order window's data: stay, category tree, catalogue, lines and totals.
#include "desk/orders/orderentry.h"

#include <QSqlQuery>
#include <QVariant>

#include "desk/domain/recipes.h"
#include "desk/domain/roomstatements.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::orders {

namespace {

const QString kYes = QStringLiteral("Y");

bool yes(const QVariant& v) { return v.toString().trimmed() == kYes; }

QString likeText(const QString& search) { return u'%' + search.trimmed() + u'%'; }

// The columns every catalogue page reads, the price and member price from `priceColumns`.
QString itemColumns(const QString& priceColumns)
{
    return QStringLiteral("select Cpzl_bm,cpzl_mc,Cpzl_lx,Cpxl_mc,Cpzl_jjdw,") + priceColumns
           + QStringLiteral(",Cpzl_cb,Cpzl_jjfs,Cpzl_jffa,Cpzl_gqzt,Cpzl_sjcp,Cpzl_cfbj,Cpzl_tcbj,Cpzl_yclbj ");
}

CatalogueItem readItem(const QSqlQuery& q)
{
    CatalogueItem i;
    i.code = q.value(0).toString();
    i.name = q.value(1).toString();
    i.category = q.value(2).toString();
    i.categoryName = q.value(3).toString();
    i.unit = q.value(4).toString();
    i.price = Money::fromVariant(q.value(5));
    i.memberPrice = Money::fromVariant(q.value(6));
    i.cost = Money::fromVariant(q.value(7));
    i.chargeMode = q.value(8).toString();
    i.plan = q.value(9).toString();
    i.soldOut = yes(q.value(10));
    i.marketPrice = yes(q.value(11));
    i.recipe = yes(q.value(12));
    i.setFlag = q.value(13).toString();
    i.package = yes(q.value(13));
    i.materialFlag = q.value(14).toString();
    return i;
}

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
    l.quantity = quantityOf(q.value(4).toString());
    l.returned = quantityOf(q.value(5).toString());
    l.price = Money::fromVariant(q.value(6));
    l.amount = Money::fromVariant(q.value(7));
    l.given = Money::fromVariant(q.value(8));
    l.categoryName = q.value(9).toString();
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
    l.package = yes(q.value(20));
    l.room = q.value(21).toString();
    l.category = q.value(22).toString();
    l.production = q.value(23).toString();
    l.cost = Money::fromVariant(q.value(24));
    l.stayKey = q.value(25).toString();
    return l;
}

} // namespace

QSqlDatabase OrderContext::db() const { return session ? session->db : QSqlDatabase(); }

OrderContext openOrderContext(Session& session, const QString& room, const QString& typeCode, const QString& typeName)
{
    OrderContext ctx;
    ctx.session = &session;
    ctx.room = room;
    ctx.typeName = typeName;
    QSqlQuery q = newQuery(session.db);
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
    ctx.guestCount = ok ? guests : 1;
    return ctx;
}

QList<CategoryNode> loadCategoryTree(const QSqlDatabase& db, const QString& allName)
{
    QList<CategoryNode> out;
    if (!allName.isEmpty()) out << CategoryNode{allName, kAllCategories, 2, {}};
    QSqlQuery q = newQuery(db);
    // one statement for both levels; a major category keeps its place when it has no minor ones
    if (!OpenSQL(q, QStringLiteral("select d.Cpdl_bh,d.Cpdl_mc,x.Cpxl_bh,x.Cpxl_mc from cpdl d "
                                   "left join cpxl x on x.Cpxl_dl=d.Cpdl_bh order by d.Cpdl_bh,x.Cpxl_bh")))
        return out;
    while (q.next()) {
        const QString major = q.value(0).toString();
        if (out.isEmpty() || out.last().level != 0 || out.last().code != major)
            out << CategoryNode{q.value(1).toString(), major, 0, {}};
        if (!q.isNull(2)) out.last().children << CategoryNode{q.value(3).toString(), q.value(2).toString(), 1, {}};
    }
    return out;
}

QList<CatalogueItem> loadCatalogue(const QSqlDatabase& db, const QString& menuCode, CataloguePage page, int level,
                                   const QString& code, const QString& search)
{
    QString sql;
    switch (page) {
    case CataloguePage::Catalogue:
        sql = itemColumns(QStringLiteral("Cpxxmx_dwjg,Cpxxmx_hyjg"))
              + QStringLiteral("from cpzl,cpxl,(select * from cpxxmx where Cpxxmx_bh=:a1) CP "
                               "where Cpzl_lx=Cpxl_bh and Cpzl_bm=Cpxxmx_cpbh and Cpzl_tzgy<>:a2 and Cpzl_gqzt<>:a2 ");
        if (level == 0) sql += QStringLiteral("and Cpxl_dl=:a3 ");
        if (level == 1) sql += QStringLiteral("and Cpxl_bh=:a3 ");
        break;
    case CataloguePage::Specials:
        sql = itemColumns(QStringLiteral("Tjsp_dwjg,Tjsp_hyjg"))
              + QStringLiteral("from cpzl,cpxl,(select * from cpxxmx,tjsp where Tjsp_cpbh=Cpxxmx_bh and "
                               "Cpxxmx_cpbh=Tjsp_bh and Cpxxmx_bh=:a1) CP "
                               "where Cpzl_lx=Cpxl_bh and Cpzl_bm=Cpxxmx_cpbh and Cpzl_tzgy<>:a2 ");
        break;
    case CataloguePage::Recommended:
        sql = itemColumns(QStringLiteral("Cpxxmx_dwjg,Cpxxmx_hyjg"))
              + QStringLiteral("from cpzl,cpxl,(select * from cpxxmx,TuiJCP where TuiJCP_cpid=Cpxxmx_bh and "
                               "Cpxxmx_cpbh=TuiJCP_xmbh and Cpxxmx_bh=:a1) CP "
                               "where Cpzl_lx=Cpxl_bh and Cpzl_bm=Cpxxmx_cpbh and Cpzl_tzgy<>:a2 ");
        break;
    }
    // SQL Server compared without regard to case: typed initials find "KQS"
    if (!search.isEmpty())
        sql += QStringLiteral("and (Cpzl_bm ilike :a4 or cpzl_mc ilike :a4 or Cpzl_jp ilike :a4) ");
    sql += QStringLiteral("order by Cpzl_bh");
    QList<CatalogueItem> out;
    QSqlQuery q = newQuery(db);
    if (!OpenWithParams(q, sql, {menuCode, kYes, code, likeText(search)})) return out;
    while (q.next()) out << readItem(q);
    return out;
}

std::optional<CatalogueItem> menuItem(const QSqlDatabase& db, const QString& menuCode, const QString& itemCode)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             itemColumns(QStringLiteral("Cpxxmx_dwjg,Cpxxmx_hyjg"))
                 + QStringLiteral("from cpzl,cpxl,cpxxmx where Cpxxmx_bh=:a1 and Cpzl_lx=Cpxl_bh and "
                                  "Cpzl_bm=Cpxxmx_cpbh and Cpzl_tzgy<>:a2 and Cpzl_bm=:a3 order by Cpzl_bh"),
             {menuCode, kYes, itemCode});
    if (!q.next()) return std::nullopt;
    return readItem(q);
}

std::optional<PlannedItem> plannedMenuItem(const QSqlDatabase& db, const QString& menuCode, const QString& itemCode,
                                           const QString& plan)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             itemColumns(QStringLiteral("Cpxxmx_dwjg,Cpxxmx_hyjg"))
                 + QStringLiteral(",p.n,p.cphc,p.ck from cpzl,cpxl,cpxxmx,lateral (select count(*) as n,"
                                  "min(Cpfamx_cphc) as cphc,min(Cpfamx_ck) as ck from cpfamx "
                                  "where Cpfamx_bh=:a4 and Cpfamx_cpxl=Cpzl_lx) p "
                                  "where Cpxxmx_bh=:a1 and Cpzl_lx=Cpxl_bh and Cpzl_bm=Cpxxmx_cpbh and Cpzl_tzgy<>:a2 "
                                  "and Cpzl_bm=:a3 order by Cpzl_bh"),
             {menuCode, kYes, itemCode, plan});
    if (!q.next()) return std::nullopt;
    PlannedItem p;
    p.item = readItem(q);
    p.planLines = q.value(15).toInt();
    p.department = q.value(16).toString();
    p.warehouse = q.value(17).toString();
    return p;
}

QList<OrderLine> loadStayLines(const QSqlDatabase& db, const QString& stayKey, const QString& search)
{
    QString condition = QStringLiteral("Xfxx_ktlsh=:a1 and Xfxx_xfsl>=0");
    if (!search.isEmpty())
        condition += QStringLiteral(" and (Xfxx_xmbh ilike :a2 or Xfxx_xmmc ilike :a2 or Cpzl_jp ilike :a2)");
    return loadLinesWhere(db, condition, {stayKey, likeText(search)});
}

QList<OrderLine> loadLinesWhere(const QSqlDatabase& db, const QString& condition, const QStringList& params)
{
    QList<OrderLine> out;
    QSqlQuery q = newQuery(db);
    if (!OpenWithParams(q, kLineColumns + QStringLiteral("where ") + condition + QStringLiteral(" order by Xfxx_dctime,Xfxx_xh"),
                        params))
        return out;
    while (q.next()) out << readLine(q);
    return out;
}

std::optional<OrderLine> loadLine(const QSqlDatabase& db, const QString& lineKey)
{
    QSqlQuery q = newQuery(db);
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
        if (q.value(3).toInt() == 1) {
            t.quantity = formatScaledDecimal((sl >= 0 ? sl + 5 : sl - 5) / 10, 2);
            t.amount = Money::fromVariant(q.value(2)).toString();
        } else {
            text += q.value(0).toString() + QStringLiteral("：") + shortQuantityText(sl) + QStringLiteral("      ");
        }
    }
    if (!text.trimmed().isEmpty()) t.perCategory = text;
    return t;
}

void insertRow(QSqlQuery& query, const QString& table, const RowValues& values)
{
    QStringList names, marks, texts;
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
    const Session& s = *ctx.session;
    const QString blank = QStringLiteral(" "), no = QStringLiteral("N"), yes = QStringLiteral("Y");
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
    if (v.returnLine) row.append({QStringLiteral("Xfxx_tcbz"), v.reason});
    return row;
}

QString nowText() { return dateTimeText(Clock::now()); }

void writeRoomAmount(QSqlQuery& query, const QString& room, const QString& stayKey)
{
    mustExec(query,
             QStringLiteral("update ctxxkf set Ctxx_xfje=(select coalesce(sum(Xfxx_xfje + Xfxx_yfje),0) "
                            "from Xfxxkf where Xfxx_ktlsh=:a1) where Ctxx_bh=:a2"),
             {stayKey, room});
}

void updateRoomAmount(const QSqlDatabase& db, const QString& room, const QString& stayKey)
{
    QSqlQuery q = newQuery(db);
    try {
        writeRoomAmount(q, room, stayKey);
    } catch (const DbError& e) {
        qWarning("room amount not brought up to date: %s", e.what());
    }
}

QString newLinesCondition()
{
    return QStringLiteral("Xfxx_ktlsh=:a1 and Xfxx_czy=:a2 and Xfxx_dctime>:a3");
}

QStringList newLinesParams(const OrderContext& ctx)
{
    return {ctx.stayKey, ctx.session ? ctx.session->account.code : QString(), dateTimeText(ctx.openedAt)};
}

} // namespace lume::desk::orders

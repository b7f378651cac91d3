// Lists of the catalogue pages.
#include "settings/catalogue/cataloguelists.h"

#include "hotel/catalogue/catalogueedits.h"

namespace lume::settings {

namespace {
// Builds the SQL behind the catalogue pages' lists and hands it to readRows, or to pagedItems for
// the list that is read page by page. Typed or chosen values travel beside the SQL as a list whose
// order must match the placeholders :a1, :a2 and so on. Search texts first pass through like,
// which trims them and wraps them in percent signs, so " ab " becomes "%ab%" and matches anywhere
// in a column. The item reads share one condition builder, so the paged list and the full read
// filter alike.
QString like(const QString& t) { return u'%' + t.trimmed() + u'%'; }

// The page's columns: those its list shows and its print holds.
const QString kListColumns = QStringLiteral("cpzl_bm,cpzl_mc,cpzl_mc1,cpzl_mc2,cpzl_lx,cpzl_jjdw,cpzl_dwjg,cpzl_hyjg,"
                                            "cpzl_cb,cpzl_bzsl,cpzl_tcbj,cpzl_sjcp,cpzl_tzgy,cpxl_mc");

// The condition on the items joined to their minor category, and its values.
struct ItemsRead {
    // Starts with " and" when not empty, as it is appended to a where clause that already holds
    // the join.
    QString condition;
    // One value for each placeholder in `condition`, in the same order.
    QStringList values;
};

ItemsRead itemsBySearch(const QString& search)
{
    // A blank search leaves both members empty, so the read gives items of every category.
    if (search.trimmed().isEmpty()) return {};
    return {QStringLiteral(" and (cpzl.cpzl_bm ilike :a1 or cpzl.cpzl_tm ilike :a2 or cpzl.cpzl_mc ilike :a3 or "
                           "cpzl.cpzl_jp ilike :a4)"),
            {like(search), like(search), like(search), like(search)}};
}

ItemsRead itemsOfCategory(const QString& minorCode)
{
    // Compared with =, so a blank code is still a filter here, unlike a blank search, which lifts
    // it.
    return {QStringLiteral(" and cpxl.cpxl_bh=:a1"), {minorCode.trimmed()}};
}

ResultRows everyColumn(const QSqlDatabase& db, const ItemsRead& r)
{
    // The join keeps only items whose cpzl_lx names an existing minor category.
    return readRows(db, QStringLiteral("select * from cpzl,cpxl where cpxl_bh=cpzl_lx") + r.condition
                            + QStringLiteral(" order by cpzl_bm"),
                    r.values);
}
} // namespace

ResultRows catalogueItems(const QSqlDatabase& db, const QString& search)
{
    return everyColumn(db, itemsBySearch(search));
}

ResultRows catalogueItemsOfCategory(const QSqlDatabase& db, const QString& minorCode)
{
    return everyColumn(db, itemsOfCategory(minorCode));
}

PagedRows pagedCatalogueItems(const QSqlDatabase& db, const QString& search)
{
    const ItemsRead r = itemsBySearch(search);
    // The columns and the condition name both cpzl and cpxl, so neither can be used on a read of
    // cpzl alone.
    return hotel::catalogue::pagedItems(db, kListColumns, r.condition, r.values);
}

PagedRows pagedCatalogueItemsOfCategory(const QSqlDatabase& db, const QString& minorCode)
{
    const ItemsRead r = itemsOfCategory(minorCode);
    return hotel::catalogue::pagedItems(db, kListColumns, r.condition, r.values);
}

ResultRows wholeCatalogueItem(const QSqlDatabase& db, const QString& code)
{
    // Also empty for an item whose minor category is gone, because of the join.
    return readRows(db, QStringLiteral("select * from cpzl,cpxl where cpxl_bh=cpzl_lx and cpzl_bm=:a1"), {code.trimmed()});
}

ResultRows majorCategories(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from cpdl order by cpdl_bh"));
}

ResultRows minorCategories(const QSqlDatabase& db)
{
    // A minor category whose major one is missing does not appear, as the join finds no partner
    // for it.
    return readRows(db, QStringLiteral("select * from cpxl,cpdl where cpdl_bh=cpxl_dl order by cpxl_bh"));
}

QList<hotel::catalogue::CategoryNode> categoryTree(const QSqlDatabase& db)
{
    return hotel::catalogue::loadCategoryTree(db, QString());
}

ResultRows unitsForEditors(const QSqlDatabase& db)
{
    // Units with another jjdw_fw are left out here but still listed by readUnits.
    return readRows(db, QStringLiteral("select * from jjdw where jjdw_fw=:a1 or jjdw_fw=:a2 order by Jjdw_sx,jjdw_xh"),
                    {QStringLiteral("0"), QStringLiteral("1")});
}

ResultRows readUnits(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from jjdw order by Jjdw_sx,jjdw_xh"));
}

ResultRows hourlyPlans(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select jsfa_bh,jsfa_mc from jsfa order by jsfa_bh"));
}

ResultRows componentCandidates(const QSqlDatabase& db, bool items, const QString& search, const QString& type)
{
    // Both queries rename their columns to bm, mc, dw and cb, so a caller reads items and
    // materials alike; for materials cb is filled from Wl_dwjg. "where 1=1" lets each filter below
    // begin with " and".
    QString sql = items ? QStringLiteral("select cpzl_bm as bm,cpzl_mc as mc,cpzl_jjdw as dw,cpzl_cb as cb from cpzl where 1=1")
                        : QStringLiteral("select Wl_bh as bm,Wl_mc as mc,Wl_jjdw as dw,Wl_dwjg as cb from wl where 1=1");
    QStringList values;
    // The search text wins: with search "ab" and type "01" only "ab" filters. As the two branches
    // exclude each other, both may number their placeholders from :a1.
    if (!search.trimmed().isEmpty()) {
        sql += items ? QStringLiteral(" and (Cpzl_bm ilike :a1 or Cpzl_mc ilike :a2 or Cpzl_jp ilike :a3)")
                     : QStringLiteral(" and (wl_bh ilike :a1 or wl_mc ilike :a2 or wl_jp ilike :a3)");
        values = {like(search), like(search), like(search)};
    } else if (!type.isEmpty()) {
        sql += items ? QStringLiteral(" and Cpzl_lx=:a1") : QStringLiteral(" and Wl_lb=:a1");
        values = {type};
    }
    return readRows(db, sql + (items ? QStringLiteral(" order by cpzl_bm") : QStringLiteral(" order by Wl_bh")), values);
}

ResultRows componentTypes(const QSqlDatabase& db, bool items)
{
    // Renamed to bh and mc for the same reason as the candidates' columns.
    return readRows(db, items ? QStringLiteral("select cpxl_bh as bh,cpxl_mc as mc from cpxl order by cpxl_bh")
                              : QStringLiteral("select Wllx_bh as bh,Wllx_mc as mc from wllx order by Wllx_bh"));
}

ResultRows menus(const QSqlDatabase& db)
{
    // The left join keeps a menu that has no matching discount plan; its Dzfa columns are then
    // null.
    return readRows(db, QStringLiteral("select * from cpxx left join dzfa on Dzfa_bh=Cpxx_dzfa order by Cpxx_bh"));
}

ResultRows menuLinesShown(const QSqlDatabase& db, const QString& menu)
{
    // Sorted by category before item, so the lines of one category stand together.
    return readRows(db,
                    QStringLiteral("select * from cpxxmx,cpzl,cpxl where cpzl_bm=Cpxxmx_cpbh and cpxl_bh=cpzl_lx and "
                                   "Cpxxmx_bh=:a1 order by cpxl_bh,cpzl_bm"),
                    {menu});
}

ResultRows specialPrices(const QSqlDatabase& db, const QString& menu, const QString& search)
{
    QString sql = QStringLiteral("select * from Tjsp,cpxx,cpzl where cpxx_bh=Tjsp_cpbh and cpzl_bm=Tjsp_bh");
    QStringList values;
    if (!menu.isEmpty()) {
        sql += QStringLiteral(" and cpxx_bh=:a1");
        values << menu;
    }
    if (!search.trimmed().isEmpty()) {
        // The search placeholders follow those already used: with a menu n is 1 and they become
        // :a2 to :a5, without one n is 0 and they are :a1 to :a4.
        const int n = values.size();
        sql += QStringLiteral(" and (Cpzl_bh ilike :a%1 or Cpzl_bm ilike :a%2 or Cpzl_mc ilike :a%3 or Cpzl_jp ilike :a%4)")
                   .arg(n + 1)
                   .arg(n + 2)
                   .arg(n + 3)
                   .arg(n + 4);
        values << like(search) << like(search) << like(search) << like(search);
    }
    return readRows(db, sql + QStringLiteral(" order by Tjsp_cpbh,Tjsp_bh"), values);
}

ResultRows menuItemsForSpecials(const QSqlDatabase& db, const QString& menu, const QString& search)
{
    // The menu is a fixed condition here, not an optional one as in specialPrices, so the search
    // placeholders can be written out from :a2.
    QString sql = QStringLiteral("select Cpzl_bh,Cpzl_bm,cpzl_jp,Cpzl_mc,Cpxxmx_dwjg,Cpxxmx_hyjg,Cpxxmx_bh from "
                                 "cpzl,cpxxmx where Cpxxmx_cpbh=cpzl_bm and Cpxxmx_bh=:a1");
    QStringList values = {menu};
    if (!search.trimmed().isEmpty()) {
        sql += QStringLiteral(" and (Cpzl_bh ilike :a2 or Cpzl_bm ilike :a3 or Cpzl_mc ilike :a4 or Cpzl_jp ilike :a5)");
        values << like(search) << like(search) << like(search) << like(search);
    }
    return readRows(db, sql + QStringLiteral(" order by Cpzl_bm"), values);
}

ResultRows menuSpecials(const QSqlDatabase& db, const QString& menu, const QString& search)
{
    // The menu line is joined by menu and by item, so each row holds the menu's own prices
    // (Cpxxmx_) beside the special ones (Tjsp_). A special price whose item is no longer on the
    // menu drops out here, while specialPrices, which does not join the lines, still lists it.
    QString sql = QStringLiteral("select tjsp_xh,Tjsp_bh,cpzl_mc,Cpzl_jp,Cpxxmx_dwjg,Cpxxmx_hyjg,Tjsp_dwjg,Tjsp_hyjg from "
                                 "tjsp,cpxxmx,cpzl where Tjsp_cpbh=Cpxxmx_bh and Cpxxmx_cpbh=cpzl_bm and "
                                 "Cpxxmx_cpbh=Tjsp_bh and Tjsp_cpbh=:a1");
    QStringList values = {menu};
    if (!search.trimmed().isEmpty()) {
        sql += QStringLiteral(" and (Cpzl_bh ilike :a2 or Cpzl_bm ilike :a3 or Cpzl_mc ilike :a4 or Cpzl_jp ilike :a5)");
        values << like(search) << like(search) << like(search) << like(search);
    }
    return readRows(db, sql + QStringLiteral(" order by Tjsp_bh"), values);
}

bool hasSpecialPrice(const QSqlDatabase& db, const QString& item, const QString& menu)
{
    // Only whether a row comes back matters, so the query selects a constant.
    return !readRows(db, QStringLiteral("select 1 from tjsp where Tjsp_bh=:a1 and Tjsp_cpbh=:a2"), {item, menu}).isEmpty();
}

ResultRows discountPlans(const QSqlDatabase& db)
{
    // A plan whose Dzfa_cd matches no meal period is kept by the left join, and the case
    // expression gives it the caption for all periods in place of a null name.
    return readRows(db, QStringLiteral("select Dzfa_bh,Dzfa_mc,Dzfa_dzbl,Dzfa_zt,Dzfa_cd,(case when Cdxx_mc is null then "
                                       "'所有餐段' else Cdxx_mc end) as Cdxx_mc from dzfa left join cdxx on "
                                       "Dzfa_cd=Cdxx_bh order by Dzfa_bh"));
}

ResultRows materialTypes(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from wllx order by wllx_bh"));
}

ResultRows materials(const QSqlDatabase& db)
{
    // Materials whose type is missing are left out by the join.
    return readRows(db, QStringLiteral("select * from wllx,wl where Wl_lb=wllx_bh order by wl_bh"));
}

ResultRows mealPeriods(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from cdxx order by Cdxx_begin"));
}

ResultRows periodRows(const QSqlDatabase& db, const QString& table)
{
    // A table name cannot be bound as a value, so it is joined into the SQL; it must come from the
    // code, not from typed text, and the table needs a cdxx_bh column.
    return readRows(db, QStringLiteral("select * from ") + table + QStringLiteral(" order by cdxx_bh"));
}

ResultRows rotationOptions(const QSqlDatabase& db)
{
    // The limit keeps the answer to one row at most, so a caller need only tell a row from no row.
    return readRows(db, QStringLiteral("select param_zdlb,param_lbts from param limit 1"));
}

} // namespace lume::settings

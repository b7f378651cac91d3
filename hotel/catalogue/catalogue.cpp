// The catalogue: category tree, menu items, specials and recommended items.
#include "hotel/catalogue/catalogue.h"

#include <QSqlQuery>
#include <QVariant>

#include "foundation/db/datacontrol.h"

namespace lume::hotel::catalogue {

namespace {

// Reads the category tree, the pages of items a menu offers, and single items with their prices.
// The item queries share one column list, built by itemColumns() and decoded by position in
// readItem(), so the two must change together. The tree and the pages return what they have when a
// query fails, while the single-item lookups use the throwing calls and return nothing when no row
// matches. Item queries join an item to its minor category and to its line in the given menu, so
// an item lacking either does not appear.
const QString kYes = QStringLiteral("Y");

// Padding is ignored, so "Y " counts as yes; a null or a lower-case "y" is no.
bool yes(const QVariant& v) { return v.toString().trimmed() == kYes; }

QString likeText(const QString& search) { return u'%' + search.trimmed() + u'%'; }

// The columns every catalogue page reads, the price and member price from `priceColumns`.
QString itemColumns(const QString& priceColumns)
{
    // The order is a contract with readItem(): `priceColumns` must supply exactly two columns,
    // which land at positions 5 and 6, and the fixed columns after them end at position 14.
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
    // Position 13 is read twice on purpose: once as a plain yes or no, and once above as the
    // stored text.
    i.package = yes(q.value(13));
    i.materialFlag = q.value(14).toString();
    return i;
}

} // namespace

QList<CategoryNode> loadCategoryTree(const QSqlDatabase& db, const QString& allName)
{
    QList<CategoryNode> out;
    // Level 2 keeps this node from being taken for a major category by the grouping loop below.
    if (!allName.isEmpty()) out << CategoryNode{allName, kAllCategories, 2, {}};
    QSqlQuery q = newQuery(db);
    // one statement for both levels; a major category keeps its place when it has no minor ones
    if (!OpenSQL(q, QStringLiteral("select d.Cpdl_bh,d.Cpdl_mc,x.Cpxl_bh,x.Cpxl_mc from cpdl d "
                                   "left join cpxl x on x.Cpxl_dl=d.Cpdl_bh order by d.Cpdl_bh,x.Cpxl_bh")))
        return out;
    while (q.next()) {
        const QString major = q.value(0).toString();
        // Rows arrive sorted by major code, so a new node starts only when the code changes. Rows
        // (01, 0101), (01, 0102), (02, null) give 01 with two children and 02 with none. Without
        // the sort a major category would appear several times.
        if (out.isEmpty() || out.last().level != 0 || out.last().code != major)
            out << CategoryNode{q.value(1).toString(), major, 0, {}};
        // The left join gives a null minor code for a major category that has no minor ones.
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
        // In SQL null <> 'Y' is not true, so an item whose stop or sold-out flag is null is left
        // out as well.
        sql = itemColumns(QStringLiteral("Cpxxmx_dwjg,Cpxxmx_hyjg"))
              + QStringLiteral("from cpzl,cpxl,(select * from cpxxmx where Cpxxmx_bh=:a1) CP "
                               "where Cpzl_lx=Cpxl_bh and Cpzl_bm=Cpxxmx_cpbh and Cpzl_tzgy<>:a2 and Cpzl_gqzt<>:a2 ");
        // Level 0 filters by major category and level 1 by minor; another level adds no filter,
        // and `code` then has no placeholder in the statement.
        if (level == 0) sql += QStringLiteral("and Cpxl_dl=:a3 ");
        if (level == 1) sql += QStringLiteral("and Cpxl_bh=:a3 ");
        break;
    case CataloguePage::Specials:
        // The prices come from the special's own row, matched on both menu and item. Sold-out
        // items are not filtered here, so the caller has to look at soldOut.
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
    // A failed query and a page without items look the same to the caller: both give an empty
    // list.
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
    // read for every line an order adds: kept prepared
    QSqlQuery q = newQuery(db);
    // The lateral part is an aggregate without grouping, so it gives exactly one row even when the
    // plan has no line for the category. Such an item is still returned, with planLines 0 and an
    // empty department and warehouse.
    mustOpenKept(q,
                 itemColumns(QStringLiteral("Cpxxmx_dwjg,Cpxxmx_hyjg"))
                     + QStringLiteral(",p.n,p.cphc,p.ck from cpzl,cpxl,cpxxmx,lateral (select count(*) as n,"
                                      "min(Cpfamx_cphc) as cphc,min(Cpfamx_ck) as ck from cpfamx "
                                      "where Cpfamx_bh=:a4 and Cpfamx_cpxl=Cpzl_lx) p "
                                      "where Cpxxmx_bh=:a1 and Cpzl_lx=Cpxl_bh and Cpzl_bm=Cpxxmx_cpbh "
                                      "and Cpzl_tzgy<>:a2 and Cpzl_bm=:a3 order by Cpzl_bh"),
                 {menuCode, kYes, itemCode, plan});
    if (!q.next()) return std::nullopt;
    PlannedItem p;
    p.item = readItem(q);
    // The plan's columns follow the fifteen that readItem() takes at 0 to 14. A column added to
    // itemColumns() shifts these three positions.
    p.planLines = q.value(15).toInt();
    p.department = q.value(16).toString();
    p.warehouse = q.value(17).toString();
    return p;
}

} // namespace lume::hotel::catalogue

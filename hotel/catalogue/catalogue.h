// The catalogue of the menus: the category tree, the items a menu offers
// with their prices and member prices, the specials and recommended items,
// and one item as the menu offers it now. Every program that sells items
// reads them through here.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

#include "foundation/base/money.h"

namespace lume::hotel::catalogue {

// ---- Category tree ------------------------------------------------------------

// level 2: every item ("所有项目", code "AllCplx"); 0 a major category; 1 a minor one.
struct CategoryNode {
    QString name;
    QString code;
    int level = 2;
    QList<CategoryNode> children;
};
inline const QString kAllCategories = QStringLiteral("AllCplx");
// The major categories with their minor ones, in code order, after a first
// node `allName` when it is not empty. A database error ends the list where it stands.
QList<CategoryNode> loadCategoryTree(const QSqlDatabase& db, const QString& allName);

// ---- Catalogue -------------------------------------------------------------------

// An item of the menu (cpzl, its cpxl and its cpxxmx row in the menu).
struct CatalogueItem {
    QString code;          // Cpzl_bm
    QString name;          // Cpzl_mc
    QString category;      // Cpzl_lx
    QString categoryName;  // Cpxl_mc
    QString unit;          // Cpzl_jjdw
    Money price;           // Cpxxmx_dwjg, or Tjsp_dwjg on the specials page
    Money memberPrice;     // Tjsp_hyjg (specials only)
    Money cost;            // Cpzl_cb
    QString chargeMode;    // Cpzl_jjfs
    QString plan;          // Cpzl_jffa
    bool soldOut = false;      // Cpzl_gqzt "Y"
    bool marketPrice = false;  // Cpzl_sjcp "Y"
    bool recipe = false;       // Cpzl_cfbj "Y"
    bool package = false;      // Cpzl_tcbj "Y"
    QString setFlag;           // Cpzl_tcbj as stored
    QString materialFlag;      // Cpzl_yclbj
};

enum class CataloguePage { Catalogue, Specials, Recommended };

// The page's items in code order: the catalogue for a tree node (stopped
// and sold-out items left out), the specials (sold-out ones listed) or the
// recommended items. `search`, when not empty, must be found in the code,
// the name or the pinyin initials. Errors give an empty list.
QList<CatalogueItem> loadCatalogue(const QSqlDatabase& db, const QString& menuCode, CataloguePage page,
                                   int level = 2, const QString& code = kAllCategories,
                                   const QString& search = QString());

// The item as the menu offers it now (not stopped), read fresh; nothing when
// the menu does not offer it. Throws DbError.
std::optional<CatalogueItem> menuItem(const QSqlDatabase& db, const QString& menuCode, const QString& itemCode);

// The same with the production plan's lines of the item's minor category in
// `plan`, in one statement: how many, and the first one's point and warehouse.
struct PlannedItem {
    CatalogueItem item;
    int planLines = 0;
    QString department;   // Cpfamx_cphc
    QString warehouse;    // Cpfamx_ck
};
std::optional<PlannedItem> plannedMenuItem(const QSqlDatabase& db, const QString& menuCode, const QString& itemCode,
                                           const QString& plan);

} // namespace lume::hotel::catalogue

// What the catalogue pages of the settings program list: items, categories,
// units, hourly plans, component candidates, menus and their lines, special
// prices, discount plans and meal periods. Every read throws DbError.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/db/pagedrows.h"
#include "foundation/db/resultrows.h"
#include "hotel/catalogue/catalogue.h"

namespace lume::settings {

// Items with their minor category, by code; `search` (when not blank) in
// the code, barcode, name or pinyin code.
ResultRows catalogueItems(const QSqlDatabase& db, const QString& search = {});
// Items of one minor category (none for a code no category has).
ResultRows catalogueItemsOfCategory(const QSqlDatabase& db, const QString& minorCode);
// The same two reads for the catalogue page's list: the columns it shows and
// prints, counted whole and read a page at a time as the list scrolls.
PagedRows pagedCatalogueItems(const QSqlDatabase& db, const QString& search = {});
PagedRows pagedCatalogueItemsOfCategory(const QSqlDatabase& db, const QString& minorCode);
// One item with every column and its minor category, for the item editor;
// empty when no item has the code.
ResultRows wholeCatalogueItem(const QSqlDatabase& db, const QString& code);
ResultRows majorCategories(const QSqlDatabase& db);
// Minor categories with their major category's name.
ResultRows minorCategories(const QSqlDatabase& db);
// The category tree without an "all" node.
QList<hotel::catalogue::CategoryNode> categoryTree(const QSqlDatabase& db);
// Units an item or a material may use (scope 0 or 1 as the editors ask).
ResultRows unitsForEditors(const QSqlDatabase& db);
// Every unit in display order.
ResultRows readUnits(const QSqlDatabase& db);
ResultRows hourlyPlans(const QSqlDatabase& db);
// Candidates of a composition: items (set menu) or materials, filtered by
// search text or by a type (minor category or material type).
ResultRows componentCandidates(const QSqlDatabase& db, bool items, const QString& search, const QString& type);
ResultRows componentTypes(const QSqlDatabase& db, bool items);

ResultRows menus(const QSqlDatabase& db);
// The lines of a menu with their items and categories.
ResultRows menuLinesShown(const QSqlDatabase& db, const QString& menu);

// Special prices, for one menu (empty: all) and a search text.
ResultRows specialPrices(const QSqlDatabase& db, const QString& menu, const QString& search);
// The items of a menu with its prices; the special prices of a menu.
ResultRows menuItemsForSpecials(const QSqlDatabase& db, const QString& menu, const QString& search);
ResultRows menuSpecials(const QSqlDatabase& db, const QString& menu, const QString& search);
bool hasSpecialPrice(const QSqlDatabase& db, const QString& item, const QString& menu);

ResultRows discountPlans(const QSqlDatabase& db);
ResultRows materialTypes(const QSqlDatabase& db);
// Materials with their types.
ResultRows materials(const QSqlDatabase& db);
ResultRows mealPeriods(const QSqlDatabase& db);
// The rows of a period table (a name the code chooses), by code.
ResultRows periodRows(const QSqlDatabase& db, const QString& table);
// The recreation rotation options (param_zdlb, param_lbts); no row when unset.
ResultRows rotationOptions(const QSqlDatabase& db);

} // namespace lume::settings

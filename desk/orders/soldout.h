// Sold-out items: the catalogue items the kitchen cannot supply for now
// (Cpzl_gqzt "Y"), which the order window then refuses, and their restoring.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace lume::desk::orders {

struct SoldOutRow {
    QString code;          // Cpzl_bm
    QString name;          // Cpzl_mc
    QString unit;          // Cpzl_jjdw
    QString categoryName;  // Cpxl_mc
};

// Items of the tree node (level 2 all, 0 a major, 1 a minor category) not
// sold out, or the sold-out items; `search` must be found in the code, the
// name or the pinyin initials. Errors give an empty list.
QList<SoldOutRow> availableItems(const QSqlDatabase& db, int level, const QString& code, const QString& search);
QList<SoldOutRow> soldOutItems(const QSqlDatabase& db, const QString& search);

// Marks an item sold out, restores one, or restores every item. False after
// the error box.
bool markSoldOut(const QSqlDatabase& db, const QString& itemCode);
bool restoreSupply(const QSqlDatabase& db, const QString& itemCode);
bool restoreAllSupply(const QSqlDatabase& db);

} // namespace lume::desk::orders

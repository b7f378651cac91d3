// The address book's category tree as both its windows show it.
#pragma once

#include <QList>

#include "desk/guestservices/addressbook.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace lume::desk {

// Each node carries its category's key and parent key in these roles.
constexpr int kCategoryKeyRole = Qt::UserRole;
constexpr int kCategoryParentRole = Qt::UserRole + 1;

// Clears `tree` and builds it from `rows`: under each key the rows whose
// parent key it is, in the rows' order, from the root (empty parent key);
// then expands it all.
void fillCategoryTree(QTreeWidget* tree, const QList<guestservices::ContactCategory>& rows);
// A node for one category under `parent` (the tree's top when null).
QTreeWidgetItem* addCategoryNode(QTreeWidget* tree, QTreeWidgetItem* parent, const guestservices::ContactCategory& row);
// The category a node stands for.
guestservices::CategoryChoice categoryOf(const QTreeWidgetItem* item);

} // namespace lume::desk

// Building the category tree.
#include "desk/guestservices/ui/categorytree.h"

#include <QSet>
#include <QTreeWidget>
#include <functional>

namespace lume::desk {

using namespace guestservices;

// Turns flat category rows into tree nodes, and a node back into its category. Each node carries
// its key and parent key as item data, so identity does not depend on the text shown.
QTreeWidgetItem* addCategoryNode(QTreeWidget* tree, QTreeWidgetItem* parent, const ContactCategory& row)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, row.name);
    item->setData(0, kCategoryKeyRole, row.key);
    item->setData(0, kCategoryParentRole, row.parent);
    return item;
}

void fillCategoryTree(QTreeWidget* tree, const QList<ContactCategory>& rows)
{
    tree->clear();
    // The keys placed so far: a row naming itself or an ancestor as parent
    // would recurse for ever.
    QSet<QString> placed;
    // Places a row's whole subtree before its next sibling. With A at the root and B naming A as
    // parent, the first call places A and the nested one B; rows not reachable from the empty key
    // get no node.
    const std::function<void(const QString&, QTreeWidgetItem*)> under = [&](const QString& key, QTreeWidgetItem* node) {
        for (const ContactCategory& row : rows) {
            if (row.parent != key || placed.contains(row.key)) continue;
            placed.insert(row.key);
            under(row.key, addCategoryNode(tree, node, row));
        }
    };
    under(QString(), nullptr);
    tree->expandAll();
}

CategoryChoice categoryOf(const QTreeWidgetItem* item)
{
    // No node gives an empty choice.
    if (!item) return {};
    return CategoryChoice{item->data(0, kCategoryKeyRole).toString(), item->data(0, kCategoryParentRole).toString()};
}

} // namespace lume::desk

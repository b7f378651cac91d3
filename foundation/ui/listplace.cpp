// Noting and putting back a list's place.
#include "foundation/ui/listplace.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include "foundation/ui/rowsmodel.h"

namespace lume {

RowKey fieldKey(const RowsModel* model, const QString& field)
{
    return [model, field](const QModelIndex& index) { return model->rows().text(index.row(), field); };
}

ListPlace notePlace(const QAbstractItemView* view, const RowKey& key)
{
    ListPlace place;
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) place.key = key(current);
    place.scroll = view->verticalScrollBar()->value();
    return place;
}

namespace {

// The first row under `parent`, depth first, whose key is `wanted`.
QModelIndex findKey(QAbstractItemModel* model, const QModelIndex& parent, const RowKey& key, const QString& wanted,
                    Qt::CaseSensitivity keyCase)
{
    for (int row = 0;; ++row) {
        if (row >= model->rowCount(parent)) {
            // the pages of a long read, up to the row
            if (!model->canFetchMore(parent)) break;
            model->fetchMore(parent);
            if (row >= model->rowCount(parent)) break;
        }
        const QModelIndex index = model->index(row, 0, parent);
        if (key(index).trimmed().compare(wanted, keyCase) == 0) return index;
        if (model->hasChildren(index)) {
            const QModelIndex below = findKey(model, index, key, wanted, keyCase);
            if (below.isValid()) return below;
        }
    }
    return {};
}

} // namespace

bool restorePlace(QAbstractItemView* view, const RowKey& key, const ListPlace& place, Qt::CaseSensitivity keyCase)
{
    QAbstractItemModel* model = view->model();
    if (!model) return false;
    const QString wanted = place.key.trimmed();
    QModelIndex row = wanted.isEmpty() ? QModelIndex() : findKey(model, {}, key, wanted, keyCase);
    const bool matched = row.isValid();
    if (!matched && model->rowCount() > 0) row = model->index(0, 0);
    if (auto* table = qobject_cast<QTableView*>(view); table && row.isValid()) {
        // current in the first column shown, as a click on the row makes it
        table->selectRow(row.row());
    } else if (row.isValid()) {
        view->setCurrentIndex(row);
        if (auto* selection = view->selectionModel())
            selection->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // the rows just read are laid out first, or the scroll range is the old one
    view->doItemsLayout();
    if (place.scroll >= 0) view->verticalScrollBar()->setValue(place.scroll);
    if (row.isValid()) {
        // into sight from above or below only: the columns stay as scrolled
        const int across = view->horizontalScrollBar()->value();
        view->scrollTo(row);
        view->horizontalScrollBar()->setValue(across);
    }
    return matched;
}

} // namespace lume

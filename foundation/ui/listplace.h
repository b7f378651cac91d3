// A list's place across a read of its rows again: the current row's key and
// how far the list was scrolled, noted before and put back after, so the
// operator finds the row he left where he left it. Every list of the suite
// keeps its place through these two routines.
#pragma once

#include <QString>
#include <functional>

class QAbstractItemView;
class QModelIndex;

namespace lume {

class RowsModel;

// The text that names a row: its code, a level's name.
using RowKey = std::function<QString(const QModelIndex& index)>;
// The row's `field` of a rows model (shown as a column or not).
RowKey fieldKey(const RowsModel* model, const QString& field);

struct ListPlace {
    QString key;       // the current row's key; empty: none
    int scroll = -1;   // the vertical scroll bar's value; -1: not noted
};

// Where `view` stands: its current row's key and its scroll.
ListPlace notePlace(const QAbstractItemView* view, const RowKey& key);

// Puts `view` back after its rows were read again: current (and selected) is
// the row, at any depth of a tree, whose key equals `place.key` (both trimmed,
// compared as `keyCase`), a model read a page at a time taking its pages up
// to it; without one, the first row. The scroll is put back where it was
// noted, and the current row is scrolled into view when it is not in sight.
// True when a row matched a key that was not empty.
bool restorePlace(QAbstractItemView* view, const RowKey& key, const ListPlace& place,
                  Qt::CaseSensitivity keyCase = Qt::CaseInsensitive);

} // namespace lume

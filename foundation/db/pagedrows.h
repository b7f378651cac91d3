// A list read from the server a page at a time, with its count and sums
// from a statement of their own: a year's rows show at once without the
// server building, or the program receiving, the whole list.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

#include "foundation/db/resultrows.h"

namespace lume {

// One column of the order a paged list is read in.
struct PageKey {
    QString expression;   // as the statement's page condition names it ("b.zdjl_ldsj")
    QString field;        // as the statement's rows name it ("zdjl_ldsj")
};

struct PagedQuery {
    // The rows in the order of `keys`, which together are unique. The text
    // holds {after} where the page's condition goes (among the conditions of
    // the rows it orders and limits) and {limit} after that order; both are
    // filled in here, the key values of the last row read bound as values.
    QString sql;
    QStringList values;
    // Ascending key columns, each of a type whose values keep their text
    // (texts, numbers, dates, times to the second).
    QList<PageKey> keys;
    bool descending = false;
    // One row: `n` the count of the rows above, and a field per sum, named
    // as the rows' field it sums.
    QString totalsSql;
    QStringList totalsValues;
};

// The count and sums are read first, then each page when asked for, the
// next page starting after the last key read. Pages are read at different
// moments, not in one snapshot: a row that enters the list meanwhile shows
// when its place is reached, one that leaves it no longer shows, and no row
// shows twice; the count and sums stay those of the first read.
class PagedRows : public RowPages {
public:
    PagedRows() = default;
    // Reads the totals and the first page; throws DbError when refused.
    PagedRows(const QSqlDatabase& db, PagedQuery query);

    int size() const override;
    const QStringList& fields() const override;
    // Read on from the last row read when `from` is where it ended, from
    // the start otherwise.
    QList<QVariantList> rows(int from, int count) const override;
    bool hasMore(int taken) const override;
    QList<Money> totals(const QStringList& fields) const override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace lume

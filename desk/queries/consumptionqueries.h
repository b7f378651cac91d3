// The consumption lines of the guest rooms: the list, the totals per
// category and per item, and the returned and given-away lines.
#pragma once

#include <QSqlDatabase>

#include "foundation/base/dateperiods.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

// Open lines of guests in the house, or settled lines of guests who left.
enum class LineBook { Open, Settled };

struct ConsumptionFilter {
    DayRange range;            // on the time each line was entered
    LineBook book = LineBook::Open;
    QString roomOrBill;        // anywhere in the room or bill number
    QString item;              // anywhere in the item code or name
};

// The lines, newest first.
ResultRows consumptionLines(const QSqlDatabase& db, const ConsumptionFilter& filter);

// Per category: Xfxx_xmlxbh, Xfxx_xmlxmc, xfje, yfje (discount), ysje (after
// it); `withoutRoomCharges` leaves out every line that has a kind.
ResultRows categoryTotals(const QSqlDatabase& db, const DayRange& range, LineBook book, bool withoutRoomCharges);
// Per item, by category name: … dzdj (plain average of discounted prices),
// xfsl, xfje, yfje, ysje; `withoutRoomCharges` leaves out room charges ("F").
ResultRows itemTotals(const QSqlDatabase& db, const DayRange& range, LineBook book, bool withoutRoomCharges);
// Both, as the statistics window shows them. Where the two read the same
// lines (room charges kept) the categories are the items summed, so a year
// is read once.
struct ConsumptionTotals {
    ResultRows categories;
    ResultRows items;
};
ConsumptionTotals consumptionTotals(const QSqlDatabase& db, const DayRange& range, LineBook book,
                                    bool withoutRoomCharges);

// Returned lines (the negative return lines) or given-away lines, settled in the range.
enum class SpecialLines { Returns, Gifts };
// What the summary groups by.
enum class SpecialGrouping { BusinessPoint, Department };
// How the detail search text is compared (exactly).
enum class SpecialSearch { Item, BusinessPoint, Department, Bill };

ResultRows specialLineSummary(const QSqlDatabase& db, SpecialLines kind, SpecialGrouping grouping, const DayRange& range);
ResultRows specialLineDetail(const QSqlDatabase& db, SpecialLines kind, const DayRange& range, SpecialSearch search,
                             const QString& text);

} // namespace lume::desk::queries

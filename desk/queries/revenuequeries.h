// Revenue statistics over the settled lines: one day per category beside
// five comparison periods, and a range per day split by category.
#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include "foundation/base/dateperiods.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

// The day and the five periods it is compared with, each whole days:
// month to date, the previous month to the same day, the same month of last
// year to the same day, year to date, last year to the same day. A day its
// month lacks becomes that month's last day.
struct RevenuePeriods {
    DayRange day, monthToDate, previousMonth, lastYearMonth, yearToDate, lastYearToDate;
};
RevenuePeriods revenuePeriods(const QDate& day);

// Per category (or per item when `byItem`) that sold on the day: Xfxx_xmlxmc,
// xfje (the day), xfje1 … xfje5 (the periods), gross amounts, empty for a
// period without sales; and the shares bybz, sybz, snbz of xfje1 … xfje3 in
// percent of their column's total (0 where the total is 0).
ResultRows dailyRevenue(const QSqlDatabase& db, const QDate& day, bool byItem);

struct RevenueCategory {
    QString code;
    QString name;
};
// The categories of the settled lines, by code.
QList<RevenueCategory> revenueCategories(const QSqlDatabase& db);

// One row per day of the range with settled lines, by date: xfdate (the
// date), xfje (the day's amount less discount), and per category of
// `categories` a field named by its code (empty when none) and its code +
// "sp", the share of the day rounded to two decimals (empty when the day
// sums to 0).
ResultRows monthlyRevenue(const QSqlDatabase& db, const DayRange& range, const QList<RevenueCategory>& categories);

} // namespace lume::desk::queries

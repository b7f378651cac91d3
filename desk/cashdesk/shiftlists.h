// What the handover window lists of a shift besides its takings: the bills
// the operator collected, every on-account bill of the period with what was
// repaid on it, the guests in house, and the goods sold on the operator's
// bills, line by line and summed per item.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "desk/cashdesk/shiftmoney.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::cashdesk {

// Each throws DbError. Bills: zdjl_* of zdjlkf; debt bills add hkje, what was
// repaid on each; guests: ktdjxx_* with ye, the deposit left; sales lines
// xfxx_* of xfxxedkf; the summary xfxx_xmbh, xfxx_xmmc, xfxx_xfsl, xfxx_xfje.
ResultRows shiftBills(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period);
ResultRows shiftDebtBills(const QSqlDatabase& db, const DutyPeriod& period);
ResultRows guestsInHouse(const QSqlDatabase& db);
ResultRows shiftSalesLines(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period);
ResultRows shiftSalesSummary(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period);

} // namespace lume::desk::cashdesk

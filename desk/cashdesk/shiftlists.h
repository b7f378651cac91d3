// What the handover window lists of a shift besides its takings: the bills
// the operator collected, every on-account bill of the period with what was
// repaid on it, the guests in house, and the goods sold on the operator's
// bills, line by line and summed per item.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "desk/cashdesk/shiftmoney.h"

namespace lume::desk::cashdesk {

// A read-only list: captions and rows of shown texts (amounts to the fen).
struct ShiftList {
    QStringList captions;
    QList<QStringList> rows;
};

// Each throws DbError.
ShiftList shiftBills(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period);
ShiftList shiftDebtBills(const QSqlDatabase& db, const DutyPeriod& period);
ShiftList guestsInHouse(const QSqlDatabase& db);
ShiftList shiftSalesLines(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period);
ShiftList shiftSalesSummary(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period);

} // namespace lume::desk::cashdesk

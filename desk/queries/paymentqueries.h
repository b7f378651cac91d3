// The money queries over payment lines and bills: the payment-line list,
// the totals per payment method, and the daily summary's three tables.
#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include "foundation/base/dateperiods.h"
#include "foundation/db/pagedrows.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

// The kinds the list's drop-down offers after "所有收款信息", in its order.
QStringList paymentKindItems();
// The stored kinds an item of the drop-down selects (0: every kind, none listed).
QStringList storedKindsOf(int item);

struct PaymentLineFilter {
    DayRange range;
    int kindItem = 0;          // index in the drop-down; 0 all
    QString operatorCode;      // exact, trimmed; empty: any
    QString guestOrRoom;       // anywhere in the guest's name or the room; empty: any
};

// The fields of a payment line that the list shows and paymentLines reads.
inline const QString kPaymentLineFields = QStringLiteral(
    "zdfkmx_lx,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_fksj,zdfkmx_czy,zdfkmx_zdh,zdfkmx_hybh,zdfkmx_fksm");

// The payment lines of the range, newest first, with the fields above.
ResultRows paymentLines(const QSqlDatabase& db, const PaymentLineFilter& filter);
// The same, held in the reply for a list that shows them page by page.
HeldRows heldPaymentLines(const QSqlDatabase& db, const PaymentLineFilter& filter);

// Per method and kind: count sl, amount je, and the method's total sumje;
// ordered by method, then kind.
ResultRows paymentMethodTotals(const QSqlDatabase& db, const DayRange& range);
// Per kind and method: as above with sumje the kind's total; ordered by kind, then method.
ResultRows paymentKindTotals(const QSqlDatabase& db, const DayRange& range);

// The category names of the settled lines (the departed bills' columns) and
// of the open lines (the stays in the house).
QStringList settledCategories(const QSqlDatabase& db);
QStringList openCategories(const QSqlDatabase& db);

// Bills settled in the range that have settled lines, with one field per
// category of `categories` ("c0", …) holding the bill's amount of it.
ResultRows departedBills(const QSqlDatabase& db, const DayRange& range, const QStringList& categories);
// Open stays that arrived in the range and have open lines; ce is deposit
// minus spend; category fields as above.
ResultRows stayingGuests(const QSqlDatabase& db, const DayRange& range, const QStringList& categories);
// The departed bills read a page at a time, ordered by settle time and bill,
// with their count and sums (every field above) from a statement of their own.
PagedQuery departedBillsQuery(const DayRange& range, const QStringList& categories);
PagedRows pagedDepartedBills(const QSqlDatabase& db, const DayRange& range, const QStringList& categories);
// The staying guests held in the reply, for a grid that shows them page by page.
HeldRows heldStayingGuests(const QSqlDatabase& db, const DayRange& range, const QStringList& categories);

} // namespace lume::desk::queries

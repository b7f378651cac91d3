// Row locks taken in the one order every write of the desk follows, so two
// stations racing end in a refusal, never in a deadlock:
//   1. rooms (ctxxkf)
//   2. the stay group and its stays (kfdjxx), locked together
//   3. consumption lines (Xfxxkf)
//   4. member (hy)
//   5. counters: stock (ckkc) and number counters
//   6. held for share while payment lines are written: the operator's row
//      (czy, hotel/numbering/paymentmoment), which his handover locks for update
// A write takes the tiers it needs in this order, each tier's rows in key
// order in one statement, and re-reads what it decided on only after the lock.
// The settings rows its rows name (billing plans, payment methods, items)
// are held for key share after its writes, through the map of references
// (hotel/edits/references.h), as the database's own check at the commit
// holds them: their deletes lock nothing of the desk's, so no circle closes.
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "foundation/base/money.h"

namespace lume::desk {

// Locks the room rows for update, in room order; how many exist. Throws DbError.
int lockRooms(QSqlQuery& query, QStringList rooms);

// A stay as it stands under its lock.
struct LockedStay {
    QString key;          // ktdjxx_xh
    QString room;         // ktdjxx_ctbh
    QString bill;         // Ktdjxx_jzdh, trimmed ("" none)
    QString mergeFlag;    // Ktdjxx_zdbj, trimmed
    bool open = false;    // Ktdjxx_xfzt_e "true"
    Money deposit;        // Ktdjxx_yfk
};

// Locks the stays for update, in key order, and reads them. Throws DbError.
QList<LockedStay> lockStays(QSqlQuery& query, QStringList stays);

// Holds the stays against a settlement, completion or deposit (for share:
// other writers of lines go on) and answers how many of them are open. A
// write of lines calls it before it locks a line. Throws DbError.
int holdOpenStays(QSqlQuery& query, QStringList stays);

// holdOpenStays and then, when one of them is open, lockStock, in one
// statement. Throws DbError.
int holdOpenStaysLockingStock(QSqlQuery& query, QStringList stays, const QString& warehouse, QStringList materials);

// Locks the lines by key for update, in key order; how many exist. Throws DbError.
int lockLines(QSqlQuery& query, QStringList lineKeys);

// Locks every line of the stays for update, in key order. Throws DbError.
void lockStayLines(QSqlQuery& query, const QStringList& stays);

// Deletes the lines left behind by stays no longer open, as a station does
// when it closes. A line another transaction holds (the night audit, a
// settlement) is left for the next station that closes: the clean-up never
// waits, so it holds up no one and closes no circle. How many it deleted.
// Throws DbError.
int removeLinesOfClosedStays(QSqlQuery& query);

// Locks the stock rows of `materials` in `warehouse` for update, in material
// order. Throws DbError.
void lockStock(QSqlQuery& query, const QString& warehouse, QStringList materials);

// The money facts of a consumption line as one text (its stay, item,
// quantities, prices, amounts, gift, return and settled marks, bill): what a
// settlement or a line command decided on. `alias` names the Xfxxkf row.
QString lineFactsSql(const QString& alias);

} // namespace lume::desk

// The kitchen print queue as the order window fills it: the job row in
// DyjkNewkf with one DyjkmxNewkf row per consumption line, the job queued
// when the window closes, and the hurry and missed-ticket jobs. The kitchen
// printers read the queue elsewhere. No widgets.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "desk/orders/addline.h"
#include "desk/orders/orderentry.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::orders {

namespace kitchenMsg {
inline const QString AskKeep = QStringLiteral("是否对本次新点项目进行落单？");
inline const QString UndoFailed = QStringLiteral("撤消新点项目时出错");
inline const QString QueueFailed = QStringLiteral("提交任务到后厨打印机时出错,新点项目将不能打印到厨房打印机");
inline const QString TicketFailed = QStringLiteral("催菜打印信息时出错");
inline const QString NoneMarked = QStringLiteral("请先选中要操作的项目!");
} // namespace kitchenMsg

// DyjkDJLX: what the kitchen is told.
namespace jobKind {
inline const QString Added = QStringLiteral("zc");
inline const QString Returned = QStringLiteral("tc");
inline const QString Hurry = QStringLiteral("cc");
inline const QString Missed = QStringLiteral("ld");
} // namespace jobKind

struct KitchenJob {
    QString kind;
    QString room;       // DyjkZTH
    int guests = 0;     // DyjkRS
    QStringList lines;  // Xfxx_xh of each line, in order
};

// Writes the job and its lines at `at` with the session's operator and
// station, inside the caller's transaction. A job without lines is not
// written: the kitchen would get an empty ticket. The job's key, or empty.
// Throws DbError.
QString writeKitchenJob(QSqlQuery& query, const Session& session, const KitchenJob& job, const QDateTime& at);

// ---- Closing the order window -------------------------------------------------

// The closing operator's lines of this opening, returns left out: the ones
// the window asks whether to keep.
QList<OrderLine> newLinesOfOpening(const OrderContext& ctx);

// Deletes `lines` the way a new line is taken back, stock included, without
// its question. Stops at the first failure, which shows "撤消新点项目时出错";
// the lines deleted before it stay deleted. True when all were deleted.
bool undoNewLines(const OrderContext& ctx, const QList<OrderLine>& lines);

// In one transaction: with `queueJob`, the "zc" job of the operator's new
// lines of this opening that are neither returns nor held nor queued by a
// release already (none: no job),
// and the room's running amount. A failure rolls both back, shows
// "提交任务到后厨打印机时出错…" and still brings the amount up to date.
// True when the transaction committed.
bool closeOrder(const OrderContext& ctx, bool queueJob, const BeforeCommit& beforeCommit = {});

// ---- Hurry and missed tickets ---------------------------------------------------

enum class TicketKind { Hurry, Missed };

// The lines a hurry or missed ticket may name: ordered before this opening,
// quantity 0 or more, neither held nor served.
QList<OrderLine> ticketLines(const OrderContext& ctx);

// Queues one "cc" or "ld" job for the lines `keys` of the order's room in
// one transaction. No key: "请先选中要操作的项目!"; a failure "催菜打印信息时出错".
// True when queued.
bool queueTicketJob(const OrderContext& ctx, TicketKind kind, const QStringList& keys,
                    const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::orders

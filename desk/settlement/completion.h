// Checkout completion: closes settled stays, moves their lines to the settled
// tables, completes their bill and frees their rooms; and the extra-charge
// test the board's actions ask before it.
#pragma once

#include <QString>
#include <QStringList>

#include "foundation/db/onetransaction.h"
#include "desk/domain/session.h"

namespace lume::desk::settlement {

namespace completionMsg {
inline const QString NeverConsumed = QStringLiteral("此房间尚未消费,确定要恢复到可供状态吗？");
inline const QString DataError = QStringLiteral("操作数据异常,请重试");
inline const QString Failed = QStringLiteral("宾客离店操作失败,请重试!");
inline const QString NotUploaded = QStringLiteral(
    "结账成功,但因网络或其它原因此次结账未能上传到总店，\n建议到主界面菜单中，打开【连锁监控】进行手工上传!");
inline const QString DepositHeld = QStringLiteral("此房间尚有押金未退，请先结账退还押金！");
inline const QString Changed = QStringLiteral("此房间已被其它操作员结账或已变动，本次操作未执行！");
} // namespace completionMsg

// The message for a room whose open stays are not exactly one.
QString openStaysMessage(const QString& room, int count);
// What blocks the completion of a settled room: lines still unsettled (held
// ones, or ordered after the settlement), or extra charges owed.
QString linesLeftMessage(const QString& room, int count);
QString chargesLeftMessage(const QString& room);

enum class CompletionOutcome {
    Nothing,         // nothing to do, declined, or reported
    Completed,       // the stays are closed and their rooms free
    RoomFreed,       // a stay that never consumed was removed
    NeedsCheckout,   // unsettled lines or extra charges: the checkout action follows
    Failed,          // rolled back and reported
};

// Completes `stays` (the paying stay first). The rooms come from the stays.
// One transaction, under the locks of the rooms, the stays and their lines,
// checks and writes: every stay must be open and alone in its room
// (otherwise reported); any unsettled line in any stay, or `extraCharges`,
// leaves the group for the checkout action (a group already billed is told
// what blocks it); a single stay without any line and without extra charges
// may, after the question, be removed and its room freed, unless it holds a
// deposit. The lines and recipe rows are moved to the settled tables each by
// one statement. A failure is reported and changes nothing.
CompletionOutcome completeCheckout(Session& session, bool extraCharges, const QStringList& stays,
                                   const BeforeCommit& beforeCommit = {});

// Whether the open stay of `room` still owes a service fee or a minimum-spend
// shortfall that no settlement has charged yet. Errors answer false.
bool owesExtraCharges(Session& session, const QString& room);

} // namespace lume::desk::settlement

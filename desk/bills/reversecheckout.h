// Reverse checkout: undoing the settlement of one of today's bills in one
// transaction, so the stay is open again as it was before it was settled.
#pragma once

#include <QString>

#include "foundation/db/onetransaction.h"
#include "foundation/base/money.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::bills {

namespace reverseMsg {
inline const QString NotToday = QStringLiteral("只允许对当天账单进行反结账操作！");
inline const QString Repayment = QStringLiteral("不允许对回款账单进行反结账操作！");
inline const QString Merged = QStringLiteral("不允许对合并结账单进行反结账操作！");
inline const QString BadBill = QStringLiteral("账单信息异常，反结账操作失败！");
inline const QString RoomTaken = QStringLiteral("当前房间状态不可供，无法完成反结账");
inline const QString Question = QStringLiteral("确定要对选中的账单进行反结帐操作吗?");
inline const QString Failed = QStringLiteral("反结账操作失败,请重试");
inline const QString Done = QStringLiteral("反结账成功");
inline const QString Changed = QStringLiteral("此账单已被其它操作员反结账或已变动，本次反结账未执行！");
inline const QString Repaid = QStringLiteral("此挂账单已有回款记录，不允许反结账！");
inline const QString TransferSettled = QStringLiteral("此账单已抛单的消费在其它部门已结账，不允许反结账！");
inline const QString NotUploaded = QStringLiteral(
    "反结账成功,但因网络或其它原因此次会员更新未能上传到总店，\r\n建议到主界面菜单中，打开【连锁监控】进行手工上传!");
inline const QString MemberGone = QStringLiteral("储值卡会员信息不存在，无法退回储值，本次反结账未执行！");
} // namespace reverseMsg

// Whether `bill` may be reversed: the first refusal in the order the
// operator is told, empty when it may. Throws DbError.
QString reversalRefusal(const QSqlDatabase& db, const QString& bill);

// What the bill took of the stay's deposit: the amount paid in less the
// cash counted (bkzf = deposit + cash; the cash line is cash less change).
// `bill` is read as it stands. Throws DbError.
Money depositOfBill(const QSqlDatabase& db, const QString& bill);

struct ReversalResult {
    bool ok = false;
    QString message;     // the refusal or failure shown; empty on success
    QString stay;        // the stay reopened
    QString room;
};

// Reverses `bill` in one transaction under locks on its room, the bill, its
// stay, its lines and its members (in that order): the stay open with its
// deposit, the room occupied with the stay's running data, the lines and
// recipe rows open again (without the service-fee and minimum-spend lines),
// stored value refunded, vouchers usable, the points, spend and visit the
// bill credited taken back, the reservation's consumption taken back, the
// line carried to another department's open tab taken off it (refused once
// that tab is closed), and the bill with its payment lines deleted. Every precondition is tested
// again under the locks; a refusal or failure writes nothing.
ReversalResult reverseCheckout(Session& session, const QString& bill, const BeforeCommit& beforeCommit = {});

// After a reversal's commit, in a chain: uploads the reversal; when it could
// not, tells the operator to upload it from the chain monitor (false).
bool uploadReversal(Session& session, const QString& bill);

} // namespace lume::desk::bills

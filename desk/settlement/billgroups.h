// Merging open stays into one bill paid by a main stay, and splitting stays
// out of such a group again. Each merge and each split is one transaction;
// the log row follows the commit.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/db/onetransaction.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::settlement {

// The one-transaction runner's terms, as this area's writes report them.
using lume::BeforeCommit;
using lume::WriteOutcome;

namespace billGroupMsg {
inline const QString ConfirmMerge = QStringLiteral("合并后，主单将负责支付所有子单的消费款项！");
inline const QString ConfirmSplit = QStringLiteral("分拆后的子单将成为独立账单，确定分拆吗？");
inline const QString Failed = QStringLiteral("操作失败！");
inline const QString PickFailed = QStringLiteral("在获取子单客户编号时出错！");
inline const QString SettledMeanwhile = QStringLiteral("所选房间已被其它操作员结账或已变动，本次并单未执行！");
} // namespace billGroupMsg

// Merge flags of a stay (Ktdjxx_zdbj).
inline const QString kMainStay = QStringLiteral("Y");
inline const QString kMergedStay = QStringLiteral("N");
inline const QString kSplitOff = QStringLiteral("*");

// One stay as the two windows list it.
struct GroupStay {
    QString stayKey;     // ktdjxx_xh
    QString room;        // Ctxx_bh
    QString roomName;    // Ctxx_mc
    QDateTime arrival;   // Ktdjxx_jdsj
};

// A main stay and the stays merged into it.
struct StayGroup {
    GroupStay main;
    QList<GroupStay> merged;
};

// Every open stay not merged into another, in room order. Throws DbError.
QList<GroupStay> mergeableStays(const QSqlDatabase& db);
// Every open main stay with its merged stays. Throws DbError.
QList<StayGroup> mergedGroups(const QSqlDatabase& db);
// The stay, when it is still open. Throws DbError.
std::optional<GroupStay> openGroupStay(const QSqlDatabase& db, const QString& stayKey);

// Merges `stays` (in the merge area's order) into one bill paid by `mainKey`:
// a stay that was itself a main stay brings its whole group along. A stay
// closed, settled (given its bill) or merged elsewhere meanwhile refuses the
// whole merge (Refused, nothing written). Logs "并台操作" after the commit.
WriteOutcome mergeBills(const Session& session, const QList<GroupStay>& stays, const QString& mainKey,
                        const BeforeCommit& beforeCommit = {});

// Takes `picked` out of their groups, each an independent bill ("*"), and
// gives the main stays left without merged stays (`emptiedMains`) the same
// flag. Logs "拆分账单" naming `mainRoom` after the commit.
WriteOutcome splitBills(const Session& session, const QStringList& emptiedMains, const QList<GroupStay>& picked,
                        const QString& mainRoom, const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::settlement

// Merge and split of bills.
#include "desk/settlement/billgroups.h"

#include "hotel/numbering/numbers.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/rowlocks.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::settlement {

namespace {

// Reads and rewrites the grouping of open stays whose bills are paid together. A group is recorded
// twice, as a flag on each stay and as one UnionSplit row per merged stay pointing to its main
// stay, and merge and split change both within one transaction. The list functions share one
// select and differ only in the condition appended to it. Both writes check the account's right
// first, lock the stays before changing them, and log only when the outcome is ok.
const QString kStayColumns =
    QStringLiteral("select ktdjxx_xh,Ctxx_bh,Ctxx_mc,Ktdjxx_jdsj from kfdjxx,ctxxkf where ktdjxx_ctbh=Ctxx_bh ");
const QString kProgram = QStringLiteral("前台营业");

// Reads by position, so the select's columns must stay in the order of the GroupStay members: key,
// room, room name, arrival.
QList<GroupStay> readStays(QSqlQuery& q)
{
    QList<GroupStay> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDateTime()});
    return rows;
}

// The condition is appended to a select that already has a where clause, so it has to begin with
// "and". It may also carry the order by.
QList<GroupStay> staysOf(const QSqlDatabase& db, const QString& condition, const QStringList& params)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, kStayColumns + condition, params);
    return readStays(q);
}

// Finds the stay by key alone, whatever its state. The merge uses its own update instead, because
// it must also require an open stay and count the changed row.
void setMergeFlag(QSqlQuery& q, const QString& stayKey, const QString& flag)
{
    mustExec(q, QStringLiteral("update kfdjxx set Ktdjxx_zdbj=:a1 where ktdjxx_xh=:a2"), {flag, stayKey});
}

} // namespace

QList<GroupStay> mergeableStays(const QSqlDatabase& db)
{
    // A stay never grouped may have a null flag, and null compared with <> is not true in SQL,
    // which would drop it from the list. The coalesce keeps it; main stays and split-off stays are
    // listed too.
    return staysOf(db, QStringLiteral("and Ktdjxx_xfzt_e=:a1 and coalesce(Ktdjxx_zdbj,' ')<>:a2 order by Ctxx_bh"),
                   {hotel::kStayOpen, kMergedStay});
}

QList<StayGroup> mergedGroups(const QSqlDatabase& db)
{
    QList<StayGroup> groups;
    // Runs one query for the main stays and one more for each of them. The inner query does not
    // filter on the stay's state, and a main stay without rows in UnionSplit gets an empty list.
    for (const GroupStay& main :
         staysOf(db, QStringLiteral("and Ktdjxx_xfzt_e=:a1 and Ktdjxx_zdbj=:a2 order by Ctxx_bh"),
                 {hotel::kStayOpen, kMainStay}))
        groups.append({main, staysOf(db,
                                     QStringLiteral("and ktdjxx_xh in (select Us_Cong from UnionSplit "
                                                    "where Us_Main=:a1) order by Ctxx_bh"),
                                     {main.stayKey})});
    return groups;
}

std::optional<GroupStay> openGroupStay(const QSqlDatabase& db, const QString& stayKey)
{
    const QList<GroupStay> rows =
        staysOf(db, QStringLiteral("and Ktdjxx_xfzt_e=:a1 and ktdjxx_xh=:a2"), {hotel::kStayOpen, stayKey});
    // No row means the key is unknown, the stay is no longer open, or its room did not match in
    // the join.
    if (rows.size() != 1) return std::nullopt;
    return rows.first();
}

// `mainKey` must belong to one of `stays`: the main flag is written only when the loop reaches
// that stay. Returning false from the body refuses the merge as a whole, including rows written in
// earlier rounds of the loop.
WriteOutcome mergeBills(const Session& session, const QList<GroupStay>& stays, const QString& mainKey,
                        const BeforeCommit& beforeCommit)
{
    if (QString right = rightRefusal(session.account, GuardedAction::MergeBills); !right.isEmpty())
        return WriteOutcome{WriteOutcome::Refused, QString(), right};
    QString roomText;
    // Taken once, so all link rows of this merge carry the same time.
    const QString now = dateTimeText(Clock::now());
    const WriteOutcome out = runInOneTransaction(session.db, "merging bills", [&](QSqlQuery& q) {
        // The text lives outside the body because the log needs it afterwards; clearing it here
        // keeps room names from doubling if the body runs again.
        roomText.clear();
        // the stays in the desk's lock order before any of them is written
        QStringList keys{mainKey};
        for (const GroupStay& s : stays) keys << s.stayKey;
        // a stay settled a moment ago (its bill given, its room pre-settled)
        // takes no other stay's lines into a bill already written
        for (const LockedStay& locked : lockStays(q, keys))
            if (!locked.bill.isEmpty()) return false;
        // One id serves the whole merge, and the loop index makes each row's key distinct. With id
        // "100" and the main stay second of three, the rows get "1000" and "1002".
        const QString id = NewId(session.db);
        for (int i = 0; i < stays.size(); ++i) {
            const GroupStay& s = stays[i];
            roomText += u';' + s.roomName;
            const bool isMain = s.stayKey.compare(mainKey, Qt::CaseInsensitive) == 0;
            mustOpen(q, QStringLiteral("select ktdjxx_xh,ktdjxx_ctbh,Ktdjxx_zdbj from kfdjxx where ktdjxx_xh=:a1"),
                     {s.stayKey});
            // The flag is read after locking, not taken from the caller's list. A stay that is
            // gone yields an empty flag here and is refused below, when its update changes no row.
            const QString flag = q.next() ? q.value(2).toString() : QString();
            // The list offered only stays of no other group: one merged into
            // another group meanwhile would end in two groups at once. Another
            // station's work, not a failure: refused, nothing written.
            if (flag == kMergedStay) return false;
            if (!isMain) {
                // A former main stay hands over its members before getting its own row. If B, main
                // of C and D, is merged into A, the rows of C and D now point to A and B's row
                // follows. C and D already carry the merged flag and need no update.
                if (flag == kMainStay)
                    mustExec(q, QStringLiteral("update UnionSplit set Us_Main=:a1 where Us_Main=:a2"),
                             {mainKey, s.stayKey});
                mustExec(q,
                         QStringLiteral("insert into UnionSplit (Us_Xh,Us_Main,Us_Cong,Us_Time) "
                                        "values(:a1,:a2,:a3,:a4)"),
                         {id + QString::number(i), mainKey, s.stayKey, now});
            }
            mustExec(q, QStringLiteral("update kfdjxx set Ktdjxx_zdbj=:a1 where ktdjxx_xh=:a2 and Ktdjxx_xfzt_e=:a3"),
                     {isMain ? kMainStay : kMergedStay, s.stayKey, hotel::kStayOpen});
            // A stay settled meanwhile by another station cannot join a group.
            if (q.numRowsAffected() != 1) return false;
        }
        return true;
    }, beforeCommit);
    if (out.ok()) {
        // A fresh query outside the transaction; a merge that was refused or failed leaves no log
        // row.
        QSqlQuery q = newQuery(session.db);
        WriteLog(q, session.account.code, QStringLiteral("并台操作"), session.siteCode(), kProgram,
                 QStringLiteral("将") + roomText + QStringLiteral("合并为一个账单"), QStringLiteral("N"));
    }
    return out;
}

// The caller decides which main stays lose their last member; nothing is worked out here. If A has
// B and C, picking both means passing A in `emptiedMains`, while picking only B leaves A out, so
// that A stays main of C.
WriteOutcome splitBills(const Session& session, const QStringList& emptiedMains, const QList<GroupStay>& picked,
                        const QString& mainRoom, const BeforeCommit& beforeCommit)
{
    if (QString right = rightRefusal(session.account, GuardedAction::SplitBills); !right.isEmpty())
        return WriteOutcome{WriteOutcome::Refused, QString(), right};
    QString roomText;
    const WriteOutcome out = runInOneTransaction(session.db, "splitting bills", [&](QSqlQuery& q) {
        roomText.clear();
        QStringList keys = emptiedMains;
        for (const GroupStay& s : picked) keys << s.stayKey;
        // Locks every stay to be written, emptied main stays and picked ones alike, before the
        // first update.
        lockStays(q, keys);
        for (const QString& main : emptiedMains) {
            setMergeFlag(q, main, kSplitOff);
            // Removes all links of this main stay at once, so the delete further down finds
            // nothing left for its picked members.
            mustExec(q, QStringLiteral("delete from UnionSplit where Us_Main=:a1"), {main});
        }
        for (const GroupStay& s : picked) {
            roomText += u';' + s.roomName;
            setMergeFlag(q, s.stayKey, kSplitOff);
        }
        // Deletes by the merged side, which removes only the picked stay's link and leaves the
        // other members with their main stay.
        for (const GroupStay& s : picked)
            mustExec(q, QStringLiteral("delete from UnionSplit where Us_Cong=:a1"), {s.stayKey});
        return true;
    }, beforeCommit);
    if (out.ok()) {
        QSqlQuery q = newQuery(session.db);
        // `mainRoom` serves only this log text and has no influence on which stays are split.
        WriteLog(q, session.account.code, QStringLiteral("拆分账单"), session.siteCode(), kProgram,
                 QStringLiteral("将") + roomText + QStringLiteral("从主单") + mainRoom + QStringLiteral("中拆分!"),
                 QStringLiteral("N"));
    }
    return out;
}

} // namespace lume::desk::settlement

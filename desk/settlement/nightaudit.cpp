// The manual night audit and its command.
#include "desk/settlement/nightaudit.h"

#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::settlement {

WriteOutcome runNightAudit(const QSqlDatabase& db, const QDate& today, const BeforeCommit& beforeCommit)
{
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    return runInOneTransaction(db, "night audit", [&](QSqlQuery& q) {
        // Stations audit one after the other; the lock lasts until the commit.
        mustExec(q, QStringLiteral("lock table ysda in share row exclusive mode"));
        mustOpen(q, QStringLiteral("select max(ysda_date) from ysda"));
        const QDate last = q.next() ? q.value(0).toDate() : QDate();
        if (last.isValid() && !(today > last)) return false;
        mustExec(q, QStringLiteral("insert into ysda(ysda_date)values(:a1)"), {day});
        // A line without a flag or a pricing mode is still a line not audited.
        // The lines are locked in key order, as every change of lines locks
        // them, before any is stamped: stamping in table order would hold a
        // line a settlement reaches later while waiting for one it holds.
        // The record of the day is copied from the stamped rows themselves,
        // the day's only stamping, so that the lines every station waits for
        // are not read a second time while they are held.
        mustExec(q,
                 QStringLiteral("with due as (select Xfxx_xh from xfxxkf "
                                "where coalesce(xfxx_ysbj,'')<>:a3 and coalesce(Xfxx_jjfs,'')<>:a4 "
                                "order by Xfxx_xh for update), "
                                "stamped as (update xfxxkf x set xfxx_ysbj=:a1,xfxx_ysdate=:a2 from due "
                                "where x.Xfxx_xh=due.Xfxx_xh returning x.*) "
                                "insert into ysrecord select * from stamped"),
                 {QStringLiteral("Y"), day, QStringLiteral("Y"), QStringLiteral("1")});
        return true;
    }, beforeCommit);
}

WriteOutcome runNightAudit(const Session& session, const QDate& today, const BeforeCommit& beforeCommit)
{
    if (QString right = rightRefusal(session.account, GuardedAction::NightAudit); !right.isEmpty())
        return WriteOutcome{WriteOutcome::Refused, QString(), right};
    return runNightAudit(session.db, today, beforeCommit);
}

void nightAuditCommand(const Session& session, const QDate& today)
{
    if (QString right = rightRefusal(session.account, GuardedAction::NightAudit); !right.isEmpty()) {
        showInfo(right);
        return;
    }
    if (!askYesNo(nightAuditMsg::Confirm, nightAuditMsg::Caption, MsgNo)) return;
    const WriteOutcome out = runNightAudit(session, today);
    if (!out.refusal.isEmpty()) {
        showInfo(out.refusal);
        return;
    }
    switch (out.result) {
    case WriteOutcome::Done: showInfo(nightAuditMsg::Done, nightAuditMsg::Caption); break;
    case WriteOutcome::Refused: showInfo(nightAuditMsg::AlreadyDone, nightAuditMsg::Caption); break;
    case WriteOutcome::Failed: showInfo(nightAuditMsg::Failed, nightAuditMsg::Caption); break;
    }
}

} // namespace lume::desk::settlement

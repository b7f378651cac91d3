// Kitchen jobs of the order window: the queue rows, the closing job, hurry
// and missed tickets.
#include "desk/orders/kitchenjobs.h"

#include "hotel/numbering/numbers.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/recipes.h"
#include "desk/domain/session.h"
#include "desk/orders/lineedits.h"
#include "desk/orders/servingstates.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::orders {

namespace {

// Stands in DyjkBM, DyjkXMLX and DyjkZTNR as one space, not as an empty string; kZero does the
// same for DyjkXH and DyjkBDSL.
const QString kJobBlank = QStringLiteral(" ");
const QString kZero = QStringLiteral("0");

// The line (Xfxx_xh) is in no job of kind `kind` yet, queued or printed: a
// release queued it already.
QString notQueuedYet(const char* kind)
{
    // The argument is the name of a placeholder, not a job kind. It is spliced in twice, once for
    // the waiting queue and once for the printed one, so both tests read the same bound value. The
    // caller must have that value at the matching place in its parameter list.
    const QString k = QLatin1String(kind);
    return QStringLiteral("not exists (select 1 from DyjkmxNewkf m join DyjkNewkf j on j.DyjkBH=m.Dyjkmx_DyjkBH "
                          "where m.DyjkmxXFXH=Xfxx_xh and j.DyjkDJLX=%1) and not exists (select 1 from DyjkmxOldkf m "
                          "join DyjkOldkf j on j.DyjkBH=m.Dyjkmx_DyjkBH where m.DyjkmxXFXH=Xfxx_xh and j.DyjkDJLX=%1)")
        .arg(k);
}

} // namespace

QString writeKitchenJob(QSqlQuery& query, const Session& session, const KitchenJob& job, const QDateTime& at)
{
    if (job.lines.isEmpty()) return QString();
    // The key ties the two inserts together: it is DyjkBH of the job row and Dyjkmx_DyjkBH of each
    // line row. Time and day are also taken once, so the job and its lines carry the same moment.
    const QString key = NewId(session.db);
    const QString time = dateTimeText(at);
    // a date column takes the day as text, whatever the writer holds
    const QString day = at.date().toString(QStringLiteral("yyyy-MM-dd"));
    // The thirteen values stand in the order of the column list, so a column added to one must be
    // added at the same place in the other.
    mustExec(query,
             QStringLiteral("insert into DyjkNewkf(DyjkBH,DyjkSJ,DyjkRQ,DyjkBM,DyjkXH,DyjkDJLX,DyjkZTH,DyjkRS,"
                            "DyjkCZY,DyjkBDSL,DyjkXMLX,DyjkZTNR,DyjkYYZD) "
                            "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13)"),
             {key, time, day, kJobBlank, kZero, job.kind, job.room, QString::number(job.guests), session.account.code,
              kZero, kJobBlank, kJobBlank, session.siteCode()});
    // one statement for every line, in the given order
    mustExec(query,
             QStringLiteral("insert into DyjkmxNewkf(Dyjkmx_DyjkBH,DyjkmxSJ,DyjkmxRQ,DyjkmxXFXH) "
                            "select :a1,cast(:a2 as timestamp(0)),cast(:a3 as date),u.k "
                            "from unnest(cast(:a4 as text[])) with ordinality as u(k,n) order by u.n"),
             {key, time, day, textArrayLiteral(job.lines)});
    // A key is no proof that the job is queued: the rows last only if the caller's transaction
    // commits.
    return key;
}

QList<OrderLine> newLinesOfOpening(const OrderContext& ctx)
{
    if (!ctx.hasStay()) return {};
    return loadLinesWhere(ctx.db(), newLinesCondition() + QStringLiteral(" and Xfxx_tcbs<>:a4"),
                          newLinesParams(ctx) << QStringLiteral("Y"));
}

// Each line goes through takeBack and so through a transaction of its own. A line that
// takeBackMode refuses, such as another operator's, is skipped and the loop goes on. A false from
// takeBack ends it, which also happens when another station changed the line; the message is then
// that of the change, not UndoFailed.
bool undoNewLines(const OrderContext& ctx, const QList<OrderLine>& lines)
{
    for (const OrderLine& line : lines) {
        // the deletion's own checks still apply; a refused line stays
        const std::optional<TakeBack> mode = takeBackMode(ctx, line, true);
        if (!mode) continue;
        if (!takeBack(ctx, line, *mode, {}, {}, kitchenMsg::UndoFailed)) return false;
    }
    return true;
}

bool closeOrder(const OrderContext& ctx, bool queueJob, const BeforeCommit& beforeCommit)
{
    if (!ctx.hasStay()) return false;
    // The job and the room's amount share one transaction. The amount is written whether or not a
    // job was asked for or any line was found.
    const auto queueAndAmount = [&ctx, queueJob](QSqlQuery& q) {
        if (queueJob) {
            KitchenJob job{jobKind::Added, ctx.room, ctx.guestCount, {}};
            // The parameter list continues that of newLinesCondition: :a4 leaves out returns, :a5
            // held lines, and :a6 is the job kind that notQueuedYet compares. All keys are read
            // into the job before writeKitchenJob runs, because it uses the same query object and
            // would drop the open result.
            mustOpen(q,
                     QStringLiteral("select Xfxx_xh from Xfxxkf where ") + newLinesCondition()
                         + QStringLiteral(" and Xfxx_tcbs<>:a4 and xfxx_xmzt<>:a5 and ") + notQueuedYet(":a6")
                         + QStringLiteral(" order by Xfxx_dctime,Xfxx_xh"),
                     newLinesParams(ctx) << QStringLiteral("Y") << serveState::Held << jobKind::Added);
            while (q.next()) job.lines << q.value(0).toString();
            writeKitchenJob(q, *ctx.session, job, Clock::now());
        }
        writeRoomAmount(q, ctx.room, ctx.stayKey);
    };
    if (writeInTransaction(ctx.db(), "closing job", kitchenMsg::QueueFailed, queueAndAmount, beforeCommit)) return true;
    // Reached when the transaction did not commit, so the amount written in it is gone too. It is
    // written again on its own, and the result stays false since no job was queued.
    updateRoomAmount(ctx.db(), ctx.room, ctx.stayKey);
    return false;
}

QList<OrderLine> ticketLines(const OrderContext& ctx)
{
    // The time test is strict: a line stamped exactly at the opening is left out. Without a stay
    // there is no key to search by, so the list is empty.
    if (!ctx.hasStay()) return {};
    return loadLinesWhere(ctx.db(),
                          QStringLiteral("Xfxx_ktlsh=:a1 and Xfxx_xfsl>=0 and Xfxx_dctime<:a2 and xfxx_xmzt<>:a3 "
                                         "and xfxx_xmzt<>:a4"),
                          {ctx.stayKey, dateTimeText(ctx.openedAt), serveState::Held, serveState::Served});
}

bool queueTicketJob(const OrderContext& ctx, TicketKind kind, const QStringList& keys, const BeforeCommit& beforeCommit)
{
    if (!ctx.session) return false;
    if (keys.isEmpty()) {
        showInfo(kitchenMsg::NoneMarked);
        return false;
    }
    // The keys go in as given and in their order; the conditions of ticketLines are not applied to
    // them again here.
    const KitchenJob job{kind == TicketKind::Hurry ? jobKind::Hurry : jobKind::Missed, ctx.room, ctx.guestCount, keys};
    return writeInTransaction(
        ctx.db(), "ticket job", kitchenMsg::TicketFailed,
        [&](QSqlQuery& q) { writeKitchenJob(q, *ctx.session, job, Clock::now()); }, beforeCommit);
}

} // namespace lume::desk::orders

// The statements of one board refresh sent bare, for the benchmarks that
// set the board against them.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "desk/board/boarddata.h"
#include "desk/board/timeslots.h"

namespace lume::desk {

// A statement sent as it stands: run at once without values, else
// prepared and bound (:a1, :a2, …).
inline bool sendBare(QSqlQuery& q, const QString& sql, const QStringList& params)
{
    if (params.isEmpty()) return q.exec(sql);
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < params.size(); ++i) q.bindValue(QStringLiteral(":a%1").arg(i + 1), params[i]);
    return ok && q.exec();
}

// The statements of one refresh, sent as they stand: bound, run, rows read
// through, nothing made of them.
inline bool bareRefresh(const QSqlDatabase& db, const QString& slot, const QDateTime& now,
                        const QString& siteCode = QStringLiteral("1001"))
{
    auto select = [&db](const QString& sql, const QStringList& params) {
        QSqlQuery q(db);
        const bool ok = sendBare(q, sql, params);
        while (ok && q.next()) {
        }
        return ok;
    };
    BoardContext context;
    context.siteCode = siteCode;
    context.slot = slot;
    context.today = now.date();
    context.now = now;
    return select(QStringLiteral("select * from bcxxkf order by Cdxx_begin asc"), {})
           && select(reservationSql::releaseReserved(), reservationSql::releaseParams())
           && select(reservationSql::markReserved(), reservationSql::markParams(now.date(), slot))
           && select(boardSql::counts(), {context.siteCode})
           && select(boardSql::elapsed(), boardSql::elapsedParams(now))
           && select(boardSql::fill(QStringLiteral("all")), boardSql::fillParams(context, BoardFilter{}));
}

} // namespace lume::desk

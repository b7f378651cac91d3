// Daily numbers under row locks.
#include "hotel/numbering/numbers.h"

#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"

namespace lume::desk::checkin {

QString drawCheckInBillNumber(QSqlQuery& query)
{
    if (!inTransaction(query)) throw DbError(QStringLiteral("a bill number is drawn inside a transaction"));
    // Drawn and stored under the counter's lock, held to the commit; a
    // rollback gives the number back.
    return NextBillNumber(query, QStringLiteral("zdbhkf"), QStringLiteral("JZ"));
}

DailyNumber drawDailyNumber(QSqlQuery& query, const QString& prefix, DailyNumberBook book)
{
    if (!inTransaction(query)) throw DbError(QStringLiteral("a daily number is drawn inside a transaction"));
    DailyNumber out;
    const QDate today = Clock::today();
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));

    // The station's clock behind the latest day used: no number.
    mustOpen(query, QStringLiteral("select max(bhjs_rq) from bhjs where bhjs_qz=:a1"), {prefix});
    if (query.next() && !query.isNull(0)) {
        const QDate latest = query.value(0).toDate();
        if (latest > today) {
            out.error = DailyNumberError::ClockBehind;
            out.latestDay = latest;
            return out;
        }
    }
    const QString counterAt = QString::number(prefix.size() + day.size() + 1);
    // table and column come from this fixed pair, never from outside
    const bool vouchers = book == DailyNumberBook::StorageVouchers;
    const QString table = vouchers ? QStringLiteral("jcglkf") : QStringLiteral("zdjlkf");
    const QString column = vouchers ? QStringLiteral("jcgl_djh") : QStringLiteral("zdjl_zdh");
    // One statement reads and advances the counter under its row lock; the
    // first of a day starts after the bills already written that day.
    mustOpen(query,
             QStringLiteral(
                 "insert into bhjs (bhjs_qz, bhjs_rq, bhjs_xh) "
                 "select :a1, cast(:a2 as date), "
                 "coalesce(max(cast(substr(%2, cast(:a4 as integer), 4) as integer)), 0) + 1 "
                 "from %1 where %2 like :a3 and substr(%2, cast(:a5 as integer), 4) ~ '^[0-9]{4}$' "
                 "on conflict (bhjs_qz, bhjs_rq) do update set bhjs_xh = bhjs.bhjs_xh + 1 "
                 "returning bhjs_xh").arg(table, column),
             {prefix, today.toString(QStringLiteral("yyyy-MM-dd")), prefix + day + u'%', counterAt, counterAt});
    if (!query.next()) throw DbError(QStringLiteral("the daily counter gave no number"));
    const int count = query.value(0).toInt();
    if (count > 9999) {
        out.error = DailyNumberError::DayExhausted;
        return out;
    }
    out.number = prefix + day + QStringLiteral("%1").arg(count, 4, 10, QChar(u'0'));
    return out;
}

QString dailyNumberMessage(const DailyNumber& n)
{
    switch (n.error) {
    case DailyNumberError::None:
        return QString();
    case DailyNumberError::ClockBehind: {
        const QString at = dateTimeText(n.latestDay.startOfDay());
        return QStringLiteral(
                   "时间出错，请检查！(出错原因：系统时间小于数据库中的时间)；\r数据库中最后一次结账的时间为：") +
               at + QStringLiteral("；\r若要继续结账，请将系统时间调整为：") + at +
               QStringLiteral("；\r不过这样可能会导致房间费计算错误！");
    }
    case DailyNumberError::DayExhausted:
        return QStringLiteral("生成账单号时异常!");
    }
    return QString();
}

} // namespace lume::desk::checkin

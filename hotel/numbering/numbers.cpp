// Keys and numbers under row locks.
#include "hotel/numbering/numbers.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/transaction.h"

namespace lume {

namespace {

// Counter tables are named by the code, never by the user; refuse anything
// that is not a plain identifier before it reaches the SQL text.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

QString composeNewId(const QDateTime& moment, qint64 sequence)
{
    return moment.toString(QStringLiteral("yyMMddHHmmsszzz"))
           + QStringLiteral("%1").arg(sequence, 10, 10, QChar(u'0'));   // as newIdSql
}

QString newIdMoment() { return Clock::now().toString(QStringLiteral("yyMMddHHmmsszzz")); }

QString newIdSql(const QString& momentParam)
{
    // ten digits at least, as composeNewId pads them
    return QStringLiteral("(select cast(%1 as varchar)||lpad(n,greatest(10,length(n)),'0') from "
                          "(select cast(nextval('newid_seq') as text) n) s)")
        .arg(momentParam);
}

QString NewId(const QSqlDatabase& db)
{
    const QDateTime moment = Clock::now();
    qint64 seq = -1;
    if (db.isOpen()) {
        QSqlQuery q(db);
        undoneAloneOnFailure(q, [&] {
            if (q.exec(QStringLiteral("select nextval('newid_seq')")) && q.next()) {
                bool ok = false;
                seq = q.value(0).toLongLong(&ok);
                if (!ok) seq = -1;
            }
            return seq >= 0;
        });
    }
    if (seq < 0) seq = QRandomGenerator::system()->bounded(Q_INT64_C(10000000000));
    return composeNewId(moment, seq);
}

namespace {

struct CounterRow {
    bool found = false;
    QString number;
    QDate date;
};

// Every row of the counter, locked until the transaction ends; the last one
// read counts.
CounterRow lockCounter(QSqlQuery& query, const QString& table)
{
    CounterRow r;
    mustOpen(query, QStringLiteral("select * from ") + table + QStringLiteral(" for update"));
    while (query.next()) {
        r.found = true;
        r.number = fieldText(query, QStringLiteral("zdh_bh"));
        r.date = query.value(query.record().indexOf(QStringLiteral("zdh_jsrq"))).toDate();
    }
    return r;
}

// Draws and stores the next number inside the open transaction. `warning`
// receives the message about a counter dated in the future.
QString drawNumber(QSqlQuery& query, const QString& table, const QString& prefix, QString* warning)
{
    const QDate today = Clock::today();
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));

    CounterRow last = lockCounter(query, table);
    if (!last.found) {
        // No row to lock yet: the first draws of an empty counter take turns
        // on a lock named after the table (held to the end of the
        // transaction), and the one that finds it still empty adds the row.
        // Unlike a table lock it cannot collide with locks the transaction
        // already holds on the table.
        mustOpen(query, QStringLiteral("select pg_advisory_xact_lock(hashtext(:a1))"),
                 {QStringLiteral("lume counter ") + table.toLower()});
        last = lockCounter(query, table);
        if (!last.found) {
            const QString number = prefix + day + QStringLiteral("0001");
            mustExec(query, QStringLiteral("insert INTO ") + table + QStringLiteral(" (zdh_bh,zdh_jsrq)values(:a1,:a2)"),
                     {number, todayText});
            return number;
        }
    }

    QString number;
    QString storedDate = todayText;
    if (!last.date.isValid() || today > last.date) {
        number = prefix + day + QStringLiteral("0001");
    } else {
        // A station whose clock is behind counts on under the counter's date:
        // numbering under its own earlier date and moving the counter back
        // would let the next station with the right date start its day at
        // 0001 again and repeat a number.
        if (last.date > today)
            *warning = QStringLiteral("您上次记账的时间为：") + last.date.toString(QStringLiteral("yyyy-MM-dd"))
                       + QStringLiteral("\r") + QStringLiteral("大于当前系统时间!)");
        bool ok = false;
        const int count = last.number.right(4).trimmed().toInt(&ok);
        if (!ok) throw DbError(QStringLiteral("damaged counter in ") + table + QStringLiteral(": ") + last.number);
        // Four digits a day: after 9999 a number would repeat the day's first.
        if (count >= 9999) throw DbError(QStringLiteral("生成账单号时异常!"));
        number = prefix + last.date.toString(QStringLiteral("yyyyMMdd"))
                 + (QStringLiteral("000") + QString::number(count + 1)).right(4);
        storedDate = last.date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Stored at once under the row lock: the next draw, at this station or
    // another, counts on from it.
    mustExec(query, QStringLiteral("update ") + table + QStringLiteral(" set zdh_jsrq=:a1,zdh_bh=:a2"),
             {storedDate, number});
    return number;
}

} // namespace

QString NextBillNumber(QSqlQuery& query, const QString& table, const QString& prefix)
{
    if (!isPlainIdentifier(table)) throw DbError(QStringLiteral("not a counter table: ") + table);
    QString warning;
    QString number;
    if (inTransaction(query)) {
        number = drawNumber(query, table, prefix, &warning);
    } else {
        // A draw outside a transaction gets one of its own, so the read and
        // the write of the counter are never apart.
        mustExec(query, QStringLiteral("begin"));
        auto undo = qScopeGuard([&] { query.exec(QStringLiteral("rollback")); });
        number = drawNumber(query, table, prefix, &warning);
        mustExec(query, QStringLiteral("commit"));
        undo.dismiss();
    }
    // Shown after the counter is released where that is ours to decide.
    if (!warning.isEmpty()) showInfo(warning, QStringLiteral("提示"));
    return number;
}

bool SaveBillNumber(QSqlQuery& query, const QString& number, const QString& table)
{
    // The number's own date (its eight digits before the four of the count):
    // a number drawn under the counter's later date keeps that date, so
    // saving it never moves the counter back to a station's earlier day.
    QDate numberDate;
    if (number.size() >= 12) numberDate = QDate::fromString(number.mid(number.size() - 12, 8), QStringLiteral("yyyyMMdd"));
    if (!numberDate.isValid()) numberDate = Clock::today();
    const QString day = numberDate.toString(QStringLiteral("yyyy-MM-dd"));
    // The draw stored the number already; a later draw may have moved the
    // counter on since, and saving an older number must not move it back.
    const bool ok = isPlainIdentifier(table)
                    && ExecTolerated(query,
                                     QStringLiteral("update ") + table
                                         + QStringLiteral(" set zdh_jsrq=:a1,zdh_bh=:a2"
                                                          " where zdh_jsrq is null or zdh_bh is null"
                                                          " or zdh_jsrq < cast(:a3 as date)"
                                                          " or (zdh_jsrq = cast(:a4 as date) and zdh_bh < :a5)"),
                                     {day, number, day, day, number});
    if (!ok) showInfo(QStringLiteral("修改单号失败！"), QStringLiteral("提示"));
    return ok;
}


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
    const QString dayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    // table and column come from this fixed pair, never from outside
    const bool vouchers = book == DailyNumberBook::StorageVouchers;
    const QString table = vouchers ? QStringLiteral("jcglkf") : QStringLiteral("zdjlkf");
    const QString column = vouchers ? QStringLiteral("jcgl_djh") : QStringLiteral("zdjl_zdh");
    // The day's numbers already in the book: the bills of the prefix and day,
    // found by a key range (LIKE cannot use the key under the cluster's
    // collation), counted by their four digits (a branch's carry a suffix).
    const QString highestInBook =
        QStringLiteral("select coalesce(max(cast(substr(%2, cast(:a5 as integer), 4) as integer)), 0) "
                       "from %1 where %2 >= :a3 and %2 < :a4 and substr(%2, cast(:a5 as integer), 4) ~ '^[0-9]{4}$'")
            .arg(table, column);
    const QString nextDay = prefix + today.addDays(1).toString(QStringLiteral("yyyyMMdd"));
    const QString digitsAt = QString::number(prefix.size() + day.size() + 1);
    const QStringList dayRange = {prefix + day, nextDay, digitsAt};
    // A counter behind its book (the bills restored from a backup, the
    // counter edited by hand) would hand out a number that is taken, and the
    // failed insert would roll the counter back with it, the same number
    // every time: once it meets a taken number it moves past the day's
    // highest, still under its row lock. Taken is the number as stored,
    // with or without a branch's suffix: a key range from the number to the
    // day's end, its four digits compared.
    const QString takenInBook =
        QStringLiteral("exists (select 1 from %1 where %2 >= :a3||lpad(cast(%3 as text),4,'0') and %2 < :a4 and "
                       "substr(%2, cast(:a5 as integer), 4) = lpad(cast(%3 as text),4,'0'))")
            .arg(table, column);
    // The station's clock behind the latest day used: no number. Otherwise
    // the day's counter row, when there is one, is advanced under its row
    // lock without looking at the bills, and the number it gives is looked
    // for in the book; one statement does all three, since the counter's
    // lock lasts to the caller's commit.
    mustOpenKept(query,
                 QStringLiteral("with latest as (select max(bhjs_rq) as rq from bhjs where bhjs_qz=:a1), "
                                "drawn as (update bhjs set bhjs_xh = bhjs_xh + 1 where bhjs_qz = :a1 and "
                                "bhjs_rq = cast(:a2 as date) and not exists (select 1 from latest where "
                                "latest.rq > cast(:a2 as date)) returning bhjs_xh) "
                                "select (select rq from latest),d.bhjs_xh,d.bhjs_xh<=9999 and %1 "
                                "from (select 1) one left join drawn d on true")
                     .arg(takenInBook.arg(QStringLiteral("d.bhjs_xh"))),
                 QStringList{prefix, dayText} + dayRange);
    if (!query.next()) throw DbError(QStringLiteral("the daily counter gave no answer"));
    if (!query.isNull(0)) {
        const QDate latest = query.value(0).toDate();
        if (latest > today) {
            out.error = DailyNumberError::ClockBehind;
            out.latestDay = latest;
            return out;
        }
    }
    int count = query.isNull(1) ? 0 : query.value(1).toInt();
    bool taken = !query.isNull(2) && query.value(2).toBool();
    if (query.isNull(1)) {
        // The first of a day starts after the bills already written that
        // day; a station drawing at the same moment meets the conflict and
        // advances the row the other one made.
        mustOpenKept(query,
                     QStringLiteral("insert into bhjs (bhjs_qz, bhjs_rq, bhjs_xh) select :a1, cast(:a2 as date), "
                                    "(%1) + 1 on conflict (bhjs_qz, bhjs_rq) do update set bhjs_xh = bhjs.bhjs_xh + 1 "
                                    "returning bhjs_xh, bhjs_xh<=9999 and %2")
                         .arg(highestInBook, takenInBook.arg(QStringLiteral("bhjs_xh"))),
                     QStringList{prefix, dayText} + dayRange);
        if (!query.next()) throw DbError(QStringLiteral("the daily counter gave no number"));
        count = query.value(0).toInt();
        taken = query.value(1).toBool();
    }
    if (taken) {
        mustOpenKept(query,
                     QStringLiteral("update bhjs set bhjs_xh = greatest(bhjs_xh, (%1) + 1) "
                                    "where bhjs_qz = :a1 and bhjs_rq = cast(:a2 as date) returning bhjs_xh")
                         .arg(highestInBook),
                     QStringList{prefix, dayText} + dayRange);
        if (!query.next()) throw DbError(QStringLiteral("the daily counter gave no number"));
        count = query.value(0).toInt();
    }
    if (count > 9999) {
        out.error = DailyNumberError::DayExhausted;
        return out;
    }
    out.number = prefix + day + QStringLiteral("%1").arg(count, 4, 10, QChar(u'0'));
    return out;
}

DailyNumber peekDailyNumber(const QSqlDatabase& db, const QString& prefix, DailyNumberBook book)
{
    DailyNumber n;
    QString error;
    QSqlQuery q = newQuery(db);   // outlives the transaction, so it is freed after the rollback
    const TxEnd end = runTransaction(
        db, "reading the next number",
        [&] {
            n = drawDailyNumber(q, prefix, book);
            return false;   // given back
        },
        {}, &error);
    if (end == TxEnd::Failed) throw DbError(error, error == kServerUnreachable);
    return n;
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

} // namespace lume

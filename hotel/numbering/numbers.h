// Numbers that must never repeat: the check-in's "JZ" bill number and the
// daily "ZD"/"HK"-style counters, all drawn inside the writer's transaction.
#pragma once

#include <QDate>
#include <QSqlQuery>
#include <QString>

namespace lume::desk::checkin {

// Draws the next "JZ" number from zdbhkf and stores it as the counter's last
// number, both under the counter's row lock. Call inside the transaction that
// writes the number, so a rollback gives it back and a second station waits.
// Throws DbError.
QString drawCheckInBillNumber(QSqlQuery& query);

// Why a daily number could not be drawn.
enum class DailyNumberError { None, ClockBehind, DayExhausted };

struct DailyNumber {
    QString number;                 // prefix + yyyyMMdd + four digits; empty on error
    DailyNumberError error = DailyNumberError::None;
    QDate latestDay;                // ClockBehind: the latest day the counter has used
};

// Where the numbers a day's counter continues after are kept.
enum class DailyNumberBook { Bills, StorageVouchers };   // zdjlkf.zdjl_zdh, jcglkf.jcgl_djh

// The next number of `prefix` for today (Clock::today()): a per-prefix,
// per-day counter row in bhjs, advanced in one statement under its row lock
// and kept unique by its key. The first number of a day continues after the
// highest number of that prefix and day already in `book`. Refuses when the
// station's date is earlier than the latest day drawn for the prefix, and
// after 9999 numbers in one day (never wraps to 0000). Must run inside a
// transaction; throws DbError on a database error.
DailyNumber drawDailyNumber(QSqlQuery& query, const QString& prefix,
                            DailyNumberBook book = DailyNumberBook::Bills);

// The text a writer shows when a number is refused.
QString dailyNumberMessage(const DailyNumber& n);

} // namespace lume::desk::checkin

// Keys and numbers that must never repeat: NewId keys, the counters of bill
// and registration numbers (the check-in's "JZ" number) and the daily
// "ZD"/"HK"-style counters. Each counter is read and written in one
// transaction under its row lock, and its date never moves back.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace lume {

// A new text key: the moment as yyMMddHHmmsszzz (fixed width, from Clock) and
// a number of the database sequence newid_seq, zero-padded to ten digits.
// The sequence makes keys unique across stations even within one millisecond;
// 25 characters, so prefixes and suffixes still fit varchar(40).
// When the sequence cannot be read (it never should) ten digits of the system
// random source stand in; inside a transaction the failed read is undone.
QString NewId(const QSqlDatabase& db);
// The key for a given moment and sequence number.
QString composeNewId(const QDateTime& moment, qint64 sequence);
// The same key drawn by the statement that stores it, a round trip less: an
// SQL expression of the sequence's next number after the moment's text,
// which is bound at `momentParam` (newIdMoment()).
QString newIdSql(const QString& momentParam);
QString newIdMoment();

// The next registration number of counter table `table` (a name the code
// chooses, such as "zdbhkf"): prefix + today as yyyyMMdd + a four-digit daily
// count. A counter dated after today is reported and counted on under the
// counter's date, which a draw never moves back.
// The draw reads the counter under a row lock and stores the number it hands
// out in the same transaction, so two draws never get the same number: inside
// the caller's transaction (the lock lasts until it ends), otherwise in one of
// its own. The first row of an empty counter is added by one draw while the
// others wait for it.
// Throws DbError when the counter cannot be read or written or is damaged;
// nothing is stored then.
QString NextBillNumber(QSqlQuery& query, const QString& table, const QString& prefix);

// Writes `number` with its own date into every row of `table`, unless the
// counter already stands at a later number or a later date (drawn since). On failure
// shows "修改单号失败！" and returns false; inside a transaction the failed
// statement is undone alone, so the transaction stays usable.
bool SaveBillNumber(QSqlQuery& query, const QString& number, const QString& table);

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

// The number drawDailyNumber would hand out now, shown without being taken:
// drawn in a transaction of its own that is then given back. Throws DbError
// (the lost connection's clear text, never the driver's) when it cannot be read.
DailyNumber peekDailyNumber(const QSqlDatabase& db, const QString& prefix,
                            DailyNumberBook book = DailyNumberBook::Bills);

// The text a writer shows when a number is refused.
QString dailyNumberMessage(const DailyNumber& n);

} // namespace lume

// Routines on the database that every program shares: text keys, the daily
// registration numbers, the operation log and work-station registration.
#pragma once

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

// One row of the operation log at Clock::now(). Failures are swallowed (inside
// a transaction without harming it).
void WriteLog(QSqlQuery& query, const QString& operatorCode, const QString& kind,
              const QString& site, const QString& program, const QString& text,
              const QString& flag);

// Registers this work station in Clintlink. Throws DbError on failure.
void RegisterClient(QSqlQuery& query, const QString& siteCode, const QString& siteName,
                    const QString& operatorCode, const QString& moduleText);
// Removes the operator's registrations at every station. Throws DbError.
void UnregisterClient(QSqlQuery& query, const QString& operatorCode);

} // namespace lume

// Small routines every front-desk window shares: message boxes, keys, the
// daily registration numbers, the operation log, work-station registration,
// password digests, addresses and text helpers.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "common/money.h"

namespace lume {

// kind "a": Yes/No question, true on Yes; "err": error box; anything else: an
// information box. Caption "提示". True for the last two.
bool ShowMessageKind(const QString& kind, const QString& text);

// A new text key: the moment as yyMMddHHmmsszzz (fixed width, from Clock) and
// a number of the database sequence newid_seq, zero-padded to ten digits.
// The sequence makes keys unique across stations even within one millisecond;
// 25 characters, so prefixes and suffixes still fit varchar(40).
// When the sequence cannot be read (it never should) ten digits of the system
// random source stand in; inside a transaction the failed read is undone.
QString NewId(const QSqlDatabase& db);
// On the program's connection (TFdm's).
QString NewId();
// The key for a given moment and sequence number.
QString composeNewId(const QDateTime& moment, qint64 sequence);

// The next registration number of counter table `table` (a name the code
// chooses, such as "zdbhkf"): prefix + today as yyyyMMdd + a four-digit daily
// count. An empty table gets its first row at once. A counter dated after
// today is reported and counted on under today's date.
// Inside a transaction the counter is read under lock (row lock, and a table
// lock while the table is empty), so two stations drawing at the same time get
// different numbers; save the number in the same transaction.
// Throws DbError when the counter cannot be read or written or is damaged.
QString NextBillNumber(QSqlQuery& query, const QString& table, const QString& prefix);

// Writes `number` with today's date into every row of `table`. On failure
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

// MD5 of the text's GBK bytes, 32 upper-case hexadecimal digits.
QString PasswordDigest(const QString& text);

// The first IPv4 address of this host's name; "127.0.0.1" when it does not resolve.
QString LocalIPAddress();
// The same for a given host name (empty: does not resolve).
QString LocalIPAddressOf(const QString& hostName);
// The address up to the first "." at position 5 or later, then "0.255".
QString BroadcastAddress(const QString& address);

// Exactly `width` GBK bytes: the text's first bytes, blank-padded on the right.
// A double-byte character at the cut may be split. Empty for width <= 0.
QByteArray PadRightTo(const QString& text, int width);

// The amount in Chinese capital digits ("壹拾贰元伍角"). With `dropZeros` the
// zero places are left out as receipts write them. An amount not above zero
// gives "输入参数应大于零。"; more than fourteen digits of fen give "".
QString AmountInWords(bool dropZeros, Money amount);
// A floating amount: fen rounded half to even first.
QString AmountInWords(bool dropZeros, double amount);

} // namespace lume

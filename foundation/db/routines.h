// Routines on the database that every program shares: the operation log and
// work-station registration (keys and numbers: hotel/numbering/numbers.h).
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace lume {

// One row of the operation log at Clock::now(). Failures are swallowed (inside
// a transaction without harming it).
void WriteLog(QSqlQuery& query, const QString& operatorCode, const QString& kind,
              const QString& site, const QString& program, const QString& text,
              const QString& flag);

// The same row where the change it records must not happen unrecorded.
// Throws DbError on failure.
void WriteLogOrThrow(QSqlQuery& query, const QString& operatorCode, const QString& kind, const QString& site,
                     const QString& program, const QString& text, const QString& flag);

// Registers this work station in Clintlink. Throws DbError on failure.
void RegisterClient(QSqlQuery& query, const QString& siteCode, const QString& siteName,
                    const QString& operatorCode, const QString& moduleText);
// Removes the operator's registrations at every station. Throws DbError.
void UnregisterClient(QSqlQuery& query, const QString& operatorCode);

} // namespace lume

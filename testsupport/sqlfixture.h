// Small SQL helpers for test fixtures: run a statement, insert a row from
// (column, value) pairs, read one value.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace lume::test {

using Columns = QList<QPair<QString, QString>>;

// Runs `sql` with :a1… bound to `params`; false (and a warning) on error.
bool exec(const QSqlDatabase& db, const QString& sql, const QStringList& params = {});
bool insertRow(const QSqlDatabase& db, const QString& table, const Columns& columns);
// An item of the catalogue (`cpzl`) under `code`, in no category: rows that
// name an item need it to exist.
bool insertItem(const QSqlDatabase& db, const QString& code, const QString& name = QString());
// The first column of the first row; "<none>" without a row, "<null>" for NULL.
QString scalar(const QSqlDatabase& db, const QString& sql, const QStringList& params = {});
// Ends the server session of `db` from inside, as a dropped network would:
// what runs on it next fails with the connection lost.
void endSession(const QSqlDatabase& db);

// Every table of the database with a digest of its rows ("rows:md5"), by
// name: what a change wrote shows as the tables changedTables names.
// Empty on error.
QMap<QString, QString> tableDigests(const QSqlDatabase& db);
// The tables whose rows differ between two digests, by name.
QStringList changedTables(const QMap<QString, QString>& before, const QMap<QString, QString>& after);

} // namespace lume::test

// The schema script's batch rule and the building of a suite database.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace lume::setup {

// Splits a script into batches: a line reading "GO" (trimmed, any case) ends a
// batch and is not sent; a batch's lines are joined by single blanks; the text
// after the last "GO" is the last batch. Blank batches are dropped.
QStringList splitBatches(const QString& script);

// Runs every batch of `script`, the seed rows and the install of the map of
// references' triggers on `db`, in one transaction. False (and nothing kept) on the first error, described in *error.
bool buildDatabase(QSqlDatabase& db, const QString& script, QString* error);

} // namespace lume::setup

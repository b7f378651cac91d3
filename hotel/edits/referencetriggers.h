// The database's own hold of the map of references: trigger functions
// generated from references(), so a writer that never asks the map still
// cannot name a row that is gone, nor delete or rename a row still named.
//
// Per naming table, one constraint trigger (after each row's insert or
// update) refuses a name whose row is gone and takes the same `for key share`
// hold on the named row as holdNamedRows, so a delete meanwhile waits for the
// commit and decides as the program's check does (an entry the desk locks
// first is looked up without a hold; a free text is held and never refused).
// It runs at the commit (initially deferred): the program's own hold, under
// the same locks, has told the user first with its field's message, and a
// change of a record's key may move its lines before the record. Per named table, one trigger before a row's delete
// or the change of a column it is named by takes its owned lines along and
// refuses, with the map's message, while a row names it (an open row, for an
// entry held while open). History (Holds::Never) enforces nothing.
//
// A session with the setting `lume.holdmap` at 'off' is not held: the tests'
// and benchmarks' data sets, built as a restore would, are; no program sets it.
//
// Every refusal raises SQLSTATE kReferenceRefusal (foundation/db) with the
// text the user reads; the data layer hands it to the window as it is.
//
// The head office is made by the same script and gets the same triggers: the
// rows it keeps as copies of a branch's bills and payment lines carry that
// branch's token, and the map holds names only on rows without one, so a copy
// names nothing there (its room, its payment method are the branch's).
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace lume::hotel::edits {

// The statements that (re)make every trigger of the map, for a database whose
// tables have the columns `columns` (lower-case table -> its lower-case
// columns); an entry naming a table or column it lacks is left out. The
// first statement drops what an earlier install made.
QStringList referenceTriggerStatements(const QHash<QString, QStringList>& columns);

// The columns of every table of `db`'s public schema, as the above takes them.
QHash<QString, QStringList> tableColumns(const QSqlDatabase& db);

// Installs (or makes again) the triggers in `db`, inside the caller's
// transaction when one is open. false with the server's text in *error.
bool installReferenceTriggers(const QSqlDatabase& db, QString* error = nullptr);

// Drops every trigger and function the install made.
QString referenceTriggersDrop();

// A session's first write to a naming table compiles its trigger function and
// plans its checks at the commit, where a check-in holds the bill counter
// every other check-in waits for. This step of a session's preparation pays
// that at once, once per server session: per naming table, one row no one
// holds is taken out and put back, then its names blanked and written back,
// with the checks run at once, and all rolled back (a named row it would wait
// for past a short limit ends the step). Nothing stays written. Throws DbError.
void warmReferenceTriggers(QSqlQuery& query);

struct Reference;
// The SQL list of the texts that name no row under entry `r`: the empty
// text and the entry's own (e.g. the payment of a bill transferred, "抛单").
QString noRowNames(const Reference& r);

} // namespace lume::hotel::edits

// How a save or delete of a venue editor ended: saved, refused with what the
// user is told and the field to go back to, or failed (nothing written); and
// the three rules every editor's save and delete hold to: nothing unreadable
// is stored, nothing stale is saved, nothing still named is deleted.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

#include "foundation/base/typedtext.h"

namespace lume::settings {

struct EditOutcome {
    enum Kind { Saved, Refused, Failed };
    Kind kind = Failed;
    QString message;   // empty when saved
    QString focus;     // objectName of the field the user goes back to
    QString key;       // the saved row's key

    bool ok() const { return kind == Saved; }
    static EditOutcome refused(const QString& message, const QString& focus = QString())
    {
        return {Refused, message, focus, QString()};
    }
    static EditOutcome passed() { return {Saved, QString(), QString(), QString()}; }
};

// Runs `work` in one transaction: a refusal it sets in its outcome is kept, a
// failure becomes `failure` (or the lost connection's text), a commit gives
// Saved with `key`.
EditOutcome runEdit(const QSqlDatabase& db, const char* what, const QString& failure, const QString& key,
                    const std::function<bool(QSqlQuery&, EditOutcome&)>& work);

// ---- Nothing unreadable is stored --------------------------------------------

// The typed texts and amounts of a save, checked in order before anything is
// written; the first problem as a refusal (ok() when there is none). The
// texts must also be GBK (the venue's names and notes are printed), or
// what `charset` asks.
EditOutcome checkTexts(const QList<TypedText>& texts, TypedCharset charset = TypedCharset::Gbk);
EditOutcome checkAmount(const TypedAmount& amount, Money* out);
EditOutcome checkAmount(const TypedAmount& amount, int64_t* scaled);

// ---- Nothing stale is saved ------------------------------------------------

// A record's lines as texts, row by row in the statement's order: what an
// editor loaded, and what its save reads again under the record's lock.
using LineRows = QList<QStringList>;
LineRows readLineRows(QSqlQuery& q, const QString& sql, const QStringList& values);
LineRows readLineRows(const QSqlDatabase& db, const QString& sql, const QStringList& values);

// Reads the lines again (the caller holds the record's lock) and refuses
// with "此<what>已被其他站点修改，请重新打开后再修改！" when they are no longer
// those loaded: the other station's lines would be lost by this save.
bool linesAsLoaded(QSqlQuery& q, const QString& sql, const QStringList& values, const LineRows& loaded,
                   const QString& what, EditOutcome& out);

// A row the save names, held for share until the commit, so a deletion waits
// and then sees the row that names it; refuses with `gone` (focus `field`)
// when another station deleted it meanwhile. `table` and `keyColumn` are the
// code's own names.
bool holdNamed(QSqlQuery& q, const QString& table, const QString& keyColumn, const QString& key, const QString& gone,
               const QString& field, EditOutcome& out);

// ---- Nothing still named is deleted -----------------------------------------

// The message of the first (statement, message) of `uses` whose statement,
// bound to `value` at every placeholder, finds a row; empty when none does.
using Uses = QList<std::pair<QString, QString>>;
QString firstUse(QSqlQuery& q, const Uses& uses, const QString& value);

} // namespace lume::settings

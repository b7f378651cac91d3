// How an editor's save or delete ends: saved, refused with what the user is
// told and the field to go back to, or failed (nothing written); and the
// three rules every save and delete hold to: nothing unreadable is stored,
// nothing stale is saved, nothing still named is deleted.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

#include "foundation/base/money.h"
#include "foundation/base/typedtext.h"

namespace lume::hotel::edits {

struct EditResult {
    enum Kind { Saved, Refused, Failed };
    Kind kind = Failed;
    QString message;   // empty when saved
    QString field;     // objectName of the field the user goes back to
    QString key;       // the saved row's key

    bool ok() const { return kind == Saved; }
    static EditResult refused(const QString& message, const QString& field = QString())
    {
        return {Refused, message, field, QString()};
    }
    static EditResult passed() { return {Saved, QString(), QString(), QString()}; }
};

inline EditResult refused(const QString& message, const QString& field = QString())
{
    return EditResult::refused(message, field);
}

// Runs `work` in one transaction with a result holding `key`: a refusal it
// sets is kept, a failure becomes `failure` (or the lost connection's text),
// a commit gives Saved with the key (the work may set the key it made).
EditResult runEdit(const QSqlDatabase& db, const char* what, const QString& failure, const QString& key,
                   const std::function<bool(QSqlQuery&, EditResult&)>& work);

// Whether `sql`, bound to `values`, finds a row; the query stands on it.
bool found(QSqlQuery& q, const QString& sql, const QStringList& values);

// Who makes a deletion, for its log row.
struct Editor {
    QString operatorCode;
    QString siteCode;
};

// The log row of a deletion made in the settings program's editors.
void logDeletion(QSqlQuery& q, const Editor& by, const QString& text);

// ---- Nothing unreadable is stored --------------------------------------------

// The typed texts and amounts of a save, checked in order before anything is
// written; the first problem as a refusal (ok() when there is none). Each
// text is one GBK line unless it says otherwise (checkTypedTexts).
EditResult checkTexts(const QList<TypedText>& texts);
EditResult checkAmount(const TypedAmount& amount, Money* out);
EditResult checkAmount(const TypedAmount& amount, int64_t* scaled);

// ---- Nothing stale is saved ------------------------------------------------

// A record's lines as texts, row by row in the statement's order: what an
// editor loaded, and what its save reads again under the record's lock. An
// editor that shows its lines from another read makes this one first, so a
// change between the two is refused at the save rather than overwritten.
using LineRows = QList<QStringList>;
LineRows readLineRows(QSqlQuery& q, const QString& sql, const QStringList& values);
LineRows readLineRows(const QSqlDatabase& db, const QString& sql, const QStringList& values);

// The refusal of a save whose record's lines another station changed since
// the editor loaded them: "此<what>已被其他站点修改，请重新打开后再修改！".
EditResult changedElsewhere(const QString& what);

// Reads the lines again (the caller holds the record's lock) and refuses
// with changedElsewhere(what) when they are no longer those loaded: the
// other station's lines would be lost by this save.
bool linesAsLoaded(QSqlQuery& q, const QString& sql, const QStringList& values, const LineRows& loaded,
                   const QString& what, EditResult& out);

} // namespace lume::hotel::edits

// How a save or delete of a venue editor ended: saved, refused with what the
// user is told and the field to go back to, or failed (nothing written).
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>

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
};

// Runs `work` in one transaction: a refusal it sets in its outcome is kept, a
// failure becomes `failure` (or the lost connection's text), a commit gives
// Saved with `key`.
EditOutcome runEdit(const QSqlDatabase& db, const char* what, const QString& failure, const QString& key,
                    const std::function<bool(QSqlQuery&, EditOutcome&)>& work);

} // namespace lume::settings

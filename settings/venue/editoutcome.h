// How a save or delete of a venue editor ended: saved, refused with what the
// user is told and the field to go back to, or failed (nothing written).
#pragma once

#include <QString>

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

} // namespace lume::settings

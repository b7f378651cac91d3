// How a save or delete of a settings editor ended, as the pages read it:
// saved, refused with what the user is told and the field to go back to, or
// failed (nothing written). The editors work with the shared EditResult and
// its rules (nothing unreadable is stored, nothing stale is saved, nothing
// still named is deleted); their result becomes an EditOutcome at return.
#pragma once

#include <QString>

#include "hotel/edits/edits.h"
#include "hotel/edits/references.h"

namespace lume::settings {

using hotel::edits::EditResult;
using hotel::edits::LineRows;
using hotel::edits::checkAmount;
using hotel::edits::checkTexts;
using hotel::edits::holdNamedRows;
using hotel::edits::mayDelete;
using hotel::edits::NamedField;
using hotel::edits::linesAsLoaded;
using hotel::edits::logDeletion;
using hotel::edits::readLineRows;
using hotel::edits::runEdit;

struct EditOutcome {
    enum Kind { Saved = EditResult::Saved, Refused = EditResult::Refused, Failed = EditResult::Failed };
    Kind kind = Failed;
    QString message;   // empty when saved
    QString focus;     // objectName of the field the user goes back to
    QString key;       // the saved row's key

    EditOutcome() = default;
    // The one place an editor's result becomes what the pages read.
    EditOutcome(const EditResult& r) : kind(Kind(r.kind)), message(r.message), focus(r.field), key(r.key) {}

    bool ok() const { return kind == Saved; }
};

} // namespace lume::settings

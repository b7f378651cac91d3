// The catalogue windows' notice (an information box captioned "提示信息")
// and the end of their dialogs' saves.
#pragma once

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlDatabase>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"

#include "hotel/catalogue/catalogueedits.h"
#include "settings/domain/asktell.h"
#include "settings/listpages/ui/recordpage.h"

namespace lume::settings {

inline void tell(const QString& text) { AskOrTell(QStringLiteral("b"), text); }

// A field named `name` holding `text`, taking only what `pattern` matches
// (anything when empty).
inline QLineEdit* typedField(const char* name, QWidget* parent, const QString& pattern = {}, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    if (!pattern.isEmpty()) e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    return e;
}

// Puts the cursor in the field `field` of `window`, its text selected.
inline void focusField(QWidget* window, const QString& field)
{
    if (field.isEmpty()) return;
    if (auto* w = window->findChild<QWidget*>(field)) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
}

// Refused, the user is told why and the cursor goes to the field named;
// true then.
inline bool refused(QWidget* window, const hotel::catalogue::EditResult& r)
{
    if (r.ok()) return false;
    tell(r.message);
    focusField(window, r.field);
    return true;
}

// The end of a catalogue dialog's save: refused, the user is told why;
// saved, the dialog closes naming the row.
inline void endSave(RecordDialog* dialog, const hotel::catalogue::EditResult& r)
{
    if (!refused(dialog, r)) dialog->acceptSaved(r.key);
}

// Whether the user deletes `code`: what still names it is told before the
// question, and then nothing is deleted.
inline bool mayDelete(const QSqlDatabase& db, hotel::catalogue::Named what, const QString& code)
{
    try {
        const QString use = hotel::catalogue::inUse(db, what, code);
        if (!use.isEmpty()) {
            tell(use);
            return false;
        }
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return false;
    }
    return AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复,确定删除吗？"));
}

// What a delete's refusal tells the user; empty when it was done.
inline QString refusalOf(const hotel::catalogue::EditResult& r)
{
    return r.ok() ? QString() : r.message;
}

} // namespace lume::settings

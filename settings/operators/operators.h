// Operators (czy): adding, changing and deleting one, with the checks of
// the operator editor and the guards against raising one's own rights and
// against locking every administrator out.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "settings/operators/rightsgroups.h"

namespace lume::settings {

// The operator the database is set up with; the page neither edits nor
// deletes it.
inline const QString kSystemOperatorCode = QStringLiteral("888");

struct OperatorFields {
    QString code;
    QString name;
    QString password;     // ignored when editing
    QString confirm;
    QString groupCode;
    QString state;        // "可用" or "停用"; empty: none chosen
    QString creditLimit;  // 免单限额
    QString maxDiscount;  // 任意打折上限
};

struct OperatorSave {
    enum Kind {
        Saved,
        EmptyCode, EmptyName, BadCode, BadName, NoGroup, BadCreditLimit, BadDiscount, PasswordMismatch, BadPasswordCharacters,
        NoState, DuplicateCode, SystemOperator, OwnRightsRaised, LastAdministrator, Missing,
        NoRight,        // the editor may not change operators
        RightNotHeld,   // the group would give the operator a right the editor lacks
        Failed,
    };
    Kind kind = Failed;
    QString message;
};

// Adds (`adding`) or changes an operator. Editing never changes the password
// or the code. The editor needs the operators page and gives nobody, by the
// group he assigns, a right he lacks himself. The checks, the write and its
// log row run in one transaction.
OperatorSave saveOperator(const QSqlDatabase& db, const Editor& editor, bool adding, OperatorFields fields);

struct OperatorDelete {
    enum Kind { Deleted, SystemOperator, LastAdministrator, NoRight, Failed };
    Kind kind = Failed;
    QString message;
};
OperatorDelete deleteOperator(const QSqlDatabase& db, const Editor& editor, const QString& code);

} // namespace lume::settings

// The one check of typed texts before they are written: characters a text
// column cannot hold, and more characters than the column keeps.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "foundation/base/money.h"

namespace lume {

// A typed text bound for a column of `maxChars` characters (varchar(n)),
// with the caption the window shows it under and the control that holds it.
struct TypedText {
    QString caption;   // "宾客姓名"
    QString text;
    int maxChars = 0;
    QString field;     // objectName of the control, for the focus
};

// Why a typed text cannot be written; empty when it can.
struct TypedTextProblem {
    QString message;
    QString field;
    bool ok() const { return message.isEmpty(); }
};

// The first text of `texts`, in order, that holds a control character (NUL
// among them: the database refuses it in any text), half of a broken
// character, or more than its column's characters, with a message naming its
// caption: "宾客姓名不能超过50个字符！", "宾客姓名含有不能保存的字符！".
TypedTextProblem checkTypedTexts(const QList<TypedText>& texts);

// Whether `text` can be looked for: a text holding a character no column
// keeps (NUL, which the database refuses in any statement, or another
// control) matches no row, so a search for it finds nothing without asking.
bool searchableText(const QString& text);

// Digits before the point a typed amount may have: more than any bill holds,
// and far inside what Money (64-bit fen) and numeric(18,2) columns keep, so a
// typed amount is never cut or wrapped into another value.
inline constexpr int kAmountIntegerDigits = 10;

// The one reading of a typed amount in the logic, by the rule the amount
// boxes hold to: blanks around it aside, the digits 0-9 with at most
// kAmountIntegerDigits before the point and two after it, and a leading minus
// only with `minusAllowed`. Anything else, a third decimal too, is no amount:
// nothing typed is rounded or cut unseen.
std::optional<Money> typedAmount(const QString& text, bool minusAllowed = false);

} // namespace lume

// The one check of typed texts before they are written: characters a text
// column cannot hold, and more characters than the column keeps.
#pragma once

#include <QList>
#include <QString>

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

// Which characters the texts may hold beyond the database's own: any, or
// only those GBK has, for texts that also leave as GBK bytes (the catalogue's
// names on receipts and kitchen slips), where another would print as "?".
enum class TypedCharset { Any, Gbk };

// The first text of `texts`, in order, that holds a control character (NUL
// among them: the database refuses it in any text), half of a broken
// character, a character outside `charset` (an emoji outside GBK), or more
// than its column's characters, with a message naming its caption:
// "宾客姓名不能超过50个字符！", "宾客姓名含有不能保存的字符！".
TypedTextProblem checkTypedTexts(const QList<TypedText>& texts, TypedCharset charset = TypedCharset::Any);

// checkTypedTexts for one-line fields (codes, names, numbers, card numbers)
// that receipts, lists and other stations show or print: a tab, a line break
// or a character GBK cannot hold is refused as well, with the same message.
TypedTextProblem checkTypedLines(const QList<TypedText>& texts);

} // namespace lume

// The one check of typed texts and typed amounts before they are written:
// characters a text column cannot hold, more characters than the column
// keeps, and amounts that are no amount or do not fit.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "foundation/base/money.h"

namespace lume {

// Digits before the point a typed amount may have: more than any bill holds,
// and far inside what Money (64-bit fen) and numeric(18,2) columns keep, so a
// typed amount is never cut or wrapped into another value.
inline constexpr int kAmountIntegerDigits = 10;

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
    bool tooLarge = false;   // an amount beyond what its column holds
    bool ok() const { return message.isEmpty(); }
};

// What a text may hold beyond what the database stores.
enum class TypedCharset {
    Any,      // any storable text: a guest's name may hold rarer characters
    Gbk,      // it also leaves as GBK bytes (receipts, kitchen tickets), where
              // a character GBK has no bytes for would print as "?"
    GbkLine,  // one GBK line: codes, names and numbers that lists, receipts
              // and other stations show (no tab, no line break)
};

// The first text of `texts`, in order, that holds a control character (NUL
// among them: the database refuses it in any text), half of a broken
// character, a character outside `charset`, or more than its column's
// characters, with a message naming its caption: "宾客姓名不能超过50个字符！",
// "宾客姓名含有不能保存的字符！".
TypedTextProblem checkTypedTexts(const QList<TypedText>& texts, TypedCharset charset = TypedCharset::Any);

// A typed amount with the caption the window shows it under.
struct TypedAmount {
    QString caption;   // "全天房价"
    QString text;
    QString field;     // objectName of the control, for the focus
    bool required = false;        // a blank is refused; else it is zero
    bool negativeAllowed = false;
    int decimals = 2;             // places it may have; more are refused
    // The window's own notice for bad text ("金额有误!"), where it has one:
    // it replaces every message but the one of a number too large.
    QString notice;
};

// Parses `a` with the one amount parser into a value scaled by
// 10^decimals: refused when it is no number ("全天房价有误！"), blank where
// required ("全天房价不能为空！"), below zero where not allowed
// ("全天房价不能小于0！"), with more places than it keeps ("全天房价有误！":
// nothing typed is rounded or cut unseen) or with more than
// kAmountIntegerDigits digits before the point ("全天房价不能大于9999999999.99！").
// A `notice` stands for all but the last.
TypedTextProblem checkTypedAmount(const TypedAmount& a, int64_t* scaled);
// The same for an amount of money (two places).
TypedTextProblem checkTypedAmount(const TypedAmount& a, Money* amount);

// The same rule where the caller has its own message: the amount, or nothing
// when the text is blank or no amount; a leading minus only with `minusAllowed`.
std::optional<Money> typedAmount(const QString& text, bool minusAllowed = false);

// Whether `text` can be looked for: a text holding a character no column
// keeps (NUL, which the database refuses in any statement, or another
// control) matches no row, so a search for it finds nothing without asking.
bool searchableText(const QString& text);

} // namespace lume

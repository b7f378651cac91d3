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

// What a typed text may hold beyond what every text column keeps (no NUL,
// no other control character, no half of a broken character). The strict
// form is the default: a field that may hold more says so where it is made.
enum class TypedCharset {
    GbkLine,     // one GBK line: codes, names, numbers and short texts that
                 // lists, receipts, tickets and other stations show (no tab,
                 // no line break, nothing GBK has no bytes for)
    GbkLines,    // GBK text of several lines: a note, an address, a receipt's
                 // text (tabs and line breaks kept)
    PersonName,  // one line of a person's name (a guest's, a member's): it may
                 // hold the rarer letters beyond GBK that names use, never a
                 // symbol such as an emoji, a tab or a line break
};

// A typed text bound for a column of `maxChars` characters (varchar(n)),
// with the caption the window shows it under and the control that holds it.
struct TypedText {
    QString caption;   // "宾客姓名"
    QString text;
    int maxChars = 0;
    QString field;     // objectName of the control, for the focus
    TypedCharset charset = TypedCharset::GbkLine;
};

// Why a typed text cannot be written; empty when it can.
struct TypedTextProblem {
    QString message;
    QString field;
    bool tooLarge = false;   // an amount beyond what its column holds
    bool ok() const { return message.isEmpty(); }
};

// The first text of `texts`, in order, that holds a character its charset
// does not allow (a control character, NUL among them, which the database
// refuses in any text; half of a broken character; a tab or line break in a
// one-line field; a character GBK cannot encode) or more than its column's
// characters, with a message naming its caption: "宾客姓名不能超过50个字符！",
// "宾客姓名含有不能保存的字符！".
TypedTextProblem checkTypedTexts(const QList<TypedText>& texts);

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
    QString notice{};
    // Digits it may have before the point: its column's (numeric(p,s) keeps
    // p-s), never more than kAmountIntegerDigits.
    int integerDigits = kAmountIntegerDigits;
};

// Parses `a` with the one amount parser into a value scaled by
// 10^decimals: refused when it is no number ("全天房价有误！"), blank where
// required ("全天房价不能为空！"), below zero where not allowed
// ("全天房价不能小于0！"), with more places than it keeps ("全天房价有误！":
// nothing typed is rounded or cut unseen) or with more digits before the
// point than its integerDigits ("全天房价不能大于9999999999.99！").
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

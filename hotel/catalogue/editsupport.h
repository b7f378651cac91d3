// What the catalogue's editors add to what every editor shares: the flags,
// the typed amounts and whole numbers.
#pragma once

#include <QSqlQuery>
#include <QVariant>

#include "foundation/base/money.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/catalogue/catalogueedits.h"
#include "hotel/edits/references.h"

namespace lume::hotel::catalogue::editsupport {

// The refusals, the transaction and the checks all editors share.
using namespace lume::hotel::edits;

inline const QString kFlagYes = QStringLiteral("Y");
inline const QString kFlagNo = QStringLiteral("N");

inline QString yn(bool b) { return b ? kFlagYes : kFlagNo; }

// The largest amount an amount column (numeric(18,2)) holds, in fen, and
// the largest quantity a quantity column (numeric(18,3)) holds, in thousandths.
inline constexpr int64_t kMaxStoredFen = 999'999'999'999'999'999;
inline constexpr int64_t kMaxStoredThousandths = 999'999'999'999'999'999;

// A typed number through the one amount parser, kept at `decimals` places
// (an amount at two, a quantity at three, a rate at four) with at most
// `integerDigits` before the point: the field's notice "<caption>有误！" for
// a text that is no such number (more places than kept among them: nothing
// is rounded unseen), a negative one or, unless `blankIsZero`, a blank; a
// number larger than its column holds is named by its field.
inline std::optional<EditResult> badNumber(const QString& caption, const QString& text, const QString& field,
                                           bool blankIsZero, int decimals, int integerDigits, int64_t* out)
{
    TypedAmount typed{caption, text, field, !blankIsZero, false, decimals, caption + QStringLiteral("有误！")};
    typed.integerDigits = integerDigits;
    const TypedTextProblem p = checkTypedAmount(typed, out);
    if (p.ok()) return std::nullopt;
    return refused(p.message, p.field);
}

// The same for an amount of money (two places).
inline std::optional<EditResult> badAmount(const QString& caption, const QString& text, const QString& field,
                                           bool blankIsZero, Money* out)
{
    int64_t fen = 0;
    const auto bad = badNumber(caption, text, field, blankIsZero, 2, kAmountIntegerDigits, &fen);
    *out = Money::fromFen(fen);
    return bad;
}

// A typed whole number of at most six digits: blank gives 0.
inline bool wholeOf(const QString& text, int* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = 0;
        return true;
    }
    if (t.size() > 6) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    *out = t.toInt();
    return true;
}


} // namespace lume::hotel::catalogue::editsupport

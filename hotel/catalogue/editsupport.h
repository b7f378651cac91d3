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

// A typed amount through the one amount parser, as the amount columns keep
// it (two places): the field's notice "<caption>有误！" for a text that is no
// amount, a negative one or, unless `blankIsZero`, a blank; a number larger
// than a bill holds is named by its field.
inline std::optional<EditResult> badAmount(const QString& caption, const QString& text, const QString& field,
                                           bool blankIsZero, Money* out)
{
    const TypedAmount typed{caption, text, field, !blankIsZero, false, 2, caption + QStringLiteral("有误！")};
    const TypedTextProblem p = checkTypedAmount(typed, out);
    if (p.ok()) return std::nullopt;
    return refused(p.message, p.field);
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

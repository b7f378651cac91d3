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

// The one parser of the editors' typed amounts: blank gives `blank`; false
// on bad text, a negative amount or one its column cannot hold.
inline bool amountOf(const QString& text, const QString& blank, Money* out)
{
    const QString t = text.trimmed();
    bool ok = true;
    *out = Money::parse(t.isEmpty() ? blank : t, &ok);
    return ok && *out >= Money() && out->fen() <= kMaxStoredFen;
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

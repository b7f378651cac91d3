// What the catalogue's editors share: how a change ends, a refusal, the
// typed amounts and whole numbers, the log row of a deletion.
#pragma once

#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <optional>

#include "foundation/base/money.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/catalogue/catalogueedits.h"

namespace lume::hotel::catalogue::editsupport {

inline const QString kFlagYes = QStringLiteral("Y");
inline const QString kFlagNo = QStringLiteral("N");
inline const QString kLogKind = QStringLiteral("删除");
inline const QString kLogProgram = QStringLiteral("系统设置");

inline QString yn(bool b) { return b ? kFlagYes : kFlagNo; }

inline EditResult refused(const QString& message, const QString& field = {})
{
    EditResult r;
    r.kind = EditResult::Refused;
    r.message = message;
    r.field = field;
    return r;
}

// Runs `work` in one transaction; a refusal set in `r` by the work keeps
// its message, a failure shows `failed` (or the lost connection's text).
inline EditResult runEdit(const QSqlDatabase& db, const char* what, EditResult& r, const QString& failed,
                   const std::function<bool(QSqlQuery&)>& work)
{
    QString error;
    const TxEnd end = runTransaction(db, what, [&] {
        QSqlQuery q = newQuery(db);
        return work(q);
    }, {}, &error);
    if (end == TxEnd::Committed) {
        r.kind = EditResult::Saved;
        r.message.clear();
    } else if (end == TxEnd::Failed) {
        r.kind = EditResult::Failed;
        r.message = shownFailure(error, failed);
    } else {
        r.kind = EditResult::Refused;
    }
    return r;
}

inline bool found(QSqlQuery& q, const QString& sql, const QStringList& values)
{
    mustOpen(q, sql, values);
    return q.next();
}

// The first of `uses` (statement, message) that finds a row, its message;
// a message with "%1" gets the row's first column, the name of what uses it.
inline QString firstUse(QSqlQuery& q, const QList<std::pair<QString, QString>>& uses, const QStringList& values)
{
    for (const auto& [sql, message] : uses)
        if (found(q, sql, values))
            return message.contains(QLatin1String("%1")) ? message.arg(q.value(0).toString().trimmed()) : message;
    return {};
}

inline void writeLog(QSqlQuery& q, const Editor& by, const QString& text)
{
    WriteLog(q, by.operatorCode, kLogKind, by.siteCode, kLogProgram, text, kFlagNo);
}

// The largest amount an amount column (numeric(18,2)) holds, in fen, and
// the largest quantity a quantity column (numeric(18,3)) holds, in thousandths.
inline constexpr int64_t kMaxStoredFen = 999'999'999'999'999'999;
inline constexpr int64_t kMaxStoredThousandths = 999'999'999'999'999'999;

// The refusal naming the first typed text its column cannot take, or none.
// The catalogue's texts are printed on receipts and kitchen slips: GBK only.
inline std::optional<EditResult> badTypedText(const QList<TypedText>& texts)
{
    const TypedTextProblem p = checkTypedTexts(texts, TypedCharset::Gbk);
    if (p.ok()) return std::nullopt;
    return refused(p.message, p.field);
}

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

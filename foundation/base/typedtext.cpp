// Typed texts checked against the columns they are written to, and typed
// amounts through the one amount parser.
#include "foundation/base/typedtext.h"

#include <QRegularExpression>

#include <algorithm>

#include "foundation/base/gbk.h"

namespace lume {

namespace {

// No column keeps NUL or another control character, nor half of a broken
// character; a tab and a line break are text only where `lines` allows them.
bool keptByAnyColumn(const QString& text, bool lines)
{
    if (!QStringView(text).isValidUtf16()) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool lineBreakOrTab = u == u'\t' || u == u'\n' || u == u'\r';
        if (lineBreakOrTab) {
            if (!lines) return false;
            continue;
        }
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) return false;
    }
    return true;
}

// A letter GBK has no bytes for may stand in a name (the rarer characters
// of Chinese names); a symbol such as an emoji may not.
bool nameCharacters(const QString& text)
{
    for (const char32_t u : text.toUcs4()) {
        if (gbk::canEncode(QString::fromUcs4(&u, 1))) continue;
        switch (QChar::category(u)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            continue;
        default:
            return false;
        }
    }
    return true;
}

bool storable(const QString& text, TypedCharset charset)
{
    switch (charset) {
    case TypedCharset::GbkLine: return keptByAnyColumn(text, false) && gbk::canEncode(text);
    case TypedCharset::GbkLines: return keptByAnyColumn(text, true) && gbk::canEncode(text);
    case TypedCharset::PersonName: return keptByAnyColumn(text, false) && nameCharacters(text);
    }
    return false;
}

int64_t powerOfTen(int n)
{
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

TypedTextProblem parseAmount(const TypedAmount& a, int64_t* scaled)
{
    static const QRegularExpression shape(QStringLiteral("^(-?)0*([0-9]*)(\\.[0-9]*)?$"));
    const QString t = a.text.trimmed();
    *scaled = 0;
    if (t.isEmpty()) {
        if (a.required) return {a.caption + QStringLiteral("不能为空！"), a.field};
        return {};
    }
    const QRegularExpressionMatch m = shape.match(t);
    int64_t v = 0;
    if (!m.hasMatch() || t == u"-" || t == u"." || t == u"-.") return {a.caption + QStringLiteral("有误！"), a.field};
    const bool negative = !m.captured(1).isEmpty();
    const int integerDigits = std::clamp(a.integerDigits, 0, kAmountIntegerDigits);
    const int64_t limit = powerOfTen(integerDigits + a.decimals);
    const QString tooLarge =
        a.caption + QStringLiteral("不能大于%1！").arg(formatScaledDecimal(limit - 1, a.decimals));
    // More digits than a bill holds are refused before they could wrap.
    if (m.captured(2).size() > integerDigits) {
        if (negative && !a.negativeAllowed) return {a.caption + QStringLiteral("不能小于0！"), a.field};
        return {tooLarge, a.field, true};
    }
    if (m.captured(3).size() > a.decimals + 1 || !parseScaledDecimal(t, a.decimals, &v))
        return {a.caption + QStringLiteral("有误！"), a.field};
    if (v < 0 && !a.negativeAllowed) return {a.caption + QStringLiteral("不能小于0！"), a.field};
    if (v >= limit || v <= -limit) return {tooLarge, a.field, true};
    *scaled = v;
    return {};
}

} // namespace

TypedTextProblem checkTypedTexts(const QList<TypedText>& texts)
{
    for (const TypedText& t : texts) {
        if (!storable(t.text, t.charset))
            return {t.caption + QStringLiteral("含有不能保存的字符！"), t.field};
        // varchar(n) counts characters, not the UTF-16 halves of one
        if (t.maxChars > 0 && t.text.toUcs4().size() > t.maxChars)
            return {t.caption + QStringLiteral("不能超过%1个字符！").arg(t.maxChars), t.field};
    }
    return {};
}

TypedTextProblem checkTypedAmount(const TypedAmount& a, int64_t* scaled)
{
    TypedTextProblem p = parseAmount(a, scaled);
    if (!p.ok() && !p.tooLarge && !a.notice.isEmpty()) p.message = a.notice;
    return p;
}

TypedTextProblem checkTypedAmount(const TypedAmount& a, Money* amount)
{
    TypedAmount two = a;
    two.decimals = 2;
    int64_t fen = 0;
    const TypedTextProblem p = checkTypedAmount(two, &fen);
    *amount = Money::fromFen(fen);
    return p;
}

std::optional<Money> typedAmount(const QString& text, bool minusAllowed)
{
    Money amount;
    const TypedAmount typed{QString(), text, QString(), true, minusAllowed};
    if (!checkTypedAmount(typed, &amount).ok()) return std::nullopt;
    return amount;
}

bool searchableText(const QString& text) { return keptByAnyColumn(text, true); }

} // namespace lume

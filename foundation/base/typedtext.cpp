// Typed texts checked against the columns they are written to.
#include "foundation/base/typedtext.h"

namespace lume {

namespace {

bool storable(const QString& text)
{
    if (!QStringView(text).isValidUtf16()) return false;
    // line breaks and tabs are text; NUL and the other controls are not
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0x7f) return false;
    return true;
}

} // namespace

bool searchableText(const QString& text) { return storable(text); }

std::optional<Money> typedAmount(const QString& text, bool minusAllowed)
{
    const QString t = text.trimmed();
    int whole = 0, fraction = 0;
    bool point = false;
    for (qsizetype i = minusAllowed && t.startsWith(u'-') ? 1 : 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'.' && !point)
            point = true;
        else if (c >= u'0' && c <= u'9')
            ++(point ? fraction : whole);
        else
            return std::nullopt;
    }
    if (whole + fraction == 0 || whole > kAmountIntegerDigits || fraction > 2) return std::nullopt;
    bool ok = false;
    const Money amount = Money::parse(t, &ok);
    if (!ok) return std::nullopt;
    return amount;
}

TypedTextProblem checkTypedTexts(const QList<TypedText>& texts)
{
    for (const TypedText& t : texts) {
        if (!storable(t.text))
            return {t.caption + QStringLiteral("含有不能保存的字符！"), t.field};
        // varchar(n) counts characters, not the UTF-16 halves of one
        if (t.maxChars > 0 && t.text.toUcs4().size() > t.maxChars)
            return {t.caption + QStringLiteral("不能超过%1个字符！").arg(t.maxChars), t.field};
    }
    return {};
}

} // namespace lume

// Typed texts checked against the columns they are written to.
#include "foundation/base/typedtext.h"

#include "foundation/base/gbk.h"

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

TypedTextProblem checkTypedTexts(const QList<TypedText>& texts, TypedCharset charset)
{
    for (const TypedText& t : texts) {
        if (!storable(t.text) || (charset == TypedCharset::Gbk && !gbk::canEncode(t.text)))
            return {t.caption + QStringLiteral("含有不能保存的字符！"), t.field};
        // varchar(n) counts characters, not the UTF-16 halves of one
        if (t.maxChars > 0 && t.text.toUcs4().size() > t.maxChars)
            return {t.caption + QStringLiteral("不能超过%1个字符！").arg(t.maxChars), t.field};
    }
    return {};
}

TypedTextProblem checkTypedLines(const QList<TypedText>& texts)
{
    for (const TypedText& t : texts) {
        const bool oneLine = !t.text.contains(u'\t') && !t.text.contains(u'\n') && !t.text.contains(u'\r');
        if (oneLine && gbk::canEncode(t.text)) {
            if (const TypedTextProblem p = checkTypedTexts({t}); !p.ok()) return p;
            continue;
        }
        return {t.caption + QStringLiteral("含有不能保存的字符！"), t.field};
    }
    return {};
}

} // namespace lume

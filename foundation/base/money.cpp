// Money: exact fen arithmetic and its text forms.
#include "foundation/base/money.h"

#include <QStringList>
#include <cmath>

namespace lume {

static __int128 roundDiv128(__int128 num, __int128 den)
{
    // half away from zero
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) r = -r;
    if (2 * r >= den) q += (num < 0 ? -1 : 1);
    return q;
}

// A product of two 64-bit values always fits 128 bits; the result must fit 64.
static bool fitsFen(__int128 v) { return v >= __int128(INT64_MIN) && v <= __int128(INT64_MAX); }

bool parseScaledDecimal(const QString& text, int scale, int64_t* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // Only the ASCII digits: QChar::isDigit also takes full-width and other
    // scripts' digits, whose code points are not 0-9 apart from u'0'.
    const auto isAsciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    int i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') { neg = t[0] == u'-'; ++i; }
    __int128 intPart = 0;
    int digits = 0;
    for (; i < t.size() && isAsciiDigit(t[i]); ++i, ++digits) {
        intPart = intPart * 10 + (t[i].unicode() - u'0');
        if (intPart > (__int128(1) << 100)) return false;
    }
    __int128 frac = 0;
    int fracDigits = 0;
    int roundDigit = -1;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && isAsciiDigit(t[i]); ++i) {
            const int d = t[i].unicode() - u'0';
            if (fracDigits < scale) { frac = frac * 10 + d; ++fracDigits; }
            else if (roundDigit < 0) roundDigit = d;
            ++digits;
        }
    }
    // an exponent ("1e5") is no typed amount nor a database numeric: refused
    if (i != t.size() || digits == 0) return false;
    for (int k = fracDigits; k < scale; ++k) frac *= 10;
    __int128 pow10 = 1;
    for (int k = 0; k < scale; ++k) pow10 *= 10;
    __int128 v = intPart * pow10 + frac;
    if (roundDigit >= 5) v += 1;
    // A value that does not fit is refused, never wrapped into another one.
    if (v > __int128(INT64_MAX)) return false;
    *out = int64_t(neg ? -v : v);
    return true;
}

QString formatScaledDecimal(int64_t value, int scale)
{
    const bool neg = value < 0;
    uint64_t a = neg ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
    uint64_t pow10 = 1;
    for (int k = 0; k < scale; ++k) pow10 *= 10;
    QString s = QString::number(a / pow10);
    if (scale > 0)
        s += u'.' + QStringLiteral("%1").arg(a % pow10, scale, 10, QLatin1Char('0'));
    return neg ? u'-' + s : s;
}

Money Money::parse(const QString& text, bool* ok)
{
    int64_t v = 0;
    const bool good = parseScaledDecimal(text, 2, &v);
    if (ok) *ok = good;
    return fromFen(good ? v : 0);
}

Money Money::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Money();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromFen(v.toLongLong() * 100);
    default:
        return parse(v.toString());
    }
}

Money Money::fromDouble(double yuan)
{
    if (!std::isfinite(yuan)) return Money();
    // go through the shortest decimal text so 0.285 stays 0.285, not 0.28499999
    const QString text = QString::number(yuan, 'g', 15);
    if (!text.contains(u'e') && !text.contains(u'E')) return parse(text);
    // an exponent form: far below a fen or far beyond any amount
    const double scaled = std::round(std::fabs(yuan) * 100.0);
    // 2^63 is exact as a double; anything from there on does not fit
    if (scaled >= 9223372036854775808.0) return Money();
    return fromFen(int64_t(yuan < 0 ? -scaled : scaled));
}

QString Money::toString() const { return formatScaledDecimal(m_fen, 2); }

Money Money::multipliedBy(const QString& decimalFactor, bool* ok) const
{
    // factor held with 6 decimals is plenty for quantities (3) and rates (4)
    int64_t f = 0;
    const bool parsed = parseScaledDecimal(decimalFactor, 6, &f);
    const __int128 v = parsed ? roundDiv128(__int128(m_fen) * f, 1000000) : 0;
    const bool good = parsed && fitsFen(v);
    if (ok) *ok = good;
    if (!good) return Money();
    return fromFen(int64_t(v));
}

Money Money::multipliedBy(int64_t n, bool* ok) const
{
    const __int128 v = __int128(m_fen) * n;
    const bool good = fitsFen(v);
    if (ok) *ok = good;
    return good ? fromFen(int64_t(v)) : Money();
}

Money Money::scaled(int64_t num, int64_t den, bool* ok) const
{
    const __int128 v = den == 0 ? 0 : roundDiv128(__int128(m_fen) * num, den);
    const bool good = den != 0 && fitsFen(v);
    if (ok) *ok = good;
    return good ? fromFen(int64_t(v)) : Money();
}

namespace {

QString wordsForFen(bool dropZeros, const QString& digits)
{
    static const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QStringList units = {
        QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"), QStringLiteral("拾"), QStringLiteral("佰"),
        QStringLiteral("仟"), QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
        QStringLiteral("亿"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    if (digits.size() > units.size()) return QString();
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        out += capitals.at(digits.at(i).digitValue());
        out += units.at(digits.size() - 1 - i);
    }
    if (dropZeros) {
        out.replace(QStringLiteral("零分"), QString());
        out.replace(QStringLiteral("零角"), QString());
        out.replace(QStringLiteral("零元"), QStringLiteral("元"));
        out.replace(QStringLiteral("零拾"), QString());
        out.replace(QStringLiteral("零佰"), QString());
        out.replace(QStringLiteral("零仟"), QString());
        out.replace(QStringLiteral("零万"), QStringLiteral("万"));
    }
    return out;
}

const QString kNotPositive = QStringLiteral("输入参数应大于零。");

} // namespace

QString AmountInWords(bool dropZeros, Money amount)
{
    if (amount.fen() <= 0) return kNotPositive;
    return wordsForFen(dropZeros, QString::number(amount.fen()));
}

} // namespace lume

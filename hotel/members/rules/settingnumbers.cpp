// Settings numbers kept as text.
#include "hotel/members/rules/settingnumbers.h"

namespace lume::hotel::members {

// Reads settings stored as text into exact amounts, rates and counts, using integers rather than
// floating point. Unreadable text gives nullopt, and badSettingMessage words the refusal for
// callers.
std::optional<Money> settingAmount(const QString& text, bool blankIsZero)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return blankIsZero ? std::optional<Money>(Money()) : std::nullopt;
    bool ok = false;
    const Money m = Money::parse(t, &ok);
    if (!ok) return std::nullopt;
    return m;
}

// The rate is units over a power of ten: "1.10" is 110 / 100, so 50.00 becomes 55.00. A result
// that does not fit gives nullopt.
std::optional<Money> SettingRate::applied(Money amount) const
{
    int64_t den = 1;
    for (int i = 0; i < places; ++i) den *= 10;
    bool ok = false;
    const Money m = amount.scaled(units, den, &ok);
    if (!ok) return std::nullopt;
    return m;
}

std::optional<SettingRate> settingRate(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    const int places = dot < 0 ? 0 : int(t.size() - dot - 1);
    // 10^18 is the largest power of ten a 64-bit denominator holds
    if (t.isEmpty() || places > 18) return std::nullopt;
    SettingRate r;
    r.places = places;
    if (!parseScaledDecimal(t, places, &r.units)) return std::nullopt;
    return r;
}

std::optional<int> settingCount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    int64_t scaled = 0;
    // The upper bound keeps both scaled * 1000 and the cast to int within range.
    if (!parseScaledDecimal(t, 0, &scaled) || scaled < 0 || scaled > 1000000) return std::nullopt;
    // "10.0" is ten; "2.5" uses is no count
    int64_t exact = 0;
    // Reading again in thousandths exposes a fraction: "2.5" gives 2500, which is no whole count
    // times 1000.
    if (!parseScaledDecimal(t, 3, &exact) || exact != scaled * 1000) return std::nullopt;
    return int(scaled);
}

QString badSettingMessage(const QString& what, const QString& text)
{
    return QStringLiteral("会员设置有误：%1“%2”不是有效的数字！").arg(what, text.trimmed());
}

} // namespace lume::hotel::members

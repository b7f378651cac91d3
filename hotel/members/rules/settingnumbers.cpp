// Settings numbers kept as text.
#include "hotel/members/rules/settingnumbers.h"

namespace lume::hotel::members {

std::optional<Money> settingAmount(const QString& text, bool blankIsZero)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return blankIsZero ? std::optional<Money>(Money()) : std::nullopt;
    bool ok = false;
    const Money m = Money::parse(t, &ok);
    if (!ok) return std::nullopt;
    return m;
}

QString badSettingMessage(const QString& what, const QString& text)
{
    return QStringLiteral("会员设置有误：%1“%2”不是有效的数字！").arg(what, text.trimmed());
}

} // namespace lume::hotel::members

// A member card's state as every program reads it, wherever the member row
// lies (a chain's members are the head office's): the one usable state and
// what a card that is gone or in another state is refused with.
#pragma once

#include <QString>

namespace lume::hotel::members {

// The one state in which a card may be used.
inline const QString kUsableState = QStringLiteral("正常");

// What a card reported lost or disabled (any state but "正常") is refused
// with when money would be taken from it, put on it or moved from it.
inline QString unusableCardMessage(const QString& member, const QString& state)
{
    return QStringLiteral("会员卡[%1]已%2，不能使用！").arg(member.trimmed(), state.trimmed());
}

// A member number no row holds.
inline QString missingCardMessage(const QString& member)
{
    return QStringLiteral("会员卡[%1]不存在，不能使用！").arg(member.trimmed());
}

} // namespace lume::hotel::members

// The catalogue windows' notice: an information box captioned "提示信息".
#pragma once

#include "settings/domain/asktell.h"

namespace lume::settings {

inline void tell(const QString& text) { AskOrTell(QStringLiteral("b"), text); }

} // namespace lume::settings

// The settings program's notices and questions.
#pragma once

#include <QString>

namespace lume::settings {

// kind "a": a Yes/No question captioned "询问信息", true on Yes; kind "b": a
// notice captioned "提示信息", true; any other kind shows nothing, false.
bool AskOrTell(const QString& kind, const QString& text);

} // namespace lume::settings

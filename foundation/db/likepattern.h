// Patterns for like and ilike built from typed text.
#pragma once

#include <QString>

namespace lume {

// A pattern for " ilike :aN" that finds `text` anywhere, its "%", "_" and
// backslash matched as themselves (the default escape of like is the backslash).
QString containsPattern(const QString& text);

} // namespace lume

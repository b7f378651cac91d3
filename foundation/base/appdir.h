// The program folder: where every INI and side file of a program lives.
#pragma once

#include <QString>

namespace lume {

// LUME_HOME when set, otherwise the folder of the running program.
QString appDir();
// appDir() + "/" + name
QString appPath(const QString& name);

} // namespace lume

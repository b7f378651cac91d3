// The program folder: where every INI and side file of a program lives.
#pragma once

#include <QString>

namespace lume {

// LUME_HOME when set, otherwise the folder of the running program.
QString appDir();
// appDir() + "/" + name
QString appPath(const QString& name);
// The suite's programs lie beside the running program, whatever LUME_HOME
// says: it moves the INI and side files, not the build's executables.
QString programPath(const QString& name);

} // namespace lume

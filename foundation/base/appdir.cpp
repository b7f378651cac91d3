// Program folder lookup.
#include "foundation/base/appdir.h"

#include <QCoreApplication>
#include <QDir>

namespace lume {

// Finds the folder for side files from the environment, then the program's folder, then the
// current directory, and builds paths on it.
QString appDir()
{
    const QByteArray home = qgetenv("LUME_HOME");
    if (!home.isEmpty()) return QDir(QString::fromLocal8Bit(home)).absolutePath();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString appPath(const QString& name) { return appDir() + u'/' + name; }

QString programPath(const QString& name)
{
    // applicationDirPath() needs an application object, so before one exists the current directory
    // is used.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return dir + u'/' + name;
}

} // namespace lume

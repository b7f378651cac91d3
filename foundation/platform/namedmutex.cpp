// Named mutex over a lock file.
#include "foundation/platform/namedmutex.h"

#include <QDir>
#include <QStandardPaths>

namespace lume {

NamedMutex::NamedMutex(const QString& name)
{
    // LUME_HOME gives a test or a demo its own folder, and so its own instance.
    QString dir = qEnvironmentVariable("LUME_HOME");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    QDir().mkpath(dir);
    m_path = dir + QStringLiteral("/") + name + QStringLiteral(".lock");
}

bool NamedMutex::acquire()
{
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) return true;
    m_lock.reset();
    return false;
}

} // namespace lume

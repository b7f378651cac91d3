// Named mutex of a program: one running instance per name (a lock file in the
// runtime folder; a lock left by a process that died does not count).
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace lume {

class NamedMutex {
public:
    explicit NamedMutex(const QString& name);
    // False when another running process holds the name.
    bool acquire();
    QString path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace lume

// A folder on a file system with no space left, for tests of what a write
// does when the disk is full.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace lume::test {

// As root it mounts a small tmpfs of its own on a temporary folder (and
// unmounts it again); elsewhere the folder is a plain one and fill() makes
// every write that grows a file fail instead, through the file-size limit.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isValid() const { return m_valid; }
    const QString& error() const { return m_error; }
    // True when the folder is a file system of its own (a real ENOSPC).
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes up the remaining space: from here on no write there can grow a file.
    bool fill();
    // Gives the space back.
    void release();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    bool m_mounted = false;
    bool m_limited = false;
    QString m_error;
};

} // namespace lume::test

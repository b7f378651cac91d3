// A folder whose disk is full.
#include "testsupport/fulldisk.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace lume::test {

namespace {

// Shared by fill() and release(), which must name the same file for the space to come back.
const char* const kFiller = "filler";

// The file-size limit in force before fill() lowered it.
rlimit g_savedLimit{};
void (*g_savedHandler)(int) = SIG_DFL;

} // namespace

FullDisk::FullDisk()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_valid = true;
    const QByteArray where = QFile::encodeName(m_dir.path());
    // A refused mount, as without root, is no error: m_mounted stays false and fill() lowers the
    // file-size limit instead.
    m_mounted = ::mount("lume-full", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0;
}

FullDisk::~FullDisk()
{
    release();
    // Runs before m_dir is destroyed, so the folder is no longer a mount point when it is removed;
    // MNT_DETACH works even with files still open there.
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool FullDisk::fill()
{
    if (!m_valid) return false;
    if (!m_mounted) {
        // No file system of our own: a write past size 0 fails with EFBIG.
        if (m_limited) return true;
        if (::getrlimit(RLIMIT_FSIZE, &g_savedLimit) != 0) return false;
        // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG.
        g_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = g_savedLimit;
        // Only the soft limit drops, so release() can raise it again without privileges. It binds
        // the whole process, not just this folder.
        none.rlim_cur = 0;
        m_limited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
        if (!m_limited) std::signal(SIGXFSZ, g_savedHandler);
        return m_limited;
    }
    const QByteArray filler = QFile::encodeName(m_dir.filePath(QString::fromLatin1(kFiller)));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    char block[4096];
    std::memset(block, 'x', sizeof block);
    // At most 64 blocks fit in 256k; single bytes then take any remainder.
    while (::write(fd, block, sizeof block) > 0) {}
    while (::write(fd, block, 1) > 0) {}
    // Other write errors end the loops too, so only ENOSPC counts as full.
    const bool full = errno == ENOSPC;
    ::close(fd);
    if (!full) m_error = QString::fromLocal8Bit(std::strerror(errno));
    return full;
}

void FullDisk::release()
{
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &g_savedLimit);
        std::signal(SIGXFSZ, g_savedHandler);
        m_limited = false;
    }
    if (m_mounted) QFile::remove(m_dir.filePath(QString::fromLatin1(kFiller)));
}

} // namespace lume::test

// A private cupsd for printing tests.
#include "testsupport/privatecups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <unistd.h>

namespace lume::test {

namespace {

// Runs a cupsd of the test's own out of a temporary folder. The constructor finds the binary, has
// writeConfiguration fill the folder through writeText, starts the process and then polls its
// socket; m_valid is set only once a connection succeeds. A step that fails returns early with a
// reason in m_error and leaves m_valid false. server() and log() take their paths from the same
// folder, so they must agree with what writeConfiguration wrote there. The destructor ends the
// process before the folder is removed.
bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(text.toUtf8()) >= 0;
}

} // namespace

PrivateCups::PrivateCups(const QList<Queue>& rawQueues)
    // A short folder name: the socket path must fit a socket address.
    : m_dir(QStringLiteral("/tmp/lcups-XXXXXX"))
{
    // The fixed path comes first because findExecutable searches PATH, which often lacks /usr/sbin
    // for an ordinary user.
    const QString cupsd = QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd"))
        ? QStringLiteral("/usr/sbin/cupsd")
        : QStandardPaths::findExecutable(QStringLiteral("cupsd"));
    if (cupsd.isEmpty()) {
        m_error = QStringLiteral("cupsd is not installed (Debian package cups)");
        return;
    }
    if (!m_dir.isValid() || !writeConfiguration(rawQueues)) {
        m_error = QStringLiteral("cannot write the scheduler's configuration");
        return;
    }
    // With the channels merged, the readAll() in the "cupsd ended" message also holds what cupsd
    // wrote to standard error.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so m_cupsd stays the scheduler's own process and the
    // destructor's terminate() reaches it.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), m_dir.filePath(QStringLiteral("cupsd.conf")),
                          QStringLiteral("-s"), m_dir.filePath(QStringLiteral("cups-files.conf"))});
    if (!m_cupsd.waitForStarted(10000)) {
        m_error = QStringLiteral("cupsd did not start: %1").arg(m_cupsd.errorString());
        return;
    }
    // A started process does not listen yet. Each turn gives a new probe socket up to 200 ms to
    // connect and then pauses for 100 ms, until 30 s have passed.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (m_cupsd.state() != QProcess::Running) {
            m_error = QStringLiteral("cupsd ended: %1 %2")
                          .arg(QString::fromLocal8Bit(m_cupsd.readAll()), log());
            return;
        }
        QLocalSocket probe;
        probe.connectToServer(server());
        if (probe.waitForConnected(200)) {
            m_valid = true;
            return;
        }
        QThread::msleep(100);
    }
    m_error = QStringLiteral("cupsd did not listen within 30 s: %1").arg(log());
}

PrivateCups::~PrivateCups()
{
    // Does nothing when the constructor returned before the start. Otherwise cupsd gets 10 s to
    // end by itself and is then killed; the waits keep the folder in place while the process may
    // still use it.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
}

QString PrivateCups::server() const { return m_dir.filePath(QStringLiteral("cups.sock")); }

QString PrivateCups::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("error_log")));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    // Only the last 4000 bytes are kept, so the text may begin in the middle of a line.
    return QString::fromLocal8Bit(f.readAll().right(4000));
}

bool PrivateCups::writeConfiguration(const QList<Queue>& rawQueues)
{
    const QString d = m_dir.path();
    // The filters run as the unprivileged user "lp" and must reach the spool.
    for (const QString& sub : {QString(), QStringLiteral("/spool"), QStringLiteral("/spool/tmp"),
                               QStringLiteral("/cache"), QStringLiteral("/state"),
                               QStringLiteral("/ppd")}) {
        // The empty entry stands for the folder itself, which QTemporaryDir has already made, so
        // it only gets new permissions.
        if (!sub.isEmpty() && !QDir().mkpath(d + sub)) return false;
        // QTemporaryDir gives its folder to the owner alone; these bits (0755) let other users
        // read and enter it, while only the owner writes.
        QFile::setPermissions(d + sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    // The Listen line must name the same file as server(), or the constructor's probe never
    // connects.
    const QString conf = QStringLiteral(
        "Listen %1/cups.sock\n"
        "LogLevel debug\n"
        "Browsing No\n"
        "WebInterface No\n"
        "DefaultAuthType None\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n"
        "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
        "</Policy>\n").arg(d);
    const bool asRoot = ::geteuid() == 0;
    const QString files = QStringLiteral(
        "ServerRoot %1\n"
        "RequestRoot %1/spool\n"
        "TempDir %1/spool/tmp\n"
        "CacheDir %1/cache\n"
        "StateDir %1/state\n"
        "ServerBin /usr/lib/cups\n"
        "DataDir /usr/share/cups\n"
        "AccessLog %1/access_log\n"
        "ErrorLog %1/error_log\n"
        "PageLog %1/page_log\n"
        "%2").arg(d, asRoot ? QString() : QStringLiteral("SystemGroup %1\n").arg(QString::number(::getegid())));
    QString printers;
    // The first queue becomes the default one: queues a and b give a DefaultPrinter section for a
    // and a Printer section for b. An empty list writes an empty printers.conf.
    for (int i = 0; i < rawQueues.size(); ++i) {
        const Queue& q = rawQueues.at(i);
        printers += QStringLiteral(
            "<%1 %2>\n"
            "UUID urn:uuid:%3\n"
            "Info %2\n"
            "DeviceURI %4\n"
            "State Idle\n"
            "StateTime 0\n"
            "Type 4\n"
            "Accepting Yes\n"
            "Shared No\n"
            "JobSheets none none\n"
            "QuotaPeriod 0\nPageLimit 0\nKLimit 0\n"
            "OpPolicy default\n"
            "ErrorPolicy abort-job\n"
            "</%1>\n")
                        .arg(i == 0 ? QStringLiteral("DefaultPrinter") : QStringLiteral("Printer"), q.name,
                             QUuid::createUuid().toString(QUuid::WithoutBraces), q.deviceUri);
    }
    return writeText(d + QStringLiteral("/cupsd.conf"), conf)
        && writeText(d + QStringLiteral("/cups-files.conf"), files)
        && writeText(d + QStringLiteral("/printers.conf"), printers);
}

} // namespace lume::test

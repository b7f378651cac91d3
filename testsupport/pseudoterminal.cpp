// The pseudo-terminal pair of the serial-device tests.
#include "testsupport/pseudoterminal.h"

#include <QSocketNotifier>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace lume::test {

// Opens a pseudo-terminal, keeps its near end for the test and publishes the far end's path in
// LUME_COM<port>, where the programs look for their serial device. If a step fails, m_far stays
// empty and isValid() is false. read() and write() then work on the near end until the destructor
// takes the variable back and closes it.
PseudoTerminal::PseudoTerminal(int port) : m_variable("LUME_COM" + QByteArray::number(port))
{
    m_fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) return;
    m_far = QString::fromLocal8Bit(ptsname(m_fd));
    qputenv(m_variable.constData(), m_far.toLocal8Bit());
}

PseudoTerminal::~PseudoTerminal()
{
    qunsetenv(m_variable.constData());
    if (m_fd >= 0) ::close(m_fd);
}

QByteArray PseudoTerminal::read(int size)
{
    QByteArray got;
    // The notifier fires inside qWaitFor's event loop, so a program object living in the test's
    // own thread can go on answering. On a timeout the bytes that came so far are returned; a
    // single read may also bring more than size.
    QSocketNotifier notifier(m_fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buf[256];
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) got.append(buf, n);
    });
    (void)QTest::qWaitFor([&] { return got.size() >= size; }, 5000);
    return got;
}

bool PseudoTerminal::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

termios PseudoTerminal::settings() const
{
    termios t{};
    tcgetattr(m_fd, &t);
    return t;
}

} // namespace lume::test

// The scripted GSM modem of the text-message tests.
#include "testsupport/scriptedmodem.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace lume::test {

// Bytes the program writes to the far end wake the notifier; readAvailable appends them to
// m_input, and take cuts that buffer into commands ended by CR and PDUs ended by Ctrl-Z. m_inPdu
// remembers between reads which of the two comes next. Each complete piece goes into m_heard
// before a reply is chosen, and replies leave through answer, whole or in two halves. Reading,
// delays and second halves depend on the event loop, so a test must keep it running while it
// waits.
ScriptedModem::ScriptedModem(PseudoTerminal& terminal)
    : m_terminal(terminal), m_notifier(new QSocketNotifier(terminal.nearEnd(), QSocketNotifier::Read, this))
{
    // The far end raw from the start: a port closes back to the settings it
    // found, and a line that echoes would hand the modem's late answers back
    // to it as commands, without end.
    const int far = ::open(terminal.farEnd().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (far >= 0) {
        termios t{};
        if (tcgetattr(far, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(far, TCSANOW, &t);
        }
        ::close(far);
    }
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readAvailable(); });
}

QStringList ScriptedModem::commands() const
{
    QStringList out;
    for (const QString& line : m_heard)
        if (!line.startsWith(QStringLiteral("PDU:"))) out << line;
    return out;
}

QStringList ScriptedModem::pdus() const
{
    QStringList out;
    for (const QString& line : m_heard)
        if (line.startsWith(QStringLiteral("PDU:"))) out << line.mid(4);
    return out;
}

void ScriptedModem::readAvailable()
{
    char buf[512];
    const ssize_t n = ::read(m_terminal.nearEnd(), buf, sizeof buf);
    if (n <= 0) {
        // No program holds the far end: look again a little later instead of
        // spinning on the hang-up.
        m_notifier->setEnabled(false);
        QTimer::singleShot(20, this, [this] { m_notifier->setEnabled(true); });
        return;
    }
    m_input.append(buf, n);
    take();
}

// Handles as many complete pieces as the buffer holds, since one read may bring several commands
// or only part of one.
void ScriptedModem::take()
{
    for (;;) {
        if (m_inPdu) {
            const qsizetype end = m_input.indexOf('\x1a');
            // Without its Ctrl-Z the PDU stays in the buffer and m_inPdu stays set, so the next
            // read carries on here.
            if (end < 0) return;
            const QByteArray pdu = m_input.left(end);
            m_input.remove(0, end + 1);
            m_inPdu = false;
            m_heard << QStringLiteral("PDU:") + QString::fromLatin1(pdu);
            if (silent) continue;
            const QByteArray result = partResults.isEmpty() ? QByteArray("OK") : partResults.takeFirst();
            const QByteArray echoed = pdu + '\x1a';
            // Only accepted PDUs advance the reference: results OK, ERROR, OK answer with +CMGS:
            // 1, ERROR and +CMGS: 2. With "none" just the echo goes out.
            const QByteArray reply = result == "none" ? QByteArray()
                                     : result == "OK" ? "\r\n+CMGS: " + QByteArray::number(++m_reference) + "\r\n\r\nOK\r\n"
                                                      : "\r\n" + result + "\r\n";
            if (partDelayMs > 0)
                QTimer::singleShot(partDelayMs, this, [this, whole = echoed + reply] { answer(whole); });
            else
                answer(echoed + reply);
            continue;
        }
        const qsizetype cr = m_input.indexOf('\r');
        if (cr < 0) return;
        const QByteArray command = m_input.left(cr);
        m_input.remove(0, cr + 1);
        m_heard << QString::fromLatin1(command);
        if (silent) continue;
        const QByteArray echoed = echo ? command + '\r' : QByteArray();
        // Tested first, so an AT+CMGS= command listed as unanswered gets its echo at most and does
        // not switch to PDU mode.
        if (unanswered.contains(QString::fromLatin1(command))) {
            answer(echoed);
        } else if (command.startsWith("AT+CMGS=")) {
            m_inPdu = true;
            answer(echoed + "\r\n> ");
        } else if (refused.contains(QString::fromLatin1(command))) {
            answer(echoed + "\r\nERROR\r\n");
        } else {
            answer(echoed + "\r\nOK\r\n");
        }
    }
}

void ScriptedModem::answer(const QByteArray& bytes)
{
    if (!splitReplies || bytes.size() < 2) {
        m_terminal.write(bytes);
        return;
    }
    // Five bytes go out as two, then three; a single byte is written whole above because its first
    // half would be empty.
    const qsizetype half = bytes.size() / 2;
    m_terminal.write(bytes.left(half));
    const QByteArray rest = bytes.mid(half);
    QTimer::singleShot(60, this, [this, rest] { m_terminal.write(rest); });
}

} // namespace lume::test

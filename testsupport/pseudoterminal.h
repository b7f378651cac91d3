// A pseudo-terminal pair for serial-device tests: the test keeps the near end
// and names the far end, a real device file, as a COM port of the programs.
#pragma once

#include <QByteArray>
#include <QString>
#include <termios.h>

namespace lume::test {

class PseudoTerminal {
public:
    // The far end becomes COM port `port` (LUME_COM<port>) while this lives.
    explicit PseudoTerminal(int port);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isValid() const { return m_fd >= 0 && !m_far.isEmpty(); }
    const QString& farEnd() const { return m_far; }

    // What the far end wrote, waiting up to five seconds for `size` bytes.
    QByteArray read(int size);
    // Writes to the far end's input, as the device would answer.
    bool write(const QByteArray& bytes);
    int nearEnd() const { return m_fd; }
    // The far end's line settings (a master reports its slave's).
    termios settings() const;

private:
    int m_fd = -1;
    QByteArray m_variable;
    QString m_far;
};

} // namespace lume::test

// The customer pole display on a serial port: the three routines of its line
// (open at a speed, send bytes, release) and the display's byte sequences.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "foundation/base/money.h"

namespace lume {

class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Opens COM port `port` at `baud`, 8 data bits, no parity, one stop bit.
    virtual bool open(int port, int baud) = 0;
    // Writes the bytes and waits until they left.
    virtual bool send(const QByteArray& bytes) = 0;
    virtual void release() = 0;
};

// The device file of COM port `port`: LUME_COM<port> when set (a USB adapter's
// /dev/ttyUSB0, say), else /dev/ttyS<port-1>.
QString serialDevicePath(int port);

// Through QSerialPort; a port that cannot be opened fails every send.
std::unique_ptr<SerialLine> systemSerialLine();

inline constexpr int PoleDisplayBaud = 2400;
inline constexpr int AmountDueLamp = 2;

// The display's routines; each gives false when the line failed.
class PoleDisplay {
public:
    explicit PoleDisplay(SerialLine& line) : m_line(line) {}
    bool open(int port, int baud);             // opens the line, then FF
    bool initialise();                         // ESC "@"
    bool clear();                              // FF
    bool show(int lamp, const Money& amount);  // ESC "s" lamp, then ESC "QA" amount CR
    bool close();                              // FF, then the line is released

private:
    SerialLine& m_line;
};

// The amount as the display shows it: no trailing zeros ("110", "12.5").
QString poleAmountText(const Money& amount);

} // namespace lume

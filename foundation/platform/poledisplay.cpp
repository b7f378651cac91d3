// The pole display's byte sequences over a serial line.
#include "foundation/platform/poledisplay.h"

#include <QSerialPort>

namespace lume {

namespace {

// Turns display actions into control bytes and sends them through a SerialLine, which the serial
// port class here implements. PoleDisplay only borrows its line, so the line must outlive it, and
// open() has to succeed before a send can. Each routine passes a line failure on as false.
const QByteArray kFormFeed("\x0c");
const QByteArray kEscape("\x1b");

class QtSerialLine final : public SerialLine {
public:
    bool open(int port, int baud) override
    {
        // Lets the same object be opened again, on another port too.
        m_port.close();
        m_port.setPortName(serialDevicePath(port));
        if (!m_port.open(QIODevice::ReadWrite)) return false;
        return m_port.setBaudRate(baud) && m_port.setDataBits(QSerialPort::Data8)
            && m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop)
            && m_port.setFlowControl(QSerialPort::NoFlowControl);
    }
    bool send(const QByteArray& bytes) override
    {
        if (!m_port.isOpen() || m_port.write(bytes) != bytes.size()) return false;
        // write() only queues the bytes. The 2000 ms limit applies to each wait, not to the whole
        // send.
        while (m_port.bytesToWrite() > 0)
            if (!m_port.waitForBytesWritten(2000)) return false;
        return true;
    }
    void release() override { m_port.close(); }

private:
    QSerialPort m_port;
};

} // namespace

QString serialDevicePath(int port)
{
    const QString set = qEnvironmentVariable(QStringLiteral("LUME_COM%1").arg(port).toLatin1().constData());
    return set.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(port - 1) : set;
}

std::unique_ptr<SerialLine> systemSerialLine() { return std::make_unique<QtSerialLine>(); }

bool PoleDisplay::open(int port, int baud) { return m_line.open(port, baud) && clear(); }

bool PoleDisplay::initialise() { return m_line.send(kEscape + '@'); }

bool PoleDisplay::clear() { return m_line.send(kFormFeed); }

bool PoleDisplay::show(int lamp, const Money& amount)
{
    return m_line.send(kEscape + 's' + QByteArray::number(lamp))
        && m_line.send(kEscape + "QA" + poleAmountText(amount).toLatin1() + '\r');
}

bool PoleDisplay::close()
{
    // The form feed needs the open line, so it goes first; the line is released even when that
    // send fails.
    const bool cleared = clear();
    m_line.release();
    return cleared;
}

QString poleAmountText(const Money& amount)
{
    QString text = amount.toString();
    // Only zeros after a decimal point may go: "12.50" becomes "12.5" and "110.00" becomes "110",
    // while "110" without this test would shrink to "11".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

} // namespace lume

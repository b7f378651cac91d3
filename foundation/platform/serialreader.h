// A serial port read by a thread of its own, for devices that answer in their
// own time (the GSM modem): the port lives on the reader thread, received
// bytes and reply time-outs reach the owner through queued signals, and writes
// from any thread go out whole and in the order they were made.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>

class QThread;

namespace lume {

class SerialReaderWorker;

class SerialReader : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultReplyTimeout = 5000;

    explicit SerialReader(QObject* parent = nullptr);
    // Releases the port and ends the reader thread.
    ~SerialReader() override;

    // Opens the device at 9600 baud, 8 data bits, no parity, one stop bit and
    // starts reading. False when the device is missing or held by another
    // owner (errorText() says which); the reader thread runs either way.
    bool open(const QString& device);
    // Releases the port so that a later owner can open it; the thread ends
    // with this object.
    void close();
    bool isOpen() const;
    bool isReading() const;
    const QString& portName() const { return m_portName; }
    QString errorText() const;

    // Hands the bytes to the reader thread, which writes them unsplit, after
    // every earlier write, and starts waiting for a reply. False when the
    // port is not open.
    bool write(const QByteArray& bytes);

    // Milliseconds a written command may wait for its first reply byte; -1
    // switches the check off. Takes effect at the next write.
    void setReplyTimeout(int ms);
    int replyTimeout() const;

signals:
    // Bytes as they arrived, without line boundaries, cut at a zero byte.
    void received(const QByteArray& chunk);
    // Nothing arrived within the reply time-out after the last write; fires
    // once per write.
    void timedOut(const QString& portName);

private:
    QThread* m_thread;
    SerialReaderWorker* m_worker;
    QString m_portName;
    std::atomic<int> m_replyTimeout{DefaultReplyTimeout};
};

} // namespace lume

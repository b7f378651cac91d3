// The serial port with its reader thread: the QSerialPort and the reply timer
// belong to the thread's event loop; the owner reaches them only through
// queued calls, so no field is shared without the event queue between.
#include "foundation/platform/serialreader.h"

#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace lume {

// Runs a serial port on a thread of its own. SerialReader moves the worker to the thread, where
// setUp makes the port and timer; open, close and errorText block until the worker has answered,
// while write only queues its bytes. Arriving data stops the reply timer and goes out through the
// owner's received signal, and a timer that runs out emits timedOut. tearDown must run before
// quit, while the event loop still turns.
class SerialReaderWorker : public QObject {
public:
    explicit SerialReaderWorker(SerialReader* owner) : m_owner(owner) {}

    // On the reader thread from here on.
    void setUp()
    {
        m_port = new QSerialPort(this);
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_port, &QSerialPort::readyRead, this, [this] { readAvailable(); });
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { emit m_owner->timedOut(m_name); });
    }

    bool openPort(const QString& device)
    {
        // A reopen first lets the old port go and stops its reply timer, so no time-out of the
        // former device is reported under the new name.
        closePort();
        m_name = device;
        m_port->setPortName(device);
        if (!m_port->open(QIODevice::ReadWrite)) {
            m_error = m_port->errorString();
            return false;
        }
        if (!(m_port->setBaudRate(9600) && m_port->setDataBits(QSerialPort::Data8)
              && m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop))) {
            m_error = m_port->errorString();
            m_port->close();
            return false;
        }
        m_error.clear();
        open = true;
        return true;
    }

    // Everything the thread made goes with the thread.
    void tearDown()
    {
        closePort();
        // Deleted on the thread that made them; the null pointers then turn a later closePort or
        // writeBytes into a no-op.
        delete m_port;
        delete m_timer;
        m_port = nullptr;
        m_timer = nullptr;
    }

    void closePort()
    {
        if (!m_port) return;
        m_timer->stop();
        if (m_port->isOpen()) {
            // What was written still leaves before the port is let go.
            if (m_port->bytesToWrite() > 0) m_port->waitForBytesWritten(1000);
            m_port->close();
        }
        open = false;
    }

    void writeBytes(const QByteArray& bytes, int timeout)
    {
        // The port may have been closed between the caller's isOpen check and the moment this
        // queued call runs.
        if (!m_port || !m_port->isOpen()) return;
        m_port->write(bytes);
        if (timeout >= 0) m_timer->start(timeout);
    }

    QString error() const { return m_error; }

    // Atomic because isOpen reads it directly, without going through the event queue.
    std::atomic<bool> open{false};

private:
    void readAvailable()
    {
        QByteArray data = m_port->readAll();
        // Any byte is a reply, even one the cut below drops.
        m_timer->stop();
        // A chunk of "OK", a zero byte and "xy" goes out as "OK"; one that starts with a zero byte
        // emits nothing.
        const qsizetype zero = data.indexOf('\0');
        if (zero >= 0) data.truncate(zero);
        if (!data.isEmpty()) emit m_owner->received(data);
    }

    SerialReader* m_owner;
    QSerialPort* m_port = nullptr;
    QTimer* m_timer = nullptr;
    QString m_name;
    QString m_error;
};

SerialReader::SerialReader(QObject* parent)
    : QObject(parent), m_thread(new QThread), m_worker(new SerialReaderWorker(this))
{
    m_thread->setObjectName(QStringLiteral("serial reader"));
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::TimeCriticalPriority);
    // Waits for setUp, so that later calls find the port and timer made.
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->setUp(); }, Qt::BlockingQueuedConnection);
}

SerialReader::~SerialReader()
{
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->tearDown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

bool SerialReader::open(const QString& device)
{
    m_portName = device;
    bool ok = false;
    // Blocks until the reader thread has run it, so a call made on that thread itself, such as
    // from a directly connected slot, would deadlock.
    QMetaObject::invokeMethod(m_worker, [&] { ok = m_worker->openPort(device); }, Qt::BlockingQueuedConnection);
    return ok;
}

void SerialReader::close()
{
    // A blocking call to a stopped thread would never return.
    if (!m_thread->isRunning()) return;
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->closePort(); }, Qt::BlockingQueuedConnection);
}

bool SerialReader::isOpen() const { return m_worker->open; }

bool SerialReader::isReading() const { return m_thread->isRunning(); }

QString SerialReader::errorText() const
{
    QString text;
    QMetaObject::invokeMethod(m_worker, [&] { text = m_worker->error(); }, Qt::BlockingQueuedConnection);
    return text;
}

bool SerialReader::write(const QByteArray& bytes)
{
    if (!isOpen()) return false;
    const int timeout = replyTimeout();
    // The lambda runs after this method may have returned, so it holds copies of the bytes and the
    // time-out; true therefore means queued, not sent.
    QMetaObject::invokeMethod(m_worker, [this, bytes, timeout] { m_worker->writeBytes(bytes, timeout); },
                              Qt::QueuedConnection);
    return true;
}

void SerialReader::setReplyTimeout(int ms) { m_replyTimeout = ms; }

int SerialReader::replyTimeout() const { return m_replyTimeout; }

} // namespace lume

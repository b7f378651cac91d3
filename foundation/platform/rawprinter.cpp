// Raw printing through libcups, a TCP socket, a device file or a job folder.
#include "foundation/platform/rawprinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <cups/cups.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace lume {

namespace {

// Sends a job's bytes to one of four places, chosen by print() from the form of the printer's
// name, with a configured job folder taking precedence. Each route is a static function that
// reports through RawPrintResult, with the target it really used and, on failure, the reason.
// Socket and device jobs run against a deadline, and this thread blocks until they finish. The
// queue route ends once CUPS has accepted the job.
constexpr quint16 DefaultRawPort = 9100;

RawPrintResult failure(const QString& target, const QString& error)
{
    RawPrintResult r;
    r.target = target;
    r.error = error;
    return r;
}

RawPrintResult success(const QString& target)
{
    RawPrintResult r;
    r.ok = true;
    r.target = target;
    return r;
}

// Holds the text of the latest CUPS call only, so it must be read before another call is made.
QString cupsError() { return QString::fromUtf8(cupsLastErrorString()); }

// Any later system call may change errno, so this has to follow the failed call directly.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Bytes the socket sent that the peer has not acknowledged yet, with those
// not sent at all; -1 when the system cannot tell.
int unacknowledgedBytes(qintptr descriptor)
{
    int pending = 0;
    return ::ioctl(int(descriptor), SIOCOUTQ, &pending) == 0 ? pending : -1;
}

} // namespace

RawPrinter::RawPrinter()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("LUME_RAW_PRINTER_TIMEOUT_MS", &ok);
    // An unset or non-numeric variable leaves ok false, and the default timeout stays.
    if (ok && ms > 0) m_timeoutMs = ms;
}

RawPrintResult RawPrinter::print(const QString& printer, const QByteArray& bytes, const QString& documentName)
{
    const QString name = printer.trimmed();
    // Asked before the name is examined, so a folder set for every printer also takes jobs with an
    // empty name or a socket address.
    if (const QString folder = jobFolderFor(name); !folder.isEmpty()) return printToJobFolder(folder, printer, bytes);
    if (name.isEmpty()) return failure(name, QStringLiteral("no printer named"));
    if (name.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive)) {
        const QUrl url(name);
        if (!url.isValid() || url.host().isEmpty())
            return failure(name, QStringLiteral("not a printer address: %1").arg(name));
        const int port = url.port(DefaultRawPort);
        return printToSocket(url.host(), quint16(port), bytes, m_timeoutMs);
    }
    if (name.startsWith(QLatin1Char('/'))) return printToDevice(name, bytes, m_timeoutMs);
    return printToQueue(name, bytes, documentName);
}

QString RawPrinter::jobFolderFor(const QString& printer)
{
    const QString folder = qEnvironmentVariable("LUME_RAW_PRINTER_DIR");
    if (folder.isEmpty()) return QString();
    // Named for one printer, the folder stands in for that one only, so a
    // printer chosen instead is used from its first job.
    const QString only = qEnvironmentVariable("LUME_RAW_PRINTER_DIR_FOR").trimmed();
    // A blank LUME_RAW_PRINTER_DIR_FOR restricts nothing; otherwise the names are compared without
    // regard to case or outer blanks.
    if (!only.isEmpty() && only.compare(printer.trimmed(), Qt::CaseInsensitive) != 0) return QString();
    return folder;
}

QString RawPrinter::jobFileName(int sequence, const QString& printer)
{
    QString safe = printer;
    // Slashes, colons and dots all become "_", so the name cannot lead into another folder: job 7
    // for "/dev/usb/lp0" is "000007-_dev_usb_lp0.prn".
    for (QChar& c : safe)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_')) c = QLatin1Char('_');
    return QStringLiteral("%1-%2.prn").arg(sequence, 6, 10, QLatin1Char('0')).arg(safe);
}

RawPrintResult RawPrinter::printToJobFolder(const QString& folder, const QString& printer, const QByteArray& bytes)
{
    const QDir dir(folder);
    if (!dir.exists()) return failure(folder, QStringLiteral("the job folder %1 does not exist").arg(folder));
    // The next number after the highest one there; NewOnly settles a race
    // with another writer by trying the next number.
    static const QRegularExpression numbered(QStringLiteral("^(\\d{6})-"));
    // An empty folder therefore starts at 000001. Numbers are shared by all printers, which keeps
    // the jobs of the whole folder in one sequence.
    int last = 0;
    for (const QString& f : dir.entryList(QDir::Files)) {
        const auto m = numbered.match(f);
        if (m.hasMatch()) last = std::max(last, m.captured(1).toInt());
    }
    for (int seq = last + 1; seq < last + 1000; ++seq) {
        const QString path = dir.filePath(jobFileName(seq, printer));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // An existing file means the number is taken, so the next is tried. Any other cause,
            // such as a folder that cannot be written, would fail for each number and is reported
            // at once.
            if (QFile::exists(path)) continue;
            return failure(path, file.errorString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // Saved before close() and remove(), which can replace the file's error. The partial
            // file is removed so that it does not pass for a complete job.
            const QString error = file.errorString();
            file.close();
            file.remove();
            return failure(path, error);
        }
        return success(path);
    }
    return failure(folder, QStringLiteral("no free job file name in %1").arg(folder));
}

RawPrintResult RawPrinter::printToSocket(const QString& host, quint16 port, const QByteArray& bytes, int timeoutMs)
{
    const QString target = QStringLiteral("socket://%1:%2").arg(host).arg(port);
    // One deadline covers connecting, sending and the acknowledgement, so each wait gets only the
    // time the earlier steps left.
    const QDeadlineTimer deadline(timeoutMs);
    const auto timedOut = [&](qint64 acknowledged) {
        return failure(target, QStringLiteral("the printer took %1 of %2 bytes in %3 ms")
                                   .arg(acknowledged)
                                   .arg(bytes.size())
                                   .arg(timeoutMs));
    };
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) return failure(target, socket.errorString());
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = socket.write(bytes.constData() + written, bytes.size() - written);
        if (n < 0) return failure(target, socket.errorString());
        written += n;
    }
    // The writes above fill Qt's own buffer; this loop moves it into the system's, where the
    // unacknowledged count can see it.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired()) return timedOut(bytes.size() - socket.bytesToWrite());
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            // A timeout is reported with the bytes that left Qt's buffer; other errors keep the
            // socket's own text.
            if (socket.error() == QAbstractSocket::SocketTimeoutError) return timedOut(bytes.size() - socket.bytesToWrite());
            return failure(target, socket.errorString());
        }
    }
    // Written here means handed to this machine's buffers; printed means the
    // printer acknowledged every byte. A reset drops what is still queued,
    // so the socket's error is asked first.
    const int fd = int(socket.socketDescriptor());
    for (;;) {
        int soError = 0;
        socklen_t size = sizeof soError;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size) != 0) return failure(target, systemError());
        if (soError != 0) return failure(target, QString::fromLocal8Bit(std::strerror(soError)));
        const int pending = unacknowledgedBytes(fd);
        if (pending < 0) return failure(target, systemError());
        if (pending == 0) break;
        // With 500 bytes in the job and 120 pending, the message says the printer took 380 of 500.
        if (deadline.hasExpired()) return timedOut(bytes.size() - pending);
        // The count is polled, with a short sleep so that the loop does not keep the processor
        // busy.
        QThread::msleep(2);
    }
    // The job is already known to be acknowledged, so a slow disconnect uses up the remaining time
    // at most and does not change the result.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(int(std::max<qint64>(0, deadline.remainingTime())));
    return success(target);
}

RawPrintResult RawPrinter::printToDevice(const QString& path, const QByteArray& bytes, int timeoutMs)
{
    // Non-blocking, so a printer that is off or jammed cannot hold the desk:
    // each write waits for the device at most until the deadline. Append
    // leaves a regular file (a test's stand-in) as it was.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure(path, systemError());
    const QDeadlineTimer deadline(timeoutMs);
    qint64 written = 0;
    QString error;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        // The device may take only part of the bytes; the next write continues after them.
        if (n > 0) {
            written += n;
            continue;
        }
        // A signal interrupted the call before anything was written, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = systemError();
            break;
        }
        if (deadline.hasExpired()) {
            error = QStringLiteral("the device took %1 of %2 bytes in %3 ms").arg(written).arg(bytes.size()).arg(timeoutMs);
            break;
        }
        // Waits in slices of at most 100 ms. The outcome of poll is not needed, since the next
        // write shows whether the device takes bytes or has failed.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(std::min<qint64>(100, deadline.remainingTime())));
    }
    ::close(fd);
    return error.isEmpty() ? success(path) : failure(path, error);
}

RawPrintResult RawPrinter::printToQueue(const QString& queue, const QByteArray& bytes, const QString& documentName)
{
    const QByteArray wanted = queue.toUtf8();
    const QByteArray title = documentName.toUtf8();
    // A queue that is not installed prints on the default one.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, wanted.constData(), nullptr);
    if (!dest) dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return failure(queue, QStringLiteral("no printer queue %1 and no default queue").arg(queue));
    // Copied, because cupsFreeDests releases the name along with the destination.
    const QByteArray name = dest->name;
    cupsFreeDests(1, dest);
    // Names the queue really used, so a caller can see that the default one stood in.
    const QString target = QString::fromUtf8(name);

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job == 0) return failure(target, cupsError());
    // The raw format makes CUPS pass the printer bytes on unconverted; the final 1 marks this as
    // the job's last document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        // Taken before the cancel, whose own outcome would replace the error text. Without the
        // cancel an empty job would stay in the queue.
        const QString error = cupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return failure(target, error);
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        const QString error = cupsError();
        // The document request is still open on the connection, so it is finished before the
        // cancel request is sent.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return failure(target, error);
    }
    // Success here means the queue has taken the job, not that paper came out, unlike the socket
    // route, which waits for the printer.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK) return failure(target, cupsError());
    return success(target);
}

} // namespace lume

// Raw printing through libcups, a TCP socket, a device file or a job folder.
#include "foundation/platform/rawprinter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

#include <cups/cups.h>

namespace lume {

namespace {

constexpr int NetworkTimeoutMs = 10000;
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

QString cupsError() { return QString::fromUtf8(cupsLastErrorString()); }

} // namespace

RawPrintResult RawPrinter::print(const QString& printer, const QByteArray& bytes, const QString& documentName)
{
    const QString folder = qEnvironmentVariable("LUME_RAW_PRINTER_DIR");
    if (!folder.isEmpty()) return printToJobFolder(folder, printer, bytes);
    const QString name = printer.trimmed();
    if (name.isEmpty()) return failure(name, QStringLiteral("no printer named"));
    if (name.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive)) {
        const QUrl url(name);
        if (!url.isValid() || url.host().isEmpty())
            return failure(name, QStringLiteral("not a printer address: %1").arg(name));
        const int port = url.port(DefaultRawPort);
        return printToSocket(url.host(), quint16(port), bytes);
    }
    if (name.startsWith(QLatin1Char('/'))) return printToDevice(name, bytes);
    return printToQueue(name, bytes, documentName);
}

QString RawPrinter::jobFileName(int sequence, const QString& printer)
{
    QString safe = printer;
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
    int last = 0;
    for (const QString& f : dir.entryList(QDir::Files)) {
        const auto m = numbered.match(f);
        if (m.hasMatch()) last = std::max(last, m.captured(1).toInt());
    }
    for (int seq = last + 1; seq < last + 1000; ++seq) {
        const QString path = dir.filePath(jobFileName(seq, printer));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFile::exists(path)) continue;
            return failure(path, file.errorString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString error = file.errorString();
            file.close();
            file.remove();
            return failure(path, error);
        }
        return success(path);
    }
    return failure(folder, QStringLiteral("no free job file name in %1").arg(folder));
}

RawPrintResult RawPrinter::printToSocket(const QString& host, quint16 port, const QByteArray& bytes)
{
    const QString target = QStringLiteral("socket://%1:%2").arg(host).arg(port);
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(NetworkTimeoutMs)) return failure(target, socket.errorString());
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = socket.write(bytes.constData() + written, bytes.size() - written);
        if (n < 0) return failure(target, socket.errorString());
        written += n;
    }
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(NetworkTimeoutMs)) return failure(target, socket.errorString());
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(NetworkTimeoutMs);
    return success(target);
}

RawPrintResult RawPrinter::printToDevice(const QString& path, const QByteArray& bytes)
{
    QFile device(path);
    // Append leaves a regular file (a test's stand-in) as it was.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failure(path, device.errorString());
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) return failure(path, device.errorString());
        written += n;
    }
    return success(path);
}

RawPrintResult RawPrinter::printToQueue(const QString& queue, const QByteArray& bytes, const QString& documentName)
{
    const QByteArray wanted = queue.toUtf8();
    const QByteArray title = documentName.toUtf8();
    // A queue that is not installed prints on the default one.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, wanted.constData(), nullptr);
    if (!dest) dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return failure(queue, QStringLiteral("no printer queue %1 and no default queue").arg(queue));
    const QByteArray name = dest->name;
    cupsFreeDests(1, dest);
    const QString target = QString::fromUtf8(name);

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job == 0) return failure(target, cupsError());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString error = cupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return failure(target, error);
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        const QString error = cupsError();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return failure(target, error);
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK) return failure(target, cupsError());
    return success(target);
}

} // namespace lume

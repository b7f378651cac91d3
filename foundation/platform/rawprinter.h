// Sends raw printer bytes (ESC/POS receipts and tickets) to a receipt printer:
// a CUPS queue, a network printer's socket, a device file, or, for tests, a
// folder of job files.
#pragma once

#include <QByteArray>
#include <QString>

namespace lume {

struct RawPrintResult {
    bool ok = false;
    QString error;   // why the job did not go out; empty when ok
    QString target;  // where it went: the queue, address, device or job file
};

class RawPrinter {
public:
    virtual ~RawPrinter() = default;

    // `printer` names where the bytes go:
    //  - "socket://host:port": written to that TCP address (port 9100 when left out);
    //  - an absolute path ("/dev/usb/lp0"): written to that device file;
    //  - anything else: a CUPS queue, sent as one raw job named `documentName`;
    //    a queue that is not installed selects the default queue.
    // When LUME_RAW_PRINTER_DIR is set, every job is written as a new file in
    // that folder instead (see jobFileName), whatever the name.
    virtual RawPrintResult print(const QString& printer, const QByteArray& bytes,
                                 const QString& documentName = QStringLiteral("pos print"));

    // The file name of the `sequence`-th job for `printer` in the job-file
    // folder: "<sequence, six digits>-<printer name, file-safe>.prn", so the
    // folder lists jobs in the order they were printed.
    static QString jobFileName(int sequence, const QString& printer);

    static RawPrintResult printToSocket(const QString& host, quint16 port, const QByteArray& bytes);
    static RawPrintResult printToDevice(const QString& path, const QByteArray& bytes);
    static RawPrintResult printToQueue(const QString& queue, const QByteArray& bytes, const QString& documentName);
    static RawPrintResult printToJobFolder(const QString& folder, const QString& printer, const QByteArray& bytes);
};

} // namespace lume

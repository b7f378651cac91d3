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
    // How long a network or device job may take, from connecting to the
    // printer's acknowledgement of the last byte.
    static constexpr int DefaultTimeoutMs = 10000;

    // The timeout is DefaultTimeoutMs, or LUME_RAW_PRINTER_TIMEOUT_MS when
    // that holds a positive number of milliseconds.
    RawPrinter();
    virtual ~RawPrinter() = default;

    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // `printer` names where the bytes go:
    //  - "socket://host:port": written to that TCP address (port 9100 when left out);
    //  - an absolute path ("/dev/usb/lp0"): written to that device file;
    //  - anything else: a CUPS queue, sent as one raw job named `documentName`;
    //    a queue that is not installed selects the default queue.
    // When LUME_RAW_PRINTER_DIR is set, every job is written as a new file in
    // that folder instead (see jobFileName): for every name, or, when
    // LUME_RAW_PRINTER_DIR_FOR names a printer, for that name only.
    virtual RawPrintResult print(const QString& printer, const QByteArray& bytes,
                                 const QString& documentName = QStringLiteral("pos print"));
    // The job folder that takes `printer`'s jobs; empty when they go out.
    static QString jobFolderFor(const QString& printer);

    // The file name of the `sequence`-th job for `printer` in the job-file
    // folder: "<sequence, six digits>-<printer name, file-safe>.prn", so the
    // folder lists jobs in the order they were printed.
    static QString jobFileName(int sequence, const QString& printer);

    // Succeeds only when the printer has acknowledged every byte within
    // `timeoutMs`: bytes handed to this machine's network buffers are not yet
    // printed, and a printer that never reads or never accepts would
    // otherwise pass for one that printed.
    static RawPrintResult printToSocket(const QString& host, quint16 port, const QByteArray& bytes,
                                        int timeoutMs = DefaultTimeoutMs);
    // Succeeds only when the device took every byte within `timeoutMs`.
    static RawPrintResult printToDevice(const QString& path, const QByteArray& bytes,
                                        int timeoutMs = DefaultTimeoutMs);
    static RawPrintResult printToQueue(const QString& queue, const QByteArray& bytes, const QString& documentName);
    static RawPrintResult printToJobFolder(const QString& folder, const QString& printer, const QByteArray& bytes);

private:
    int m_timeoutMs = DefaultTimeoutMs;
};

} // namespace lume

// Raw printer jobs arrive byte for byte where the printer name points: a
// network printer's socket, a device file, the tests' job folder, and a CUPS
// raw queue of a private scheduler.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "foundation/base/escpostext.h"
#include "foundation/platform/rawprinter.h"
#include "testsupport/privatecups.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

// A ticket's worth of bytes: GBK text, sizes, a barcode with its NUL, a cut.
QByteArray sampleJob()
{
    EscPosText t;
    t.line(QStringLiteral("单据类型:增菜单"))
        .bytes(QByteArray("\x1b\x21\x30", 3))
        .text(QStringLiteral("宫保鸡丁"))
        .bytes(QByteArray("\x1b\x21\x00", 3))
        .line()
        .barcode(QStringLiteral("000123"))
        .feed(4)
        .cut();
    return t.data();
}

QByteArray readPrinted(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A network receipt printer on 127.0.0.1: keeps what every connection sent.
class ListeningPrinter : public QObject {
public:
    ListeningPrinter()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString uri() const { return QStringLiteral("socket://127.0.0.1:%1").arg(m_server.serverPort()); }
    QByteArray received;

private:
    QTcpServer m_server;
};

// A printer on 127.0.0.1 at the socket level, with a small receive buffer:
// one that reads every job to its end, one that accepts and never reads,
// one that never accepts (a queue of one, which a first caller may fill).
class SocketPrinter {
public:
    enum Kind { ReadsAll, AcceptsNeverReads, NeverAccepts };

    explicit SocketPrinter(Kind kind) : m_kind(kind)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), size) != 0
            || ::listen(m_listener, kind == NeverAccepts ? 0 : 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        m_port = ntohs(a.sin_port);
        if (kind == NeverAccepts) return;
        m_thread = std::thread([this] {
            m_peer = ::accept(m_listener, nullptr, nullptr);
            if (m_kind != ReadsAll || m_peer < 0) return;
            char chunk[4096];
            for (ssize_t n; (n = ::read(m_peer, chunk, sizeof chunk)) > 0;) m_received.append(chunk, n);
        });
    }
    ~SocketPrinter()
    {
        // closing the listener wakes an accept still waiting
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable()) m_thread.join();
        if (m_peer >= 0) ::close(m_peer);
    }
    bool ok() const { return m_port != 0; }
    QString uri() const { return QStringLiteral("socket://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }
    // What arrived, once the job's connection has ended.
    QByteArray received()
    {
        if (m_thread.joinable()) m_thread.join();
        return m_received;
    }

private:
    Kind m_kind;
    int m_listener = -1;
    int m_peer = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    QByteArray m_received;
};

} // namespace

class RawPrinterTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qunsetenv("LUME_RAW_PRINTER_DIR");
        qunsetenv("LUME_RAW_PRINTER_DIR_FOR");
    }

    void builderBytes()
    {
        const QByteArray expected = QByteArray("\xb5\xa5\xbe\xdd\xc0\xe0\xd0\xcd:\xd4\xf6\xb2\xcb\xb5\xa5\n")
            + QByteArray("\x1b\x21\x30", 3) + "\xb9\xac\xb1\xa3\xbc\xa6\xb6\xa1" + QByteArray("\x1b\x21\x00", 3) + "\n"
            + QByteArray("\x1d\x48\x02\x1d\x68\x32\x1d\x77\x02\x1d\x6b\x05", 12) + "000123" + QByteArray(1, '\0')
            + "\n\n\n\n" + "\x1d\x56\x31";
        QCOMPARE(sampleJob(), expected);
    }

    void toNetworkPrinter()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        RawPrinter printer;
        const RawPrintResult r =
            printer.print(QStringLiteral("socket://127.0.0.1:%1").arg(listener.serverPort()), sampleJob());
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(listener.waitForNewConnection(5000));
        QTcpSocket* peer = listener.nextPendingConnection();
        QByteArray got;
        while (peer->state() == QAbstractSocket::ConnectedState && peer->waitForReadyRead(5000)) got += peer->readAll();
        got += peer->readAll();
        QCOMPARE(got, sampleJob());
    }

    void toDeviceFile()
    {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("lp0"));
        QFile(device).open(QIODevice::WriteOnly);
        RawPrinter printer;
        QVERIFY(printer.print(device, sampleJob()).ok);
        QVERIFY(printer.print(device, "second").ok);
        QCOMPARE(readPrinted(device), sampleJob() + "second");
    }

    // Jobs are numbered in print order and named after their printer.
    void toJobFolder()
    {
        QTemporaryDir dir;
        qputenv("LUME_RAW_PRINTER_DIR", dir.path().toUtf8());
        RawPrinter printer;
        const RawPrintResult first = printer.print(QStringLiteral("厨房 1"), sampleJob());
        const RawPrintResult second = printer.print(QStringLiteral("socket://127.0.0.1:9100"), "x");
        QVERIFY2(first.ok && second.ok, qPrintable(first.error + second.error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList({QStringLiteral("000001-厨房_1.prn"), QStringLiteral("000002-socket___127_0_0_1_9100.prn")}));
        QCOMPARE(readPrinted(first.target), sampleJob());
        QCOMPARE(readPrinted(second.target), QByteArray("x"));
    }

    // A folder named for one printer takes that printer's jobs only (its
    // name as the station writes it, any case); every other printer prints.
    void jobFolderForOnePrinter()
    {
        QTemporaryDir dir;
        qputenv("LUME_RAW_PRINTER_DIR", dir.path().toUtf8());
        qputenv("LUME_RAW_PRINTER_DIR_FOR", "receipts");
        const QString device = dir.filePath(QStringLiteral("lp0"));
        QFile(device).open(QIODevice::WriteOnly);
        RawPrinter printer;
        QVERIFY(printer.print(QStringLiteral(" Receipts "), "to the folder").ok);
        QVERIFY(printer.print(device, "to the device").ok);
        QCOMPARE(RawPrinter::jobFolderFor(QStringLiteral("receipts")), dir.path());
        QCOMPARE(RawPrinter::jobFolderFor(device), QString());
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.prn")}, QDir::Files),
                 QStringList({QStringLiteral("000001-_Receipts_.prn")}));
        QCOMPARE(readPrinted(device), QByteArray("to the device"));
    }

    // A printer that cannot take the job says so, with a reason.
    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("folder");
        QTest::newRow("nobody listens") << QString() << QString();
        QTest::newRow("no such device") << QStringLiteral("/nonexistent/lp0") << QString();
        QTest::newRow("job folder missing") << QStringLiteral("厨房") << QStringLiteral("/nonexistent/jobs");
        QTest::newRow("no name") << QStringLiteral("  ") << QString();
    }
    void failuresAreReported()
    {
        QFETCH(QString, printer);
        QFETCH(QString, folder);
        if (printer.isNull()) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            printer = QStringLiteral("socket://127.0.0.1:%1").arg(closed.serverPort());
            closed.close();
        }
        if (!folder.isEmpty()) qputenv("LUME_RAW_PRINTER_DIR", folder.toUtf8());
        const RawPrintResult r = RawPrinter().print(printer, sampleJob());
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
    }

    // Printed means the printer took every byte: a printer that never reads,
    // or never accepts, fails within the timeout with a reason, however much
    // this machine's buffers took.
    void networkPrinterTakesEveryByte_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("queueFilled");
        QTest::addColumn<bool>("printed");
        QTest::newRow("reads a receipt") << int(SocketPrinter::ReadsAll) << 0 << false << true;
        QTest::newRow("reads a long job") << int(SocketPrinter::ReadsAll) << 1 << false << true;
        QTest::newRow("accepts, never reads") << int(SocketPrinter::AcceptsNeverReads) << 1 << false << false;
        QTest::newRow("never accepts") << int(SocketPrinter::NeverAccepts) << 1 << false << false;
        QTest::newRow("never accepts, its queue full") << int(SocketPrinter::NeverAccepts) << 0 << true << false;
    }
    void networkPrinterTakesEveryByte()
    {
        QFETCH(int, kind);
        QFETCH(int, size);
        QFETCH(bool, queueFilled);
        QFETCH(bool, printed);
        SocketPrinter listener{SocketPrinter::Kind(kind)};
        QVERIFY(listener.ok());
        QTcpSocket first;
        if (queueFilled) {
            first.connectToHost(QHostAddress::LocalHost, listener.port());
            QVERIFY(first.waitForConnected(5000));
        }
        // a long job is more than the printer's buffer holds
        const QByteArray job = size == 0 ? sampleJob() : sampleJob().repeated(1 + (1 << 20) / sampleJob().size());
        RawPrinter printer;
        printer.setTimeoutMs(400);
        QElapsedTimer took;
        took.start();
        const RawPrintResult r = printer.print(listener.uri(), job);
        QCOMPARE(r.ok, printed);
        if (printed) {
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
            QCOMPARE(listener.received(), job);
        } else {
            QVERIFY(!r.error.isEmpty());
            QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        }
    }

    // The timeout is a setting of the environment, for every printer made.
    void timeoutFromEnvironment()
    {
        QCOMPARE(RawPrinter().timeoutMs(), RawPrinter::DefaultTimeoutMs);
        qputenv("LUME_RAW_PRINTER_TIMEOUT_MS", "250");
        QCOMPARE(RawPrinter().timeoutMs(), 250);
        qputenv("LUME_RAW_PRINTER_TIMEOUT_MS", "soon");
        QCOMPARE(RawPrinter().timeoutMs(), RawPrinter::DefaultTimeoutMs);
        qunsetenv("LUME_RAW_PRINTER_TIMEOUT_MS");
    }

    // A real spooler: a raw job named "pos print" reaches the queue's device
    // unchanged; a queue that is not installed prints on the default one.
    void throughCupsRawQueue()
    {
        ListeningPrinter kitchen, bar;
        lume::test::PrivateCups cups({{QStringLiteral("kitchen"), kitchen.uri() + QStringLiteral("/?waiteof=false")},
                                      {QStringLiteral("bar"), bar.uri() + QStringLiteral("/?waiteof=false")}});
        if (!cups.isValid()) QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + cups.error()));
        qputenv("CUPS_SERVER", cups.server().toUtf8());
        cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again

        RawPrinter printer;
        RawPrintResult r = printer.print(QStringLiteral("bar"), sampleJob());
        QVERIFY2(r.ok, qPrintable(r.error + cups.log()));
        QCOMPARE(r.target, QStringLiteral("bar"));
        QTRY_COMPARE_WITH_TIMEOUT(bar.received, sampleJob(), 30000);

        r = printer.print(QStringLiteral("not installed"), "default");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.target, QStringLiteral("kitchen"));
        QTRY_COMPARE_WITH_TIMEOUT(kitchen.received, QByteArray("default"), 30000);
        QCOMPARE(bar.received, sampleJob());

        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        QCOMPARE(n, 2);
        for (int i = 0; i < n; ++i) {
            QCOMPARE(QString::fromUtf8(jobs[i].title), QStringLiteral("pos print"));
            QCOMPARE(QString::fromUtf8(jobs[i].format), QStringLiteral("application/vnd.cups-raw"));
        }
        cupsFreeJobs(n, jobs);
    }
};

LUME_TEST_MAIN(RawPrinterTest)
#include "test_rawprinter.moc"

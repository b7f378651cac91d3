// The serial port with its reader thread, on a real device file: a
// pseudo-terminal pair whose far end the reader opens while the test plays
// the device on the near end.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <termios.h>

#include "foundation/platform/serialreader.h"
#include "testsupport/pseudoterminal.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::PseudoTerminal;

class SerialReaderTest : public QObject {
    Q_OBJECT
private slots:
    // A device that does not exist: false with a reason, the reader still runs.
    void missingDevice()
    {
        SerialReader reader;
        QVERIFY(!reader.open(QStringLiteral("/dev/lume-no-such-modem")));
        QVERIFY(!reader.errorText().isEmpty());
        QVERIFY(reader.isReading());
        QVERIFY(!reader.write("AT\r"));
    }

    // 9600 baud, 8N1; what the device says reaches the owner on the owner's
    // thread, cut at a zero byte; what the owner writes reaches the device.
    void receiveAndWrite()
    {
        PseudoTerminal pty(11);
        QVERIFY(pty.isValid());
        SerialReader reader;
        QVERIFY(reader.open(pty.farEnd()));
        const termios t = pty.settings();
        QCOMPARE(cfgetospeed(&t), speed_t(B9600));
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t.c_cflag & (PARENB | CSTOPB), tcflag_t(0));

        QByteArray got;
        bool onOwnerThread = true;
        connect(&reader, &SerialReader::received, this, [&](const QByteArray& chunk) {
            onOwnerThread = onOwnerThread && QThread::currentThread() == thread();
            got += chunk;
        });
        QVERIFY(pty.write(QByteArray("OK\r\n", 4)));
        QTRY_COMPARE(got, QByteArray("OK\r\n"));
        QVERIFY(pty.write(QByteArray("AB\0CD", 5)));
        QTRY_COMPARE(got, QByteArray("OK\r\nAB"));
        QTest::qWait(100);
        QCOMPARE(got, QByteArray("OK\r\nAB"));
        QVERIFY(onOwnerThread);

        QVERIFY(reader.write("AT+CSMS=1\r"));
        QCOMPARE(pty.read(10), QByteArray("AT+CSMS=1\r"));
    }

    // A write followed by 5001 ms of silence fires one time-out, no sooner
    // than 5000 ms after the write; it does not fire again while nothing is
    // written.
    void silenceTimesOutOnce()
    {
        PseudoTerminal pty(12);
        SerialReader reader;
        QCOMPARE(reader.replyTimeout(), 5000);
        QVERIFY(reader.open(pty.farEnd()));
        QElapsedTimer clock;
        QList<qint64> firedAt;
        QString port;
        connect(&reader, &SerialReader::timedOut, this, [&](const QString& name) {
            firedAt << clock.elapsed();
            port = name;
        });
        clock.start();
        QVERIFY(reader.write("AT\r"));
        QTest::qWait(5001);
        QTRY_COMPARE_WITH_TIMEOUT(firedAt.size(), 1, 2000);
        QVERIFY2(firedAt.first() >= 5000, qPrintable(QString::number(firedAt.first())));
        QCOMPARE(port, pty.farEnd());
        QTest::qWait(400);
        QCOMPARE(firedAt.size(), 1);
    }

    // A reply within the time-out clears the wait; -1 switches the check off.
    void replyOrSwitchOff_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("reply");
        QTest::newRow("reply in time") << 1500 << true;
        QTest::newRow("check off") << -1 << false;
    }
    void replyOrSwitchOff()
    {
        QFETCH(int, timeout);
        QFETCH(bool, reply);
        PseudoTerminal pty(13);
        SerialReader reader;
        reader.setReplyTimeout(timeout);
        QVERIFY(reader.open(pty.farEnd()));
        QSignalSpy spy(&reader, &SerialReader::timedOut);
        QVERIFY(reader.write("AT\r"));
        QCOMPARE(pty.read(3), QByteArray("AT\r"));
        if (reply) QVERIFY(pty.write("\r\nOK\r\n"));
        QTest::qWait(1800);
        QCOMPARE(spy.count(), 0);
    }

    // Two threads writing at once: every write arrives whole and each
    // thread's writes in their order.
    void writesFromTwoThreadsStayWhole()
    {
        PseudoTerminal pty(14);
        SerialReader reader;
        QVERIFY(reader.open(pty.farEnd()));
        constexpr int kEach = 150;
        auto writer = [&](char tag) {
            return QThread::create([&reader, tag] {
                for (int i = 0; i < kEach; ++i)
                    reader.write(QByteArray(1, tag) + QByteArray::number(i).rightJustified(3, '0') + "-payload;");
            });
        };
        QThread* a = writer('A');
        QThread* b = writer('B');
        a->start();
        b->start();
        QVERIFY(a->wait(5000) && b->wait(5000));
        delete a;
        delete b;
        const QByteArray all = pty.read(2 * kEach * 13);
        QCOMPARE(all.size(), 2 * kEach * 13);
        int nextA = 0, nextB = 0;
        for (const QByteArray& piece : all.split(';')) {
            if (piece.isEmpty()) continue;
            QCOMPARE(piece.size(), 12);
            QVERIFY(piece.endsWith("-payload"));
            int& next = piece.at(0) == 'A' ? nextA : nextB;
            QCOMPARE(piece.mid(1, 3).toInt(), next);
            ++next;
        }
        QCOMPARE(nextA, kEach);
        QCOMPARE(nextB, kEach);
    }

    // The port is held while open and released by close, so a later owner
    // can open it.
    void releasedForTheNextOwner()
    {
        PseudoTerminal pty(15);
        SerialReader first;
        QVERIFY(first.open(pty.farEnd()));
        {
            SerialReader second;
            QVERIFY(!second.open(pty.farEnd()));
        }
        first.close();
        QVERIFY(!first.isOpen());
        SerialReader third;
        QVERIFY(third.open(pty.farEnd()));
        QVERIFY(third.write("AT\r"));
        QCOMPARE(pty.read(3), QByteArray("AT\r"));
    }
};

LUME_TEST_MAIN(SerialReaderTest)
#include "test_serialreader.moc"

// The pole display's bytes on a real serial device file: the test opens a
// pseudo-terminal pair, the display writes to its far end, and the test reads
// the bytes and the line settings on the near one.
#include <termios.h>

#include "foundation/platform/poledisplay.h"
#include "testsupport/pseudoterminal.h"
#include "testsupport/testmain.h"

using namespace lume;

using lume::test::PseudoTerminal;

class PoleDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void devicePath()
    {
        QCOMPARE(serialDevicePath(1), QStringLiteral("/dev/ttyS0"));
        qputenv("LUME_COM2", "/dev/ttyUSB0");
        QCOMPARE(serialDevicePath(2), QStringLiteral("/dev/ttyUSB0"));
        qunsetenv("LUME_COM2");
    }

    void amountText_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "110.00" << "110";
        QTest::newRow("tenths") << "12.50" << "12.5";
        QTest::newRow("fen") << "0.05" << "0.05";
        QTest::newRow("hundred") << "100.00" << "100";
        QTest::newRow("zero") << "0.00" << "0";
    }
    void amountText()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        QCOMPARE(poleAmountText(Money::parse(amount)), shown);
    }

    // Open, initialise, show the amount due, close: the bytes in order, at
    // 2400 baud, 8 data bits, no parity, one stop bit.
    void bytesOnTheLine()
    {
        PseudoTerminal pty(7);
        QVERIFY(pty.isValid());
        auto line = systemSerialLine();
        PoleDisplay display(*line);
        QVERIFY(display.open(7, PoleDisplayBaud));
        const termios t = pty.settings();
        QCOMPARE(cfgetospeed(&t), speed_t(B2400));
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
        QVERIFY(display.initialise());
        QVERIFY(display.clear());
        QVERIFY(display.show(AmountDueLamp, Money::parse(QStringLiteral("123.40"))));
        QVERIFY(display.close());
        const QByteArray expected = QByteArray("\x0c") + "\x1b@" + "\x0c" + "\x1bs2" + "\x1bQA123.4\r" + "\x0c";
        QCOMPARE(pty.read(expected.size()), expected);
    }

    // A port that does not exist: every routine says false, none throws.
    void missingPort()
    {
        qputenv("LUME_COM9", "/nonexistent/tty");
        auto line = systemSerialLine();
        PoleDisplay display(*line);
        QVERIFY(!display.open(9, PoleDisplayBaud));
        QVERIFY(!display.initialise());
        QVERIFY(!display.show(AmountDueLamp, Money::parse(QStringLiteral("1"))));
        QVERIFY(!display.close());
        qunsetenv("LUME_COM9");
    }
};

LUME_TEST_MAIN(PoleDisplayTest)
#include "test_poledisplay.moc"

// The settlement's customer devices: the pole display as the station's
// settings have it, and the amount due spoken once per change.
#include "desk/devices/customerdisplay.h"
#include "desk/domain/session.h"
#include "testsupport/fakedevices.h"
#include "testsupport/pseudoterminal.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

namespace {
Money yuan(const char* text) { return Money::parse(QString::fromLatin1(text)); }
} // namespace

class CustomerDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // With QyKx "Y" the display opens on KxCOM, shows each amount on lamp 2
    // and is cleared when the window goes; with "N" nothing reaches the port:
    // the bytes read begin with the "Y" display's own.
    void poleDisplayFollowsTheSetting()
    {
        test::PseudoTerminal pty(4);
        QVERIFY(pty.isValid());
        DeviceSettings devices;
        devices.KxCOM = 4;
        {
            devices.QyKx = QStringLiteral("N");
            CustomerPoleDisplay display(devices);
            display.showAmountDue(yuan("99.00"));
        }
        {
            devices.QyKx = QStringLiteral("Y");
            CustomerPoleDisplay display(devices);
            display.showAmountDue(yuan("110.00"));
            display.showAmountDue(yuan("12.50"));
        }
        const QByteArray expected = QByteArray("\x0c\x1b@") + "\x0c\x1bs2\x1bQA110\r" + "\x0c\x1bs2\x1bQA12.5\r" + "\x0c";
        QCOMPARE(pty.read(expected.size()), expected);
    }

    // No display on the port: the settlement goes on.
    void absentDisplayIsQuiet()
    {
        DeviceSettings devices;
        devices.QyKx = QStringLiteral("Y");
        devices.KxCOM = 9;
        qputenv("LUME_COM9", "/nonexistent/tty");
        CustomerPoleDisplay display(devices);
        display.showAmountDue(yuan("1.00"));
        qunsetenv("LUME_COM9");
    }

    void spokenOncePerChange_data()
    {
        QTest::addColumn<int>("soundOption");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("spoken");   // first clip after the lead-ins of each announcement
        QTest::newRow("0.00 at first is not spoken")
            << 1 << QStringList{"0.00", "8.50"} << QStringList{"8 02 5 01"};
        QTest::newRow("the same amount twice once")
            << 1 << QStringList{"20.00", "20.00", "8.50", "20.00"} << QStringList{"2 03 02", "8 02 5 01", "2 03 02"};
        QTest::newRow("back to nothing due is spoken")
            << 1 << QStringList{"20.00", "0.00"} << QStringList{"2 03 02", "0 02"};
        QTest::newRow("10000.00 or more is not spoken, 9999.90 is")
            << 1 << QStringList{"10000.00", "9999.90"} << QStringList{"9 05 9 04 9 03 9 02 9 01"};
        QTest::newRow("option off") << 0 << QStringList{"20.00", "8.50"} << QStringList{};
    }
    void spokenOncePerChange()
    {
        QFETCH(int, soundOption);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, spoken);
        test::RecordingSoundPlayer player;
        FrontDeskOptions options;
        options.cyxtsz_jz_sound = soundOption;
        AmountAnnouncer announcer(options, QStringLiteral("/opt/lume"));
        for (const QString& a : amounts) announcer.amountDueChanged(Money::parse(a));
        QStringList heard;
        for (const QStringList& files : player.played) {
            QStringList clips;
            for (const QString& f : files) {
                QVERIFY(f.startsWith(u"/opt/lume/Sound/") && f.endsWith(u".wav"));
                clips << f.mid(16).chopped(4);
            }
            QCOMPARE(clips.mid(0, 2), (QStringList{"tc", "qf"}));
            heard << clips.mid(2).join(u' ');
        }
        QCOMPARE(heard, spoken);
    }
};

LUME_TEST_MAIN(CustomerDisplayTest)
#include "test_customerdisplay.moc"

// The group text message's rules: dx.ini, the modem's port, which numbers
// the mobile check takes, and what the operator is asked and told.
#include <QFile>
#include <QTemporaryDir>

#include "foundation/base/inifile.h"
#include "membership/members/grouptext.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;

// Tests the group text rules as plain functions, with no modem, database or window. The settings
// test writes a small ini file into a temporary directory and reads it back; the others pass
// values straight in. Each slot with a matching _data slot runs once per row of that table, and a
// row's last columns are what the run must give.
class GroupTextTest : public QObject {
    Q_OBJECT
private slots:
    // All three keys must hold text; the values come trimmed.
    void settings_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("port");
        QTest::newRow("complete") << "[zq]\nzq_long=1\n[zx]\nzx_phone= 8613800100500 \n[dk]\ndk_com=COM3\n" << true << "COM3";
        QTest::newRow("no port") << "[zq]\nzq_long=1\n[zx]\nzx_phone=8613800100500\n" << false << "";
        QTest::newRow("no centre") << "[zq]\nzq_long=1\n[dk]\ndk_com=COM3\n" << false << "COM3";
        QTest::newRow("no zq_long") << "[zx]\nzx_phone=8613800100500\n[dk]\ndk_com=COM3\n" << false << "COM3";
        QTest::newRow("no file") << "" << false << "";
    }
    void settings()
    {
        QFETCH(QString, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dx.ini"));
        // For the "no file" row nothing is written, so the reader gets a path that does not exist
        // and must answer incomplete with an empty port.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        const TextModemSettings s = readTextModemSettings(path);
        QTEST(s.complete, "complete");
        QTEST(s.port, "port");
        if (s.complete) QCOMPARE(s.centre, QStringLiteral("8613800100500"));
    }

    void device()
    {
        qputenv("LUME_COM4", "/dev/ttyUSB0");
        QCOMPARE(modemDevice(QStringLiteral("COM4")), QStringLiteral("/dev/ttyUSB0"));
        qunsetenv("LUME_COM4");
        // Without the variable the name is mapped, in either case, to the serial device one lower:
        // com2 becomes /dev/ttyS1. A device path is only trimmed.
        QCOMPARE(modemDevice(QStringLiteral("com2")), QStringLiteral("/dev/ttyS1"));
        QCOMPARE(modemDevice(QStringLiteral(" /dev/ttyACM0 ")), QStringLiteral("/dev/ttyACM0"));
    }

    // Numbers beginning "13" (after trimming) are taken, cut to 11
    // characters; every other form is skipped and kept for the log.
    void recipients_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("taken");
        QTest::newRow("138") << "13800000001" << "13800000001";
        QTest::newRow("130 with blanks") << " 13000000003 " << "13000000003";
        QTest::newRow("longer") << "138000000019999" << "13800000001";
        QTest::newRow("159") << "15900000002" << "";
        QTest::newRow("186") << "18600000002" << "";
        QTest::newRow("country code") << "+8613800000001" << "";
        QTest::newRow("empty") << "" << "";
    }
    void recipients()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, taken);
        const TextRecipients r = textRecipients({{QStringLiteral("M1"), mobile}});
        // The single check and the list builder must agree on each row: "+8613800000001" holds a
        // 13 but does not begin with it, so both turn it down.
        QCOMPARE(takesMobile(mobile), !taken.isEmpty());
        QCOMPARE(r.numbers, taken.isEmpty() ? QStringList() : QStringList{taken});
        QCOMPARE(r.skipped.size(), taken.isEmpty() ? 1 : 0);
    }

    void texts()
    {
        QCOMPARE(groupTextMsg::question(2, 0), QStringLiteral("将对列表中的2个业主发送短信，确定发送吗？"));
        QCOMPARE(groupTextMsg::question(2, 1),
                 QStringLiteral("将对列表中的2个业主发送短信，确定发送吗？\n（另有1个号码不是手机号码，将跳过）"));
        QCOMPARE(groupTextMsg::summary(2, 0, 0, 1), QStringLiteral("短信发送完毕：成功2条，失败0条，跳过1个号码。"));
        // The unsent part appears here for its 2 messages and is left out above, where the count
        // is 0; the skipped count is shown even at 0.
        QCOMPARE(groupTextMsg::summary(0, 1, 2, 0), QStringLiteral("短信发送完毕：成功0条，失败1条，未发送2条，跳过0个号码。"));
    }
};

LUME_TEST_MAIN(GroupTextTest)
#include "test_grouptext.moc"

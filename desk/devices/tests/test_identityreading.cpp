// The guest photo kept from a scanned card: its file name made from the
// card's texts stays a plain name inside the photo folder; and the station's
// real devices without their libraries refuse as the devices would.
#include <QDir>
#include <QTemporaryDir>

#include "desk/devices/identityreading.h"
#include "foundation/platform/idcarddevices.h"
#include "testsupport/fakedevices.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

class IdentityReadingTest : public QObject {
    Q_OBJECT
private slots:
    void photoFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "李四" << "320106198512120028" << "李四320106198512120028.bmp";
        QTest::newRow("climbing out") << "../../etc/x" << "1" << "____etc_x1.bmp";
        QTest::newRow("backslashes") << "..\\..\\x" << "" << "____x.bmp";
        QTest::newRow("dots run together") << "...." << "" << "__.bmp";
        QTest::newRow("control characters") << "a\nb\tc" << "" << "a_b_c.bmp";
        QTest::newRow("nothing") << "" << "" << "_.bmp";
    }
    void photoFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, file);
        const QString made = photoFileName(name, number);
        QCOMPARE(made, file);
        QVERIFY(!made.contains(u'/') && !made.contains(u'\\') && !made.contains(QStringLiteral("..")));
    }

    // A card whose texts would climb out of the folder: the photo lands in it.
    void scannedPhotoStaysInItsFolder()
    {
        test::FakeMessages messages;
        QTemporaryDir folder;
        test::FakeIdCardScanner scanner;
        QByteArray record(RecognitionRecordSize, '\0');
        putRecordText(record, 0, 40, QStringLiteral("../../x"));
        putRecordText(record, 380, 40, QStringLiteral("/1"));
        scanner.record = record;
        const IdentityRead r = readWithScanner(scanner, ScanKind::SecondGeneration, folder.path(),
                                               QDateTime(QDate(2024, 3, 5), QTime(12, 30, 0)));
        QVERIFY(r.read && r.keepPhoto);
        QCOMPARE(QFileInfo(r.picture).absolutePath(), QDir(folder.filePath(QStringLiteral("photo"))).absolutePath());
        QVERIFY(QFile::exists(r.picture));
        QCOMPARE(scanner.images, (QStringList{folder.filePath(QStringLiteral("202403051230001.jpg")),
                                              folder.filePath(QStringLiteral("202403051230002.jpg"))}));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("photo")});
    }

    // No vendor library on this machine: the reader fails at its first step,
    // the scanner is not ready, and nothing is read.
    void stationWithoutLibraries()
    {
        for (const char* v : {"LUME_IDCARD_READER_LIBRARY", "LUME_IDCARD_SDT_LIBRARY", "LUME_IDCARD_PHOTO_LIBRARY",
                              "LUME_IDCARD_SCAN_LIBRARY"})
            qputenv(v, "lume-absent-device");
        test::FakeMessages messages;
        QTemporaryDir folder;
        QVERIFY(!readWithCardReader(*systemIdCardReader(), folder.path()).read);
        QVERIFY(!readWithScanner(*systemIdCardScanner(), ScanKind::FirstGeneration, folder.path(),
                                 QDateTime::currentDateTime())
                     .read);
        systemIdCardScanner()->release();
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("SAM状态不正常！"), QStringLiteral("读取身份证信息失败!")}));
        QVERIFY(QDir(folder.path()).isEmpty());
    }
};

LUME_TEST_MAIN(IdentityReadingTest)
#include "test_identityreading.moc"

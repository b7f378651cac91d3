// The clips that speak an amount due, and the clip files beside the programs.
#include <QFile>

#include "foundation/platform/spokenamount.h"
#include "testsupport/testmain.h"

using namespace lume;

// Table-driven checks of how an amount becomes clip names and how those names become files. The
// clips rows parse an amount with Money::parse, join the names from amountClips with blanks and
// compare the text. The other two tests cover the file side: clipFiles has to build the expected
// paths, and each file it names for allAmountClips has to open as a wave file under LUME_BIN_DIR.
class SpokenAmountTest : public QObject {
    Q_OBJECT
private slots:
    void clips_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("clips");   // playing order, blank-separated
        // A zero amount still says its 0 and the yuan clip 02, while 0.05 and 0.50 leave the yuan
        // part out.
        QTest::newRow("0") << "0.00" << "tc qf 0 02";
        QTest::newRow("10") << "10.00" << "tc qf 1 03 02";
        // 1 05 is the thousand; the empty hundreds and tens share one 0 before 5 02.
        QTest::newRow("1005: inner zeros said once") << "1005.00" << "tc qf 1 05 0 5 02";
        QTest::newRow("12.30") << "12.30" << "tc qf 1 03 2 02 3 01";
        QTest::newRow("100000.05: too large") << "100000.05" << "";
        QTest::newRow("123.40") << "123.40" << "tc qf 1 04 2 03 3 02 4 01";
        QTest::newRow("105.00") << "105.00" << "tc qf 1 04 0 5 02";
        QTest::newRow("120.00 says its yuan") << "120.00" << "tc qf 1 04 2 03 02";
        QTest::newRow("20.00") << "20.00" << "tc qf 2 03 02";
        QTest::newRow("8.50") << "8.50" << "tc qf 8 02 5 01";
        QTest::newRow("1050.00") << "1050.00" << "tc qf 1 05 0 5 03 02";
        QTest::newRow("fen") << "12.35" << "tc qf 1 03 2 02 3 01 5 00";
        // The 0 stands for the empty jiao between yuan and fen; with no yuan, as in 0.05, it is
        // dropped.
        QTest::newRow("fen after yuan") << "12.05" << "tc qf 1 03 2 02 0 5 00";
        QTest::newRow("fen alone") << "0.05" << "tc qf 5 00";
        QTest::newRow("jiao alone") << "0.50" << "tc qf 5 01";
        QTest::newRow("9999.90") << "9999.90" << "tc qf 9 05 9 04 9 03 9 02 9 01";
        // No clips at all: the list is empty and joins to an empty text.
        QTest::newRow("10000.00") << "10000.00" << "";
        QTest::newRow("negative") << "-3.00" << "";
    }
    void clips()
    {
        QFETCH(QString, amount);
        QFETCH(QString, clips);
        QCOMPARE(amountClips(Money::parse(amount)).join(u' '), clips);
    }

    void clipFilesLieInSound()
    {
        QCOMPARE(clipFiles(QStringLiteral("/opt/lume"), {QStringLiteral("qf"), QStringLiteral("02")}),
                 (QStringList{QStringLiteral("/opt/lume/Sound/qf.wav"), QStringLiteral("/opt/lume/Sound/02.wav")}));
    }

    // The build speaks every clip into the program folder's Sound folder.
    void everyClipIsShipped()
    {
        for (const QString& file : clipFiles(qEnvironmentVariable("LUME_BIN_DIR"), allAmountClips())) {
            QFile f(file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
            const QByteArray head = f.read(12);
            // A RIFF header has its tag, four bytes of size, then the form type at byte 8.
            QVERIFY2(head.startsWith("RIFF") && head.mid(8, 4) == "WAVE", qPrintable(file));
            // A file holding little more than a header fails here.
            QVERIFY2(f.size() > 1000, qPrintable(file));
        }
    }
};

LUME_TEST_MAIN(SpokenAmountTest)
#include "test_spokenamount.moc"

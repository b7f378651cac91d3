// The transfer slip: its bytes for each paper code, and what is told when
// posprint.ini names no printer or a paper it has no layout for.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "foundation/base/inifile.h"
#include "foundation/platform/rawprinter.h"
#include "membership/members/tests/memberfixture.h"
#include "membership/members/transferslip.h"
#include "testsupport/golden.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;

namespace {

// Tests the transfer slip at two levels: the layout table by itself, then printing through a
// temporary job folder with posprint.ini written afresh for each row. The slip's contents are
// fixed, including its time, so the printed bytes can be compared with a committed file. Both
// folders are set up once for the whole run, and only the job folder is emptied between rows.
TransferSlip slip()
{
    return {QStringLiteral("A1"), QStringLiteral("甲会员"), QStringLiteral("B1"), QStringLiteral("乙会员"),
            QStringLiteral("400"), QStringLiteral("801"), memberfixture::kNow};
}

} // namespace

class TransferSlipTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QTemporaryDir m_jobs;

private slots:
    // Setting the variables once is enough, because both folders live as long as the test object.
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toUtf8());
        qputenv("LUME_RAW_PRINTER_DIR", m_jobs.path().toUtf8());
    }
    // Without this a job left by an earlier row would be counted in the next one, and printed()
    // expects exactly one or none.
    void init()
    {
        for (const QString& f : QDir(m_jobs.path()).entryList(QDir::Files)) QFile::remove(m_jobs.filePath(f));
    }

    void paperCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("dashes");   // 0: no layout
        QTest::addColumn<int>("indent");
        QTest::newRow("58") << 58 << 32 << 11;
        QTest::newRow("80") << 80 << 42 << 16;
        QTest::newRow("100") << 100 << 51 << 20;
        QTest::newRow("120") << 120 << 59 << 24;
        QTest::newRow("176") << 176 << 81 << 35;
        // A code outside the table; the zeros only mark that no layout is expected.
        QTest::newRow("76") << 76 << 0 << 0;
    }
    void paperCodes()
    {
        QFETCH(int, code);
        QFETCH(int, dashes);
        QFETCH(int, indent);
        const std::optional<TransferPaper> p = transferPaper(code);
        // For 76 the expected dashes are 0, so dashes > 0 is false and has_value() must be false
        // too; the numbers are then not compared.
        QCOMPARE(p.has_value(), dashes > 0);
        if (p) {
            QCOMPARE(p->dashes, dashes);
            QCOMPARE(p->indent, indent);
        }
    }

    void printed_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("message");
        QTest::newRow("58 mm") << "POS58" << "58" << "";
        QTest::newRow("no printer") << "" << "58" << "没有配置打印机！";
        // The empty width fails toInt, so this row reaches the paper message through the
        // unreadable number, not through an unknown code.
        QTest::newRow("unknown paper") << "POS58" << "" << "打印纸宽度设置有误！";
    }
    void printed()
    {
        QFETCH(QString, printer);
        QFETCH(QString, paper);
        QFETCH(QString, message);
        IniFile ini(m_home.filePath(QStringLiteral("posprint.ini")));
        QVERIFY(ini.writeValues({{"pos", "posname", printer}, {"pos", "posFM", paper}, {"bill", "bt", "龙湖会所"},
                                 {"bill", "jz", "请妥善保管"}}));
        RawPrinter raw;
        QCOMPARE(printTransferSlip(slip(), raw), message);
        const QStringList jobs = QDir(m_jobs.path()).entryList(QDir::Files);
        // A told message and a printed job exclude each other: an empty message goes with one
        // file, any other with none.
        QCOMPARE(jobs.size(), message.isEmpty() ? 1 : 0);
        // Rows that print nothing end here, before the first job is opened.
        if (!message.isEmpty()) return;
        QFile f(m_jobs.filePath(jobs.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        test::compareGolden(f.readAll(), QStringLiteral("membership/members/tests/golden"),
                            QStringLiteral("transfer_slip_58.bin"));
    }
};

LUME_TEST_MAIN(TransferSlipTest)
#include "test_transferslip.moc"

// The top-up receipt of an opening balance, printed through the raw
// printer's job folder and compared byte for byte with a committed file, and
// the receipt settings that stop it.
#include <QDir>
#include <QTemporaryDir>

#include "foundation/base/gbk.h"
#include "foundation/base/inifile.h"
#include "foundation/platform/rawprinter.h"
#include "memberfixture.h"
#include "membership/members/topupreceipt.h"
#include "testsupport/golden.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using namespace memberfixture;
using lume::test::TestDatabase;

namespace {

// Runs printTopUpReceipt end to end without a real printer. LUME_HOME points at a temporary folder
// where each test writes its settings file, and LUME_RAW_PRINTER_DIR at another where RawPrinter
// leaves each job as a file. One test compares the job's bytes with the golden file, the other
// checks that a bad setting gives its message and leaves no job. The receipt is the same for both,
// so only the settings differ.
TopUpReceipt receipt()
{
    // The values follow the member order of TopUpReceipt. Most are strings, so two swapped ones
    // would still compile and show only as a golden mismatch.
    return {QStringLiteral("M100"), QStringLiteral("王小明"), QStringLiteral("金卡"), QStringLiteral("现金"),
            Money::parse(QStringLiteral("500")), QStringLiteral("500"), QStringLiteral("500"), QStringLiteral("801"),
            kNow};
}

} // namespace

class TopUpReceiptTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so the job folder starts
    // empty every time. The settings file stays in m_home, which is why each test writes the
    // printer and layout keys it depends on.
    void init()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_jobs.isValid());
        qputenv("LUME_HOME", m_home.path().toUtf8());
        qputenv("LUME_RAW_PRINTER_DIR", m_jobs.path().toUtf8());
        for (const QString& f : QDir(m_jobs.path()).entryList(QDir::Files)) QFile::remove(m_jobs.filePath(f));
    }
    void cleanup()
    {
        qunsetenv("LUME_HOME");
        qunsetenv("LUME_RAW_PRINTER_DIR");
    }

    // The business line's printer and 58 mm layout: one job, the committed bytes.
    void printedThroughTheJobFolder()
    {
        TestDatabase t;
        IniFile ini(m_home.filePath(QStringLiteral("kfQtdysz.ini")));
        // Dyys is the layout name that is looked up for the paper width; et1 and et2 become the
        // header and footer of the receipt.
        QVERIFY(ini.writeValues({{"Qtdysz", "Dyjmc", "POS58"},
                                 {"Qtdysz", "Dyys", "58  mm小票样式"},
                                 {"Qtdysz", "et1", " .  欢迎光临"},
                                 {"Qtdysz", "et2", "谢谢惠顾"}}));
        RawPrinter printer;
        // An empty string means printed; any other result is the message for the operator.
        QCOMPARE(printTopUpReceipt(session(t.db()), receipt(), printer), QString());
        const QStringList jobs = QDir(m_jobs.path()).entryList(QDir::Files);
        // QCOMPARE leaves the function on a mismatch, so jobs.first() below is not reached with an
        // empty list.
        QCOMPARE(jobs.size(), 1);
        QFile job(m_jobs.filePath(jobs.first()));
        QVERIFY(job.open(QIODevice::ReadOnly));
        lume::test::compareGolden(job.readAll(), QStringLiteral("membership/members/tests/golden"),
                                  QStringLiteral("opening-topup-58mm.prn"));
    }

    // No printer, or a layout without shown rows: told, nothing printed.
    void settingsThatStopIt_data()
    {
        QTest::addColumn<QString>("printerName");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("message");
        // Each row breaks one setting and keeps the other good, so the message can come only from
        // the check under test.
        QTest::newRow("no printer") << "" << "58  mm小票样式" << receiptMsg::NoPrinter;
        QTest::newRow("unknown layout") << "POS58" << "无此样式" << receiptMsg::NoLayout;
    }
    void settingsThatStopIt()
    {
        QFETCH(QString, printerName);
        QFETCH(QString, layout);
        TestDatabase t;
        IniFile ini(m_home.filePath(QStringLiteral("kfQtdysz.ini")));
        QVERIFY(ini.writeValues({{"Qtdysz", "Dyjmc", printerName}, {"Qtdysz", "Dyys", layout}}));
        RawPrinter printer;
        QTEST(printTopUpReceipt(session(t.db()), receipt(), printer), "message");
        QVERIFY(QDir(m_jobs.path()).entryList(QDir::Files).isEmpty());
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_jobs;
};

LUME_TEST_MAIN(TopUpReceiptTest)
#include "test_topupreceipt.moc"

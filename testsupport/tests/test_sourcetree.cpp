// A test program started by hand, without the variables CTest sets, still
// finds the files committed beside the tests.
#include <QFile>

#include "testsupport/golden.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

// Takes LUME_SOURCE_DIR away around each row, so that goldenPath has to fall back on the tree the
// program was built from.
class TestSourceTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Kept before it is unset, since CTest may have set it and cleanup puts the value back for
        // whatever runs later in this process.
        m_kept = qgetenv("LUME_SOURCE_DIR");
        qunsetenv("LUME_SOURCE_DIR");
    }
    void cleanup() { qputenv("LUME_SOURCE_DIR", m_kept); }

    // One row per folder; QtTest runs init and cleanup around each.
    void committedFilesFoundWithoutVariables_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("query window") << "desk/queries/ui/tests/golden" << "checkin_reprint.bin";
        QTest::newRow("bill") << "desk/printing/tests/golden" << "bill_mode0.bin";
        QTest::newRow("identity card") << "foundation/tests/idcards" << "reader-male.rec";
        QTest::newRow("schema script") << "setup" << "data.dll";
    }
    void committedFilesFoundWithoutVariables()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const QString path = lume::test::goldenPath(folder, name);
        // Checks only that the file exists; on failure the message is the path that was tried.
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }

private:
    QByteArray m_kept;
};

LUME_TEST_MAIN(TestSourceTree)
#include "test_sourcetree.moc"

// The schema script's batch rule.
#include "setup/core/scriptbatches.h"
#include "testsupport/testmain.h"

// Checks how splitBatches() cuts a schema script into the statements sent to the server.
// split_data() supplies rows of a script and its expected batches, and Qt Test runs split() once
// for each row.
class TestBatches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void split_data();
    void split();
};

void TestBatches::split_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("batches");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("only GO") << "GO\ngo\n" << QStringList();
    // The three lines before GO are joined with one blank between them, and the GO line itself is
    // dropped.
    QTest::newRow("lines joined by blanks") << "create table a (\nx int\n)\nGO\n"
                                            << QStringList({"create table a ( x int )"});
    // The newline after "select 2" leaves an empty last line; joining it adds the blank at the end
    // of the batch.
    QTest::newRow("lower case go with blanks") << "select 1\n  go  \nselect 2\n"
                                               << QStringList({"select 1", "select 2 "});
    QTest::newRow("GO; stays inside the batch") << "select 1\nGO;\nselect 2\nGO\n"
                                                << QStringList({"select 1 GO; select 2"});
    QTest::newRow("last batch without GO") << "select 1\nGO\nselect 2" << QStringList({"select 1", "select 2"});
    QTest::newRow("crlf") << "select 1\r\nGO\r\nselect 2\r\n" << QStringList({"select 1", "select 2 "});
    QTest::newRow("GOTO is not GO") << "GOTO\nGO" << QStringList({"GOTO"});
    QTest::newRow("GO with a count stays inside the batch") << "select 1\nGO 2\nselect 2\nGO\n"
                                                            << QStringList({"select 1 GO 2 select 2"});
    QTest::newRow("go between tabs") << "select 1\n\tgo\t\nselect 2\nGO" << QStringList({"select 1", "select 2"});
    // Control characters around the word are ignored just as blanks and tabs are.
    QTest::newRow("go between control characters") << QStringLiteral("select 1\n\x01Go\x1a\nselect 2\nGO")
                                                   << QStringList({"select 1", "select 2"});
    QTest::newRow("lines keep their blanks") << "  select 1\n  from t  \nGO" << QStringList({"  select 1   from t  "});
    // Joining removes the line end that would close the comment, so "select 2" becomes part of it.
    // Scripts therefore cannot use line comments inside a batch.
    QTest::newRow("line comment runs on over the joined lines")
        << "select 1 -- note\nselect 2\nGO" << QStringList({"select 1 -- note select 2"});
    // What remains after the last GO is blank only and gives no batch.
    QTest::newRow("blank lines after the last GO") << "select 1\nGO\n\n  \n" << QStringList({"select 1"});
}

void TestBatches::split()
{
    QFETCH(QString, script);
    QFETCH(QStringList, batches);
    QCOMPARE(lume::setup::splitBatches(script), batches);
}

LUME_TEST_MAIN(TestBatches)
#include "test_batches.moc"

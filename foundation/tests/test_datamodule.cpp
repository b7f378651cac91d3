// The data module: query.ini and the start-up decisions against the real server.
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "foundation/base/gbk.h"
#include "foundation/db/datamodule.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

// Checks how query.ini is read and written and which way the data module's start-up goes for each
// state of that file and of the server. Every case and data row gets its own temporary folder,
// announced through LUME_HOME before any path is asked for, and its own collector of messages;
// both are dropped afterwards. The test database is made once and serves the whole run. The
// declaration here lets StartOutcome values travel through the data table of creationSteps().
Q_DECLARE_METATYPE(lume::StartOutcome)

namespace {

// A file that is missing, or a folder of that name, gives an empty array just like an empty file.
// Callers that must tell these apart have to check for existence themselves.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY returns from this helper alone; the case that called it is marked as failed
// but runs on. The QFile is closed on return, so the bytes are written out before the code under
// test opens the file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readQueryIni_data();
    void readQueryIni();
    void readQueryIniMissingOrUnreadable();
    void writeQueryIniTrimsKeepsOthersAndIsPrivate();

    void creationSteps_data();
    void creationSteps();
    void connectionOfTheDataModule();

private:
    QString iniPath() const { return m_home->filePath("query.ini"); }
    test::TestDatabase* m_db = nullptr;
    // Held by pointer so that init() can make a fresh folder for each row. Deleting it removes the
    // folder and all that the case put in it.
    QTemporaryDir* m_home = nullptr;
    test::FakeMessages* m_msgs = nullptr;
};

void TestDataModule::initTestCase()
{
    m_db = new test::TestDatabase(QStringLiteral("tfdm_fixture"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestDataModule::cleanupTestCase()
{
    delete m_db;
    m_db = nullptr;
}

void TestDataModule::init()
{
    m_home = new QTemporaryDir();
    QVERIFY(m_home->isValid());
    // Must be set before a case calls queryIniPath() or creates a DataModule, so that the file
    // used is the one in the temporary folder.
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
    m_msgs = new test::FakeMessages();
}

void TestDataModule::cleanup()
{
    delete m_msgs;
    m_msgs = nullptr;
    qunsetenv("LUME_HOME");
    delete m_home;
    m_home = nullptr;
}

void TestDataModule::readQueryIni_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("site");
    QTest::newRow("all keys") << QByteArray("[query]\nservername=db1:6543\nserverpass=s3cret\n[aGzzbh]\nsitcode=1002\n")
                              << "db1:6543" << "s3cret" << "1002";
    QTest::newRow("no servername: the local server") << QByteArray("[query]\nserverpass=x\n") << "." << "x" << "";
    // An empty file is still a file that was read: the state is Read and the server falls back to
    // ".", with password and site code empty.
    QTest::newRow("empty file: every default") << QByteArray() << "." << "" << "";
    QTest::newRow("sections and keys in any case")
        << QByteArray("[QUERY]\nServerName=db2\nSERVERPASS=p\n[agzzbh]\nSitCode=1003\n") << "db2" << "p" << "1003";
    // The reader is given just a path and no hint of the encoding, so it has to recognise these
    // GBK bytes by itself. creationSteps() writes its file as UTF-8 and expects the same reader to
    // cope.
    QTest::newRow("a GBK file from a Windows station")
        << gbk::encode("[query]\nservername=前台服务器\nserverpass=密码\n") << "前台服务器" << "密码" << "";
}

void TestDataModule::readQueryIni()
{
    QFETCH(QByteArray, content);
    writeFile(iniPath(), content);
    ConnectionValues v;
    // The lume:: is needed: inside the class the plain name means the test slot readQueryIni(),
    // which hides the free function.
    QCOMPARE(lume::readQueryIni(queryIniPath(), &v), QueryIniState::Read);
    QTEST(v.server, "server");
    QTEST(v.password, "password");
    QTEST(v.siteCode, "site");
}

void TestDataModule::readQueryIniMissingOrUnreadable()
{
    ConnectionValues v;
    // A marker that shows whether a failed read writes into its output. It must survive both the
    // Missing and the Unreadable result.
    v.server = "untouched";
    QCOMPARE(queryIniPath(), iniPath());
    QCOMPARE(lume::readQueryIni(iniPath(), &v), QueryIniState::Missing);
    QVERIFY(QDir(m_home->path()).mkdir("query.ini"));   // a folder where the file should be
    QCOMPARE(lume::readQueryIni(iniPath(), &v), QueryIniState::Unreadable);
    QCOMPARE(v.server, QString("untouched"));
}

void TestDataModule::writeQueryIniTrimsKeepsOthersAndIsPrivate()
{
    // The file already holds a section the writer knows nothing about, and it must still be there
    // afterwards, so the writer has to merge its keys rather than replace the whole file.
    writeFile(iniPath(), "[other]\nkey=kept\n");
    ConnectionValues v;
    v.server = "  db1:6543 ";
    // Blanks are trimmed at the ends only: " pass word " comes back as "pass word", with the inner
    // blank kept.
    v.password = " pass word ";
    v.siteCode = " 1002";
    QVERIFY(writeQueryIni(iniPath(), v));
    ConnectionValues back;
    QCOMPARE(lume::readQueryIni(iniPath(), &back), QueryIniState::Read);
    QCOMPARE(back.server, QString("db1:6543"));
    QCOMPARE(back.password, QString("pass word"));
    QCOMPARE(back.siteCode, QString("1002"));
    QVERIFY(readAll(iniPath()).contains("key=kept"));
    // The file holds the server password, so none of the six group and other bits may be set.
    // Masking leaves the owner's bits out of the comparison.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(iniPath()) & others, QFile::Permissions());

    // a folder in the way: false, nothing written
    QVERIFY(QDir(m_home->path()).mkdir("blocked.ini"));
    QVERIFY(!writeQueryIni(m_home->filePath("blocked.ini"), v));
}

void TestDataModule::creationSteps_data()
{
    QTest::addColumn<QString>("ini");        // "missing", "unreadable" or "file"
    QTest::addColumn<bool>("goodPassword");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<StartOutcome>("outcome");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("windowShown");
    const QStringList failed{"数据库连接失败！"};
    QTest::newRow("connects") << "file" << true << true << StartOutcome::Connected << QStringList() << 0;
    QTest::newRow("missing query.ini: the window, then the end")
        << "missing" << true << true << StartOutcome::SettingsShownMustEnd << QStringList() << 1;
    // A file that is there but cannot be read is treated differently from a missing one: the
    // failure message appears and the settings window does not.
    QTest::newRow("unreadable query.ini")
        << "unreadable" << true << true << StartOutcome::ConnectionFailedMustEnd << failed << 0;
    QTest::newRow("wrong password") << "file" << false << true << StartOutcome::ConnectionFailedMustEnd << failed << 0;
    QTest::newRow("unreachable server") << "file" << true << false << StartOutcome::ConnectionFailedMustEnd << failed
                                        << 0;
}

void TestDataModule::creationSteps()
{
    QFETCH(QString, ini);
    QFETCH(bool, goodPassword);
    QFETCH(bool, reachable);
    QFETCH(StartOutcome, outcome);
    QFETCH(QStringList, messages);
    QFETCH(int, windowShown);

    const test::TestServer s = test::testServer();
    const QString server = s.host + ":" + QString::number(reachable ? s.port : 1);
    const QString password = goodPassword ? s.password : s.password + "x";
    if (ini == "file")
        writeFile(iniPath(), ("[query]\nservername=" + server + "\nserverpass=" + password
                              + "\n[aGzzbh]\nsitcode=1002\n").toUtf8());
    else if (ini == "unreadable")
        QVERIFY(QDir(m_home->path()).mkdir("query.ini"));
    // Taken before the start-up and compared at the end to show that create() left the file alone.
    // For a missing file or a folder this is an empty array.
    const QByteArray before = readAll(iniPath());

    DataModule dm(QStringLiteral("adocon"));
    int shown = 0;
    // The callback stands for the settings window and merely counts, so the row can demand exactly
    // one showing or none.
    const StartOutcome got = dm.create([&] { ++shown; }, m_db->name());
    QCOMPARE(got, outcome);
    QCOMPARE(m_msgs->texts(), messages);
    for (const MessageRequest& r : m_msgs->shown()) QCOMPARE(r.caption, QString("提示"));
    QCOMPARE(shown, windowShown);
    QCOMPARE(dm.adocon().isOpen(), outcome == StartOutcome::Connected);

    const ConnectionValues& v = dm.connection();
    QCOMPARE(v.catalogue, m_db->name());
    if (ini == "file") {
        QCOMPARE(v.server, server);
        QCOMPARE(v.password, password);
        QCOMPARE(v.siteCode, QString("1002"));
    } else {
        // Without a readable file the server stays "(local)", whereas a file lacking servername
        // gives ".".
        QCOMPARE(v.server, QString("(local)"));
        QCOMPARE(v.siteCode, QString());
    }
    // the start-up never writes query.ini
    QCOMPARE(readAll(iniPath()), before);
    // Needed beside the comparison of bytes, which could not tell a newly created empty file from
    // a missing one.
    QCOMPARE(QFileInfo::exists(iniPath()), ini != "missing");
}

void TestDataModule::connectionOfTheDataModule()
{
    const test::TestServer s = test::testServer();
    writeFile(iniPath(), ("[query]\nservername=" + s.serverName() + "\nserverpass=" + s.password + "\n").toUtf8());
    {
        DataModule dm;
        QCOMPARE(dm.connectionName(), QString("adocon"));
        // An empty callback is enough here, because with a readable file the settings window is
        // not called for.
        QCOMPARE(dm.create({}, m_db->name()), StartOutcome::Connected);
        QCOMPARE(dm.adocon().connectionName(), QString("adocon"));
        QVERIFY(dm.adocon().isOpen());
        QSqlQuery q = dm.newQuery();
        QVERIFY(q.exec("select cast(1234567890123.45 as numeric(18,2)) + cast(0.01 as numeric(18,2))"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("1234567890123.46"));
        // the program's connection draws from the key sequence, one after another
        QVERIFY(q.exec("select nextval('newid_seq')") && q.next());
        const qint64 a = q.value(0).toLongLong();
        QVERIFY(q.exec("select nextval('newid_seq')") && q.next());
        // Exactly a + 1 holds as long as the sequence steps by one and nothing else draws from it
        // between the two calls.
        QCOMPARE(q.value(0).toLongLong(), a + 1);
    }
    QVERIFY(!QSqlDatabase::contains("adocon"));
}

LUME_TEST_MAIN(TestDataModule)
#include "test_datamodule.moc"

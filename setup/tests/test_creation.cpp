// Creating a suite database on the test server: the refusals, the rollback
// and clean-up of a failed script, the test connection and query.ini.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/auth/operatorlogin.h"
#include "setup/core/creation.h"
#include "setup/core/seeds.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using lume::setup::CreationPhase;
using lume::setup::DatabaseCreator;
using lume::setup::StepResult;

// Drives DatabaseCreator against a real test server and checks the result through separate
// administrator connections. Each test takes a fresh catalogue name, which is noted in a list, and
// cleanup() drops the listed databases after every test function. Small helpers open a named
// connection, run their SQL and remove the connection again. For the interrupted creations the
// test program starts itself as a child process that kills itself at a given phase.
Q_DECLARE_METATYPE(StepResult::Kind)

namespace {

// A file that cannot be opened gives a null string, which callers cannot tell from an empty file
// by isEmpty().
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs `sql` on the maintenance database and returns the first column of the first row.
QString adminScalar(const QString& sql, const QString& arg)
{
    const QString name = QStringLiteral("creation_admin");
    // Filled only when the query runs and has a row; otherwise the caller gets an empty string.
    QString out;
    {
        QSqlDatabase db = lume::test::openAdminConnection(name);
        {
            QSqlQuery q(db);
            q.prepare(sql);
            q.bindValue(0, arg);
            if (q.exec() && q.next()) out = q.value(0).toString();
        }
        db.close();
    }
    // Must come after the block above: Qt wants every QSqlDatabase and QSqlQuery of a connection
    // gone before the connection is removed.
    QSqlDatabase::removeDatabase(name);
    return out;
}

bool databaseExists(const QString& name)
{
    // The comparison is exact in case, so callers pass the lower-case name under which the server
    // keeps the database.
    return adminScalar(QStringLiteral("select count(*) from pg_database where datname = ?"), name) == u"1";
}

// Runs one statement in the database `name`.
bool runIn(const QString& name, const QString& sql)
{
    const QString conn = QStringLiteral("creation_run");
    bool ok = false;
    {
        QSqlDatabase db = lume::test::openAdminConnection(conn, name);
        // The temporary query ends with this statement, before the connection is closed.
        ok = QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

// Values read from the database `name` with one query per line.
QStringList readFrom(const QString& name, const QStringList& sqls)
{
    const QString conn = QStringLiteral("creation_check");
    QStringList out;
    {
        QSqlDatabase db = lume::test::openAdminConnection(conn, name);
        for (const QString& sql : sqls) {
            QSqlQuery q(db);
            // A failed query puts its error text in the list instead of a value, so the comparison
            // in the test prints the server's reason. A query that runs but has no row also gives
            // an "error: " entry.
            out << ((q.exec(sql) && q.next()) ? q.value(0).toString() : QStringLiteral("error: ") + q.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return out;
}

// Whether a database that a catalogue name could have made is there: under
// the name itself, its temporary name, or the name a quote in it cut short.
bool anyDatabaseFrom(const QString& name)
{
    // For the name "x" template postgres -- with its quotes, section 1 between the quotes is x, so
    // a database x would be found. A name without quotes gives an empty section, which matches no
    // database.
    return databaseExists(name.toLower()) || databaseExists(lume::setup::unfinishedNameFor(name))
           || databaseExists(name.section(u'"', 1, 1).toLower());
}

// Where a creation in another process is killed: at one of its phases, or
// just after it reported success.
const QStringList kStops = {QStringLiteral("created"), QStringLiteral("initialising"), QStringLiteral("built"),
                            QStringLiteral("complete")};

// Another process creating a database: "create CATALOGUE SCRIPT STOP". It
// kills itself with SIGKILL at STOP, as a power cut or `kill -9` would.
int createAndDieChild(const QStringList& args)
{
    // The four arguments are those after "--child". Exit code 64 marks a wrong call, 1 a failed
    // connection and 2 a stop that was not reached.
    if (args.size() != 4 || args[0] != u"create" || !kStops.contains(args[3])) return 64;
    const QString stop = args[3];
    const auto server = lume::test::testServer();
    DatabaseCreator creator(args[1]);
    if (!creator.connectServer(server.serverName(), server.password).ok()) return 1;
    const StepResult r = creator.createDatabase(args[2], [&](CreationPhase p) {
        // The position in kStops is compared with the phase's number, so the first three stops
        // must keep the order of CreationPhase. SIGKILL cannot be caught: no destructor runs and
        // no rollback is sent by this process.
        if (kStops.indexOf(stop) == int(p)) ::raise(SIGKILL);
    });
    // "complete" is not a phase, so it is handled after the call has returned with success.
    if (r.ok() && stop == u"complete") ::raise(SIGKILL);
    return 2;   // not killed: the stop was never reached
}

} // namespace

// Qt Test calls the private slots: initTestCase() once at the start, cleanup() after each function
// and each data row, and every _data slot before the test of the same name. The members hold what
// the tests share, the list of databases to drop and a counter for unique names.
class TestCreation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void createsSeededDatabase();
    void demoCashierCanTakeOverAShift();
    void secondCreationRefused_data();
    void secondCreationRefused();
    void failedScriptRollsBackAndDrops_data();
    void failedScriptRollsBackAndDrops();
    void missingScriptCreatesNothing();
    void serverRefused_data();
    void serverRefused();
    void testConnectionRefused_data();
    void testConnectionRefused();
    void recordKeepsOtherKeys_data();
    void recordKeepsOtherKeys();
    void catalogueNames_data();
    void catalogueNames();
    void commandLineRefusesNameAndReadsPassword();
    void databaseUnderTheNameBeforehand_data();
    void databaseUnderTheNameBeforehand();
    void killedCreationLeavesNothingHalfMade_data();
    void killedCreationLeavesNothingHalfMade();

private:
    QString newCatalogue();
    QString writeScript(const QString& text);

    // The directory and the scripts and ini files in it are deleted with the test object.
    QTemporaryDir m_dir;
    QString m_script;
    QString m_scriptPath;
    // Names in their mixed-case form; cleanup() converts them and empties the list.
    QStringList m_made;
    // One counter serves catalogues, scripts and ini files, so no two names in a run are equal.
    int m_serial = 0;
};

void TestCreation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_scriptPath = lume::test::schemaScriptPath();
    m_script = readFile(m_scriptPath);
    // A failure in initTestCase() stops the whole run, so an unreadable script is reported once
    // with its path and not by every test.
    QVERIFY2(!m_script.isEmpty(), qPrintable(m_scriptPath));
}

void TestCreation::cleanup()
{
    // Also undoes the fixed time when the test that set it failed halfway.
    lume::Clock::reset();
    const QString name = QStringLiteral("creation_drop");
    {
        QSqlDatabase db = lume::test::openAdminConnection(name);
        // Listed databases may not exist, hence "if exists". "with (force)" ends sessions that are
        // still connected, which would otherwise block the drop.
        for (const QString& cat : std::as_const(m_made))
            QSqlQuery(db).exec(QStringLiteral("drop database if exists \"") + cat.toLower() + QStringLiteral("\" with (force)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    m_made.clear();
}

// Mixed case, as the product's "OSkfdata": the database is the lower-case name.
QString TestCreation::newCatalogue()
{
    // The process number keeps parallel runs apart on one server. Process 4711 gets Lume_Mk4711_1
    // first, and the server holds it as lume_mk4711_1.
    const QString cat = QStringLiteral("Lume_Mk%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    // Noted before anything is created, so a test that fails midway is cleaned up as well.
    m_made << cat;
    return cat;
}

QString TestCreation::writeScript(const QString& text)
{
    const QString path = m_dir.filePath(QStringLiteral("script%1.dll").arg(++m_serial));
    // The file is closed when the function returns, so the text is on disk before the caller opens
    // the path.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
    return path;
}

void TestCreation::createsSeededDatabase()
{
    const auto server = lume::test::testServer();
    const QDateTime moment(QDate(2026, 3, 5), QTime(14, 30, 15));
    // The creation stamps the version row with the program's clock; a fixed time lets the test
    // compare it to the second.
    lume::Clock::set(moment);
    const QString cat = newCatalogue();

    DatabaseCreator creator(cat);
    QVERIFY(creator.connectServer(server.serverName(), server.password).ok());
    QList<CreationPhase> phases;
    QElapsedTimer timer;
    timer.start();
    const StepResult r = creator.createDatabase(m_scriptPath, [&](CreationPhase p) { phases << p; });
    const qint64 ms = timer.elapsed();
    QVERIFY2(r.ok(), qPrintable(r.message + u' ' + r.detail));
    qInfo("creation of a whole suite database took %lld ms", ms);
    // A generous upper limit for the whole creation, 10 seconds.
    QVERIFY2(ms < 10000, qPrintable(QString::number(ms)));
    // Each phase must be reported exactly once and in this order.
    QCOMPARE(phases, (QList<CreationPhase>{CreationPhase::Created, CreationPhase::Initialising, CreationPhase::Built}));

    QVERIFY(databaseExists(cat.toLower()));
    // The database is opened by its lower-case name, while the account row keeps the name as it
    // was given in mixed case.
    QCOMPARE(readFrom(cat.toLower(),
                      {QStringLiteral("select account_mc from account"),
                       QStringLiteral("select to_char(dataver_date, 'YYYY-MM-DD HH24:MI:SS') from dataver"),
                       QStringLiteral("select czy_bh || '/' || czy_qx from czy where czy_bh = '888'"),
                       QStringLiteral("select pg_encoding_to_char(encoding) from pg_database where datname = current_database()"),
                       QStringLiteral("select count(*) from ctxxkf")}),
             (QStringList{cat, "2026-03-05 14:30:15", "888/1001", "UTF8", "58"}));
    // The same creator can test the connection straight after the creation.
    QVERIFY(creator.testConnection(server.serverName(), server.password).ok());
}

// The created database has a second operator with a password, so a shift
// can be handed over: a cashier with the front desk's rights (handover,
// settlement) but not its settings, data initialisation nor the settings
// program.
void TestCreation::demoCashierCanTakeOverAShift()
{
    const auto server = lume::test::testServer();
    const QString cat = newCatalogue();
    DatabaseCreator creator(cat);
    QVERIFY(creator.connectServer(server.serverName(), server.password).ok());
    // No phase matters here, so the callback does nothing.
    const StepResult r = creator.createDatabase(m_scriptPath, [](CreationPhase) {});
    QVERIFY2(r.ok(), qPrintable(r.message + u' ' + r.detail));

    const QString conn = QStringLiteral("creation_cashier");
    {
        QSqlDatabase db = lume::test::openAdminConnection(conn, cat.toLower());
        using lume::login::Check;
        QCOMPARE(lume::login::checkOperator(db, lume::setup::kDemoCashierCode, lume::setup::kDemoCashierPassword).check,
                 Check::Ok);
        // The right code with an empty password must be turned away, which shows that the account
        // really has a password.
        QCOMPARE(lume::login::checkOperator(db, lume::setup::kDemoCashierCode, QString()).check,
                 Check::WrongCodeOrPassword);
        lume::OperatorAccount cashier;
        // The code must be set before the rights are loaded, because it says whose rights to read.
        cashier.code = lume::setup::kDemoCashierCode;
        QVERIFY(lume::login::loadOperatorRights(db, cashier));
        QCOMPARE(cashier.modules.mid(0, 3), QStringLiteral("112"));   // the front desk, not the settings program
        // The rights come as a string with a position for each right, counted from 0, and '2' is
        // the mark tested for. Position 3 is the shift handover.
        QCOMPARE(cashier.rights(QStringLiteral("kf_zwgl")).at(3), u'2');   // 交班管理
        QCOMPARE(cashier.rights(QStringLiteral("kf_skcz")).at(1), u'2');   // 结账离店
        // No position may hold '2', so the whole group is closed to the cashier.
        QVERIFY(!cashier.rights(QStringLiteral("kf_xtwh")).contains(u'2'));
        QVERIFY(!cashier.rights(QStringLiteral("xtsz_jcsz")).contains(u'2'));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select count(*) from czy")) && q.next());
        // Operator 888 and the cashier, and nobody else.
        QCOMPARE(q.value(0).toInt(), 2);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

void TestCreation::secondCreationRefused_data()
{
    QTest::addColumn<bool>("newRun");
    QTest::addColumn<bool>("otherCase");
    QTest::newRow("same run") << false << false;
    // With newRun the second attempt comes from a new DatabaseCreator with its own connection, as
    // after a restart of the program.
    QTest::newRow("later run") << true << false;
    QTest::newRow("name in other case") << true << true;
}

void TestCreation::secondCreationRefused()
{
    QFETCH(bool, newRun);
    QFETCH(bool, otherCase);
    const auto server = lume::test::testServer();
    const QString cat = newCatalogue();
    DatabaseCreator first(cat);
    QVERIFY(first.connectServer(server.serverName(), server.password).ok());
    QVERIFY(first.createDatabase(m_scriptPath).ok());

    // A row written after the creation must survive the refused attempt.
    const QStringList probe = {QStringLiteral("insert into log (log_nr) values ('kept') returning log_nr")};
    // "returning" makes the insert give back a row, so readFrom() can run it and confirm the value
    // in one go.
    QCOMPARE(readFrom(cat.toLower(), probe), QStringList{"kept"});

    std::unique_ptr<DatabaseCreator> later;
    // Without newRun the same object tries twice; otherwise the pointer is moved to the new one
    // below.
    DatabaseCreator* second = &first;
    if (newRun) {
        // The upper-case name leads to the same lower-case database, so it must be refused too.
        later = std::make_unique<DatabaseCreator>(otherCase ? cat.toUpper() : cat);
        QVERIFY(later->connectServer(server.serverName(), server.password).ok());
        second = later.get();
    }
    // Set by whichever phase comes first, so it also shows that the refusal came before anything
    // was created.
    bool seeded = false;
    const StepResult r = second->createDatabase(m_scriptPath, [&](CreationPhase) { seeded = true; });
    QCOMPARE(r.kind, StepResult::Refused);
    QCOMPARE(r.message, QStringLiteral("当前SQLSERVER中已存在此数据库，不能重复创建！"));
    QVERIFY(!seeded);
    // "kept" alone in the log and a single operator and version row prove that the database was
    // neither replaced nor seeded twice.
    QCOMPARE(readFrom(cat.toLower(), {QStringLiteral("select string_agg(log_nr, ',') from log"),
                                      QStringLiteral("select count(*) from czy where czy_bh='888'"),
                                      QStringLiteral("select count(*) from dataver")}),
             (QStringList{"kept", "1", "1"}));
}

void TestCreation::failedScriptRollsBackAndDrops_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("seeded");   // the script ran whole and the seeding began

    const QString script = readFile(lume::test::schemaScriptPath());
    // The whole good script runs first, so the failure comes when there is much to undo.
    QTest::newRow("bad batch after good ones") << script + QStringLiteral("\nGO\ncreate tabel oops (x int)\nGO\n") << false;
    QTest::newRow("bad batch first")
        << QStringLiteral("create table nothing_else (\nx int\n)\nGO\nselect from from\nGO\n") + script << false;
    // An empty script has no batch that could fail, so the seeding begins and then fails for want
    // of tables.
    QTest::newRow("empty script") << QString() << true;
    QString withoutTable = script;
    const qsizetype from = withoutTable.indexOf(QLatin1String("create table tcfa "), 0, Qt::CaseInsensitive);
    const qsizetype to = withoutTable.indexOf(QLatin1String("\nGO"), from, Qt::CaseInsensitive);
    // Cuts the statement together with its GO line end, which is 3 characters long. With from =
    // 100 and to = 250 it removes 153 characters, up to and including position 252. If either mark
    // is not found the script stays whole.
    if (from >= 0 && to > from) withoutTable.remove(from, to + 3 - from);
    QTest::newRow("a seeded table missing") << withoutTable << true;
    // The batch goes out as one line, so the comment hides its closing bracket.
    QTest::newRow("line comment inside a batch")
        << QStringLiteral("create table dataver (\n dataver_dataver varchar(20), -- version\n dataver_date timestamp(0)\n)\nGO\n")
        << false;
}

void TestCreation::failedScriptRollsBackAndDrops()
{
    QFETCH(QString, script);
    QFETCH(bool, seeded);
    // Guards the row itself: if the cut above found nothing, the creation would succeed and the
    // test would fail for a misleading reason.
    if (QTest::currentDataTag() == QLatin1String("a seeded table missing"))
        QVERIFY2(!script.contains(QLatin1String("create table tcfa"), Qt::CaseInsensitive), "tcfa still in the script");
    const auto server = lume::test::testServer();
    const QString cat = newCatalogue();
    DatabaseCreator creator(cat);
    QVERIFY(creator.connectServer(server.serverName(), server.password).ok());

    bool phase = false;
    const StepResult r = creator.createDatabase(writeScript(script), [&](CreationPhase p) {
        // Keeps the flag once set, whatever phases follow.
        phase = phase || p == CreationPhase::Initialising;
    });
    QCOMPARE(r.kind, StepResult::Failed);
    QCOMPARE(r.message, QStringLiteral("创建数据库失败！已删除未建成的数据库%1，可以重新创建。").arg(cat));
    // The user's message is a fixed text, so the cause must be in the detail.
    QVERIFY(!r.detail.isEmpty());
    QCOMPARE(phase, seeded);
    QVERIFY(!databaseExists(cat.toLower()));
    // The build takes place under a temporary name, so both names are checked.
    QVERIFY(!databaseExists(lume::setup::unfinishedNameFor(cat)));

    // Nothing is left to refuse the next attempt.
    const StepResult again = creator.createDatabase(m_scriptPath);
    QVERIFY2(again.ok(), qPrintable(again.message));
    // 95 is 19 receipt fields times 5 layouts. It shows that the second attempt seeded the tables
    // in full and only once.
    QCOMPARE(readFrom(cat.toLower(), {QStringLiteral("select count(*) from zdstyle")}), QStringList{"95"});
}

void TestCreation::missingScriptCreatesNothing()
{
    const auto server = lume::test::testServer();
    const QString cat = newCatalogue();
    DatabaseCreator creator(cat);
    QVERIFY(creator.connectServer(server.serverName(), server.password).ok());
    // The directory "absent" is not created, so opening the file must fail.
    const QString path = m_dir.filePath(QStringLiteral("absent/data.dll"));
    const StepResult r = creator.createDatabase(path);
    // An unreadable script is an Error and not a Failed, since no build was begun.
    QCOMPARE(r.kind, StepResult::Error);
    // Only the start is compared, because the rest of the message may differ.
    QVERIFY2(r.message.startsWith(QStringLiteral("Cannot open file \"%1\".").arg(path)), qPrintable(r.message));
    QVERIFY(!databaseExists(cat.toLower()));
}

void TestCreation::serverRefused_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    const auto s = lume::test::testServer();
    QTest::newRow("wrong password") << s.serverName() << s.password + QStringLiteral("x");
    // Port 1 on the local machine is expected to have no server, so the connection is refused
    // quickly without the need for a second host.
    QTest::newRow("nothing listening") << QStringLiteral("127.0.0.1:1") << s.password;
}

void TestCreation::serverRefused()
{
    QFETCH(QString, server);
    QFETCH(QString, password);
    const QString cat = newCatalogue();
    DatabaseCreator creator(cat);
    const StepResult r = creator.connectServer(server, password);
    QCOMPARE(r.kind, StepResult::Refused);
    QCOMPARE(r.message, QStringLiteral("连接PostgreSQL失败！"));
    QVERIFY(!creator.serverConnected());
    // Without a server connection the creation must refuse by itself and not depend on the caller
    // to check first.
    QCOMPARE(creator.createDatabase(m_scriptPath).kind, StepResult::Refused);
    QVERIFY(!databaseExists(cat.toLower()));
}

void TestCreation::testConnectionRefused_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("password");
    const auto s = lume::test::testServer();
    // Here the database exists and only the password is wrong; in the next row the password is
    // right and the database is absent. Both must give the same message.
    QTest::newRow("wrong password") << true << s.password + QStringLiteral("x");
    QTest::newRow("no such database") << false << s.password;
}

void TestCreation::testConnectionRefused()
{
    QFETCH(bool, create);
    QFETCH(QString, password);
    const auto server = lume::test::testServer();
    const QString cat = newCatalogue();
    DatabaseCreator creator(cat);
    QVERIFY(creator.connectServer(server.serverName(), server.password).ok());
    // The creation uses the right password in both rows; the row's password is used only for the
    // test connection.
    if (create) QVERIFY(creator.createDatabase(m_scriptPath).ok());
    const StepResult r = creator.testConnection(server.serverName(), password);
    QCOMPARE(r.kind, StepResult::Refused);
    QCOMPARE(r.message, QStringLiteral("连接！%1数据库失败！").arg(cat));
}

void TestCreation::recordKeepsOtherKeys_data()
{
    QTest::addColumn<QString>("before");
    // A null string stands for "no file", which the test tells from an empty one by isNull().
    QTest::newRow("no file yet") << QString();
    QTest::newRow("file with other keys")
        << QStringLiteral("[aGzzbh]\nsitcode=1002\n[query]\nservername=old\nserverpass=oldpass\nother=keep\n");
}

void TestCreation::recordKeepsOtherKeys()
{
    QFETCH(QString, before);
    const QString path = m_dir.filePath(QStringLiteral("query%1.ini").arg(++m_serial));
    if (!before.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before.toUtf8());
        // Closed at once so that recordConnection() finds the whole text on disk.
        f.close();
        // Group and others may read the file beforehand, so the check at the end proves that
        // recording narrows the rights of an existing file too.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    QVERIFY(lume::setup::recordConnection(path, QStringLiteral("10.0.0.5:5433"), QStringLiteral("s3cret")));

    lume::IniFile ini(path);
    // In the second row this also shows that the old values were replaced and not kept beside the
    // new ones.
    QCOMPARE(ini.readString(QStringLiteral("query"), QStringLiteral("servername")), QStringLiteral("10.0.0.5:5433"));
    QCOMPARE(ini.readString(QStringLiteral("query"), QStringLiteral("serverpass")), QStringLiteral("s3cret"));
    if (!before.isNull()) {
        QCOMPARE(ini.readString(QStringLiteral("aGzzbh"), QStringLiteral("sitcode")), QStringLiteral("1002"));
        QCOMPARE(ini.readString(QStringLiteral("query"), QStringLiteral("other")), QStringLiteral("keep"));
    }
    const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                            | QFile::WriteOther | QFile::ExeOther;
    // The mask keeps only the bits of group and others, and none may be left, since the file holds
    // the password.
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(path).testFlags(QFile::ReadOwner | QFile::WriteOwner));
}

void TestCreation::catalogueNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the product's") << "OSkfdata" << true;
    QTest::newRow("digits and underscores") << "Hotel_2_b" << true;
    QTest::newRow("underscore first") << "_x" << true;
    // Forty characters is the longest name accepted; the row with forty-one checks the other side
    // of the limit.
    QTest::newRow("forty long") << QString(40, u'a') << true;
    QTest::newRow("SQL after a quote") << "\"x\" template postgres --" << false;
    QTest::newRow("quoted whole") << "\"x\" template postgres \"" << false;
    QTest::newRow("statement separator") << "x; drop database postgres" << false;
    QTest::newRow("blank inside") << "two words" << false;
    QTest::newRow("hyphen") << "a-b" << false;
    QTest::newRow("digit first") << "1hotel" << false;
    QTest::newRow("forty-one long") << QString(41, u'a') << false;
    QTest::newRow("Chinese") << "客房" << false;
    QTest::newRow("empty") << "" << false;
}

// Wizard and command line make their creator from the catalogue name; every
// step of a creator with a bad name refuses before anything reaches the server.
void TestCreation::catalogueNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const StepResult checked = lume::setup::checkCatalogueName(name);
    QCOMPARE(checked.ok(), accepted);
    // Good names stop here, so no database is made for them.
    if (accepted) return;
    QCOMPARE(checked.kind, StepResult::Refused);
    QVERIFY2(checked.message.contains(QStringLiteral("只能由字母、数字和下划线组成")), qPrintable(checked.message));

    const auto server = lume::test::testServer();
    DatabaseCreator creator(name);
    // The server and password are right, so only the name can be the reason for the refusal.
    const StepResult connected = creator.connectServer(server.serverName(), server.password);
    QCOMPARE(connected.kind, StepResult::Refused);
    QCOMPARE(connected.message, checked.message);
    QVERIFY(!creator.serverConnected());
    // The later steps must repeat the message about the name, not complain of the connection that
    // was never made.
    QCOMPARE(creator.createDatabase(m_scriptPath).message, checked.message);
    QCOMPARE(creator.testConnection(server.serverName(), server.password).message, checked.message);
    QVERIFY(!anyDatabaseFrom(name));
}

void TestCreation::commandLineRefusesNameAndReadsPassword()
{
    // The variable names the directory of the programs; without it the program is looked for in
    // bin beside the test's own directory.
    const QString cli = qEnvironmentVariable("LUME_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin")
                        + QStringLiteral("/movelume-cli");
    QVERIFY2(QFileInfo::exists(cli), qPrintable(cli));
    const auto server = lume::test::testServer();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password inherited from the environment would hide whether the one on standard input was
    // read.
    env.remove(QStringLiteral("LUME_DB_PASSWORD"));

    const QString badName = QStringLiteral("\"x\" template postgres --");
    QProcess bad;
    bad.setProcessEnvironment(env);
    bad.start(cli, {server.serverName(), QStringLiteral("-"), badName});
    // Nothing is written, so a program that did read standard input would see its end and not wait
    // for the time limit.
    bad.closeWriteChannel();
    QVERIFY(bad.waitForFinished(60000));
    QCOMPARE(bad.exitCode(), 64);
    QVERIFY(QString::fromUtf8(bad.readAllStandardError()).contains(QStringLiteral("只能由字母、数字和下划线组成")));
    QVERIFY(!anyDatabaseFrom(badName));

    // The password on standard input: nothing of it in the process list.
    const QString cat = newCatalogue();
    QProcess good;
    good.setProcessEnvironment(env);
    good.start(cli, {server.serverName(), QStringLiteral("-"), cat});
    // The newline ends the password. Closing the channel afterwards still lets the data already
    // written go out.
    good.write(server.password.toUtf8() + "\n");
    good.closeWriteChannel();
    QVERIFY(good.waitForFinished(60000));
    QCOMPARE(good.exitCode(), 0);
    // The output is the bare success message, because with a new name there is no leftover to
    // report.
    QCOMPARE(QString::fromUtf8(good.readAllStandardOutput()).trimmed(),
             QStringLiteral("创建并初始化%1数据库成功！").arg(cat));
    QVERIFY(databaseExists(cat.toLower()));
}

void TestCreation::databaseUnderTheNameBeforehand_data()
{
    QTest::addColumn<QString>("content");   // SQL run in it first; empty for none
    QTest::addColumn<bool>("replaced");
    // what a setup killed after "create database" left before this change
    QTest::newRow("empty, left by an interrupted setup") << QString() << true;
    QTest::newRow("with a table of its own") << "create table guests (name varchar(20))" << false;
    QTest::newRow("with only a sequence") << "create sequence numbers" << false;
}

void TestCreation::databaseUnderTheNameBeforehand()
{
    QFETCH(QString, content);
    QFETCH(bool, replaced);
    const QString cat = newCatalogue();
    // The database is made behind the creator's back, under the lower-case name that the creator
    // will look for.
    QVERIFY(runIn(QStringLiteral("postgres"), QStringLiteral("create database ") + cat.toLower()));
    if (!content.isEmpty()) QVERIFY(runIn(cat.toLower(), content));

    const auto server = lume::test::testServer();
    DatabaseCreator creator(cat);
    QVERIFY(creator.connectServer(server.serverName(), server.password).ok());
    const StepResult r = creator.createDatabase(m_scriptPath);
    if (replaced) {
        QVERIFY2(r.ok(), qPrintable(r.message + u' ' + r.detail));
        // The note names the catalogue itself here, not the temporary name, since the leftover
        // stood under the final name.
        QCOMPARE(r.note, QStringLiteral("已删除上次未建成的空数据库%1。").arg(cat));
        QCOMPARE(readFrom(cat.toLower(), {QStringLiteral("select count(*) from czy where czy_bh='888'")}), QStringList{"1"});
    } else {
        QCOMPARE(r.kind, StepResult::Refused);
        QCOMPARE(r.message, QStringLiteral("当前SQLSERVER中已存在此数据库，不能重复创建！"));
        // Tables and sequences are both listed in pg_class. Each row makes just one of the two, so
        // the count must still be 1 after the refusal.
        QCOMPARE(readFrom(cat.toLower(), {QStringLiteral("select count(*) from pg_class where relname in ('guests', 'numbers')")}),
                 QStringList{"1"});
    }
}

void TestCreation::killedCreationLeavesNothingHalfMade_data()
{
    QTest::addColumn<QString>("stop");
    QTest::addColumn<bool>("complete");   // the database stands under its name after the kill
    // The build runs under a temporary name and gets its final name by a rename at the end, so
    // only a kill after the rename leaves the final name in place.
    QTest::newRow("before the script") << "created" << false;
    QTest::newRow("during the build, before the commit") << "initialising" << false;
    QTest::newRow("after the commit, before the rename") << "built" << false;
    QTest::newRow("after the rename") << "complete" << true;
}

// A creation killed anywhere leaves no database under the catalogue's name,
// or a complete one; the next attempt clears what was left and succeeds.
void TestCreation::killedCreationLeavesNothingHalfMade()
{
    QFETCH(QString, stop);
    QFETCH(bool, complete);
    const QString cat = newCatalogue();
    const QString unfinished = lume::setup::unfinishedNameFor(cat);
    // The temporary database goes on the list as well, so it is dropped even when a check below
    // ends the test early.
    m_made << unfinished;

    QProcess child;
    // The child's error output goes straight to the test's own, so its messages are not lost with
    // it.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // "--child" makes the test program run createAndDieChild() with the remaining four arguments
    // instead of the tests.
    child.start(QCoreApplication::applicationFilePath(), {"--child", "create", cat, m_scriptPath, stop});
    QVERIFY(child.waitForFinished(120000));
    // Death by a signal counts as a crash. A child that returned, whatever its exit code, did not
    // reach the stop and fails the test.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList seeded = {QStringLiteral("select count(*) from czy where czy_bh='888'"),
                                QStringLiteral("select account_mc from account")};
    // Together with the check of the temporary name below, this demands that exactly one of the
    // two databases exists.
    QCOMPARE(databaseExists(cat.toLower()), complete);
    if (complete) QCOMPARE(readFrom(cat.toLower(), seeded), (QStringList{"1", cat}));
    QCOMPARE(databaseExists(unfinished), !complete);

    const auto server = lume::test::testServer();
    DatabaseCreator again(cat);
    QVERIFY(again.connectServer(server.serverName(), server.password).ok());
    const StepResult r = again.createDatabase(m_scriptPath);
    if (complete) {
        QCOMPARE(r.kind, StepResult::Refused);
    } else {
        QVERIFY2(r.ok(), qPrintable(r.message + u' ' + r.detail));
        // This time the note gives the temporary name, because that is the database that was
        // removed.
        QCOMPARE(r.note, QStringLiteral("已删除上次未建成的数据库%1。").arg(unfinished));
    }
    // Holds in both cases: either the finished database was left untouched or the second attempt
    // built it anew.
    QCOMPARE(readFrom(cat.toLower(), seeded), (QStringList{"1", cat}));
    QVERIFY(!databaseExists(unfinished));
    QVERIFY(again.testConnection(server.serverName(), server.password).ok());
}

// Names the function that takes over when the program is started with "--child".
LUME_TEST_MAIN_WITH_CHILD(TestCreation, createAndDieChild)
#include "test_creation.moc"

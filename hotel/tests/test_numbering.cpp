// Keys and bill-number counters against the real server: NewId keys, the
// registration numbers of a counter table, drawn by threads and processes
// at once, with clocks behind and damaged counters.
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <barrier>
#include <thread>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"
#include "hotel/numbering/numbers.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

// The moment init() pins the clock to. Expected values follow from it: the day 2024-03-05 gives
// "JZ20240305" plus a four-digit number, and 10:15:30.000 gives the key prefix "240305101530000".
// Changing it means changing those strings and the stored counter dates too.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 15, 30));

// One row of the counter table. A null date in the table reads as an invalid QDate.
struct CounterRow {
    QString number;
    QDate date;
};

// Sorted by number, so first() does not depend on the order the server returns rows. A select that
// fails gives an empty list, just as an empty table does.
QList<CounterRow> counterRows(QSqlDatabase db)
{
    QList<CounterRow> rows;
    QSqlQuery q(db);
    q.exec("select zdh_bh, zdh_jsrq from zdbhkf order by zdh_bh");
    while (q.next()) rows.append({q.value(0).toString(), q.value(1).toDate()});
    return rows;
}

// Failure gives -1, which no real count can equal, so a comparison with an expected count fails
// instead of passing by chance.
int count(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toInt();
}

// The three ways a program draws: in its transaction and saved there; at a
// window's opening and saved later; drawn and never saved (a window closed).
enum class DrawWay { InTransaction, SavedLater, NeverSaved };

// Cycles with the index: 0 draws in a transaction, 1 saves later, 2 never saves, 3 is in a
// transaction again. Any 300 consecutive indexes hold 100 of each way, and processes starting at
// 0, 1 and 2 begin with different ways.
DrawWay drawWay(int i) { return static_cast<DrawWay>(i % 3); }

// Another process drawing numbers: "draw DATABASE COUNT FIRST". Connects,
// says "ready", waits for a line on standard input, then draws COUNT numbers
// (the way of each from its index, counting from FIRST) and prints each.
int drawNumbersChild(const QStringList& args)
{
    // The arguments begin at "draw"; the "--child" the parent passes in front is not among them.
    // Any status other than 0 makes the parent's test fail.
    if (args.size() != 4 || args[0] != u"draw") return 64;
    const int count = args[2].toInt();
    const int first = args[3].toInt();
    QTextStream out(stdout);
    QTextStream err(stderr);
    int status = 0;
    {
        // The connection and its query live in this inner block so that both are destroyed before
        // removeDatabase() below. Qt warns when a connection is removed while objects still use
        // it.
        QSqlDatabase db = test::openAdminConnection(QStringLiteral("drawer"), args[1]);
        if (!db.isOpen()) {
            err << db.lastError().text() << Qt::endl;
            return 1;
        }
        // Qt::endl flushes, which matters here: the parent waits for this line before it sends
        // anything, so a line left in the buffer would leave both sides waiting.
        out << "ready" << Qt::endl;
        // Blocks until the parent writes its line, which keeps connecting out of the contest
        // between the processes.
        QTextStream(stdin).readLine();
        QSqlQuery q = newQuery(db);
        try {
            for (int i = first; i < first + count; ++i) {
                QString number;
                switch (drawWay(i)) {
                case DrawWay::InTransaction: {
                    Transaction tx(db);
                    number = NextBillNumber(q, "zdbhkf", "JZ");
                    // The commit is tried only after a successful save. Either failure is thrown
                    // to the handler below, which prints it and ends the draws with status 1.
                    if (!SaveBillNumber(q, number, "zdbhkf") || !tx.commit()) throw DbError("not saved");
                    break;
                }
                case DrawWay::SavedLater:
                    // No transaction spans the draw and the save, so other processes can draw in
                    // between and the number saved may already be older than the counter.
                    number = NextBillNumber(q, "zdbhkf", "JZ");
                    if (!SaveBillNumber(q, number, "zdbhkf")) throw DbError("not saved");
                    break;
                case DrawWay::NeverSaved:
                    // The number is still printed, so the parent includes it in its check for
                    // duplicates although it was never saved.
                    number = NextBillNumber(q, "zdbhkf", "JZ");
                    break;
                }
                out << number << Qt::endl;
            }
        } catch (const DbError& e) {
            err << e.message() << Qt::endl;
            status = 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drawer"));
    return status;
}

} // namespace

// The slots share one server database, and QtTest runs init() and cleanup() around every case and
// every data row. A slot ending in _data supplies the rows for the slot of the same name. Most
// cases put a counter row into zdbhkf, draw or save through the numbering functions, then read the
// table back and compare both number and date.
class TestNumbering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newIdIsTimeAndSequence();
    void newIdNeverRepeatsAcrossStations();
    void newIdWithoutSequenceKeepsTransaction();

    void nextBillNumber_data();
    void nextBillNumber();
    void emptyCounterThenSameDay();
    void damagedCounterOrTableIsRefused_data();
    void damagedCounterOrTableIsRefused();
    void simultaneousDrawsGetDifferentNumbers_data();
    void simultaneousDrawsGetDifferentNumbers();
    void threeProcessesNeverShareANumber();
    void stationClockBehindNeverRepeatsANumber();

    void saveBillNumber_data();
    void saveBillNumber();
    void saveBillNumberFailure_data();
    void saveBillNumberFailure();

private:
    test::TestDatabase* m_db = nullptr;
    // Made anew by init(), so the texts a case compares are only those shown during that case or
    // data row.
    test::FakeMessages* m_msgs = nullptr;
};

void TestNumbering::initTestCase()
{
    m_db = new test::TestDatabase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestNumbering::cleanupTestCase()
{
    delete m_db;
    m_db = nullptr;
}

// One database for the whole run; each case starts from empty tables.
void TestNumbering::init()
{
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("truncate zdbhkf, log"));
    // Needed because one case drops the sequence. An existing sequence is left as it is and keeps
    // counting from case to case, so tests can rely on differences between its values but not on
    // the values themselves.
    QVERIFY(q.exec("create sequence if not exists newid_seq"));
    m_msgs = new test::FakeMessages();
    Clock::set(kNow);
}

void TestNumbering::cleanup()
{
    // A failed QVERIFY or QCOMPARE returns from the test at once, so undoing the pinned clock
    // belongs here and not at the end of each test.
    Clock::reset();
    delete m_msgs;
    m_msgs = nullptr;
}

void TestNumbering::newIdIsTimeAndSequence()
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(8, 7, 9, 4));
    // Two digits each for year, month, day, hour, minute and second, three for milliseconds, then
    // the sequence padded to ten: "240305080709004" and "0000000042", 25 characters together.
    QCOMPARE(composeNewId(moment, 42), QString("2403050807090040000000042"));
    Clock::set(moment);
    const QString a = NewId(m_db->db());
    const QString b = NewId(m_db->db());
    QVERIFY(a.startsWith("240305080709004"));
    QCOMPARE(a.size(), 25);
    QVERIFY(QRegularExpression("^[0-9]+$").match(a).hasMatch());
    // the same millisecond: the sequence still tells them apart
    QVERIFY(a != b);
    // Position 15 is where the time part ends. The difference of exactly one holds because nothing
    // else draws from the sequence between the two calls.
    QCOMPARE(b.mid(15).toLongLong(), a.mid(15).toLongLong() + 1);
}

void TestNumbering::newIdNeverRepeatsAcrossStations()
{
    // Two stations at one pinned moment: only the sequence can keep keys apart.
    QSqlDatabase one = m_db->db();
    QSqlDatabase two = m_db->openSecondConnection("second_station");
    QVERIFY(two.isOpen());
    // A set drops duplicates, so its size reaches 200 only if all the keys differ.
    QSet<QString> keys;
    {
        Transaction tx(two);   // drawing inside a transaction changes nothing
        for (int i = 0; i < 100; ++i) {
            keys.insert(NewId(one));
            keys.insert(NewId(two));
        }
        // The hundred draws on this connection must leave the caller's transaction open, neither
        // committing nor rolling it back.
        QVERIFY(inTransaction(two));
        tx.rollback();
    }
    QCOMPARE(keys.size(), 200);
    for (const QString& k : keys) QVERIFY(k.size() <= 40 - 5);   // room for "kfxf" + key + "0"
}

void TestNumbering::newIdWithoutSequenceKeepsTransaction()
{
    QSqlDatabase db = m_db->db();
    QSqlQuery q(db);
    QVERIFY(q.exec("drop sequence newid_seq"));
    // PostgreSQL refuses further statements in a transaction once one has failed. The inserts
    // before and after NewId(), the commit and the final count of 2 together show that a missing
    // sequence does not spoil the caller's transaction or lose its earlier work.
    Transaction tx(db);
    QVERIFY(ExecWithParams(q, "insert into log (log_czy) values (:a1)", {"before"}));
    const QString key = NewId(db);
    QCOMPARE(key.size(), 25);
    // The clock is still at the moment init() pinned, so the time part is known even without the
    // sequence.
    QVERIFY(key.startsWith("240305101530000"));
    QVERIFY(ExecWithParams(q, "insert into log (log_nr) values (:a1)", {key}));
    QVERIFY(tx.commit());
    QCOMPARE(count(db, "select count(*) from log"), 2);
}

void TestNumbering::nextBillNumber_data()
{
    // When false the table stays empty and the stored number and date of the row are not used.
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<QString>("storedNumber");
    QTest::addColumn<QDate>("storedDate");
    QTest::addColumn<bool>("inTx");
    QTest::addColumn<QString>("expected");
    // Empty means that no message at all may be shown.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QDate>("counterDate");

    // The date in the text is the counter's, not the clock's. It is compared character for
    // character, including the \r.
    const QString future = QString("您上次记账的时间为：2024-03-06\r大于当前系统时间!)");
    QTest::newRow("empty counter: first number")
        << false << "" << QDate() << false << "JZ202403050001" << "" << QDate(2024, 3, 5);
    QTest::newRow("empty counter inside a transaction")
        << false << "" << QDate() << true << "JZ202403050001" << "" << QDate(2024, 3, 5);
    QTest::newRow("same day counts on")
        << true << "JZ202403050041" << QDate(2024, 3, 5) << false << "JZ202403050042" << "" << QDate(2024, 3, 5);
    QTest::newRow("same day inside a transaction")
        << true << "JZ202403050041" << QDate(2024, 3, 5) << true << "JZ202403050042" << "" << QDate(2024, 3, 5);
    QTest::newRow("new day starts again")
        << true << "JZ202403040007" << QDate(2024, 3, 4) << false << "JZ202403050001" << "" << QDate(2024, 3, 5);
    QTest::newRow("new day inside a transaction")
        << true << "JZ202403040007" << QDate(2024, 3, 4) << true << "JZ202403050001" << "" << QDate(2024, 3, 5);
    // The number part has four digits, so 9999 is the last one of a day. A counter already at 9999
    // is among the refused cases further down.
    QTest::newRow("9998 gives the day's last number")
        << true << "JZ202403059998" << QDate(2024, 3, 5) << false << "JZ202403059999" << "" << QDate(2024, 3, 5);
    // The clock says 5 March, yet the draw continues 6 March from 0003 to 0004 and the counter
    // keeps its later date.
    QTest::newRow("counter dated tomorrow: warned, counted on under its date")
        << true << "JZ202403060003" << QDate(2024, 3, 6) << false << "JZ202403060004" << future << QDate(2024, 3, 6);
    // The stored number is already one of today's, 0005, but the answer is 0001: the date column
    // decides whether the count goes on, not the day written inside the number.
    QTest::newRow("counter without a date starts again")
        << true << "JZ202403050005" << QDate() << false << "JZ202403050001" << "" << QDate(2024, 3, 5);
}

// Whatever the counter held, the draw hands out the next number and the
// counter holds it with its date, so the next draw counts on from it.
void TestNumbering::nextBillNumber()
{
    QFETCH(bool, hasRow);
    QFETCH(QString, storedNumber);
    QFETCH(QDate, storedDate);
    QFETCH(bool, inTx);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    QFETCH(QDate, counterDate);

    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    // An invalid QDate turns into an empty string, which PostgreSQL cannot cast to a date; nullif
    // makes it null first.
    if (hasRow)
        QVERIFY(ExecWithParams(q, "insert into zdbhkf (zdh_bh, zdh_jsrq) values (:a1, cast(nullif(:a2, '') as date))",
                               {storedNumber, storedDate.toString("yyyy-MM-dd")}));
    QString number;
    if (inTx) {
        Transaction tx(db);
        number = NextBillNumber(q, "zdbhkf", "JZ");
        QVERIFY(tx.commit());
    } else {
        number = NextBillNumber(q, "zdbhkf", "JZ");
        // A draw made without a transaction of the caller's must not leave one open on the
        // connection.
        QVERIFY(!inTransaction(db));
    }
    QCOMPARE(number, expected);
    QCOMPARE(m_msgs->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) QCOMPARE(m_msgs->shown().first().caption, QString("提示"));
    const QList<CounterRow> rows = counterRows(db);
    // Exactly one row in every case: an empty table gains its row from the draw, and an existing
    // row is changed instead of joined by a second.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().number, expected);
    QCOMPARE(rows.first().date, counterDate);
}

void TestNumbering::emptyCounterThenSameDay()
{
    QSqlQuery q = newQuery(m_db->db());
    QCOMPARE(NextBillNumber(q, "zdbhkf", "JZ"), QString("JZ202403050001"));
    // Nothing was saved after the first draw, so the draw alone must have moved the counter.
    QCOMPARE(NextBillNumber(q, "zdbhkf", "JZ"), QString("JZ202403050002"));
    // a used number saved, the next one counts on from it
    QVERIFY(SaveBillNumber(q, "JZ202403050002", "zdbhkf"));
    QCOMPARE(NextBillNumber(q, "zdbhkf", "JZ"), QString("JZ202403050003"));
    QVERIFY(m_msgs->texts().isEmpty());
}

void TestNumbering::damagedCounterOrTableIsRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored");
    // The last four characters are "00x1", which cannot be read as a number to count on from.
    QTest::newRow("counter not ending in digits") << "zdbhkf" << "JZ2024030500x1";
    // Run as SQL, this name would empty the log table; the row inserted there beforehand shows
    // whether that happened.
    QTest::newRow("table name with SQL in it") << "zdbhkf; delete from log" << "JZ202403050001";
    QTest::newRow("table that does not exist") << "zdbhxx" << "JZ202403050001";
    QTest::newRow("today's numbers used up") << "zdbhkf" << "JZ202403059999";
}

void TestNumbering::damagedCounterOrTableIsRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, stored);
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    // Without a column list the values go in table order, number first and date second.
    QVERIFY(ExecWithParams(q, "insert into zdbhkf values (:a1, '2024-03-05')", {stored}));
    QVERIFY(ExecWithParams(q, "insert into log (log_czy) values ('kept')"));
    QVERIFY_THROWS_EXCEPTION(DbError, NextBillNumber(q, table, "JZ"));
    // The refusal must leave the connection usable and the counter untouched, also where the name
    // given was another table's.
    QCOMPARE(counterRows(db).size(), 1);
    QCOMPARE(counterRows(db).first().number, stored);
    QCOMPARE(count(db, "select count(*) from log"), 1);
}

void TestNumbering::simultaneousDrawsGetDifferentNumbers_data()
{
    QTest::addColumn<QString>("stored");
    // In ascending order, since either thread may draw first and the results are sorted before
    // comparing.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty counter") << "" << QStringList{"JZ202403050001", "JZ202403050002"};
    QTest::newRow("counter of today") << "JZ202403050041" << QStringList{"JZ202403050042", "JZ202403050043"};
}

void TestNumbering::simultaneousDrawsGetDifferentNumbers()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, expected);
    if (!stored.isEmpty()) {
        QSqlQuery q = newQuery(m_db->db());
        QVERIFY(ExecWithParams(q, "insert into zdbhkf values (:a1, '2024-03-05')", {stored}));
    }

    // Two stations, each in its own transaction, reach the draw together; each
    // keeps its transaction open a while after saving, as a check-in does.
    std::barrier bothAtTheDraw(2);
    // Each thread writes only its own element and the main thread reads them after both joins, so
    // no lock is needed.
    QString numbers[2];
    QString errors[2];
    auto station = [&](int i) {
        const QString name = QStringLiteral("station_%1").arg(i);
        {
            // Qt allows a connection to be used only in the thread that created it, so each thread
            // opens its own under its own name.
            QSqlDatabase db = m_db->openSecondConnection(name);
            if (!db.isOpen()) {
                errors[i] = db.lastError().text();
                // Leaves the barrier for good, lowering the number it waits for. Without this the
                // other thread would wait forever for a station that could not connect.
                bothAtTheDraw.arrive_and_drop();
                return;
            }
            {
                Transaction tx(db);
                QSqlQuery q = newQuery(db);
                bothAtTheDraw.arrive_and_wait();
                try {
                    numbers[i] = NextBillNumber(q, "zdbhkf", "JZ");
                    if (!SaveBillNumber(q, numbers[i], "zdbhkf")) errors[i] = "not saved";
                    // The first station's change stays uncommitted for this time, so the second
                    // draws while it is pending. A draw that simply read the committed counter
                    // would give both the same number.
                    QThread::msleep(250);
                    if (!tx.commit()) errors[i] = tx.lastError();
                } catch (const DbError& e) {
                    errors[i] = e.message();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    };
    std::thread a(station, 0);
    std::thread b(station, 1);
    a.join();
    b.join();
    // Checked here because QVERIFY returns from the function it stands in; inside the lambda it
    // would end only the thread's work and not the test.
    QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0]));
    QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1]));
    QStringList got{numbers[0], numbers[1]};
    got.sort();
    QCOMPARE(got, expected);
    const QList<CounterRow> rows = counterRows(m_db->db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().number, expected.last());
}

// Three programs draw 300 numbers each from an empty counter, all at once,
// each mixing the three ways of drawing: no number twice, nobody stuck.
void TestNumbering::threeProcessesNeverShareANumber()
{
    QCOMPARE(counterRows(m_db->db()).size(), 0);
    const int perProcess = 300;
    std::vector<std::unique_ptr<QProcess>> drawers;
    for (int p = 0; p < 3; ++p) {
        auto drawer = std::make_unique<QProcess>();
        // Keeps error text out of the output that is later split into numbers.
        drawer->setProcessChannelMode(QProcess::SeparateChannels);
        // The test program starts itself as the child. The last argument is the first index, so
        // the three processes begin with different ways of drawing.
        drawer->start(QCoreApplication::applicationFilePath(),
                      {"--child", "draw", m_db->name(), QString::number(perProcess), QString::number(p)});
        QVERIFY(drawer->waitForStarted());
        drawers.push_back(std::move(drawer));
    }
    for (auto& drawer : drawers) {
        while (!drawer->canReadLine() && drawer->state() == QProcess::Running) drawer->waitForReadyRead(1000);
        // This also takes the "ready" line out of the output, leaving only numbers to read later.
        // A child that ended early stops the wait above and fails here.
        QCOMPARE(drawer->readLine().trimmed(), QByteArray("ready"));
    }
    // Sent only once all three have reported ready, so none begins while another is still
    // connecting.
    for (auto& drawer : drawers) drawer->write("go\n");

    QStringList all;
    for (auto& drawer : drawers) {
        // Five minutes at most for each process, so draws blocking one another end in a failure
        // and not in an endless run.
        QVERIFY2(drawer->waitForFinished(300000), "a drawer is stuck");
        QVERIFY2(drawer->exitStatus() == QProcess::NormalExit && drawer->exitCode() == 0,
                 drawer->readAllStandardError().constData());
        const QStringList numbers = QString::fromLatin1(drawer->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(numbers.size(), perProcess);
        all << numbers;
    }
    const QSet<QString> distinct(all.cbegin(), all.cend());
    QCOMPARE(distinct.size(), all.size());
    all.sort();
    // The children run on their own clocks, which the pinned one in this process does not reach,
    // so the real date is expected.
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    QCOMPARE(all.first(), "JZ" + day + "0001");
    // Three times 300 numbers, all different, running from 0001 to 0900 leave no gaps: a number
    // drawn and never saved uses up its place like the others. Sorting as text is enough because
    // all have the same length.
    QCOMPARE(all.last(), "JZ" + day + "0900");
    const QList<CounterRow> rows = counterRows(m_db->db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().number, all.last());
}

// Two stations around midnight, one clock a few seconds behind the other,
// each drawing and saving in its own transaction as a check-in does: the
// station still on the old day never moves the counter back, so the other
// never starts its day at 0001 again.
void TestNumbering::stationClockBehindNeverRepeatsANumber()
{
    const QDateTime ahead(QDate(2024, 3, 6), QTime(0, 0, 5));
    const QDateTime behind(QDate(2024, 3, 5), QTime(23, 59, 58));
    QSqlDatabase one = m_db->openSecondConnection(QStringLiteral("station_ahead"));
    QSqlDatabase two = m_db->openSecondConnection(QStringLiteral("station_behind"));
    QVERIFY(one.isOpen() && two.isOpen());
    QStringList numbers;
    // The clock is shared by the whole process, so each draw sets its station's time first. A
    // failed save or commit adds nothing, and the list then comes out too short in the comparison
    // below.
    auto drawAt = [&](QSqlDatabase db, const QDateTime& moment) {
        Clock::set(moment);
        Transaction tx(db);
        QSqlQuery q = newQuery(db);
        const QString number = NextBillNumber(q, "zdbhkf", "JZ");
        if (SaveBillNumber(q, number, "zdbhkf") && tx.commit()) numbers << number;
    };
    drawAt(one, ahead);
    // The counter already stands at 6 March 0001, so this station, still on 5 March, gets 6 March
    // 0002. The next two draws give 0003 and 0004.
    drawAt(two, behind);
    drawAt(one, ahead);
    drawAt(two, behind);
    one.close();
    two.close();
    QSqlDatabase::removeDatabase(QStringLiteral("station_ahead"));
    QSqlDatabase::removeDatabase(QStringLiteral("station_behind"));
    QCOMPARE(numbers, QStringList({"JZ202403060001", "JZ202403060002", "JZ202403060003", "JZ202403060004"}));
    const QList<CounterRow> rows = counterRows(m_db->db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().number, QString("JZ202403060004"));
    QCOMPARE(rows.first().date, QDate(2024, 3, 6));
}

void TestNumbering::saveBillNumber_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("storedDate");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QDate>("afterDate");
    // The day counts before the number: 0001 of 5 March replaces 0009 of 4 March although its last
    // four digits are lower.
    QTest::newRow("counter of an earlier day") << "JZ202403040009" << QDate(2024, 3, 4) << "JZ202403050001"
                                               << "JZ202403050001" << QDate(2024, 3, 5);
    QTest::newRow("later number of today") << "JZ202403050005" << QDate(2024, 3, 5) << "JZ202403050007"
                                           << "JZ202403050007" << QDate(2024, 3, 5);
    // drawn at a window's opening, saved at its commit: others drew since
    QTest::newRow("older number of today keeps the counter")
        << "JZ202403050005" << QDate(2024, 3, 5) << "JZ202403050003" << "JZ202403050005" << QDate(2024, 3, 5);
    // a station whose clock is behind never moves the counter back a day
    QTest::newRow("number of today under a counter dated tomorrow keeps the counter")
        << "JZ202403060003" << QDate(2024, 3, 6) << "JZ202403050004" << "JZ202403060003" << QDate(2024, 3, 6);
    // The counter's date stays 6 March, as in the number saved, while the clock says 5 March.
    QTest::newRow("number under the counter's later date counts on")
        << "JZ202403060003" << QDate(2024, 3, 6) << "JZ202403060004" << "JZ202403060004" << QDate(2024, 3, 6);
}

void TestNumbering::saveBillNumber()
{
    QFETCH(QString, stored);
    QFETCH(QDate, storedDate);
    QFETCH(QString, saved);
    QFETCH(QString, after);
    QFETCH(QDate, afterDate);
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    QVERIFY(ExecWithParams(q, "insert into zdbhkf values (:a1, :a2)", {stored, storedDate.toString("yyyy-MM-dd")}));
    // True in the rows where the counter keeps its value as well: an older number is an ordinary
    // outcome, with no message, not a failure.
    QVERIFY(SaveBillNumber(q, saved, "zdbhkf"));
    const QList<CounterRow> rows = counterRows(db);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().number, after);
    QCOMPARE(rows.first().date, afterDate);
    QVERIFY(m_msgs->texts().isEmpty());
}

void TestNumbering::saveBillNumberFailure_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("table");
    // 22 characters, where the numbers drawn elsewhere in these tests have 14.
    QTest::newRow("number too long for the counter") << "JZ20240305000100000000" << "zdbhkf";
    QTest::newRow("table that does not exist") << "JZ202403050001" << "zdbhxx";
    // Put into an update as it stands, this would set the counter to "x" and turn the rest of the
    // statement into a comment; the last check shows the stored number unchanged.
    QTest::newRow("table name with SQL in it") << "JZ202403050001" << "zdbhkf set zdh_bh='x'--";
}

void TestNumbering::saveBillNumberFailure()
{
    QFETCH(QString, number);
    QFETCH(QString, table);
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    QVERIFY(ExecWithParams(q, "insert into zdbhkf values ('JZ202403040009', '2024-03-04')"));
    {
        Transaction tx(db);
        QVERIFY(ExecWithParams(q, "insert into log (log_czy) values ('same')"));
        // Failure comes back as false with one message, not as an exception like a refused draw,
        // so the caller can go on in the same transaction.
        QVERIFY(!SaveBillNumber(q, number, table));
        QCOMPARE(m_msgs->texts(), QStringList{"修改单号失败！"});
        QCOMPARE(m_msgs->shown().first().caption, QString("提示"));
        // the transaction goes on
        QVERIFY(ExecWithParams(q, "insert into log (log_czy) values ('after')"));
        QVERIFY(tx.commit());
    }
    // Both rows must be there: the one written before the failed save was not undone, and the one
    // after it was accepted.
    QCOMPARE(count(db, "select count(*) from log"), 2);
    QCOMPARE(counterRows(db).first().number, QString("JZ202403040009"));
}

// The program has two roles: run normally it executes the tests, and started with "--child" it
// hands over to drawNumbersChild.
LUME_TEST_MAIN_WITH_CHILD(TestNumbering, drawNumbersChild)
#include "test_numbering.moc"

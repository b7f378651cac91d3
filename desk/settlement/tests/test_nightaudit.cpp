// The manual night audit against a real database: what it stamps and copies,
// once per day, all or nothing, and two stations auditing at once.
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <barrier>
#include <stdexcept>
#include <thread>

#include "desk/settlement/nightaudit.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::settlement;
using namespace lume::test;

namespace {

// The audit day handed to runNightAudit in these tests. The dates in oncePerDay_data lie around
// it: 2024-03-04 is the day before, 2024-03-06 the day after.
const QDate kToday(2024, 3, 5);

// An hourly stay in B301 (its room-charge line mode "1") with a drink, and a
// whole-day stay in B302; the keys of the lines an audit stamps.
QStringList seedStays(const QSqlDatabase& db, QString* hourlyLine)
{
    StayOptions hourly;
    hourly.rooms = {StayRoom{.room = "B301", .chargeMode = "1", .price = Money::fromFen(6000)}};
    const StayKeys h = registerStay(db, hourly);
    StayOptions day;
    day.rooms = {StayRoom{.room = "B302", .price = Money::fromFen(28800)}};
    const StayKeys d = registerStay(db, day);
    // A stay that failed to register gives an empty list and leaves hourlyLine untouched, so a
    // caller expecting two keys stops there.
    if (!h.ok || !d.ok) return {};
    *hourlyLine = h.openingLines.value(0);
    // The drink hangs on the hourly stay but belongs to the expected keys: the audit leaves out
    // the hourly room charge itself, not the whole stay. With the opening line of B302 that makes
    // two keys.
    QStringList audited = addLines(db, h.stay(), {Line{}});
    audited << d.openingLines;
    // Sorted because auditedOn and copied return keys in key order and the tests compare whole
    // lists.
    audited.sort();
    return audited;
}

// Runs a query with positional ? parameters and returns its first column as text, one entry per
// row.
QStringList column(const QSqlDatabase& db, const QString& sql, const QStringList& params = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
    QStringList out;
    // A failed query yields a marker entry instead of an empty list, otherwise it would pass
    // wherever a test expects no rows.
    if (!q.exec()) return {QStringLiteral("<error>")};
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Needs both the flag and the date, so a line stamped on another day, or only half stamped, does
// not count for this day.
QStringList auditedOn(const QSqlDatabase& db, const QDate& day)
{
    return column(db, "select Xfxx_xh from xfxxkf where xfxx_ysbj='Y' and xfxx_ysdate=? order by Xfxx_xh",
                  {day.toString(Qt::ISODate)});
}

// Reads the copies of every day without removing duplicates; a line copied twice makes the list
// longer than expected and fails the comparison.
QStringList copied(const QSqlDatabase& db)
{
    return column(db, "select Xfxx_xh from ysrecord order by Xfxx_xh");
}

} // namespace

// Each test builds its own database, seeds stays, runs the audit and then reads three places: ysda
// for the days audited, the stamp columns of xfxxkf, and the copies in ysrecord. Comparing all
// three shows whether an audit took effect as a whole or not at all.
class NightAuditTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::reset(); }

    void stampsAndCopiesAllButHourlyRoomCharges()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QString hourlyLine;
        const QStringList lines = seedStays(t.db(), &hourlyLine);
        QCOMPARE(lines.size(), 2);

        QVERIFY(runNightAudit(t.db(), kToday).ok());
        QCOMPARE(column(t.db(), "select to_char(ysda_date,'YYYY-MM-DD') from ysda"), QStringList({"2024-03-05"}));
        QCOMPARE(auditedOn(t.db(), kToday), lines);
        QCOMPARE(copied(t.db()), lines);
        // The room charge of the hourly stay keeps its 'N', so it is passed over rather than
        // stamped without a copy.
        QCOMPARE(column(t.db(), "select xfxx_ysbj from xfxxkf where Xfxx_xh=?", {hourlyLine}), QStringList({"N"}));
    }

    // An audit runs only for a day later than the last one recorded. An equal day is refused, and
    // so is an earlier one, which is what a clock set back would produce.
    void oncePerDay_data()
    {
        QTest::addColumn<QString>("lastAudit");   // empty: none yet
        QTest::addColumn<bool>("runs");
        QTest::newRow("first audit ever") << "" << true;
        QTest::newRow("audited yesterday") << "2024-03-04" << true;
        QTest::newRow("audited today") << "2024-03-05" << false;
        QTest::newRow("clock set back behind the last audit") << "2024-03-06" << false;
    }
    void oncePerDay()
    {
        QFETCH(QString, lastAudit);
        QFETCH(bool, runs);
        TestDatabase t;
        QVERIFY(t.isValid());
        QString hourlyLine;
        const QStringList lines = seedStays(t.db(), &hourlyLine);
        // Only the day is recorded here and no line is stamped, so after "audited yesterday" both
        // seeded lines are still new and must be taken.
        if (!lastAudit.isEmpty()) QVERIFY(exec(t.db(), "insert into ysda(ysda_date) values(:a1)", {lastAudit}));

        const WriteOutcome out = runNightAudit(t.db(), kToday);
        // A day already audited is Refused, an outcome of its own apart from Failed, which
        // failureChangesNothing expects for errors.
        QCOMPARE(out.result, runs ? WriteOutcome::Done : WriteOutcome::Refused);
        QCOMPARE(copied(t.db()), runs ? lines : QStringList());
        QCOMPARE(auditedOn(t.db(), kToday), runs ? lines : QStringList());
        // The first audit leaves 1 row; yesterday's row plus today's makes 2; a refusal leaves the
        // 1 row that was there.
        QCOMPARE(scalar(t.db(), "select count(*) from ysda"), QString::number(lastAudit.isEmpty() ? 1 : runs ? 2 : 1));
    }

    void nextDayStampsOnlyNewLines()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QString hourlyLine;
        const QStringList first = seedStays(t.db(), &hourlyLine);
        QVERIFY(runNightAudit(t.db(), kToday).ok());
        // seedStays returns line keys only, so the stay is looked up by its room; the fresh
        // database holds one stay in B302.
        const QString stay = scalar(t.db(), "select ktdjxx_xh from kfdjxx where ktdjxx_ctbh='B302'");
        const QStringList later = addLines(t.db(), stay, {Line{.name = "可乐"}});
        QCOMPARE(later.size(), 1);

        // The second audit must take just the drink added since. The lines stamped the day before
        // keep their date, and the hourly charge, still unstamped, is passed over again.
        QVERIFY(runNightAudit(t.db(), kToday.addDays(1)).ok());
        QCOMPARE(auditedOn(t.db(), kToday), first);
        QCOMPARE(auditedOn(t.db(), kToday.addDays(1)), later);
        // ysrecord keeps growing from audit to audit: two keys of the first day and one of the
        // second.
        QStringList all = first + later;
        all.sort();
        QCOMPARE(copied(t.db()), all);
    }

    // All or nothing: a statement the database refuses (the copy), and an
    // exception after every statement succeeded.
    void failureChangesNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("copy refused") << true;
        QTest::newRow("thrown before the commit") << false;
    }
    void failureChangesNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(t.isValid());
        QString hourlyLine;
        const QStringList lines = seedStays(t.db(), &hourlyLine);
        // The constraint rejects just one of the two keys. One rejected row fails the copy, and
        // the stamps and the ysda row must go with it.
        if (refusedStatement)
            QVERIFY(exec(t.db(), QStringLiteral("alter table ysrecord add constraint lume_refuse check (Xfxx_xh <> '%1')")
                                     .arg(lines.first())));
        // The callback runs inside the audit's transaction, after its statements. Throwing there
        // tests the rollback when the database itself has refused nothing.
        const WriteOutcome out = runNightAudit(t.db(), kToday, [refusedStatement] {
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        // The exception does not reach the caller; it comes back as Failed with an error text,
        // like a refused statement.
        QCOMPARE(out.result, WriteOutcome::Failed);
        QVERIFY(!out.error.isEmpty());
        QCOMPARE(scalar(t.db(), "select count(*) from ysda"), QStringLiteral("0"));
        // Either column alone counts, so a line left half stamped is found too.
        QCOMPARE(scalar(t.db(), "select count(*) from xfxxkf where xfxx_ysbj='Y' or xfxx_ysdate is not null"),
                 QStringLiteral("0"));
        QCOMPARE(copied(t.db()), QStringList());
    }

    // A station holds the first of a stay's lines, as a settlement does when
    // it locks them in key order, while the audit starts; the second line
    // lies first in the table. The audit waits for the first line without
    // holding the second, so the station takes the second and commits, and
    // the audit then stamps both: no deadlock, nothing refused.
    void auditTakesLinesInTheDesksOrder()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        StayOptions o;
        o.rooms = {StayRoom{.room = "B302", .price = Money::fromFen(28800)}};
        const StayKeys k = registerStay(t.db(), o);
        QVERIFY(k.ok);
        QStringList lines = addLines(t.db(), k.stay(), {Line{}, Line{}});
        QCOMPARE(lines.size(), 2);
        lines.sort();
        // a new row version: the first line now lies after the second
        QVERIFY(exec(t.db(), "update xfxxkf set Xfxx_kwyq='A' where Xfxx_xh=:a1", {lines[0]}));

        QSqlDatabase holder = t.openSecondConnection(QStringLiteral("line_holder"));
        QSqlQuery h(holder);
        // PostgreSQL looks for a deadlock only after deadlock_timeout, so the short value brings
        // one to light quickly. The lock_timeout bounds the wait for the second line.
        QVERIFY(h.exec("set deadlock_timeout='100ms'") && h.exec("set lock_timeout='10s'"));
        // An explicit transaction keeps the row lock after the select; without it the lock would
        // end with the statement.
        QVERIFY(h.exec("begin"));
        QVERIFY(h.exec(QStringLiteral("select 1 from xfxxkf where Xfxx_xh='%1' for update").arg(lines[0])));
        WriteOutcome audit;
        std::thread auditing([&] {
            {
                // Opened inside the thread, because Qt allows a connection to be used only by the
                // thread that created it. The inner block ends the handle before removeDatabase is
                // called.
                QSqlDatabase db = t.openSecondConnection(QStringLiteral("auditor"));
                QSqlQuery(db).exec("set deadlock_timeout='100ms'");
                audit = runNightAudit(db, kToday);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("auditor"));
        });
        // Kept in a variable and checked after the join: a failing QVERIFY returns at once, and
        // destroying a std::thread that is still joinable ends the program.
        const bool auditWaits = holdUntilAnotherWaits(holder);
        const bool tookSecond =
            h.exec(QStringLiteral("select 1 from xfxxkf where Xfxx_xh='%1' for update").arg(lines[1]));
        // Read before the next exec, which replaces the query's last error.
        const QString error = h.lastError().text();
        // Either statement releases the first line, so the audit can go on and the join below
        // returns.
        h.exec(tookSecond ? "commit" : "rollback");
        auditing.join();
        QVERIFY(auditWaits);
        QVERIFY2(tookSecond, qPrintable(error));
        QCOMPARE(audit.result, WriteOutcome::Done);
        const QStringList audited = auditedOn(t.db(), kToday);
        // Tests for the two keys instead of comparing lists, since the room's opening line is
        // audited as well.
        QVERIFY(audited.contains(lines[0]) && audited.contains(lines[1]));
    }

    // Two stations reach the audit together: one audits, the other is told,
    // and no line is copied twice.
    void twoStationsAuditOnce()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QString hourlyLine;
        const QStringList lines = seedStays(t.db(), &hourlyLine);
        std::barrier bothAtTheAudit(2);
        // Both start as Failed, so a station that never reached the audit cannot be taken for one
        // that finished it.
        WriteOutcome::Result results[2] = {WriteOutcome::Failed, WriteOutcome::Failed};
        QString errors[2];
        auto station = [&](int i) {
            const QString name = QStringLiteral("audit_station_%1").arg(i);
            {
                QSqlDatabase db = t.openSecondConnection(name);
                if (!db.isOpen()) {
                    errors[i] = QStringLiteral("no connection");
                    // Leaving the barrier for good lets the other station pass; otherwise it would
                    // wait forever for a partner.
                    bothAtTheAudit.arrive_and_drop();
                    return;
                }
                bothAtTheAudit.arrive_and_wait();
                // The first keeps its transaction open a while, so the other
                // one meets it inside.
                const WriteOutcome out = runNightAudit(db, kToday, [] { QThread::msleep(200); });
                results[i] = out.result;
                errors[i] = out.error;
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        };
        std::thread a(station, 0);
        std::thread b(station, 1);
        a.join();
        b.join();
        // The refused station must have no error text either: losing the race is an answer, not a
        // database error.
        QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
        // Which station wins is left open, so the two results are sorted before they are compared.
        QList<int> got{int(results[0]), int(results[1])};
        std::sort(got.begin(), got.end());
        QCOMPARE(got, QList<int>({int(WriteOutcome::Done), int(WriteOutcome::Refused)}));
        QCOMPARE(scalar(t.db(), "select count(*) from ysda"), QStringLiteral("1"));
        QCOMPARE(copied(t.db()), lines);
    }

    void commandAsksAndTells()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QString hourlyLine;
        seedStays(t.db(), &hourlyLine);
        const auto session = lume::test::deskSession(t.db());
        FakeMessages messages;
        // The first question is answered with no: only the confirmation appears and nothing is
        // written.
        messages.queueAnswers({MsgNo});
        nightAuditCommand(*session, kToday);
        QCOMPARE(messages.texts(), QStringList({nightAuditMsg::Confirm}));
        QCOMPARE(scalar(t.db(), "select count(*) from ysda"), QStringLiteral("0"));

        messages.clear();
        // With no answer queued the confirmation counts as agreed. The second call asks again
        // before it reports that the day is done, so the question comes ahead of the check.
        nightAuditCommand(*session, kToday);
        nightAuditCommand(*session, kToday);
        QCOMPARE(messages.texts(), QStringList({nightAuditMsg::Confirm, nightAuditMsg::Done, nightAuditMsg::Confirm,
                                                nightAuditMsg::AlreadyDone}));
        QCOMPARE(messages.shown().at(1).caption, nightAuditMsg::Caption);
        QCOMPARE(scalar(t.db(), "select count(*) from ysda"), QStringLiteral("1"));
    }
};

LUME_TEST_MAIN(NightAuditTest)
#include "test_nightaudit.moc"

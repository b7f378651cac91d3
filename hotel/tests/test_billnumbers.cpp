// Numbers drawn inside transactions: eight stations at once never share one,
// the daily counter neither wraps nor runs behind the clock.
#include <QSqlQuery>
#include <QThread>

#include <latch>

#include "hotel/numbering/numbers.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// One drawing in its own transaction.
QString draw(const QSqlDatabase& db, const QString& prefix)
{
    Transaction tx(db);
    QSqlQuery q = newQuery(db);
    const QString n = prefix == u"JZ" ? drawCheckInBillNumber(q) : drawDailyNumber(q, prefix).number;
    tx.commit();
    return n;
}

} // namespace

class BillNumbersTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void eightStationsAtOnce_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("check-in bill numbers") << "JZ";
        QTest::newRow("settlement bill numbers") << "ZD";
    }
    void eightStationsAtOnce()
    {
        QFETCH(QString, prefix);
        TestDatabase t;
        constexpr int kStations = 8;
        std::latch start(kStations);
        QStringList numbers[kStations];
        QList<QThread*> threads;
        for (int i = 0; i < kStations; ++i) {
            threads << QThread::create([&, i] {
                const QString name = QStringLiteral("numbers_%1").arg(i);
                {
                    QSqlDatabase db = t.openSecondConnection(name);
                    start.arrive_and_wait();
                    for (int k = 0; k < 5; ++k) numbers[i] << draw(db, prefix);
                    db.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
            threads.last()->start();
        }
        QStringList all;
        for (int i = 0; i < kStations; ++i) {
            QVERIFY(threads[i]->wait(60000));
            delete threads[i];
            all += numbers[i];
        }
        QCOMPARE(all.size(), kStations * 5);
        QStringList unique = all;
        unique.removeDuplicates();
        QCOMPARE(unique.size(), all.size());
        all.sort();
        QCOMPARE(all.first(), prefix + QStringLiteral("202403050001"));
        QCOMPARE(all.last(), prefix + QStringLiteral("202403050040"));
    }

    void dailyCounter_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("error");
        QTest::newRow("first of the day") << "ZD" << "" << "ZD202403050001" << int(DailyNumberError::None);
        QTest::newRow("continues after today's bills")
            << "ZD"
            << "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values "
               "('ZD202403050041','2024-03-05'),('HK202403050090','2024-03-05')"
            << "ZD202403050042" << int(DailyNumberError::None);
        // a chain branch's numbers carry "_" and the branch id after the count
        QTest::newRow("after a branch's bill")
            << "ZD" << "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values ('ZD202403050007_BJ01','2024-03-05')"
            << "ZD202403050008" << int(DailyNumberError::None);
        QTest::newRow("suffixed highest among plain ones")
            << "ZD"
            << "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values ('ZD202403050012','2024-03-05'),"
               "('ZD202403050020_BJ01','2024-03-05'),('ZD202403050019','2024-03-05')"
            << "ZD202403050021" << int(DailyNumberError::None);
        QTest::newRow("plain highest among suffixed ones")
            << "ZD"
            << "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values ('ZD202403050009_BJ01','2024-03-05'),"
               "('ZD202403050031','2024-03-05'),('ZD202403050030_BJ01','2024-03-05')"
            << "ZD202403050032" << int(DailyNumberError::None);
        QTest::newRow("yesterday's branch bill restarts")
            << "ZD" << "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values ('ZD202403049999_BJ01','2024-03-04')"
            << "ZD202403050001" << int(DailyNumberError::None);
        QTest::newRow("repayments with and without the suffix")
            << "HK"
            << "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values ('HK202403050004_BJ01','2024-03-05'),"
               "('HK202403050002','2024-03-05'),('ZD202403050050_BJ01','2024-03-05')"
            << "HK202403050005" << int(DailyNumberError::None);
        QTest::newRow("tomorrow's bill does not count")
            << "ZD" << "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values ('ZD202403060007','2024-03-06')"
            << "ZD202403050001" << int(DailyNumberError::None);
        QTest::newRow("today's counter goes on from itself")
            << "ZD"
            << "with c as (insert into bhjs values ('ZD','2024-03-05',3)) "
               "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values ('ZD202403050002','2024-03-05')"
            << "ZD202403050004" << int(DailyNumberError::None);
        QTest::newRow("a counter behind today's bills moves past the highest")
            << "ZD"
            << "with c as (insert into bhjs values ('ZD','2024-03-05',1)) "
               "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values ('ZD202403050002','2024-03-05'),"
               "('ZD202403050005_BJ01','2024-03-05'),('ZD202403050004','2024-03-05')"
            << "ZD202403050006" << int(DailyNumberError::None);
        QTest::newRow("yesterday's counter restarts")
            << "ZD" << "insert into bhjs values ('ZD','2024-03-04',77)" << "ZD202403050001"
            << int(DailyNumberError::None);
        QTest::newRow("no wrap after 9999")
            << "ZD" << "insert into bhjs values ('ZD','2024-03-05',9999)" << "" << int(DailyNumberError::DayExhausted);
        QTest::newRow("clock behind the counter")
            << "ZD" << "insert into bhjs values ('ZD','2024-03-06',3)" << "" << int(DailyNumberError::ClockBehind);
    }
    void dailyCounter()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, setup);
        QFETCH(QString, number);
        QFETCH(int, error);
        TestDatabase t;
        if (!setup.isEmpty()) QVERIFY(exec(t.db(), setup));
        Transaction tx(t.db());
        QSqlQuery q = newQuery(t.db());
        const DailyNumber n = drawDailyNumber(q, prefix);
        QCOMPARE(n.number, number);
        QCOMPARE(int(n.error), error);
        if (n.error == DailyNumberError::ClockBehind) {
            QVERIFY(dailyNumberMessage(n).contains("2024-03-06 00:00:00"));
            QVERIFY(dailyNumberMessage(n).startsWith("时间出错，请检查！"));
        }
        if (n.error != DailyNumberError::None) return;
        // the next draw of the day counts on from it
        const DailyNumber next = drawDailyNumber(q, prefix);
        QCOMPARE(next.number.left(10), number.left(10));
        QCOMPARE(next.number.mid(10).toInt(), number.mid(10).toInt() + 1);
    }

    // A counter behind the bills table (the bills restored from a backup):
    // each settlement still writes its bill, under the next free number,
    // also in a chain, whose bills carry the branch's suffix after the
    // number drawn.
    void settlementsAfterARestore_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("own hotel") << QString();
        QTest::newRow("branch of a chain") << QStringLiteral("_BJ01");
    }
    void settlementsAfterARestore()
    {
        QFETCH(QString, suffix);
        TestDatabase t;
        QVERIFY(exec(t.db(),
                     "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) select 'ZD20240305' || lpad(i::text, 4, '0') || :a1, "
                     "'2024-03-05' from generate_series(1, 7) i",
                     {suffix}));
        QVERIFY(exec(t.db(), "insert into bhjs values ('ZD','2024-03-05',3)"));
        QStringList written;
        for (int i = 0; i < 3; ++i) {
            Transaction tx(t.db());
            QSqlQuery q = newQuery(t.db());
            const DailyNumber n = drawDailyNumber(q, "ZD");
            QVERIFY(n.error == DailyNumberError::None);
            QVERIFY2(q.exec(QStringLiteral("insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values ('%1','2024-03-05')")
                                .arg(n.number + suffix)),
                     qPrintable(n.number));
            tx.commit();
            written << n.number + suffix;
        }
        QCOMPARE(written, QStringList({"ZD202403050008" + suffix, "ZD202403050009" + suffix, "ZD202403050010" + suffix}));
    }

    // A rolled-back drawing gives its number back.
    void rollbackGivesTheNumberBack()
    {
        TestDatabase t;
        {
            Transaction tx(t.db());
            QSqlQuery q = newQuery(t.db());
            QCOMPARE(drawCheckInBillNumber(q), QStringLiteral("JZ202403050001"));
        }
        QCOMPARE(draw(t.db(), "JZ"), QStringLiteral("JZ202403050001"));
        QCOMPARE(draw(t.db(), "JZ"), QStringLiteral("JZ202403050002"));
        QCOMPARE(scalar(t.db(), "select zdh_bh from zdbhkf"), QStringLiteral("JZ202403050002"));
    }
};

LUME_TEST_MAIN(BillNumbersTest)
#include "test_billnumbers.moc"

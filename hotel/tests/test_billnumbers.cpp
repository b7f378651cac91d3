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
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("error");
        QTest::newRow("first of the day") << "" << "ZD202403050001" << int(DailyNumberError::None);
        QTest::newRow("continues after today's bills")
            << "insert into zdjlkf (zdjl_zdh, zdjl_ldrq) values "
               "('ZD202403050041','2024-03-05'),('HK202403050090','2024-03-05')"
            << "ZD202403050042" << int(DailyNumberError::None);
        QTest::newRow("yesterday's counter restarts")
            << "insert into bhjs values ('ZD','2024-03-04',77)" << "ZD202403050001" << int(DailyNumberError::None);
        QTest::newRow("no wrap after 9999")
            << "insert into bhjs values ('ZD','2024-03-05',9999)" << "" << int(DailyNumberError::DayExhausted);
        QTest::newRow("clock behind the counter")
            << "insert into bhjs values ('ZD','2024-03-06',3)" << "" << int(DailyNumberError::ClockBehind);
    }
    void dailyCounter()
    {
        QFETCH(QString, setup);
        QFETCH(QString, number);
        QFETCH(int, error);
        TestDatabase t;
        if (!setup.isEmpty()) QVERIFY(exec(t.db(), setup));
        Transaction tx(t.db());
        QSqlQuery q = newQuery(t.db());
        const DailyNumber n = drawDailyNumber(q, "ZD");
        QCOMPARE(n.number, number);
        QCOMPARE(int(n.error), error);
        if (n.error == DailyNumberError::ClockBehind) {
            QVERIFY(dailyNumberMessage(n).contains("2024-03-06 00:00:00"));
            QVERIFY(dailyNumberMessage(n).startsWith("时间出错，请检查！"));
        }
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

// The reservations program while its database server is down: the board's
// refresh says it is not current and tells why, the saves tell the lost
// connection plainly, and the board is current again once the server is back.
#include <QLabel>
#include <QTemporaryDir>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "reservations/bookings/bookingstates.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "reservations/customers/customers.h"
#include "reservations/shell/mainwindow.h"
#include "testsupport/fakemessages.h"
#include "testsupport/privateserver.h"
#include "testsupport/testmain.h"

using namespace bookingfixture;

namespace {
const QString kCatalogue = QStringLiteral("lume_calllume_lost");
const QString kConnection = QStringLiteral("calllume_lost");
} // namespace

class LostServerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_server = std::make_unique<lume::test::PrivateServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
        QVERIFY2(m_server->createDatabase(kCatalogue), qPrintable(m_server->error()));
        qputenv("LUME_HOME", m_home.path().toUtf8());
    }
    void cleanupTestCase()
    {
        QSqlDatabase::removeDatabase(kConnection);
        m_server.reset();
        qunsetenv("LUME_HOME");
        Clock::reset();
    }

    void boardAndSavesTellTheLostServer()
    {
        Clock::set(kNow);
        lume::test::FakeMessages messages;
        RunValues run = runOn(m_server->open(kConnection, kCatalogue));
        {
            MainWindow w(run);
            w.show();
            auto* stale = w.findChild<QLabel*>(QStringLiteral("BoardStale"));
            QVERIFY(stale);
            QVERIFY(w.boardCurrent());
            QVERIFY(!stale->isVisible());
            QVERIFY(messages.texts().isEmpty());

            QVERIFY(m_server->stop());
            w.refresh();
            QVERIFY(!w.boardCurrent());
            QVERIFY(stale->isVisible());
            QCOMPARE(messages.texts(), QStringList{kServerUnreachable});
            // refreshing again while it is down keeps quiet
            w.refresh();
            QCOMPARE(messages.texts().size(), 1);

            // the saves say what happened, not that they failed
            QCOMPARE(saveBooking(run, draft({"B301"}, QDate(2024, 3, 6), "12:00")).message, kServerUnreachable);
            const CustomerOutcome customer = saveCustomer(run, CustomerFields{{}, "13900000001", "甲", "男", "", ""});
            QVERIFY(!customer.ok);
            QCOMPARE(customer.message, kServerUnreachable);
            QCOMPARE(deleteCustomer(run, QStringLiteral("1")).message, kServerUnreachable);
            QCOMPARE(cancelBooking(run, QStringLiteral("1")).message, kServerUnreachable);
            QCOMPARE(restoreBooking(run, QStringLiteral("1")).message, kServerUnreachable);

            QVERIFY(m_server->start());
            // a server just started may still refuse the first connection on a loaded machine
            QTRY_VERIFY_WITH_TIMEOUT((w.refresh(), w.boardCurrent()), 15000);
            QVERIFY(!stale->isVisible());
        }
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<lume::test::PrivateServer> m_server;
};

LUME_TEST_MAIN(LostServerTest)
#include "test_lostserver.moc"

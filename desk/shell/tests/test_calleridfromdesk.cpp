// The desk with its caller-ID box switched on: a call shows the slide-up
// notice with the caller; switched off, the box is never asked. The ticket
// poller stays off: a queued kitchen job is left for other programs.
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include "desk/domain/session.h"
#include "desk/printing/ui/deskticketprinting.h"
#include "desk/shell/mainwindow.h"
#include "desk/shell/tests/boardtiles.h"
#include "foundation/base/inifile.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace boardtiles;

namespace {

// Rings once on line 0 with a known number; notes every call.
class OneCallBox : public CallerIdBox {
public:
    // The log is borrowed, not owned: the test keeps the list and reads it after the box has been
    // handed over.
    explicit OneCallBox(QStringList* log) : m_log(log) {}
    int init() override { *m_log << "init"; return 1; }
    void setType(int) override {}
    int lineCount() override { return 4; }
    int receive(int line, QByteArray* number) override
    {
        *m_log << "receive";
        if (line != 0 || m_rang) return 0;
        m_rang = true;
        *number = "013800001111";
        return 1;
    }

private:
    QStringList* m_log;
    bool m_rang = false;
};

} // namespace

class TestCallerIdFromDesk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("LUME_HOME", m_home.path().toLocal8Bit()); }

    void callShowsNotice_data()
    {
        QTest::addColumn<QString>("switchedOn");
        QTest::newRow("caller ID on") << "Y";
        QTest::newRow("caller ID off") << "N";
    }
    void callShowsNotice()
    {
        QFETCH(QString, switchedOn);
        // Written before MainWindow is built. Both data rows share the file, so each one writes
        // its own value over the one before.
        IniFile(m_home.filePath("kfSysSet.ini")).writeString("xtsz", "QyLDXS", switchedOn);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // The customer is stored without the leading 0 that the box delivers, so the name is found
        // only if that digit is dropped on the way.
        QVERIFY(test::exec(db.db(), "insert into cust_cy values ('13800001111', '陈先生')"));
        QVERIFY(test::exec(db.db(), "insert into DyjkNewkf (DyjkBH, DyjkSJ, DyjkDJLX, DyjkZTH, DyjkYYZD) "
                                    "values ('J1', localtimestamp(0), 'zc', 'B300', '1001')"));
        test::FakeMessages messages;
        auto session = test::deskSession(db.db());
        MainWindow main(*session);
        QStringList boxCalls;
        // Replaces the box before the window is shown, so the start-up already meets the fake.
        // Ownership passes to the ticket printing.
        main.ticketPrinting().setCallerIdBox(std::make_unique<OneCallBox>(&boxCalls));
        showReady(main);

        auto* poller = main.findChild<QTimer*>(QStringLiteral("TimerAutody"));
        // Checked in both rows: the ticket poller's state does not depend on the caller-ID switch.
        QVERIFY(!poller->isActive());
        if (switchedOn == u"Y") {
            // The notice arrives while the event loop runs, so the test waits for it instead of
            // checking once.
            QTRY_VERIFY(main.ticketPrinting().notices().open().size() == 1);
            CallerNotice* notice = main.ticketPrinting().notices().open().first();
            QCOMPARE(notice->findChild<QLabel*>("PopUpTitle")->text(), QStringLiteral("来电提醒"));
            // Two spaces part the number, now without its leading 0, from the name found in
            // cust_cy.
            QCOMPARE(notice->findChild<QLabel*>("PopUpText")->text(), QStringLiteral("13800001111  陈先生"));
            notice->close();
        } else {
            QCOMPARE(main.findChild<QTimer*>(QStringLiteral("TimerLdxs"))->isActive(), false);
            // An empty log means that not even init was called.
            QCOMPARE(boxCalls, QStringList());
        }
        // The queued job is still in its table after all the event handling above, so this desk
        // has not taken it.
        QCOMPARE(test::scalar(db.db(), "select count(*) from DyjkNewkf"), QStringLiteral("1"));
        // Whatever question closing the window raises is answered Yes, so that it cannot hold up
        // the end of the test.
        messages.defaultAnswer = MsgYes;
        main.close();
    }

private:
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(TestCallerIdFromDesk)
#include "test_calleridfromdesk.moc"

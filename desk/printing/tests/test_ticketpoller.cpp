// The ticket poller's pass: the station's oldest job prints and leaves the
// queue only after its tickets went out; a printer that fails, or a done
// record that cannot be written, leaves the job queued for the next pass.
#include "desk/printing/ticketpoller.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/platform/rawprinter.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "ticketfixture.h"

using namespace lume;
using namespace lume::desk;
using namespace ticketfixture;
using lume::test::TestDatabase;

namespace {

// The real printer (into the job folder), noting for each job whether the
// job was still queued when its bytes were sent.
class WatchingPrinter : public RawPrinter {
public:
    explicit WatchingPrinter(QSqlDatabase db) : m_db(db) {}
    RawPrintResult print(const QString& printer, const QByteArray& bytes, const QString& documentName) override
    {
        queuedWhilePrinting << scalar(m_db, "select string_agg(DyjkBH, ',' order by DyjkBH) from DyjkNewkf");
        return RawPrinter::print(printer, bytes, documentName);
    }
    QStringList queuedWhilePrinting;

private:
    QSqlDatabase m_db;
};

// Rows queued (jobs and lines) and done (jobs), as "queued jobs/lines, done".
QString queueRows(const QSqlDatabase& db)
{
    return scalar(db, "select (select count(*) from DyjkNewkf) || '/' || (select count(*) from DyjkmxNewkf) "
                      "|| ', ' || (select count(*) from DyjkOldkf)");
}

struct Station {
    TestDatabase t;
    PrintingHome home;
    test::FakeMessages messages;
    KitchenOrder order;
    TicketSetups setups;
    ReceiptPrinterCodes codes;

    // Both kinds print the whole order, on "后厨" and "传菜".
    Station()
    {
        order = kitchenOrder(t.db());
        home.writeIni("kfHcdySet.ini", "HcdySet", {{"HcdyQy", "1"}, {"HcDyjmc", "后厨"}});
        home.writeIni("kfCcdySet.ini", "CcdySet", {{"CcdyQy", "1"}, {"CcDyjmc", "传菜"}, {"CcDyBm", "传菜口"}});
        loadTicketSettings(TicketKind::Kitchen, t.db(), setups.kitchen);
        loadTicketSettings(TicketKind::DishCheck, t.db(), setups.dishCheck);
    }
    // The station's poller on the real printer.
    std::unique_ptr<TicketPoller> poller()
    {
        return std::make_unique<TicketPoller>(t.db(), "1001", printer, codes, setups);
    }
    RawPrinter printer;
};

} // namespace

class TicketPollerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    // Of three queued jobs the station's oldest prints, on both printers,
    // while still queued; then it is in the done tables once per kind and
    // gone from the queue. The other jobs wait.
    void printsTheOldestJobThenRemovesIt()
    {
        Station s;
        const QSqlDatabase db = s.t.db();
        queueJob(db, "J-NEW", "zc", "B301", {s.order.lines.at(1)}, "2024-03-05 12:20:00");
        queueJob(db, "J-OLD", "tc", "B301", {s.order.lines.at(2)}, "2024-03-05 12:10:00");
        queueJob(db, "J-OTHER", "zc", "B301", {s.order.lines.at(3)}, "2024-03-05 12:00:00", "1002");
        WatchingPrinter printer(db);
        TicketPoller poller(db, "1001", printer, s.codes, s.setups);

        QCOMPARE(poller.runOnce(), TicketPoller::Pass::Printed);
        QCOMPARE(s.home.jobFiles(), QStringList({"000001-后厨.prn", "000002-传菜.prn"}));
        for (int i = 0; i < 2; ++i) {
            const QString ticket = gbk::decode(s.home.printed(i));
            QVERIFY(ticket.contains(QStringLiteral("退菜单")));
            QVERIFY(ticket.contains(QStringLiteral("拍黄瓜")));
        }
        QCOMPARE(printer.queuedWhilePrinting, QStringList({"J-NEW,J-OLD,J-OTHER", "J-NEW,J-OLD,J-OTHER"}));
        QCOMPARE(scalar(db, "select string_agg(DyjkBH, ',' order by DyjkBH) from DyjkNewkf"), "J-NEW,J-OTHER");
        QCOMPARE(scalar(db, "select count(*) from DyjkmxNewkf where Dyjkmx_DyjkBH = 'J-OLD'"), "0");
        QCOMPARE(scalar(db, "select string_agg(DyjkDJLX || '|' || DyjkBM || '|' || DyjkSJ, ',' order by DyjkBM) "
                            "from DyjkOldkf where DyjkBH like 'OLD%'"),
                 "tc||2024-03-05 12:30:00,tc|传菜口|2024-03-05 12:30:00");
        QCOMPARE(scalar(db, "select count(distinct Dyjkmx_DyjkBH) from DyjkmxOldkf, DyjkOldkf "
                            "where Dyjkmx_DyjkBH = DyjkBH"),
                 "2");

        QCOMPARE(poller.runOnce(), TicketPoller::Pass::Printed);
        QCOMPARE(scalar(db, "select string_agg(DyjkBH, ',') from DyjkNewkf"), "J-OTHER");
        QCOMPARE(poller.runOnce(), TicketPoller::Pass::NoJob);
    }

    // A printer that refuses the job: the message, and the job stays queued
    // with no done record; once the printer is back the next pass prints it.
    void failingPrinterKeepsTheJob()
    {
        Station s;
        const QSqlDatabase db = s.t.db();
        queueJob(db, "J1", "zc", "B301", s.order.lines);
        const auto owned = s.poller();
        TicketPoller& poller = *owned;
        const QByteArray jobs = qgetenv("LUME_RAW_PRINTER_DIR");
        qputenv("LUME_RAW_PRINTER_DIR", "/nonexistent/printer");
        const QString order = scalar(db, "select md5(string_agg(x::text, ',' order by Xfxx_xh)) from Xfxxkf x");

        QCOMPARE(poller.runOnce(), TicketPoller::Pass::KeptQueued);
        // the committed order is untouched by the printer's failure
        QCOMPARE(scalar(db, "select md5(string_agg(x::text, ',' order by Xfxx_xh)) from Xfxxkf x"), order);
        QVERIFY(s.messages.saw(QStringLiteral("启动打印机失败！")));
        QCOMPARE(queueRows(db), "1/4, 0");

        qputenv("LUME_RAW_PRINTER_DIR", jobs);
        QCOMPARE(poller.runOnce(), TicketPoller::Pass::Printed);
        QCOMPARE(s.home.jobFiles().size(), 2);
        QCOMPARE(scalar(db, "select count(*) from DyjkNewkf"), "0");
    }

    // The done record fails after its header copy was written (the line
    // copies are refused): nothing of the record stays, and the job is still
    // queued for the next pass.
    void failedDoneRecordKeepsTheJob()
    {
        Station s;
        const QSqlDatabase db = s.t.db();
        queueJob(db, "J1", "zc", "B301", s.order.lines);
        QVERIFY(exec(db, "alter table DyjkmxOldkf add constraint lume_refuse check (Dyjkmx_DyjkBH is null)"));
        const auto owned = s.poller();
        TicketPoller& poller = *owned;

        QCOMPARE(poller.runOnce(), TicketPoller::Pass::KeptQueued);
        QCOMPARE(s.home.jobFiles().size(), 2);
        QCOMPARE(queueRows(db), "1/4, 0");

        QVERIFY(exec(db, "alter table DyjkmxOldkf drop constraint lume_refuse"));
        QCOMPARE(poller.runOnce(), TicketPoller::Pass::Printed);
        QCOMPARE(queueRows(db), "0/0, 2");
    }

    // A job whose lines were all removed prints nothing yet leaves the queue
    // with its done records.
    void jobWithoutLinesLeavesTheQueue()
    {
        Station s;
        const QSqlDatabase db = s.t.db();
        queueJob(db, "J1", "zc", "B301", s.order.lines);
        QVERIFY(exec(db, "delete from Xfxxkf"));
        const auto owned = s.poller();
        TicketPoller& poller = *owned;
        QCOMPARE(poller.runOnce(), TicketPoller::Pass::Printed);
        QCOMPARE(s.home.jobFiles(), QStringList());
        QCOMPARE(queueRows(db), "0/0, 2");
    }

    // Driven by its timer: each tick handles one job.
    void timerDrivesPasses()
    {
        Station s;
        const QSqlDatabase db = s.t.db();
        queueJob(db, "J1", "zc", "B301", {s.order.lines.at(0)}, "2024-03-05 12:10:00");
        queueJob(db, "J2", "zc", "B301", {s.order.lines.at(1)}, "2024-03-05 12:11:00");
        const auto owned = s.poller();
        TicketPoller& poller = *owned;
        QTimer timer;
        timer.setInterval(10);
        poller.attach(&timer);
        QStringList done;
        connect(&poller, &TicketPoller::passDone, this, [&](TicketPoller::Pass p, const QString& job) {
            if (p == TicketPoller::Pass::Printed) done << job;
        });
        timer.start();
        QTRY_COMPARE(done, QStringList({"J1", "J2"}));
        timer.stop();
        QCOMPARE(scalar(db, "select count(*) from DyjkNewkf"), "0");
    }
};

LUME_TEST_MAIN(TicketPollerTest)
#include "test_ticketpoller.moc"

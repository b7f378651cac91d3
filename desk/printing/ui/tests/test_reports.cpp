// Bills and check-in receipts through their default report templates,
// read back from the PDF; and the room menu's consumption list.
#include <QDir>
#include <QTemporaryDir>

#include "desk/printing/printingrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/printing/billreport.h"
#include "desk/printing/checkinreceipt.h"
#include "desk/printing/tests/printfixture.h"
#include "desk/printing/ui/deskprinting.h"
#include "desk/printing/ui/reportoutput.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/pdftext.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::printing;
using namespace printfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

// Runs jobs through the whole output path and checks what comes out at the far end. The first two
// tests build a ReportJob from a test database, render it with reportToPdf and search the text
// read back from the PDF. The other two open the print-list request through the command registry
// and compare the bytes sent to the printer folder and the messages shown. Each test sets up its
// own database and program folder, so none depends on rows or files left by another.
class ReportsTest : public QObject {
    Q_OBJECT
private slots:
    // Dates and document numbers in the expected text, such as ZD240305001, hold only under a
    // fixed clock. cleanup() puts the clock back so that the fixed time does not leak out of the
    // test.
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void billThroughTheDefaultTemplate()
    {
        TestDatabase t;
        ProgramFolder home;
        const SettledStay stay = settledStay(t.db());
        QVERIFY(!stay.bill.isEmpty());
        BillToPrint bill = billOf(stay);
        bill.memberCard = QStringLiteral("M001");
        // The apostrophe shows whether the name comes through unchanged from the job to the page.
        bill.memberName = QStringLiteral("O'Brien");
        ReceiptSettings s;
        const ReportJob job = billReport(t.db(), s, bill, {"888", "收银员"});
        QVERIFY(job.ok());
        const QString pdf = home.path() + QStringLiteral("/bill.pdf");
        QVERIFY(reportToPdf(ReportTemplate::Bill, job, pdf));
        const QString text = lume::test::pdfText(pdf);
        // The amounts belong together: 204.00 spent, less 66.80 discount, less 100.00 put on
        // account, leaves 37.20 to pay. On a failure the message carries the whole PDF text, so
        // the missing piece can be looked for.
        for (const char* expected : {"O'Brien", "房间:B301", "单号:ZD240305001", "回锅肉", "羊肉汤锅", "矿泉水",
                                     "消费总额:204.00", "优惠金额:66.80", "挂账金额:100.00", "应收金额:37.20",
                                     "收银:888|收银员", "M001\\王会员,总积分120,卡余额380.5元;"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
        // net quantities: the returned bottle is left out, water shows 2
        QVERIFY(!text.contains(QStringLiteral("(退)")));
    }

    void checkInThroughTheDefaultTemplate()
    {
        TestDatabase t;
        ProgramFolder home;
        lume::test::StayOptions o;
        // 26800 fen print as 268.00, and the two nights end on the expected 2024-03-07.
        o.rooms = {lume::test::StayRoom{.room = "B302", .price = Money::fromFen(26800), .nights = 2}};
        const auto keys = lume::test::registerStay(t.db(), o);
        QVERIFY(keys.ok);
        // Copies the registered row into kfzl_temp before the receipt's variables are read.
        QVERIFY(exec(t.db(), "insert into kfzl_temp select * from kfzl where kfzl_khbh=:a1", {keys.registration}));
        // The room and the price are not among these values, so B302 and 268.00 on the page have
        // to come from the database by way of the registration number. The amount of 0 is what
        // prints as 零元整.
        const CheckInToPrint c{keys.registration, "欧阳'晓", "女", "身份证", "110101199001010022", "0", "", "现金",
                               "李经理", "", {}, {}};
        ReportJob job;
        // Only the variables are filled. With no rows reportDataOf sets no data set, and the
        // check-in template has no data band that would need one.
        job.variables = checkInReportVariables(t.db(), c, "888");
        const QString pdf = home.path() + QStringLiteral("/checkin.pdf");
        QVERIFY(reportToPdf(ReportTemplate::CheckIn, job, pdf));
        const QString text = lume::test::pdfText(pdf);
        for (const char* expected : {"宾客姓名:欧阳'晓", "房间号:B302", "房价:268.00", "预离日期:2024-03-07",
                                     "大写:零元整", "证件编号:110101199001010022", "接待员工:888"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
    }

    // The room menu's list: the open stay's lines on the receipt printer; a
    // room without its one open stay is refused.
    void listFromTheRoomMenu_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("message");
        QTest::newRow("open stay") << "B301" << "";
        // The test registers a stay in B301 alone, so B303 is a room without one.
        QTest::newRow("no open stay") << "B303" << printMsg::NotConsuming;
    }
    void listFromTheRoomMenu()
    {
        QFETCH(QString, room);
        QFETCH(QString, message);
        TestDatabase t;
        FakeMessages messages;
        ProgramFolder home;
        home.receiptSettings(receiptPrinter());
        PrinterFolder printer;
        lume::test::StayOptions o;
        // 28800 fen is 288.00. The default line added below brings the other 10.00 of the 298.00
        // expected at the end.
        o.rooms = {lume::test::StayRoom{.room = "B301", .price = Money::fromFen(28800)}};
        const auto keys = lume::test::registerStay(t.db(), o);
        QVERIFY(keys.ok);
        QVERIFY(!lume::test::addLines(t.db(), keys.stay(), {lume::test::Line{}}).isEmpty());
        auto session = lume::test::deskSession(t.db());
        CommandRegistry registry;
        DeskServices services;
        // The handlers must be registered before openWindow, and the registry, session and
        // services stay alive in this scope until it has run.
        registerPrintingCommands(registry, *session, services);
        using PrintList = PrintListRequest;
        QVERIFY(registry.hasWindow<PrintList>());
        // The request names the room and leaves the other values empty, so the stay has to be
        // found from the room.
        registry.openWindow(PrintList{SelectedRoom{room, QString(), QString(), QString()}});

        const QList<QByteArray> jobs = printer.jobs();
        if (!message.isEmpty()) {
            // Exactly one message is expected, and no job may have reached the printer before the
            // refusal.
            QCOMPARE(messages.texts(), QStringList{message});
            QVERIFY(jobs.isEmpty());
            return;
        }
        // Checked ahead of the job count, so that an unexpected refusal is reported with its own
        // words.
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
        QCOMPARE(jobs.size(), 1);
        // The printer receives GBK bytes, which are decoded before they can be compared with the
        // Unicode literals.
        const QString receipt = gbk::decode(jobs.first());
        QVERIFY(receipt.contains(QStringLiteral("标识:消费清单")));
        QVERIFY(receipt.contains(QStringLiteral("房间:B301")));
        QVERIFY(receipt.contains(QStringLiteral("矿泉水")));
        // the room charge and the water
        QVERIFY2(receipt.contains(QStringLiteral("当前消费总额:298.00\n")), qPrintable(receipt));
    }

    // With no receipt printer set, the room menu's list (as the settlement's
    // bill) and the check-in receipt tell the operator the same; a print
    // switch turned off where a printer is set prints nothing and says nothing.
    void noPrinterSetIsSaidOnEveryPath_data()
    {
        QTest::addColumn<QString>("switchValue");   // Dykg; null: no settings file at all
        QTest::addColumn<QString>("printerName");
        QTest::addColumn<QStringList>("messages");
        // A null switch value differs from an empty one: null skips writing the settings file
        // below. Two messages are expected because two paths are tried, the list and the check-in
        // receipt, and each reports once.
        QTest::newRow("no settings file") << QString() << QString()
                                          << QStringList{printMsg::NoPrinter, printMsg::NoPrinter};
        QTest::newRow("switch off, no printer") << "0" << "" << QStringList{printMsg::NoPrinter, printMsg::NoPrinter};
        QTest::newRow("switch off, a printer set: nothing") << "0" << "pos80" << QStringList{};
    }
    void noPrinterSetIsSaidOnEveryPath()
    {
        QFETCH(QString, switchValue);
        QFETCH(QString, printerName);
        QFETCH(QStringList, messages);
        TestDatabase t;
        FakeMessages shown;
        ProgramFolder home;
        // Written before the commands run, so that both paths find the same settings.
        if (!switchValue.isNull()) home.receiptSettings({{"Dykg", switchValue}, {"Dyjmc", printerName}, {"Dyys", kLayout}});
        PrinterFolder printer;
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = "B301", .price = Money::fromFen(28800)}};
        const auto keys = lume::test::registerStay(t.db(), o);
        QVERIFY(keys.ok);
        auto session = lume::test::deskSession(t.db());
        CommandRegistry registry;
        DeskServices services;
        registerPrintingCommands(registry, *session, services);
        using PrintList = PrintListRequest;
        registry.openWindow(PrintList{SelectedRoom{"B301", QString(), QString(), QString()}});
        // With a printer set the test ends after the list, so the check-in receipt is tried only
        // in the rows without a printer.
        if (!printerName.isEmpty()) {
            QVERIFY2(shown.texts().isEmpty(), qPrintable(shown.texts().join(u'\n')));
            QVERIFY(printer.jobs().isEmpty());
            return;
        }
        // The receipt is called directly and not through the registry, which makes it the second
        // path to speak up.
        printCheckIn(t.db(), "888",
                     CheckInToPrint{keys.registration, "张三", "男", "身份证", "1", "0", "", "现金", "", "", {}, {}});
        // Holds both messages in call order, so a path that stayed silent or spoke twice would
        // fail here.
        QCOMPARE(shown.texts(), messages);
        QVERIFY(printer.jobs().isEmpty());
    }
};

LUME_TEST_MAIN(ReportsTest)
#include "test_reports.moc"

// Bills and lists on the receipt printer: the bytes of every detail mode
// against committed files, the totals, copies and the cash drawer, lists,
// the commission receipt and text fitted on whole characters.
#include <QDir>
#include <QSqlQuery>

#include "desk/printing/billreceipt.h"
#include "desk/printing/receiptprinter.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "printfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::printing;
using namespace printfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// Drives receipt printing at two levels. Some tests print through a session and read back what
// reached the printer folder, while others call billReceipt directly and inspect the documents it
// returns. Both rest on the fixture's settled stay and on settings written to a temporary program
// folder or set by hand. Expected text is encoded to GBK before comparing, because the documents
// hold GBK bytes.
QByteArray gbkText(const char* utf8) { return gbk::encode(QString::fromUtf8(utf8)); }

} // namespace

class BillReceiptTest : public QObject {
    Q_OBJECT
private slots:
    // The clock is pinned because the committed files are compared byte for byte, and a running
    // time in the output would break them.
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void everyDetailMode_data()
    {
        QTest::addColumn<int>("mode");
        for (int m = 0; m <= 7; ++m) QTest::newRow(qPrintable(QStringLiteral("mode %1").arg(m))) << m;
    }
    void everyDetailMode()
    {
        QFETCH(int, mode);
        TestDatabase t;
        FakeMessages messages;
        // Must outlive the print call: it points LUME_HOME at the folder, and the settings are
        // read again at every print.
        ProgramFolder home;
        PrinterFolder printer;
        home.receiptSettings(receiptPrinter(QString::number(mode)));
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const SettledStay stay = settledStay(t.db());
        QVERIFY(!stay.bill.isEmpty());
        auto session = lume::test::deskSession(t.db());
        // Clears whatever account the session came with, so that only the code and name set here
        // can reach the compared bytes.
        session->account = {};
        session->account.code = "888";
        session->account.name = "收银员";

        QVERIFY(printBillReceipt(*session, billOf(stay)));
        const QList<QByteArray> jobs = printer.jobs();
        QCOMPARE(jobs.size(), 1);
        // Running with LUME_WRITE_GOLDEN=1 rewrites this file first and then compares, so such a
        // run accepts the current output and proves nothing about it.
        compareGolden(jobs.first(), QStringLiteral("bill_mode%1.bin").arg(mode));
        QVERIFY(messages.texts().isEmpty());
    }

    // One formula for what is due: total less discount less on-account.
    void totals_data()
    {
        // Amounts are in fen. With 300.00 consumed and 100.00 on account, no discount leaves
        // 200.00 due and a discount of 20.00 leaves 180.00. A discount also changes the captions
        // and adds a line of its own.
        QTest::addColumn<int>("discountFen");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no discount") << 0
                                     << QStringList{"当前消费总额:300.00", "应收金额:200.00", "挂账金额:100.00"};
        QTest::newRow("a discount") << 2000
                                    << QStringList{"优惠前消费总额:300.00", "优惠后应收金额:180.00", "优惠金额:20.00",
                                                   "挂账金额:100.00"};
    }
    void totals()
    {
        QFETCH(int, discountFen);
        QFETCH(QStringList, lines);
        TestDatabase t;
        const SettledStay stay = settledStay(t.db());
        ReceiptSettings s;
        s.Dyjmc = "pos80";
        s.Dyys = kLayout;
        BillToPrint bill;
        bill.stayKey = stay.stay;
        bill.consumption = Money::fromFen(30000);
        bill.discount = Money::fromFen(discountFen);
        bill.onAccount = Money::fromFen(10000);
        const ReceiptJob job = billReceipt(t.db(), s, bill, {}, true);
        QVERIFY(job.ok());
        QCOMPARE(job.documents.size(), 1);
        // Joining the lines before the search also checks that they stand directly under one
        // another in this order, which separate searches would miss.
        QVERIFY(job.documents.first().contains(gbk::encode(lines.join(u'\n') + u'\n')));
    }

    // Copies print alike; the drawer opens before the first copy of a bill
    // only, never for a list, which has no bill number and no cash line.
    void copiesAndDrawer_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<int>("documents");
        QTest::newRow("bill, two copies") << false << "2" << 2;
        QTest::newRow("list, two copies") << true << "2" << 2;
        QTest::newRow("no copies") << false << "0" << 0;
        QTest::newRow("not a number: one copy") << false << "zwei" << 1;
    }
    void copiesAndDrawer()
    {
        QFETCH(bool, list);
        QFETCH(QString, copies);
        QFETCH(int, documents);
        TestDatabase t;
        ProgramFolder home;
        auto settings = receiptPrinter();
        // The fixture's list already holds Dysl as 1. The copy counts expected below depend on
        // this later entry for the same key winning.
        settings << QPair<QString, QString>{"Dysl", copies};
        home.receiptSettings(settings);
        const SettledStay stay = settledStay(t.db());
        BillToPrint bill = billOf(stay);
        if (list) bill.billNumber = kListNumber;
        const ReceiptJob job = billReceipt(t.db(), readReceiptSettings(), bill, {}, true);
        // Zero copies is still a successful job, only one without documents.
        QVERIFY(job.ok());
        QCOMPARE(job.documents.size(), documents);
        // The length is given because the third byte is zero; without it the array would end after
        // two bytes and the check would match less than the whole command.
        const QByteArray drawer("\x1b\x70\x00\x3c\xff", 5);
        for (int i = 0; i < job.documents.size(); ++i) {
            const QByteArray& d = job.documents.at(i);
            QCOMPARE(d.startsWith(drawer), !list && i == 0);
            QCOMPARE(d.contains(gbkText("现金支付:")), !list);
            QCOMPARE(d.contains(gbkText(list ? "标识:消费清单" : "标识:结账单")), true);
            QCOMPARE(d.contains(gbkText("单号:")), !list);
            // Later copies lack the drawer bytes, so for a bill they are cut off the first copy
            // before comparing. A list never had them and is compared from its start.
            if (i > 0) QCOMPARE(d, job.documents.first().mid(list ? 0 : drawer.size()));
        }
    }

    // Mode 6: only the subtotal lines, each as wide as the paper.
    void subtotalsOnly()
    {
        TestDatabase t;
        const SettledStay stay = settledStay(t.db());
        ReceiptSettings s;
        s.Dyjmc = "pos80";
        s.Dyys = QStringLiteral("58  mm小票样式");
        s.Mxdyfs = 6;
        s.DyTc = "Y";
        const ReceiptJob job = billReceipt(t.db(), s, billOf(stay), {}, true);
        QVERIFY(job.ok());
        const QList<QByteArray> lines = job.documents.value(0).split('\n');
        // Subtotals are before discount, and the gift counts at its full price: 38.00 and 58.00
        // make 96.00, the soup's 79.20 and 8.80 make 88.00, and water comes to 10.00 less 5.00.
        QStringList subtotals;
        for (const QByteArray& l : lines)
            if (l.contains(gbkText("合计: "))) {
                // Splitting removed the line feed, which counts towards the 32 bytes: 16 dashes, 8
                // bytes of caption, a colon and blank, and 5 digits and point make 31.
                QCOMPARE(l.size() + 1, 32);
                subtotals << gbk::decode(l);
            }
        // the return line of the water counts as the settings print stored quantities
        QCOMPARE(subtotals, (QStringList{"----------------荤菜合计: 96.00", "--------------汤锅类合计: 88.00",
                                         "---------------小食品合计: 5.00"}));
        QVERIFY(!job.documents.value(0).contains(gbkText("回锅肉")));
    }

    // Refusals: each with its message and nothing printed.
    void refusals_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("message");
        QTest::newRow("no printer") << "" << kLayout << "" << printMsg::NoPrinter;
        QTest::newRow("no layout") << "pos80" << "无此样式" << "" << printMsg::NoLayout;
        QTest::newRow("no stay carries the bill") << "pos80" << kLayout << "ZD000" << printMsg::NoStayFacts;
    }
    void refusals()
    {
        QFETCH(QString, printer);
        QFETCH(QString, layout);
        QFETCH(QString, bill);
        QFETCH(QString, message);
        TestDatabase t;
        FakeMessages messages;
        ProgramFolder home;
        PrinterFolder folder;
        auto settings = receiptPrinter();
        // Appended after the fixture's own printer and layout, so these later entries have to win
        // for the first two cases to fail as expected.
        settings << QPair<QString, QString>{"Dyjmc", printer} << QPair<QString, QString>{"Dyys", layout};
        home.receiptSettings(settings);
        const SettledStay stay = settledStay(t.db());
        BillToPrint b = billOf(stay);
        // An empty column keeps the stay's real number, so that only the last case looks for a
        // bill no stay carries.
        if (!bill.isEmpty()) b.billNumber = bill;
        auto session = lume::test::deskSession(t.db());
        QVERIFY(!printBillReceipt(*session, b));
        // Comparing the whole list also rules out a second message after the first refusal.
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY(folder.jobs().isEmpty());
    }

    void commission()
    {
        TestDatabase t;
        ProgramFolder home;
        PrinterFolder printer;
        home.receiptSettings(receiptPrinter());
        auto session = lume::test::deskSession(t.db());
        session->account = {};
        session->account.code = "888";
        session->account.name = "收银员";
        // No stay is registered in this test; the room, the amounts and the name come from the
        // values passed here.
        QVERIFY(printCommissionReceipt(*session, {"B301", "288.00", "旅行社王导", "20.00"}));
        const QList<QByteArray> jobs = printer.jobs();
        QCOMPARE(jobs.size(), 1);
        compareGolden(jobs.first(), QStringLiteral("commission.bin"));
    }

    void fittedOnWholeCharacters_data()
    {
        // Width counts GBK bytes, two for a Chinese character. Width 5 would split the third
        // character, so two remain behind one blank; in "A间12" at width 2 only the A fits, again
        // behind a blank.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fitted");
        QTest::newRow("shorter: blanks in front") << "12.50" << 8 << "   12.50";
        QTest::newRow("cut inside a character") << "四个汉字" << 5 << " 四个";
        QTest::newRow("cut between characters") << "四个汉字" << 4 << "四个";
        QTest::newRow("mixed") << "A间12" << 2 << " A";
    }
    void fittedOnWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, fitted);
        QCOMPARE(fitRight(text, width), gbk::encode(fitted));
    }

};

LUME_TEST_MAIN(BillReceiptTest)
#include "test_billreceipt.moc"

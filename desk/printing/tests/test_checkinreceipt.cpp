// The check-in receipt on the receipt printer: its bytes against a committed
// file, a deposit of zero in words, and the refusals.
#include <QDir>

#include "desk/printing/checkinreceipt.h"
#include "desk/printing/receiptprinter.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "printfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::printing;
using namespace printfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// A registration of three rooms as the check-in window leaves its work rows
// when it commits.
QString threeRooms(const QSqlDatabase& db)
{
    lume::test::StayOptions o;
    // Prices are in fen, so 28800 is 288.00 yuan. The three prices differ and only B302 sets its
    // nights, so rooms that are swapped or share a value would show in the compared bytes.
    o.rooms = {lume::test::StayRoom{.room = "B301", .price = Money::fromFen(28800)},
               lume::test::StayRoom{.room = "B302", .price = Money::fromFen(26800), .nights = 2},
               lume::test::StayRoom{.room = "B303", .price = Money::fromFen(19900)}};
    const auto keys = lume::test::registerStay(db, o);
    if (!keys.ok) return {};
    // The copy selects by the key registerStay has just returned, so it has to come second. A
    // failure in either step returns an empty string, which the caller checks before printing.
    if (!exec(db, "insert into kfzl_temp select * from kfzl where kfzl_khbh=:a1", {keys.registration})) return {};
    return keys.registration;
}

// Only the registration and the deposit vary between tests; the other fields are fixed because the
// committed file depends on them. The quote inside the name checks that such a character passes
// through printing unharmed.
CheckInToPrint receiptOf(const QString& registration, const QString& deposit)
{
    return {registration, "欧阳'晓", "女", "身份证", "110101199001010022", deposit, "FK001", "现金", "李经理",
            "靠窗"};
}

} // namespace

class CheckInReceiptTest : public QObject {
    Q_OBJECT
private slots:
    // The clock is pinned before each test so that a printed time cannot change the bytes from run
    // to run; cleanup releases it even after a failed check.
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void threeRoomsOnTheReceiptPrinter()
    {
        TestDatabase t;
        FakeMessages messages;
        ProgramFolder home;
        PrinterFolder printer;
        home.receiptSettings({{"Dyjmc", "pos80"}, {"Dyys", kLayout}, {"et1", "欢迎光临"}, {"et2", ".   前台"},
                              {"et3", "请保管好押金单"}, {"et4", ""}, {"Qyqx", "Y"}, {"Qyqz", "Y"}});
        const QString registration = threeRooms(t.db());
        QVERIFY(!registration.isEmpty());
        QVERIFY(printCheckInReceipt(t.db(), "8'88", receiptOf(registration, "500")));
        const QList<QByteArray> jobs = printer.jobs();
        // The count is checked first because first() must not be called on an empty list.
        QCOMPARE(jobs.size(), 1);
        compareGolden(jobs.first(), QStringLiteral("checkin.bin"));
        QVERIFY(messages.texts().isEmpty());
    }

    // Qyqx alone decides the drawer. The last row turns QxOpenFs on with Qyqx off and still
    // expects no drawer code.
    void theDrawerFollowsTheOneSwitch_data()
    {
        QTest::addColumn<QString>("Qyqx");
        QTest::addColumn<QString>("QxOpenFs");
        QTest::addColumn<bool>("drawer");
        QTest::newRow("switch on") << "Y" << "" << true;
        QTest::newRow("switch off") << "N" << "" << false;
        // a key the settings window never writes opens nothing
        QTest::newRow("only the old key") << "N" << "Y" << false;
    }
    void theDrawerFollowsTheOneSwitch()
    {
        QFETCH(QString, Qyqx);
        QFETCH(QString, QxOpenFs);
        QFETCH(bool, drawer);
        TestDatabase t;
        FakeMessages messages;
        ProgramFolder home;
        PrinterFolder printer;
        home.receiptSettings({{"Dyjmc", "pos80"}, {"Dyys", kLayout}, {"Qyqx", Qyqx}, {"QxOpenFs", QxOpenFs}});
        QVERIFY(printCheckInReceipt(t.db(), "888", receiptOf("none", "100")));
        QCOMPARE(printer.jobs().size(), 1);
        // The length 5 is needed because the third byte is zero: without it the array would end
        // after two bytes and match too easily. Comparing with the flag also proves that the code
        // is absent when the switch is off.
        QCOMPARE(printer.jobs().first().startsWith(QByteArray("\x1b\x70\x00\x3c\xff", 5)), drawer);
    }

    void depositInWords_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("lines");
        QTest::newRow("zero") << "0" << "押金金额:0.00\n大写金额:零元整\n";
        // An empty deposit prints exactly as "0" does, both as the amount and in words.
        QTest::newRow("empty") << "" << "押金金额:0.00\n大写金额:零元整\n";
        QTest::newRow("whole yuan") << "300" << "押金金额:300.00\n大写金额:叁佰元\n";
    }
    void depositInWords()
    {
        QFETCH(QString, deposit);
        QFETCH(QString, lines);
        TestDatabase t;
        // The settings are filled in directly and checkInReceipt only builds the job, so this test
        // needs neither a settings file nor a printer folder.
        ReceiptSettings s;
        s.Dyjmc = "pos80";
        s.Dyys = kLayout;
        const ReceiptJob job = checkInReceipt(t.db(), s, receiptOf("none", deposit), "888");
        QVERIFY(job.ok());
        // Both lines are searched as one GBK byte run, so they must be adjacent and in this order.
        // With no document, value(0) gives empty bytes and the check fails cleanly.
        QVERIFY2(job.documents.value(0).contains(gbk::encode(lines)), job.documents.value(0).constData());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("message");
        // Each row spoils one setting and leaves the other usable, so the message can come only
        // from that setting.
        QTest::newRow("no printer") << "" << kLayout << printMsg::NoPrinter;
        QTest::newRow("no layout") << "pos80" << "无此样式" << printMsg::NoLayout;
    }
    void refusals()
    {
        QFETCH(QString, printer);
        QFETCH(QString, layout);
        QFETCH(QString, message);
        TestDatabase t;
        FakeMessages messages;
        ProgramFolder home;
        PrinterFolder folder;
        home.receiptSettings({{"Dyjmc", printer}, {"Dyys", layout}});
        QVERIFY(!printCheckInReceipt(t.db(), "888", receiptOf("none", "0")));
        // Comparing the whole list requires exactly one message, not merely that the expected one
        // is among several.
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY(folder.jobs().isEmpty());
    }

};

LUME_TEST_MAIN(CheckInReceiptTest)
#include "test_checkinreceipt.moc"

// The bill management window through its controls: which bills the search
// finds, the lines of the bill clicked, and the reprint: one receipt, also
// at a station whose print switch is off, with the deposit the bill took.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include "desk/bills/ui/billswindow.h"
#include "desk/domain/deskservices.h"
#include "desk/settlement/completion.h"
#include "desk/printing/tests/printfixture.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "testsupport/controls.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/gridfit.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// A stay in `room` at `price` with `deposit`, settled at `at` with `owed`
// on account and `remark`, completed; the bill's number.
QString completedBill(const QSqlDatabase& db, const QString& room, Money price, Money deposit, Money owed,
                      const QString& remark, const QDateTime& at)
{
    // One room whose list price and price are equal, so the price itself brings in no discount.
    // The stay opens a day before it is settled.
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room, .listPrice = price, .price = price}};
    o.deposit = deposit;
    o.openedAt = at.addDays(-1);
    const auto stay = lume::test::registerStay(db, o);
    // Each failure gives an empty number, which the tests check before they go on, so a broken
    // setup is not mistaken for a failed search.
    if (!stay.ok) return {};
    lume::test::BillOptions b{.stays = {stay.stay()}, .at = at};
    b.onAccount = owed;
    b.remark = remark;
    // A debt needs someone who owes it, so a member is put on the bill when `owed` is not zero.
    if (!owed.isZero()) {
        b.memberCode = QStringLiteral("M001");
        b.memberName = QStringLiteral("王会员");
    }
    const QString number = lume::test::settleBill(db, b).number;
    if (number.isEmpty()) return {};
    // The completion runs with the clock at the settlement time. The early returns lie above this
    // line, so they leave the clock alone.
    Clock::set(at, true);
    auto session = lume::test::deskSession(db);
    const bool done = settlement::completeCheckout(*session, false, {stay.stay()})
                      == settlement::CompletionOutcome::Completed;
    // Back to the fixture's time, from which the window works out what today is.
    Clock::set(printfixture::kNow, true);
    return done ? number : QString();
}

QStringList numbers(const QTableView* g)
{
    QStringList out;
    // Read from the cells, in the order shown, so the comparisons cover the sorting as well.
    for (int r = 0; r < test::rowCount(*g); ++r) out << test::cellText(*g, r, "账单号");
    return out;
}

} // namespace

class BillsWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, and before each data row, so the date presets give the same
    // days on whatever day the tests run.
    void init() { Clock::set(printfixture::kNow, true); }
    void cleanup() { Clock::reset(); }

    // Goes through the search text, the bill type and the date presets in turn, then clicks a
    // bill. Each step starts from the controls as the step before left them.
    void search()
    {
        TestDatabase t;
        FakeMessages messages;
        const QDateTime morning(printfixture::kNow.date(), QTime(9, 0));
        const QString a = completedBill(t.db(), "B301", Money::fromFen(10000), Money(), Money(), "公司报销", morning);
        const QString b = completedBill(t.db(), "B302", Money::fromFen(8000), Money(), Money::fromFen(3000), "",
                                        morning.addSecs(600));
        // Settled a day earlier, so it must stay out of today's list and turn up under yesterday
        // and all time.
        const QString old = completedBill(t.db(), "B303", Money::fromFen(5000), Money(), Money(), "", morning.addDays(-1));
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !old.isEmpty());
        auto s = lume::test::deskSession(t.db());
        DeskServices services;
        BillsWindow w(*s, services);
        auto* grid = w.findChild<QTableView*>(QStringLiteral("cxGridDBTableView4"));
        // No search has been asked for: the constructor ran it. Bill b was settled at 9:10 and a
        // at 9:00, so the later one comes first.
        QCOMPARE(numbers(grid), QStringList({b, a}));
        auto* text = w.findChild<QLineEdit*>(QStringLiteral("EtZdh"));
        // Types into the box and presses Enter, which starts the search the way a user would.
        const auto find = [&](const QString& typed) {
            text->setText(typed);
            QTest::keyClick(text, Qt::Key_Return);
            return numbers(grid);
        };
        QCOMPARE(find(QStringLiteral("报销")), QStringList{a});          // the remark
        QCOMPARE(find(QStringLiteral("302")), QStringList{b});           // the room
        QCOMPARE(find(a.right(3)), QStringList{a});                      // the bill number
        // The text filter has to go first, or it would still narrow the search by type.
        text->clear();
        // Choosing the type starts no search by itself, hence the click on the button after it. Of
        // today's bills only b has a debt, 30.00 of its 80.00.
        w.findChild<QComboBox*>(QStringLiteral("CbxZdlx"))->setCurrentIndex(2);   // owing
        w.findChild<QToolButton*>(QStringLiteral("BtnFind"))->click();
        QCOMPARE(numbers(grid), QStringList{b});
        // Back to all types, because yesterday's bill owes nothing. The preset that follows sets
        // the dates and searches on its own.
        w.findChild<QComboBox*>(QStringLiteral("CbxZdlx"))->setCurrentIndex(0);
        w.findChild<QAction*>(QStringLiteral("chx2"))->trigger();        // yesterday
        QCOMPARE(numbers(grid), QStringList{old});
        w.findChild<QAction*>(QStringLiteral("chx8"))->trigger();        // all time
        QCOMPARE(numbers(grid), QStringList({b, a, old}));

        // Row 1 is bill a, after b. The click is sent to the viewport because that is where a
        // table view receives the mouse.
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("LblTitle"))->text(),
                 QStringLiteral("［账单：") + a + QStringLiteral(" 消费明细］"));
        auto* lines = w.findChild<QTableWidget*>(QStringLiteral("cxGridDBTableView1"));
        QCOMPARE(lines->rowCount(), 1);
        // The 10000 fen of the room price appear as 100.00.
        QCOMPARE(lines->item(0, 6)->text(), QStringLiteral("100.00"));
    }

    // At 1366×768 the bill numbers, times and amounts show whole.
    void billsShowWholeAt1366x768()
    {
        TestDatabase t;
        FakeMessages messages;
        // 1234567 fen make an amount with five digits before the point, which is wide enough to
        // test the column.
        const QString bill = completedBill(t.db(), "B301", Money::fromFen(1234567), Money(), Money(), "公司报销",
                                           QDateTime(printfixture::kNow.date(), QTime(9, 0)));
        QVERIFY(!bill.isEmpty());
        auto s = lume::test::deskSession(t.db());
        DeskServices services;
        BillsWindow w(*s, services);
        // The constructor asks for a maximized window; without clearing that state the size below
        // would not be the one tested.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1366, 768 - 40);
        w.show();
        // The widths count once the window is on screen and laid out, so the test waits and
        // handles the pending events before it measures.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::processEvents();
        auto* grid = w.findChild<QTableView*>(QStringLiteral("cxGridDBTableView4"));
        QCOMPARE(numbers(grid), QStringList{bill});
        QCOMPARE(lume::test::cutTexts(*grid), QStringList());
    }

    void reprintPrintsOnce_data()
    {
        QTest::addColumn<QString>("printSwitch");   // Dykg
        QTest::newRow("receipts on") << "1";
        QTest::newRow("printing off") << "0";
    }
    // Reprints the one bill on file and reads the job that reached the printer folder. No row is
    // clicked, since the first search has already selected the bill.
    void reprintPrintsOnce()
    {
        QFETCH(QString, printSwitch);
        TestDatabase t;
        FakeMessages messages;
        printfixture::ProgramFolder home;
        // The fixture's printer settings stay the same in both runs except for the switch, so a
        // difference in the result can come from it alone.
        QList<QPair<QString, QString>> settings = printfixture::receiptPrinter();
        for (auto& v : settings)
            if (v.first == u"Dykg") v.second = printSwitch;
        home.receiptSettings(settings);
        const printfixture::PrinterFolder printer;
        // Of the price of 288.00 the deposit covers 200.00, which leaves the 88.00 in cash
        // expected on the receipt below.
        const QString bill = completedBill(t.db(), "B301", Money::fromFen(28800), Money::fromFen(20000), Money(), "",
                                           QDateTime(printfixture::kNow.date(), QTime(9, 0)));
        QVERIFY(!bill.isEmpty());
        auto s = lume::test::deskSession(t.db());
        s->account.code = QStringLiteral("888");
        DeskServices services;
        BillsWindow w(*s, services);
        w.findChild<QAction*>(QStringLiteral("NBdzd"))->trigger();
        // Any message shown fails the test here and is printed with it, before the jobs are
        // counted.
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
        const QList<QByteArray> jobs = printer.jobs();
        QCOMPARE(jobs.size(), 1);
        for (const QString& expected : {QStringLiteral("单号:") + bill, QStringLiteral("押金金额:200.00"),
                                        QStringLiteral("现金支付:88.00")})
            QVERIFY2(jobs[0].contains(gbk::encode(expected)), qPrintable(expected));
    }
};

LUME_TEST_MAIN(BillsWindowTest)
#include "test_billswindow.moc"

// Takings handed to finance and petty cash issued: the records written, how
// they net into the money in hand, what they refuse, two stations at once,
// and the slips through the receipt printer's job folder against committed
// bytes.
#include <QFile>
#include <QSqlQuery>

#include <atomic>
#include <latch>
#include <stdexcept>

#include "desk/cashdesk/shiftrecords.h"
#include "desk/cashdesk/shiftslips.h"
#include "desk/printing/tests/printfixture.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "shiftfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/golden.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::cashdesk;
using lume::test::scalar;
using lume::test::TestDatabase;
using shiftfixture::kPassword;

namespace {

// Same day as shiftfixture::kNow, so hours up to 12 fall before the fixed 12:30 unless a test
// moves the clock.
QDateTime at(int hour, int minute = 0) { return QDateTime(QDate(2024, 3, 5), QTime(hour, minute)); }

// The SQL goes through fromUtf8 because some queries compare with Chinese literals such as 交班.
QString one(const QSqlDatabase& db, const char* sql, const QStringList& params = {})
{
    return scalar(db, QString::fromUtf8(sql), params);
}

// A deposit taken by `op` at `when` in `method`: a payment line of his shift.
bool deposit(const QSqlDatabase& db, const QString& room, Money amount, const QString& method,
             const QDateTime& when, const QString& op = QStringLiteral("888"))
{
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room}};
    o.deposit = amount;
    o.paymentMethod = method;
    o.openedAt = when;
    o.operatorCode = op;
    o.openingLines = false;
    return lume::test::registerStay(db, o).ok;
}

// 888 took 500 in cash and 120 by bank card.
bool takings(const QSqlDatabase& db)
{
    // The operators come first, and the chain stops at the first failure. The result is two
    // payment methods for 888, 620.00 together, with both deposits dated before any clock time the
    // tests use.
    return shiftfixture::seedOperators(db) && deposit(db, "B301", Money::fromFen(50000), "现金", at(8))
           && deposit(db, "B302", Money::fromFen(12000), "银行卡", at(9));
}

// Joins the lines in the order given, so a comparison checks the order of the methods as well as
// the amounts. No lines give an empty string.
QString inHandText(const QList<MethodMoney>& lines)
{
    QStringList parts;
    for (const MethodMoney& l : lines) parts << l.method + u':' + l.inHand.toString();
    return parts.join(u',');
}

// The window ends at the clock's present time, so the same call can give other amounts after
// Clock::set. Tests that read back a record move the clock on first.
QList<MethodMoney> inHand(const QSqlDatabase& db, const QString& op = QStringLiteral("888"))
{
    return moneyInHand(db, op, dutyPeriod(db, op, Clock::now()));
}

// Amounts pair with lines by position, cash first and card second in these tests. The list is
// taken by value, so the caller's copy keeps its old moved amounts. Surplus amounts are ignored,
// and lines without an amount stay as they were.
QList<MethodMoney> handing(QList<MethodMoney> lines, const QStringList& amounts)
{
    for (qsizetype i = 0; i < lines.size() && i < amounts.size(); ++i) lines[i].moved = Money::parse(amounts[i]);
    return lines;
}

// Compares with the committed file; LUME_WRITE_GOLDEN=1 writes it first.
void compareGolden(const QByteArray& bytes, const QString& name)
{
    lume::test::compareGolden(bytes, QStringLiteral("desk/cashdesk/tests/golden"), name);
}

} // namespace

// Drives the hand-in, petty cash and slip functions against a fresh TestDatabase per test or
// round, and checks both the returned result and the rows left behind. The clock is shared static
// state: init fixes it at 12:30 and cleanup releases it, while single tests move it to place
// records in time. Most cases build on takings(), then act as one operator by setting the
// session's account code.
class CashMovesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(shiftfixture::kNow); }
    void cleanup() { Clock::reset(); }

    // 300 of the cash to finance, then 200 petty cash: each record and its
    // lines, and what the next window and the handover hold.
    void handedInThenPettyCash()
    {
        TestDatabase t;
        test::FakeMessages messages;
        QVERIFY(takings(t.db()));
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        // Read with the clock at 12:30, then used at 10:00. That works because both deposits are
        // from 08:00 and 09:00, so the money in hand is the same at either time.
        const QList<MethodMoney> shown = inHand(t.db());
        QCOMPARE(inHandText(shown), QStringLiteral("现金:500.00,银行卡:120.00"));

        Clock::set(at(10));
        const ShiftWrite in = handInTakings(*session, TakingsRequest{"801", kPassword, handing(shown, {"300", "0"})});
        QVERIFY2(in.ok, qPrintable(in.message));
        // The record keeps the whole sum in hand, 500 + 120 = 620.00, beside the 300.00 really
        // moved. The receiving operator 801 stands in the second column, with * in the first.
        QCOMPARE(one(t.db(), "select kcjb_yg1||'|'||kcjb_yg2||'|'||kcjb_yyje||'|'||kcjb_sjje||'|'||kcjb_xbje||'|'||kcjb_lx"
                             " from kfjb where kcjb_bh=:a1",
                     {in.recordKey}),
                 QStringLiteral("*|801|620.00|300.00|0.00|上交营业款"));
        // every method's line, also the one with nothing handed in
        QCOMPARE(one(t.db(), "select string_agg(jbmx_fkfs||':'||jbmx_fkje||':'||jbmx_jkje||':'||jbmx_czy||':'||jbmx_lx"
                             "||':'||to_char(jbmx_now,'HH24:MI'), ',' order by jbmx_fkfs) from jbmxkf where jbmx_bh=:a1",
                     {in.recordKey}),
                 QStringLiteral("现金:500.00:300.00:888:上交营业款:10:00,银行卡:120.00:0.00:888:上交营业款:10:00"));
        // Five minutes after the hand-in the cash is 500 - 300 = 200.00; the card line had 0 moved
        // and stays at 120.00.
        Clock::set(at(10, 5));
        QCOMPARE(inHandText(inHand(t.db())), QStringLiteral("现金:200.00,银行卡:120.00"));

        Clock::set(at(11));
        const ShiftWrite petty = issuePettyCash(*session, PettyCashRequest{kPassword, "200"});
        QVERIFY(!petty.ok);   // 888 has no password: a typed one cannot confirm him, an empty box does
        QCOMPARE(petty.message, shiftMsg::WrongPassword);
        const ShiftWrite issued = issuePettyCash(*session, PettyCashRequest{"", "200"});
        QVERIFY2(issued.ok, qPrintable(issued.message));
        // Petty cash has no takings, so that column is 0.00 and the 200.00 stands as the sum
        // moved. 888 confirms the issue himself and is therefore the operator in the second
        // column.
        QCOMPARE(one(t.db(), "select kcjb_yg1||'|'||kcjb_yg2||'|'||kcjb_yyje||'|'||kcjb_sjje||'|'||kcjb_xbje||'|'||kcjb_lx"
                             " from kfjb where kcjb_bh=:a1",
                     {issued.recordKey}),
                 QStringLiteral("*|888|0.00|200.00|0.00|下放备用金"));
        // Petty cash writes a single cash line; the card method gets none, unlike in the hand-in.
        QCOMPARE(one(t.db(), "select string_agg(jbmx_fkfs||':'||jbmx_fkje||':'||jbmx_jkje||':'||jbmx_czy||':'||jbmx_lx,"
                             "',') from jbmxkf where jbmx_bh=:a1",
                     {issued.recordKey}),
                 QStringLiteral("现金:0.00:200.00:888:下放备用金"));
        // Petty cash adds to the money in hand where a hand-in takes from it: 500 - 300 + 200 =
        // 400.00 in cash.
        Clock::set(shiftfixture::kNow);
        const QList<MethodMoney> atHandover = inHand(t.db());
        QCOMPARE(inHandText(atHandover), QStringLiteral("现金:400.00,银行卡:120.00"));

        // the handover takes what is in hand
        const ShiftWrite handed = handOver(*session, HandoverRequest{"801", kPassword, atHandover});
        QVERIFY2(handed.ok, qPrintable(handed.message));
        // 400.00 cash and 120.00 card make 520.00. The 300 already with finance is not handed over
        // a second time.
        QCOMPARE(one(t.db(), "select kcjb_yyje from kfjb where kcjb_bh=:a1", {handed.recordKey}),
                 QStringLiteral("520.00"));
        // Even the refused petty cash attempt is reported through ShiftWrite; the record functions
        // open no message of their own.
        QVERIFY(messages.shown().isEmpty());
    }

    // Petty cash alone is money in hand: its method is listed.
    void pettyCashAloneIsListed()
    {
        TestDatabase t;
        QVERIFY(takings(t.db()));
        auto session = test::deskSession(t.db());
        // 805 has a password but no deposits, so his list starts empty and whatever appears later
        // comes from the petty cash. Just the account code is replaced; the rest of the account
        // stays as deskSession made it.
        session->account.code = QStringLiteral("805");
        QVERIFY(inHand(t.db(), "805").isEmpty());
        QVERIFY(issuePettyCash(*session, PettyCashRequest{kPassword, "200"}).ok);
        // One second on, so that the petty cash stamped 12:30:00 lies before the end of the window
        // being read.
        Clock::set(shiftfixture::kNow.addSecs(1));
        const QList<MethodMoney> lines = inHand(t.db(), "805");
        QCOMPARE(inHandText(lines), QStringLiteral("现金:200.00"));
        QVERIFY(handOver(*session, HandoverRequest{"801", kPassword, lines}).ok);
        QCOMPARE(one(t.db(), "select kcjb_yyje||'/'||kcjb_sjje from kfjb where kcjb_lx='交班'"),
                 QStringLiteral("200.00/200.00"));
        // The issue wrote a line of its own under another key, so the join narrows the count to
        // the handover's line.
        QCOMPARE(one(t.db(), "select count(*) from jbmxkf j join kfjb k on k.kcjb_bh=j.jbmx_bh where k.kcjb_lx='交班'"),
                 QStringLiteral("1"));
    }

    void handInRefused_data()
    {
        QTest::addColumn<QString>("finance");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("message");   // empty: accepted
        // The limit itself is allowed: handing in 500 and 120 empties both methods. The next row
        // goes over it by one fen.
        QTest::newRow("exactly in hand") << "801" << kPassword << QStringList{"500", "120"} << "";
        QTest::newRow("one cent more") << "801" << kPassword << QStringList{"500", "120.01"} << shiftMsg::OverInHand;
        // A negative amount is refused with the same message as one that is too large.
        QTest::newRow("less than nothing") << "801" << kPassword << QStringList{"-1", "0"} << shiftMsg::OverInHand;
        // The password typed is a valid one, so the missing operator is what gets reported.
        QTest::newRow("no finance operator") << "" << kPassword << QStringList{"1", "0"} << shiftMsg::ChooseFinance;
        QTest::newRow("empty box") << "801" << "" << QStringList{"1", "0"} << shiftMsg::WrongPassword;
        // 802 has no password, so an empty box confirms him, and so does one holding just blanks
        // in the next row. Typed text is refused, as the later row with x shows.
        QTest::newRow("empty box, no password set") << "802" << "" << QStringList{"1", "0"} << "";
        QTest::newRow("blank box, no password set") << "802" << "  " << QStringList{"1", "0"} << "";
        QTest::newRow("wrong password") << "801" << "abd" << QStringList{"1", "0"} << shiftMsg::WrongPassword;
        QTest::newRow("no password set") << "802" << "x" << QStringList{"1", "0"} << shiftMsg::WrongPassword;
        // The password is the right one for 803, so the refusal can come only from his disabled
        // state.
        QTest::newRow("disabled") << "803" << kPassword << QStringList{"1", "0"} << shiftMsg::Disabled;
    }
    void handInRefused()
    {
        QFETCH(QString, finance);
        QFETCH(QString, password);
        QFETCH(QStringList, amounts);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(takings(t.db()));
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        const ShiftWrite w = handInTakings(*session, TakingsRequest{finance, password, handing(inHand(t.db()), amounts)});
        QCOMPARE(w.message, message);
        QCOMPARE(w.ok, message.isEmpty());
        // An accepted hand-in leaves one record and two lines, also where the card amount is 0. A
        // refused one must leave both tables empty.
        QCOMPARE(one(t.db(), "select count(*) from kfjb") + u'/' + one(t.db(), "select count(*) from jbmxkf"),
                 message.isEmpty() ? QStringLiteral("1/2") : QStringLiteral("0/0"));
    }

    void pettyCashRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");   // empty: accepted
        // Zero is a valid amount and still writes a record with its line; an empty amount further
        // down is not.
        QTest::newRow("zero") << kPassword << "0" << "";
        QTest::newRow("empty box") << "" << "200" << shiftMsg::WrongPassword;
        QTest::newRow("wrong password") << "abd" << "200" << shiftMsg::WrongPassword;
        QTest::newRow("no amount") << kPassword << "" << shiftMsg::BadAmount;
        // Amounts must be whole and typed in plain digits. The next two rows both stand for 200 to
        // a lenient parser, one in full-width digits and one as 2e2, and are refused all the same.
        QTest::newRow("fractions") << kPassword << "1.5" << shiftMsg::BadAmount;
        QTest::newRow("full-width digits") << kPassword << "\uFF12\uFF10\uFF10" << shiftMsg::BadAmount;
        QTest::newRow("an exponent") << kPassword << "2e2" << shiftMsg::BadAmount;
    }
    void pettyCashRefused()
    {
        QFETCH(QString, password);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(takings(t.db()));
        auto session = test::deskSession(t.db());
        // Petty cash is confirmed by the session's own operator, so this test acts as 801, who has
        // a password that can be wrong or left out.
        session->account.code = QStringLiteral("801");
        const ShiftWrite w = issuePettyCash(*session, PettyCashRequest{password, amount});
        QCOMPARE(w.message, message);
        QCOMPARE(one(t.db(), "select count(*) from kfjb") + u'/' + one(t.db(), "select count(*) from jbmxkf"),
                 message.isEmpty() ? QStringLiteral("1/1") : QStringLiteral("0/0"));
    }

    // A line the hand-in's second statement cannot write, and an exception
    // after the last: no record without its lines.
    void handInAllOrNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("refused statement") << true;
        QTest::newRow("exception before the commit") << false;
    }
    void handInAllOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(takings(t.db()));
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        // The constraint lets the cash line through and stops the card line, so the failure comes
        // with the record and one line already written. The deposits are not affected, as they are
        // in another table.
        if (refusedStatement)
            QVERIFY(test::exec(t.db(), "alter table jbmxkf add constraint no_card check (jbmx_fkfs<>'银行卡')"));
        TakingsRequest req{"801", kPassword, handing(inHand(t.db()), {"100", "20"})};
        // A runtime_error is not a DbError, so this checks that the hand-in also rolls back and
        // reports failures that do not come from the database.
        if (!refusedStatement) req.beforeCommit = [] { throw std::runtime_error("injected"); };
        const ShiftWrite w = handInTakings(*session, req);
        QCOMPARE(w.message, shiftMsg::TakingsFailed);
        QCOMPARE(one(t.db(), "select count(*) from kfjb") + u'/' + one(t.db(), "select count(*) from jbmxkf"),
                 QStringLiteral("0/0"));
    }

    // Two stations hand in the same cash at once: the second waits for the
    // first, finds the money in hand changed and writes nothing.
    void twoHandInsAtOnce()
    {
        // Repeated because thread timing differs from run to run; each round gets a new database,
        // as the first hand-in uses up the cash.
        for (int round = 0; round < 3; ++round) {
            TestDatabase t;
            QVERIFY(takings(t.db()));
            // Read once before the stations start, so both ask for the same 500 on the same view
            // of the money in hand.
            const QList<MethodMoney> shown = handing(inHand(t.db()), {"500", "0"});
            std::latch bothReady(2);
            std::atomic<bool> firstHolds{false}, secondWaited{false};
            ShiftWrite results[2];
            QVERIFY(settlementfixture::runTwoStations(t, [&](int i, QSqlDatabase db) {
                auto session = test::deskSession(db);
                session->account.code = QStringLiteral("888");
                TakingsRequest req{"801", kPassword, shown};
                if (i == 0)
                    req.beforeCommit = [&] {
                        // Set from inside the first station's transaction, just before its commit.
                        // The second station starts its hand-in on this signal and so meets a
                        // transaction that is still open.
                        firstHolds = true;
                        secondWaited = settlementfixture::holdUntilAnotherWaits(db);
                    };
                bothReady.arrive_and_wait();
                // Without this wait station 1 could get in first, and the fixed expectations for
                // results[0] and results[1] would not hold.
                if (i == 1) settlementfixture::waitUntil(firstHolds);
                results[i] = handInTakings(*session, req);
            }));
            // Proves that the two really overlapped; run one after the other, they would give the
            // same results without testing the wait.
            QVERIFY(secondWaited);
            QVERIFY2(results[0].ok, qPrintable(results[0].message));
            // Once the first has committed, the cash in hand is 0 and no longer the 500 that was
            // shown, so the second is told of the change.
            QCOMPARE(results[1].message, shiftMsg::Changed);
            QCOMPARE(one(t.db(), "select count(*) from kfjb"), QStringLiteral("1"));
        }
    }

    // The slips on the receipt printer, byte for byte.
    void slipsPrinted_data()
    {
        QTest::addColumn<bool>("handover");
        QTest::addColumn<QString>("golden");
        QTest::newRow("handover") << true << "handover.bin";
        QTest::newRow("takings") << false << "takings.bin";
    }
    void slipsPrinted()
    {
        QFETCH(bool, handover);
        QFETCH(QString, golden);
        TestDatabase t;
        test::FakeMessages messages;
        printfixture::ProgramFolder home;
        // The settings must be in place before the print call, which reads them itself.
        home.receiptSettings(printfixture::receiptPrinter());
        printfixture::PrinterFolder printer;
        // Filled by hand, so the bytes depend on no stored records. The 5 fen on the card show
        // that fractions print, and the empty moved amount gives the takings slip a 0.00 line. The
        // handover total is 620.05.
        const ShiftSlip slip{"888", QStringLiteral("2024-03-05 08:00:00 至 2024-03-05 12:30:00"), "801",
                             shiftfixture::kNow,
                             {MethodMoney{"现金", Money::fromFen(50000), Money::fromFen(30000)},
                              MethodMoney{"银行卡", Money::fromFen(12005), Money()}}};
        QVERIFY(handover ? printHandoverSlip(t.db(), slip) : printTakingsSlip(t.db(), slip));
        QVERIFY(messages.shown().isEmpty());
        // Checked before jobs()[0] is used, since QCOMPARE leaves the test when nothing was
        // printed.
        QCOMPARE(printer.jobs().size(), 1);
        compareGolden(printer.jobs()[0], golden);
    }

    void slipRefused_data()
    {
        QTest::addColumn<QString>("printerName");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("message");
        // Each row breaks one setting and keeps the other usable, so the message can be traced to
        // a single cause.
        QTest::newRow("no printer") << "" << printfixture::kLayout << printing::printMsg::NoPrinter;
        QTest::newRow("no layout") << "pos80" << "没有的样式" << printing::printMsg::NoLayout;
    }
    void slipRefused()
    {
        QFETCH(QString, printerName);
        QFETCH(QString, layout);
        QFETCH(QString, message);
        TestDatabase t;
        test::FakeMessages messages;
        printfixture::ProgramFolder home;
        home.receiptSettings({{"Dyjmc", printerName}, {"Dyys", layout}});
        printfixture::PrinterFolder printer;
        // The empty period and lines do not matter, because the refusal is decided before the
        // slip's body is built.
        QVERIFY(!printTakingsSlip(t.db(), ShiftSlip{"888", "", "801", shiftfixture::kNow, {}}));
        // Compares the whole list, so a second message for the same refusal would fail too.
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY(printer.jobs().isEmpty());
    }
};

LUME_TEST_MAIN(CashMovesTest)
#include "test_cashmoves.moc"

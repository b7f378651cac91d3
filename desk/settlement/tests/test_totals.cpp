// The settlement's totals in whole fen: rounding and truncation to the yuan,
// the rounding-off amount (negative when rounded up), deposits above the
// amount due, payments and change.
#include "testsupport/testmain.h"

#include "desk/settlement/settlementtotals.h"

using lume::Money;
using namespace lume::desk::settlement;

// Runs computeTotals and the yuan rounding helpers against tables of worked bills, with no
// database or window involved. Amounts stand in the tables as text, are parsed into Money by the
// slot and are compared as text again, so two-decimal output is checked along with the value. The
// declaration here lets the rounding enum be stored in a QVariant, which a test table column
// requires.
Q_DECLARE_METATYPE(YuanRounding)

class TotalsTest : public QObject {
    Q_OBJECT
private slots:
    void totals_data()
    {
        QTest::addColumn<YuanRounding>("rounding");
        QTest::addColumn<QString>("consumption");
        QTest::addColumn<QString>("lineDiscounts");
        QTest::addColumn<QString>("waived");
        QTest::addColumn<QString>("onAccount");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("cash");       // "" = blank field
        // expected
        QTest::addColumn<QString>("due");
        // The exact amount less the rounded one, so it is positive when the guest pays less than
        // the exact sum.
        QTest::addColumn<QString>("roundingOff");
        QTest::addColumn<QString>("totalDiscount");
        QTest::addColumn<QString>("stillDue");
        QTest::addColumn<QString>("change");

        using R = YuanRounding;
        // 123.45 becomes 123.00, and the 0.45 given away counts in the total discount.
        QTest::newRow("rounded down, the fraction is a discount")
            << R::HalfUp << "123.45" << "0" << "0" << "0" << "0" << "0" << "" << "123.00" << "0.45" << "0.45" << "123.00" << "0.00";
        // Exactly half goes up: 123.50 - 124.00 = -0.50, which makes the total discount negative
        // as well.
        QTest::newRow("rounded up, negative rounding-off")
            << R::HalfUp << "123.50" << "0" << "0" << "0" << "0" << "0" << "" << "124.00" << "-0.50" << "-0.50" << "124.00" << "0.00";
        // Truncation ignores how near the next yuan is. Change is counted from the truncated sum:
        // 200 - 123 = 77.
        QTest::newRow("truncated")
            << R::Truncate << "123.99" << "0" << "0" << "0" << "0" << "0" << "200" << "123.00" << "0.99" << "0.99" << "0.00" << "77.00";
        QTest::newRow("no rounding keeps the fen")
            << R::None << "123.45" << "0" << "0" << "0" << "0" << "0" << "123.45" << "123.45" << "0.00" << "0.00" << "0.00" << "0.00";
        // 300.00 - 29.70 - 10.00 = 260.30, rounded to 260.00. The total discount gathers all three
        // parts: 29.70 + 10.00 + 0.30 = 40.00.
        QTest::newRow("line discounts and waiver before rounding")
            << R::HalfUp << "300.00" << "29.70" << "10.00" << "0" << "0" << "0" << "" << "260.00" << "0.30" << "40.00" << "260.00" << "0.00";
        // The amount put on account lowers what is due but is no discount, so the total discount
        // stays 0.00.
        QTest::newRow("on account lowers the amount due")
            << R::None << "300.00" << "0" << "0" << "100.00" << "0" << "0" << "200" << "200.00" << "0.00" << "0.00" << "0.00" << "0.00";
        // 500 - 300 = 200 goes back although no cash was handed over.
        QTest::newRow("deposit above the amount due: surplus as change")
            << R::None << "300.00" << "0" << "0" << "0" << "500.00" << "0" << "" << "300.00" << "0.00" << "0.00" << "0.00" << "200.00";
        // The deposit is used first: 288 - 100 = 188 is left, and 200 in cash gives 12 back.
        QTest::newRow("cash above the amount still due")
            << R::None << "288.00" << "0" << "0" << "0" << "100.00" << "0" << "200" << "288.00" << "0.00" << "0.00" << "0.00" << "12.00";
        QTest::newRow("payments above the amount due: change only in the excess")
            << R::None << "100.00" << "0" << "0" << "0" << "0" << "120.00" << "" << "100.00" << "0.00" << "0.00" << "0.00" << "20.00";
        // 99.60 is rounded to 100.00 before the payments come off: 100 - 50 - 30 = 20 still due,
        // measured from the rounded sum.
        QTest::newRow("short payment leaves an amount still due")
            << R::HalfUp << "99.60" << "0" << "0" << "0" << "50.00" << "0" << "30" << "100.00" << "-0.40" << "-0.40" << "20.00" << "0.00";
        QTest::newRow("a blank cash field counts as 0")
            << R::None << "10.00" << "0" << "0" << "0" << "0" << "0" << "" << "10.00" << "0.00" << "0.00" << "10.00" << "0.00";
    }
    void totals()
    {
        QFETCH(YuanRounding, rounding);
        QFETCH(QString, consumption);
        QFETCH(QString, lineDiscounts);
        QFETCH(QString, waived);
        QFETCH(QString, onAccount);
        QFETCH(QString, deposit);
        QFETCH(QString, payments);
        QFETCH(QString, cash);
        SettlementInputs in;
        in.rounding = rounding;
        in.consumption = Money::parse(consumption);
        in.lineDiscounts = Money::parse(lineDiscounts);
        in.waived = Money::parse(waived);
        in.onAccount = Money::parse(onAccount);
        in.deposit = Money::parse(deposit);
        in.otherPayments = Money::parse(payments);
        // A blank field is never parsed; the input keeps the cash value it was created with, and
        // that must count as nothing paid.
        if (!cash.isEmpty()) in.cash = Money::parse(cash);
        const SettlementTotals t = computeTotals(in);
        QTEST(t.due.toString(), "due");
        QTEST(t.roundingOff.toString(), "roundingOff");
        QTEST(t.totalDiscount.toString(), "totalDiscount");
        QTEST(t.stillDue.toString(), "stillDue");
        QTEST(t.change.toString(), "change");
    }

    void wholeYuan_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("halfUp");
        QTest::addColumn<QString>("truncated");
        QTest::newRow("below half") << "2.49" << "2.00" << "2.00";
        // The boundary case, where the two helpers part: 3.00 against 2.00.
        QTest::newRow("half") << "2.50" << "3.00" << "2.00";
        QTest::newRow("whole") << "7.00" << "7.00" << "7.00";
        // Both helpers move towards zero here, so half-up gives -2.00 and not -3.00.
        QTest::newRow("negative loses its fraction") << "-2.70" << "-2.00" << "-2.00";
    }
    void wholeYuan()
    {
        QFETCH(QString, amount);
        QTEST(roundHalfUpToYuan(Money::parse(amount)).toString(), "halfUp");
        QTEST(truncateToYuan(Money::parse(amount)).toString(), "truncated");
    }

    void roundingOptions()
    {
        QCOMPARE(yuanRoundingFor(1, 1), YuanRounding::HalfUp);
        // The second option takes effect when the first is 0; the line above shows the first
        // winning when both are 1.
        QCOMPARE(yuanRoundingFor(0, 1), YuanRounding::Truncate);
        QCOMPARE(yuanRoundingFor(0, 0), YuanRounding::None);
    }
};

LUME_TEST_MAIN(TotalsTest)
#include "test_totals.moc"

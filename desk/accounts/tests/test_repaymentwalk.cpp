// The repayment's arithmetic: totals and change, and how the received and
// waived amounts are spread over the bills, in exact fen.
#include "testsupport/testmain.h"

#include "desk/accounts/repaymentwalk.h"

using namespace lume;
using namespace lume::desk::accounts;

namespace {
// Checks the repayment arithmetic without a database. Each row gives bills and amounts as text;
// the test sums the debts, computes the totals, passes the received and waived amounts on to the
// walk and compares the shares as one line of text. Amounts are parsed from and printed to decimal
// text, so a difference of a single fen shows.
Money m(const QString& text) { return Money::parse(text); }

// "A:100,B:50" → bills in that order.
QList<DebtBill> bills(const QString& spec)
{
    // Each part needs its colon, as the amount is read from the second field; an empty spec gives
    // no bills.
    QList<DebtBill> out;
    for (const QString& part : spec.split(u',', Qt::SkipEmptyParts)) {
        const QStringList f = part.split(u':');
        out << DebtBill{f[0], m(f[1])};
    }
    return out;
}

// Each share as "bill:before:paid:waived".
QString text(const QList<DebtShare>& shares)
{
    QStringList out;
    for (const DebtShare& s : shares)
        out << s.number + u':' + s.owedBefore.toString() + u':' + s.paid.toString() + u':' + s.waived.toString();
    return out.join(u',');
}
} // namespace

class RepaymentWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk_data()
    {
        QTest::addColumn<QString>("bills");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("waived");
        QTest::addColumn<QString>("stillDue");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("shares");

        QTest::newRow("exact, one bill") << "A:80" << "0" << "80" << "0" << "0.00" << "0.00"
                                         << "A:80.00:80.00:0.00";
        QTest::newRow("over-payment gives change") << "A:100,B:50" << "0" << "200" << "0" << "0.00" << "50.00"
                                                   << "A:100.00:100.00:0.00,B:50.00:50.00:0.00";
        QTest::newRow("partial: the first bill cleared, the second in part")
            << "A:100,B:50" << "0" << "120" << "0" << "30.00" << "0.00" << "A:100.00:100.00:0.00,B:50.00:20.00:0.00";
        // Debts of 180 less 90 leave 90 due. The money ends inside A, so B and C must be missing
        // from the shares, not listed with zeros.
        QTest::newRow("partial: the last bill never reached")
            << "A:100,B:50,C:30" << "0" << "90" << "0" << "90.00" << "0.00" << "A:100.00:90.00:0.00";
        QTest::newRow("waiver first, then the payment") << "A:100,B:50" << "0" << "140" << "10" << "0.00" << "0.00"
                                                        << "A:100.00:90.00:10.00,B:50.00:50.00:0.00";
        // The waiver of 120 clears A and puts 20 on B, and the 30 paid by other means takes the
        // rest.
        QTest::newRow("waiver beyond the first bill") << "A:100,B:50" << "30" << "0" << "120" << "0.00" << "0.00"
                                                      << "A:100.00:0.00:100.00,B:50.00:30.00:20.00";
        QTest::newRow("card and cash on several bills")
            << "A:10.10,B:20.20,C:30.30" << "40.00" << "20.60" << "0" << "0.00" << "0.00"
            << "A:10.10:10.10:0.00,B:20.20:20.20:0.00,C:30.30:30.30:0.00";
        // 66.66 less 33.33 leaves 33.33 for a debt of 33.34, so one fen stays due.
        QTest::newRow("one fen short") << "A:33.33,B:33.34" << "0" << "66.66" << "0" << "0.01" << "0.00"
                                       << "A:33.33:33.33:0.00,B:33.34:33.33:0.00";
        QTest::newRow("nothing paid touches no bill") << "A:100,B:50" << "0" << "0" << "0" << "150.00" << "0.00"
                                                      << "";
    }
    void walk()
    {
        QFETCH(QString, bills);
        QFETCH(QString, other);
        QFETCH(QString, cash);
        QFETCH(QString, waived);
        QFETCH(QString, stillDue);
        QFETCH(QString, change);
        QFETCH(QString, shares);

        // The fetched text named bills hides the helper function, so the call needs the leading
        // colons.
        const QList<DebtBill> list = ::bills(bills);
        Money owed;
        for (const DebtBill& b : list) owed += b.owed;
        const RepaymentTotals t = repaymentTotals(owed, m(waived), m(other), m(cash));
        QCOMPARE(t.stillDue.toString(), stillDue);
        QCOMPARE(t.change.toString(), change);
        QCOMPARE(t.received(), t.paid - t.change);
        // The walk gets the amount net of change: 200 paid with 50 change goes in as 150.
        QCOMPARE(text(spreadRepayment(list, t.received(), t.waived)), shares);
    }
};

LUME_TEST_MAIN(RepaymentWalkTest)
#include "test_repaymentwalk.moc"

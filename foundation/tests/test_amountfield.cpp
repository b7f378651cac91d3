// The typed-amount rule: what an amount box keeps of what is typed into it.
#include <QLineEdit>

#include "foundation/base/money.h"
#include "foundation/ui/amountfield.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

// Each character as a key press with its text, as a keyboard or an input
// method delivers it (full-width digits included).
void typeText(QLineEdit* e, const QString& text)
{
    // The character travels only in the event's text, so digits, letters and full-width forms take
    // the same path. Keys go in one at a time, and each is judged against what the box holds by
    // then.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Checks the amount rule from two sides: through a line edit that receives key presses, and
// through typedAmount, which reads a finished text with no widget. Qt Test runs each test once per
// row of the _data slot of the same name. The sides differ on bad input: the box drops the
// offending key and keeps the rest, while typedAmount gives no amount at all.
class TestAmountField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedAmountIsLimited_data()
    {
        // The sign rule is stored as an int and cast back to AmountSign in the test.
        QTest::addColumn<int>("sign");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        const int plus = int(AmountSign::PlusOnly);
        const int minus = int(AmountSign::MinusAllowed);
        QTest::newRow("ordinary amount") << plus << 2 << "1234.50" << "1234.50";
        // The digits after the tenth, "37095517", are dropped one by one; the point is still
        // taken, and two decimals follow it.
        QTest::newRow("2^64 fen and one: ten digits, then the fen") << plus << 2 << "184467440737095517.16"
                                                                    << "1844674407.16";
        QTest::newRow("one fen beyond 64 bits") << plus << 2 << "92233720368547758.08" << "9223372036.08";
        QTest::newRow("a third decimal is not taken") << plus << 2 << "0.285" << "0.28";
        // Only the ASCII point gets through. A lone point is no amount, so the test leaves it out
        // of the parse check.
        QTest::newRow("full-width digits are not taken") << plus << 2 << "\uFF11\uFF12.\uFF15" << ".";
        QTest::newRow("letters and a second point are not taken") << plus << 2 << "1a2.3.4" << "12.34";
        QTest::newRow("no minus where none is allowed") << plus << 2 << "-5" << "5";
        QTest::newRow("a leading minus where allowed") << minus << 2 << "-5.5" << "-5.5";
        QTest::newRow("minus only in front") << minus << 2 << "5-5" << "55";
        // A refused key does not stop the keys after it: the point is dropped and the 5 joins the
        // whole digits.
        QTest::newRow("whole amounts take no point") << plus << 0 << "300.5" << "3005";
        QTest::newRow("whole amounts, ten digits") << plus << 0 << "123456789012" << "1234567890";
    }

    void typedAmountIsLimited()
    {
        QFETCH(int, sign);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QLineEdit e;
        // The limit has to be in place before the keys arrive, because it acts while typing.
        limitToAmount(&e, AmountSign(sign), decimals);
        e.show();
        typeText(&e, typed);
        QCOMPARE(e.text(), kept);
        // whatever the box keeps reads back exactly as an amount
        if (!kept.isEmpty() && kept != u"." && kept != u"-") {
            bool ok = false;
            Money::parse(kept, &ok);
            QVERIFY(ok);
        }
    }

    // The logic reads a typed amount by the box's rule: what the box keeps is
    // an amount, what it would not take is none, never rounded or cut.
    void typedAmountInTheLogic_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("minusAllowed");
        QTest::addColumn<QString>("amount");   // empty: no amount
        QTest::newRow("ordinary") << "1234.50" << false << "1234.50";
        QTest::newRow("blanks around") << " 7 " << false << "7.00";
        QTest::newRow("point first") << ".5" << false << "0.50";
        QTest::newRow("point last") << "12." << false << "12.00";
        QTest::newRow("ten digits and the fen") << "9999999999.99" << false << "9999999999.99";
        // The box would keep the first ten of these digits; a finished text of eleven is refused
        // whole.
        QTest::newRow("eleven digits") << "12345678901" << false << "";
        QTest::newRow("a third decimal") << "0.001" << false << "";
        // The count of decimals decides, not their value: three are too many even when they are
        // all noughts.
        QTest::newRow("a third decimal of nought") << "1.000" << false << "";
        QTest::newRow("minus where none is allowed") << "-100" << false << "";
        QTest::newRow("minus where allowed") << "-100" << true << "-100.00";
        QTest::newRow("plus sign") << "+5" << true << "";
        QTest::newRow("minus alone") << "-" << true << "";
        QTest::newRow("point alone") << "." << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("exponent") << "1e5" << false << "";
        QTest::newRow("comma") << "1,5" << false << "";
        QTest::newRow("full-width digits") << "\uFF11\uFF12" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
    }
    void typedAmountInTheLogic()
    {
        QFETCH(QString, typed);
        QFETCH(bool, minusAllowed);
        const std::optional<Money> m = typedAmount(typed, minusAllowed);
        // A missing amount is turned into an empty text, which equals the "" that the refused rows
        // hold in the amount column.
        QTEST(m ? m->toString() : QString(), "amount");
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
LUME_TEST_MAIN(TestAmountField)
#include "test_amountfield.moc"

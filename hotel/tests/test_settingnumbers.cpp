// Numbers the member settings keep as text: read as exact amounts, and a
// points scheme whose text is no number stops the crediting with a clear
// message instead of crediting a wrong number of points.
#include <QSqlQuery>
#include <QtTest>

#include "foundation/db/datacontrol.h"
#include "hotel/members/memberpoints.h"
#include "hotel/members/rules/pointsrule.h"
#include "hotel/members/rules/settingnumbers.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::members;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

// Covers the path of a text setting from its reading as an amount to the points a member is
// credited. The reader is tested alone first, then a complete chain of database rows is credited
// with good and bad schemes, and last the points calculation is called directly. Kind C takes a
// fixed number and ignores the step, while kinds J and Z are each tried with one text that is no
// number.
class SettingNumbersTest : public QObject {
    Q_OBJECT
private slots:
    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blankIsZero");
        QTest::addColumn<QString>("amount");   // empty: no number
        // Blanks around the number are dropped and the amount is shown with two decimals, so " 500
        // " becomes 500.00.
        QTest::newRow("whole") << " 500 " << false << "500.00";
        QTest::newRow("ratio") << "1.2" << false << "1.20";
        QTest::newRow("fen") << "0.05" << false << "0.05";
        // A comma is not taken as a decimal point: "1,2" is no number rather than 1.20 or 12.00.
        QTest::newRow("comma") << "1,2" << false << "";
        QTest::newRow("letters") << "10元" << false << "";
        QTest::newRow("blank") << "  " << false << "";
        QTest::newRow("blank as zero") << "" << true << "0.00";
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, blankIsZero);
        QFETCH(QString, amount);
        const std::optional<Money> m = settingAmount(text, blankIsZero);
        // No amount turns into an empty text, which keeps it apart from a real zero, shown as
        // 0.00.
        QCOMPARE(m ? m->toString() : QString(), amount);
    }

    void badSchemeStopsTheCrediting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("message");   // empty: credited
        // The expected text is built by badSettingMessage, so its wording may change freely; the
        // setting's name and the offending text are what the row pins.
        QTest::newRow("step no number") << "J" << "10块" << "1" << badSettingMessage("积分方式的消费金额", "10块");
        QTest::newRow("points no number") << "Z" << "10" << "x" << badSettingMessage("积分方式的积分分值", "x");
        QTest::newRow("visits ignore the step") << "C" << "?" << "6" << "";
    }
    void badSchemeStopsTheCrediting()
    {
        QFETCH(QString, kind);
        QFETCH(QString, step);
        QFETCH(QString, points);
        QFETCH(QString, message);
        TestDatabase t;
        // The rows form a chain: bill B1 names member M1, whose hy_jbbh G1 names the level, whose
        // hyjb_jffa F1 names the scheme. With a link missing, the scheme under test would not be
        // reached.
        QVERIFY(insertRow(t.db(), "hyjf", {{"hyjf_bh", "F1"}, {"Hyjf_mc", "积分"}, {"Hyjf_zt", "Y"}, {"Hyjf_jffs", kind},
                                           {"Hyjf_je", step}, {"Hyjf_cs", points}}));
        QVERIFY(insertRow(t.db(), "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}, {"hyjb_jffa", "F1"}}));
        QVERIFY(insertRow(t.db(), "hy", {{"hy_bh", "M1"}, {"hy_mc", "王"}, {"hy_jbbh", "G1"}, {"hy_zt", "正常"}, {"hy_jf", "0"}}));
        QVERIFY(insertRow(t.db(), "zdjlkf", {{"zdjl_zdh", "B1"}, {"zdjl_hybh", "M1"}, {"zdjl_xfje", "100"}}));
        QSqlQuery q(t.db());
        QString thrown;
        // If nothing is thrown the text stays empty and equals the empty message of a row that
        // credits, so one comparison serves both outcomes.
        try {
            creditMemberPoints(q, QStringLiteral("B1"), QStringLiteral("Xfxxkf"));
        } catch (const DbError& e) {
            thrown = e.message();
        }
        QCOMPARE(thrown, message);
        // The member starts with 0, so 6.00 means the points were added exactly once.
        if (message.isEmpty()) QCOMPARE(scalar(t.db(), "select hy_jf from hy"), QStringLiteral("6.00"));
    }

    // A scheme of a fixed number a bill credits that number, and never
    // fewer than none: no query of the bill is needed for it.
    void fixedPointsABill_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("earned");
        QTest::newRow("six") << "6" << "6.00";
        QTest::newRow("a fraction") << "0.5" << "0.50";
        // The result is held at zero, so a negative setting does not take points away from the
        // member.
        QTest::newRow("negative earns nothing") << "-6" << "0.00";
    }
    void fixedPointsABill()
    {
        QFETCH(QString, points);
        // Built on an invalid connection, where no statement can run; a calculation that relied on
        // one could not get its figures from it.
        QSqlQuery unused{QSqlDatabase()};
        // QTEST compares with the "earned" column of the current data row. The step is "?", which
        // is no number, and must not matter for kind C.
        QTEST(pointsEarned(unused, QStringLiteral("B1"), {QStringLiteral("F1"), QStringLiteral("C"), QStringLiteral("?"), points},
                           QStringLiteral("Xfxxkf"))
                  .toString(),
              "earned");
    }
};

LUME_TEST_MAIN(SettingNumbersTest)
#include "test_settingnumbers.moc"

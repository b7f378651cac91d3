// The room-charge line of a room's price, and applying a guest type to a
// registration's rooms.
#include "desk/checkin/roompricing.h"
#include "checkinfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using lume::test::TestDatabase;

namespace {

// The defaults belong to a list price of 288, since 288 × 0.9 = 259.20. Nothing is calculated
// here: rate and price are set independently, so a case can give a price that its rate does not
// produce.
RoomRow room(const QString& type, const QString& list, const QString& rateName = "90折", const QString& rate = "0.9",
             const QString& price = "259.20")
{
    RoomRow r;
    r.type = type;
    r.listPrice = Money::parse(list);
    r.rateName = rateName;
    r.rate = rate;
    r.price = Money::parse(price);
    return r;
}

} // namespace

class PricingTest : public QObject {
    Q_OBJECT
private slots:
    // The last figure of each line is the list price less the charged price, for example 288 -
    // 230.40 = 57.60. It is measured from the list price even where the line's unit price is
    // already the charged one.
    void roomChargeLine_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("line");   // unit price, rate, discounted, discount
        QTest::newRow("whole day: the charged price, rate 1") << "2"
                                                              << "288"
                                                              << "0.8"
                                                              << "230.40"
                                                              << "230.40 1 230.40 57.60";
        // 60 × 0.8 is exactly 48, so the list price and the rate are kept as they stand.
        QTest::newRow("hourly member: plan price and its rate") << "1"
                                                                << "60"
                                                                << "0.8"
                                                                << "48"
                                                                << "60.00 0.8 48.00 12.00";
        // The row's rate of 1 would give 60, not 45. The line therefore takes the ratio 45 / 60,
        // written with four places.
        QTest::newRow("hourly agreed price: the ratio that gives it") << "1"
                                                                      << "60"
                                                                      << "1"
                                                                      << "45"
                                                                      << "60.00 0.7500 45.00 15.00";
        // 150 / 288 is 0.52083… With four places, 0.5208 gives 149.99 and 0.5209 gives 150.02, so
        // neither reaches 150.00. The line falls back to the charged price at rate 1.
        QTest::newRow("hourly: no four-place ratio gives it") << "1"
                                                              << "288"
                                                              << "1"
                                                              << "150"
                                                              << "150.00 1 150.00 138.00";
        QTest::newRow("hourly at list price") << "1" << "60" << "1" << "60" << "60.00 1 60.00 0.00";
    }
    void roomChargeLine()
    {
        QFETCH(QString, mode);
        QFETCH(QString, list);
        QFETCH(QString, rate);
        QFETCH(QString, price);
        QFETCH(QString, line);
        RoomRow r = room("A", list, "x", rate, price);
        r.chargeMode = mode;
        // The full name is needed because the test method of the same name hides the function
        // inside this class.
        const ChargeLine c = lume::desk::checkin::roomChargeLine(r);
        QCOMPARE(
            QStringList({c.unitPrice.toString(), c.rate, c.discounted.toString(), c.discount.toString()}).join(' '),
            line);
        // Whatever the line, unit price × rate is the charged price.
        QCOMPARE(c.unitPrice.multipliedBy(c.rate), c.discounted);
    }

    // The registration's rows follow the guest type, and only its own rows.
    void applyToRegistration()
    {
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(12, 0)), true);
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        const CheckInContext ctx = station(t.db());
        // Two rooms of different types, because the unit has an agreed price for only one of them.
        const RegistrationFields mine = prepare(ctx, {"B300", "S500"}, 1);
        // Another operator's registration in the same work table. Its price is read at the end to
        // show that no change reached it.
        const RegistrationFields other = prepare(station(t.db(), "7777"), {"B301"}, 1);
        // Gives room:price:rate for one registration, sorted by room so that the text does not
        // depend on the order of the rows.
        auto prices = [&](const QString& reg) {
            return scalar(t.db(), "select string_agg(kfzl_fjh||':'||kfzl_zkfj||':'||kfzl_dzbl, ',' order by kfzl_fjh) "
                                  "from kfzl_temp where kfzl_khbh=:a1", {reg});
        };
        applyPrices(ctx, mine.registrationNo, unitTerms(t.db(), "U01", "甲公司"));
        // The agreed 150 applies to B300. S500 has no agreed price and stays at 288, and both
        // rates remain 1.
        QCOMPARE(prices(mine.registrationNo), QStringLiteral("B300:150.00:1.0000,S500:288.00:1.0000"));
        applyPrices(ctx, mine.registrationNo, memberTerms(t.db(), "M001", "王会员"));
        // The member rate works on the list price and not on the price left by the step before:
        // 288 × 0.8 = 230.40 for B300 too, although it stood at 150.
        QCOMPARE(prices(mine.registrationNo), QStringLiteral("B300:230.40:0.8000,S500:230.40:0.8000"));
        // The unit's agreed price replaces the price of its type only; rates stay.
        applyPrices(ctx, mine.registrationNo, unitTerms(t.db(), "U01", "甲公司"));
        // The order of the calls matters here: S500 keeps the member's 230.40 because the unit's
        // terms do not touch it. B300 now holds 150 beside a rate of 0.8, so a row's rate need not
        // explain its price.
        QCOMPARE(prices(mine.registrationNo), QStringLiteral("B300:150.00:0.8000,S500:230.40:0.8000"));
        // Walk-in again: list prices, and no member or unit pays any more.
        const PriceTerms walkIn = walkInTerms();
        applyPrices(ctx, mine.registrationNo, walkIn);
        // Unlike the unit's terms, the walk-in terms reset both price and rate in every room of
        // the registration.
        QCOMPARE(prices(mine.registrationNo), QStringLiteral("B300:288.00:1.0000,S500:288.00:1.0000"));
        QCOMPARE(walkIn.payerCode + walkIn.payerName, QStringLiteral("**"));
        QCOMPARE(prices(other.registrationNo), QStringLiteral("B301:288.00:1.0000"));
        Clock::reset();
    }

    // An empty message means that the payer is accepted. The unit's dates are to be read against
    // 2024-03-05, the day the test passes in.
    void payerChecks_data()
    {
        QTest::addColumn<bool>("isUnit");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("member in order") << false << "M001" << "" << "";
        QTest::newRow("member reported lost") << false << "M002" << "" << "此会中卡已挂失！";
        QTest::newRow("no member") << false << "M404" << "" << "您还没有选定会员！";
        // The end date itself still counts as valid; the next row, one day earlier, is the first
        // to be refused.
        QTest::newRow("unit ending today") << true << "U01" << "update xydw set Xydw_enddate='2024-03-05'" << "";
        QTest::newRow("unit ended yesterday") << true << "U01"
                                              << "update xydw set Xydw_enddate='2024-03-04'"
                                              << "此协议单位协议已到期！";
        // Both reasons hold here, and the expiry is the one reported. The row after it shows that
        // the status is refused by itself as well.
        QTest::newRow("unit expired and lapsed: expiry only") << true << "U01"
            << "update xydw set Xydw_enddate='2024-03-04', Xydw_zt='失效'" << "此协议单位协议已到期！";
        QTest::newRow("unit lapsed") << true << "U01"
                                     << "update xydw set Xydw_zt='失效'"
                                     << "此协议单位处于停用状态！";
        // A missing end date is treated as expired, not as an agreement without limit.
        QTest::newRow("unit without an end date") << true << "U01"
                                                  << "update xydw set Xydw_enddate=null"
                                                  << "此协议单位协议已到期！";
    }
    void payerChecks()
    {
        QFETCH(bool, isUnit);
        QFETCH(QString, code);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        // The setup changes the seeded rows, so it has to run after the seeding and before the
        // check.
        if (!setup.isEmpty()) QVERIFY(exec(t.db(), setup));
        // The day is an argument for units, so this test does not set the clock; the member check
        // takes no date.
        const PayerCheck c = isUnit ? checkUnit(t.db(), code, QDate(2024, 3, 5)) : checkMember(t.db(), code);
        QCOMPARE(c.outcome.ok, message.isEmpty());
        QCOMPARE(c.outcome.message, message);
    }
};

LUME_TEST_MAIN(PricingTest)
#include "test_pricing.moc"

// Hourly to whole-day conversion against a real database: the hourly rooms
// listed, the price checked, the stay and its time-billed lines converted
// with their amounts while ordered items keep theirs, all or nothing.
#include <QSqlQuery>

#include <stdexcept>

#include "desk/settlement/hourlyconversion.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::settlement;
using namespace lume::test;

namespace {

// An hourly stay in B301 (a standard room, listed at 288) charged 60, with a
// drink at 10 ordered; and a whole-day stay in B302.
struct Seeded {
    StayKeys hourly;
    QString item;
};
Seeded seed(const QSqlDatabase& db)
{
    StayOptions h;
    h.rooms = {StayRoom{.room = "B301", .chargeMode = "1", .listPrice = Money::fromFen(28800),
                        .price = Money::fromFen(6000)}};
    h.deposit = Money::fromFen(50000);
    Seeded s{registerStay(db, h), {}};
    StayOptions d;
    d.rooms = {StayRoom{.room = "B302", .price = Money::fromFen(28800)}};
    registerStay(db, d);
    s.item = addLines(db, s.hourly.stay(), {Line{.quantity = "2"}}).value(0);
    return s;
}

QString line(const QSqlDatabase& db, const QString& key)
{
    return scalar(db,
                  "select Xfxx_xmdj||','||Xfxx_dzbl||','||Xfxx_dzdj||','||Xfxx_xfsl||','||Xfxx_xfje||','||Xfxx_yfje||','||"
                  "Xfxx_jjfs "
                  "from xfxxkf where Xfxx_xh=:a1",
                  {key});
}

QString stay(const QSqlDatabase& db, const QString& key)
{
    return scalar(db, "select Ktdjxx_zdf||','||Ktdjxx_zdfmc from kfdjxx where ktdjxx_xh=:a1", {key});
}

} // namespace

class HourlyConversionTest : public QObject {
    Q_OBJECT
private slots:
    void listsAndShowsHourlyStays()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        const Seeded s = seed(t.db());
        QVERIFY(s.hourly.ok);
        const QList<HourlyStay> stays = hourlyStays(t.db());
        QCOMPARE(stays.size(), 1);
        QCOMPARE(stays.at(0).room, QStringLiteral("B301"));
        QCOMPARE(stays.at(0).stayKey, s.hourly.stay());
        QCOMPARE(stays.at(0).deposit.toString(), QStringLiteral("500.00"));
        QCOMPARE(stays.at(0).guest, QStringLiteral("张三"));
        QVERIFY(hourlyStayOfRoom(t.db(), "B301"));
        QVERIFY(!hourlyStayOfRoom(t.db(), "B302"));
        const std::optional<RoomTypeFacts> type = roomTypeOf(t.db(), "B301");
        QVERIFY(type);
        QCOMPARE(type->typeName, QStringLiteral("标准间"));
        QCOMPARE(type->listPrice.toString(), QStringLiteral("288.00"));
    }

    void convertsTimeLinesAndKeepsOrderedItems()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        const Seeded s = seed(t.db());
        const QString roomLine = s.hourly.openingLines.value(0);
        // a member's hourly charge: 75 at rate 0.8 for two hours
        QVERIFY(exec(t.db(), "update xfxxkf set Xfxx_xmdj=75,Xfxx_dzbl=0.8,Xfxx_dzdj=60,Xfxx_xfsl=2,Xfxx_xfje=120,"
                             "Xfxx_yfje=30 where Xfxx_xh=:a1",
                     {roomLine}));
        QCOMPARE(line(t.db(), roomLine), QStringLiteral("75.00,0.8000,60.00,2.000,120.00,30.00,1"));
        const QString item = line(t.db(), s.item);
        QCOMPARE(item, QStringLiteral("10.00,1.0000,10.00,2.000,20.00,0.00,0"));

        const auto session = lume::test::deskSession(t.db());
        QVERIFY(convertToWholeDay(*session, s.hourly.stay(), Money::fromFen(20000)).ok());
        // One sale at the whole-day price: amount = price × quantity, amount +
        // discount = list price × quantity.
        QCOMPARE(line(t.db(), roomLine), QStringLiteral("200.00,1.0000,200.00,2.000,400.00,0.00,2"));
        QCOMPARE(scalar(t.db(), "select Xfxx_xfje=Xfxx_dzdj*Xfxx_xfsl and Xfxx_xfje+Xfxx_yfje=Xfxx_xmdj*Xfxx_xfsl "
                                "and Xfxx_dzdj=Xfxx_xmdj*Xfxx_dzbl from xfxxkf where Xfxx_xh=:a1",
                         {roomLine}),
                 QStringLiteral("true"));
        QCOMPARE(line(t.db(), s.item), item);
        QCOMPARE(stay(t.db(), s.hourly.stay()), QStringLiteral("2,全天房"));
        // Converted once: no longer listed, and a second conversion is refused.
        QVERIFY(hourlyStays(t.db()).isEmpty());
        QCOMPARE(convertToWholeDay(*session, s.hourly.stay(), Money::fromFen(30000)).result, WriteOutcome::Refused);
        QCOMPARE(line(t.db(), roomLine), QStringLiteral("200.00,1.0000,200.00,2.000,400.00,0.00,2"));
    }

    void priceTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("price");   // empty: refused
        QTest::newRow("whole") << "200" << "200.00";
        QTest::newRow("with fen") << "199.5" << "199.50";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("two points") << "1.2.3" << "";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("zero") << "0.00" << "";
        QTest::newRow("below zero") << "-5" << "";
        QTest::newRow("beyond the fen") << "199.505" << "";
        QTest::newRow("beyond any bill") << "12345678901" << "";
        QTest::newRow("ten digits") << "1234567890.12" << "1234567890.12";
    }
    void priceTyped()
    {
        QFETCH(QString, text);
        QFETCH(QString, price);
        const std::optional<Money> got = wholeDayPrice(text);
        QCOMPARE(got ? got->toString() : QString(), price);
    }

    // All or nothing: a statement the database refuses (the lines), and an
    // exception after every statement succeeded.
    void failureChangesNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("lines refused") << true;
        QTest::newRow("thrown before the commit") << false;
    }
    void failureChangesNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(t.isValid());
        const Seeded s = seed(t.db());
        const QString roomLine = s.hourly.openingLines.value(0);
        if (refusedStatement)
            QVERIFY(exec(t.db(), QStringLiteral("alter table xfxxkf add constraint lume_refuse "
                                                "check (Xfxx_xh <> '%1' or Xfxx_jjfs <> '2')")
                                     .arg(roomLine)));
        const QString before = line(t.db(), roomLine);
        const auto session = lume::test::deskSession(t.db());
        const WriteOutcome out = convertToWholeDay(*session, s.hourly.stay(), Money::fromFen(20000), [refusedStatement] {
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        QCOMPARE(out.result, WriteOutcome::Failed);
        QCOMPARE(line(t.db(), roomLine), before);
        QCOMPARE(stay(t.db(), s.hourly.stay()), QStringLiteral("1,钟点房"));
        QCOMPARE(hourlyStays(t.db()).size(), 1);
    }

    // The conversion writes every time line of the stay; while a station
    // holds one, as the night audit or a settlement does, it takes them in
    // key order too.
    void aConversionTakesLinesInKeyOrder()
    {
        TestDatabase t;
        const Seeded s = seed(t.db());
        const QString roomLine = s.hourly.openingLines.value(0);
        // a second line charged by the hour
        QVERIFY(exec(t.db(), "update xfxxkf set Xfxx_jjfs='1' where Xfxx_xh=:a1", {s.item}));
        const auto session = lume::test::deskSession(t.db());
        WriteOutcome out;
        QCOMPARE(holdFirstThenTakeTheRest(t, "xfxxkf", "Xfxx_xh", {roomLine, s.item}, [&](QSqlDatabase other) {
                     session->db = other;
                     out = convertToWholeDay(*session, s.hourly.stay(), Money::fromFen(20000));
                 }),
                 QString());
        QVERIFY2(out.ok(), qPrintable(out.refusal));
        QCOMPARE(stay(t.db(), s.hourly.stay()), QStringLiteral("2,全天房"));
    }
};

LUME_TEST_MAIN(HourlyConversionTest)
#include "test_hourlyconversion.moc"

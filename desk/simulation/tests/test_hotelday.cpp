// The simulated day's books check: a small day balances, and a payment line
// changed after it is reported with its bill and the difference to the fen;
// the same in a branch of a chain, its members' money at the head office.
#include <QRegularExpression>
#include <QSqlQuery>

#include "desk/simulation/hotelday.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume::simulation;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

class HotelDayTest : public QObject {
    Q_OBJECT
private slots:
    void brokenPaymentLineNamesItsBill_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("difference");
        QTest::newRow("one fen more") << "0.01" << "0.01";
        QTest::newRow("ten yuan less") << "-10" << "-10.00";
    }
    void brokenPaymentLineNamesItsBill()
    {
        QFETCH(QString, change);
        QFETCH(QString, difference);
        // Two racing stations settle a handful of bills, each paid in cash
        // or otherwise by chance: a day that settled only in cash gives way
        // to the next seed.
        std::unique_ptr<TestDatabase> day;
        QString line;
        for (quint64 seed = 7; seed < 12 && line.isEmpty(); ++seed) {
            day = std::make_unique<TestDatabase>();
            QVERIFY(day->isValid());
            DayShape shape;
            shape.stations = 2;
            shape.rooms = 12;
            shape.operations = 120;
            shape.soloOperations = 10;
            shape.kills = 0;
            shape.seed = seed;
            shape.database = day->name();
            shape.program = qEnvironmentVariable("LUME_BIN_DIR") + QStringLiteral("/hotel_day");
            QCOMPARE(runDay(shape), 0);
            QCOMPARE(checkBooks(day->db(), {}, {}).filter(QStringLiteral("bill ")), QStringList());
            // A payment line of a settlement other than the cash counted (a
            // repayment's bill is checked apart, by what it repaid).
            QSqlQuery q(day->db());
            QVERIFY(q.exec(QStringLiteral("select zdfkmx_bh from zdfkmxkf join zdjlkf on zdjl_zdh=zdfkmx_zdh where "
                                          "zdjl_zdlx_E<>'gzhk' and zdfkmx_fkfs<>'现金' order by zdfkmx_bh limit 1")));
            if (q.next()) line = q.value(0).toString();
        }
        QVERIFY2(!line.isEmpty(), "five days settled nothing but in cash");
        const TestDatabase& t = *day;
        const QString bill = scalar(t.db(), "select zdjl_zdh from zdjlkf join zdfkmxkf on zdfkmx_zdh=zdjl_zdh "
                                            "where zdfkmx_bh=:a1", {line});
        QVERIFY(exec(t.db(), "update zdfkmxkf set zdfkmx_fkje=zdfkmx_fkje+cast(:a1 as numeric) where zdfkmx_bh=:a2",
                     {change, line}));
        const QStringList books = checkBooks(t.db(), {}, {});
        const QStringList found = books.filter(QStringLiteral("bill ") + bill + u':');
        QVERIFY2(found.size() == 1,
                 qPrintable(QStringLiteral("line %1 of bill %2 (%3; its lines %4) is not named once by the books: %5")
                                .arg(line, bill,
                                     scalar(t.db(), "select concat_ws('/',zdjl_zdlx_E,zdjl_xfje,zdjl_ssje,zdjl_bkzf,"
                                                    "zdjl_zlje,zdjl_qkje,zdjl_yjzd) from zdjlkf where zdjl_zdh=:a1",
                                            {bill}),
                                     scalar(t.db(), "select string_agg(concat_ws('/',zdfkmx_bh,zdfkmx_lx,zdfkmx_fkfs,"
                                                    "zdfkmx_fkje),', ') from zdfkmxkf where zdfkmx_zdh=:a1",
                                            {bill}),
                                     books.join(QStringLiteral("; ")))));
        QVERIFY2(found.first().endsWith(QStringLiteral("(difference %1)").arg(difference)), qPrintable(found.first()));
    }

    // A gap in a day's bill numbers is named by the count right after the
    // date, whether a branch of a chain follows it with its id or not; a
    // number given back on purpose is no gap.
    void numberGapsWithOrWithoutBranchSuffix_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("no suffix") << "";
        QTest::newRow("branch suffix") << "_DY01";
    }
    void numberGapsWithOrWithoutBranchSuffix()
    {
        QFETCH(QString, suffix);
        TestDatabase t;
        QVERIFY(t.isValid());
        for (const char* count : {"0001", "0003"})
            QVERIFY(lume::test::insertRow(t.db(), "zdjlkf",
                                          {{"zdjl_zdh", QStringLiteral("ZD20240305") + QLatin1String(count) + suffix},
                                           {"zdjl_zdlx_E", "pt"}}));
        const QString gap = QStringLiteral("number ZD202403050002 skipped: no ZD holds it and none was given back");
        QCOMPARE(checkBooks(t.db(), {}, {}).filter(QStringLiteral("number ")), QStringList{gap});
        QCOMPARE(checkBooks(t.db(), {QStringLiteral("ZD202403050002") + suffix}, {}).filter(QStringLiteral("number ")),
                 QStringList());
    }

    // A closed stay still holding a deposit is money no bill gives back: the
    // books name it, though the deposit lines match what stays hold.
    void closedStayHoldingADepositIsReported()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        lume::test::StayOptions o;
        o.deposit = lume::Money::fromFen(100000);
        o.open = false;
        const lume::test::StayKeys keys = lume::test::registerStay(t.db(), o);
        QVERIFY(keys.ok);
        QVERIFY(exec(t.db(), "update kfdjxx set Ktdjxx_yfk=1000"));
        const QStringList found = checkBooks(t.db(), {}, {}).filter(QStringLiteral("closed holding"));
        QCOMPARE(found, QStringList{QStringLiteral("stay %1 of room B301: closed holding a deposit of 1000.00")
                                        .arg(keys.stay())});
    }

    // The day's member money balances to the fen; a fen changed anywhere in
    // it is reported with the member, record or transfers it touches.
    void memberMoneyBalances()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        DayShape shape;
        shape.stations = 2;
        shape.rooms = 12;
        shape.operations = 160;
        shape.soloOperations = 10;
        shape.kills = 0;
        shape.seed = 11;
        shape.database = t.name();
        shape.program = qEnvironmentVariable("LUME_BIN_DIR") + QStringLiteral("/hotel_day");
        QCOMPARE(runDay(shape), 0);
        QVERIFY2(scalar(t.db(), "select count(*) from hycz").toInt() > 0, "the day took no top-up");
        QVERIFY2(scalar(t.db(), "select count(*) from hyzz").toInt() > 0, "the day made no transfer");
        QVERIFY2(scalar(t.db(), "select count(*) from hyckxf").toInt() > 0, "the day renewed no count card");
        // numbers the day gave back on purpose are runDay's to excuse; the member money has no such excuse
        const QRegularExpression memberMoney(QStringLiteral("^(member |会员充值 |次卡续费 |payment line |top-up |transfers)"));
        QCOMPARE(checkBooks(t.db(), {}, {}).filter(memberMoney), QStringList());

        const QString topUp = scalar(t.db(), "select hycz_id from hycz order by hycz_id limit 1");
        const struct {
            const char* change;
            QString reported;
        } breaks[] = {
            {"update hy set hy_kye=hy_kye+0.01 where hy_bh='M003'", QStringLiteral("member M003: ")},
            {"update zdfkmxkf set zdfkmx_fkje=zdfkmx_fkje-0.01 where zdfkmx_lx='会员充值' and zdfkmx_zdh="
             "(select min(hycz_id) from hycz)",
             QStringLiteral("会员充值 ") + topUp + u':'},
            {"delete from hyzz where ctid=(select min(ctid) from hyzz where hyzz_zzfsbj='zr')",
             QStringLiteral("transfers: ")},
            {"update hyjcmx set hyjcmx_total=hyjcmx_total+1 where hyjcmx_hybh='M005' and hyjcmx_xmbm='JX'",
             QStringLiteral("member M005: ")},
        };
        for (const auto& b : breaks) {
            QVERIFY(t.db().transaction());
            QVERIFY(exec(t.db(), QString::fromUtf8(b.change)));
            const QStringList found = checkBooks(t.db(), {}, {}).filter(b.reported);
            QVERIFY(t.db().rollback());
            QVERIFY2(!found.isEmpty(), b.change);
        }
    }

    // A branch of a chain whose head office is out of reach for a stretch of
    // the day: every member's money at the head office is what the branch's
    // operations make of it, to the fen, and a fen changed there, or a queue
    // row the head office applied under another key, is named.
    void chainDayBalancesAtTheHeadOffice()
    {
        TestDatabase t;
        TestDatabase office(QStringLiteral("office"));
        QVERIFY(t.isValid() && office.isValid());
        DayShape shape;
        shape.stations = 2;
        shape.rooms = 12;
        shape.operations = 120;
        shape.soloOperations = 10;
        shape.kills = 1;
        shape.seed = 2026;
        shape.database = t.name();
        shape.officeDatabase = office.name();
        shape.chain = true;
        shape.program = qEnvironmentVariable("LUME_BIN_DIR") + QStringLiteral("/hotel_day");
        QCOMPARE(runDay(shape), 0);
        QCOMPARE(scalar(t.db(), "select count(*) from VirtualActionkf"), QStringLiteral("0"));
        // the branch's member rows keep their start; the head office's moved
        QCOMPARE(scalar(t.db(), "select count(*) from hy where hy_jbbh='JM' and hy_kye<>5000"), QStringLiteral("0"));
        QSqlDatabase ho = office.db();
        ho.close();   // the head office's stretch out of reach cut this connection
        QVERIFY(ho.open());
        QVERIFY2(scalar(ho, "select count(*) from hy where hy_jbbh='JM' and hy_kye<>5000").toInt() > 0,
                 "no member's money moved at the head office");
        QVERIFY2(scalar(t.db(), "select count(*) from hyzz").toInt() == 0, "a branch of a chain made a transfer");
        QCOMPARE(checkBooks(t.db(), {}, {}).filter(QRegularExpression(QStringLiteral("^(member |queue row |upload queue)"))),
                 QStringList());

        const QString firstRow = scalar(ho, "select min(ca_id) from ChainApplied");
        QVERIFY2(firstRow.toLongLong() > 0, "the head office applied nothing");
        const struct {
            const char* change;
            const char* undo;
            QString reported;
        } breaks[] = {
            {"update hy set hy_kye=hy_kye+0.01 where hy_bh='M003'", "update hy set hy_kye=hy_kye-0.01 where hy_bh='M003'",
             QStringLiteral("member M003: head-office balance ")},
            {"update ChainApplied set ca_id=ca_id+1000000 where ca_id=(select min(ca_id) from ChainApplied)",
             "update ChainApplied set ca_id=ca_id-1000000 where ca_id>1000000",
             QStringLiteral("queue row %1 ").arg(firstRow)},
        };
        for (const auto& b : breaks) {
            QVERIFY(exec(ho, QString::fromUtf8(b.change)));
            const QStringList found = checkBooks(t.db(), {}, {}).filter(b.reported);
            QVERIFY(exec(ho, QString::fromUtf8(b.undo)));
            QVERIFY2(found.size() == 1, qPrintable(b.reported + found.join(u'|')));
            if (b.reported.startsWith(u"member"))
                QVERIFY2(found.first().endsWith(QStringLiteral("(difference 0.01)")), qPrintable(found.first()));
            else
                QVERIFY2(found.first().endsWith(QStringLiteral("never applied at the head office")),
                         qPrintable(found.first()));
        }
    }
};

LUME_TEST_MAIN(HotelDayTest)
#include "test_hotelday.moc"

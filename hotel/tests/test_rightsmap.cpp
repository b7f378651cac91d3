// The suite's rights map against the rights-group table it describes: every
// column, its length and the captions of its positions.
#include <QSqlQuery>

#include "foundation/auth/rights.h"
#include "hotel/rights/rightsmap.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::TestDatabase;

// Compares the rights map with the live table catalog, then reads it back through its lookup
// functions. One test needs a database and checks names and order; the others work on the map
// alone. Hand-written rows pin lengths and captions for a sample of columns, and a loop over the
// whole map checks that length, full string and granting agree for each column. Positions count
// from 1 throughout.
class TestRightsMap : public QObject {
    Q_OBJECT
private slots:
    // The map names the table's rights columns, in the table's order, and
    // nothing else.
    void everyColumnOfTheTable()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        QSqlQuery q(t.db());
        // The order by is needed because the lists are compared element by element and a catalog
        // query has no order of its own. The two excluded columns are the ones of the table that
        // carry no rights.
        QVERIFY(q.exec("select column_name from information_schema.columns where table_name='czqx' "
                       "and column_name not in ('czqx_bh','czqx_mc') order by ordinal_position"));
        QStringList table;
        while (q.next()) table << q.value(0).toString();
        QStringList map;
        // The catalog gives unquoted names in lower case, so the map's names are lowered to keep
        // its spelling out of the comparison.
        for (const RightsColumn& c : rightsMap()) map << c.column.toLower();
        QCOMPARE(map, table);
        // The lists are equal by now, so this pins the count itself: a column added to both table
        // and map still fails here until the number is raised.
        QCOMPARE(map.size(), 49 + 1);
    }

    // What a login loads is part of the map.
    void loginColumnsAreMapped()
    {
        for (const QString& column : rightsColumns()) QVERIFY2(rightsColumn(column), qPrintable(column));
    }

    void lengthsAndCaptions_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("positionCaption");
        QTest::newRow("module string") << "czqx_fun" << 7 << "模块" << 3 << "客房管理";
        QTest::newRow("room operations") << "kf_ctcz" << 8 << "房间操作" << 8 << "钟点转全天";
        QTest::newRow("room cashier") << "kf_skcz" << 11 << "收款操作" << 11 << "打开钱箱";
        QTest::newRow("room accounts") << "kf_zwgl" << 8 << "账务管理" << 8 << "反结账";
        // Asks for position 9 of 24, in the middle, where a caption inserted or dropped earlier in
        // the list would show as a shift.
        QTest::newRow("room queries") << "kf_yycx" << 24 << "营业查询" << 9 << "收/退款明细";
        QTest::newRow("room members") << "kf_hygl" << 12 << "会员管理" << 12 << "会员换卡查询";
        QTest::newRow("room bookings") << "kf_ydgl" << 13 << "预定管理" << 13 << "删除黑名单";
        QTest::newRow("catering tables") << "cy_ctcz" << 7 << "餐台操作" << 3 << "调换餐台";
        QTest::newRow("recreation tags") << "xy_ctcz" << 7 << "手牌操作" << 3 << "调换手牌";
        QTest::newRow("recreation orders") << "xy_xfcz" << 7 << "消费操作" << 7 << "临时项";
        QTest::newRow("catering accounts") << "cy_zwgl" << 6 << "账务管理" << 6 << "反结账";
        QTest::newRow("catering queries") << "cy_yycx" << 20 << "营业查询" << 20 << "综合营业统计";
        QTest::newRow("recreation self-service") << "xy_cphc" << 1 << "自助刷卡" << 1 << "自助刷卡";
        QTest::newRow("recreation technicians") << "XY_GQGL" << 1 << "技师管理" << 1 << "技师管理";
        QTest::newRow("recreation cashier") << "xy_skcz" << 12 << "收款操作" << 12 << "打开钱箱";
        QTest::newRow("inventory settings") << "kc_xtsz" << 6 << "系统设置" << 6 << "其它设置";
        QTest::newRow("personnel statistics") << "rs_tjcx" << 2 << "统计查询" << 2 << "员工工资统计";
        QTest::newRow("point of sale") << "pos_qx" << 5 << "POS销售" << 5 << "选择导购";
        QTest::newRow("basic settings") << "xtsz_jcsz" << 16 << "基础设置" << 16 << "操作员设置";
        QTest::newRow("room settings") << "xtsz_kfsz" << 6 << "客房设置" << 1 << "班次设置";
    }
    void lengthsAndCaptions()
    {
        QFETCH(QString, column);
        QFETCH(int, length);
        QFETCH(QString, caption);
        QFETCH(int, position);
        QFETCH(QString, positionCaption);
        const RightsColumn* c = rightsColumn(column);
        // Leaves the test when the column is unknown, before the pointer is used below.
        QVERIFY(c);
        QCOMPARE(c->length(), length);
        QCOMPARE(c->caption, caption);
        QCOMPARE(rightCaption(column, position), positionCaption);
        // 0 and length + 1 are the nearest positions outside the range. For czqx_fun, with 7
        // positions, 0 and 8 both give an empty caption.
        QCOMPARE(rightCaption(column, 0), QString());
        QCOMPARE(rightCaption(column, length + 1), QString());
        // A full string has one character a position, '2' for granted and '1' for not granted:
        // kf_ctcz gives eight of either.
        QCOMPARE(fullRights(column), QString(length, u'2'));
        QCOMPARE(fullRights(column, false), QString(length, u'1'));
    }

    // A full string grants each of its positions and nothing beyond; a
    // column the suite does not have gives nothing.
    void fullStringsGrantTheirPositionsOnly()
    {
        for (const RightsColumn& c : rightsMap()) {
            const QString all = fullRights(c.column);
            for (int p = 1; p <= c.length(); ++p) QVERIFY(rightGranted(all, p));
            QVERIFY(!rightGranted(all, c.length() + 1));
            QVERIFY(!rightGranted(fullRights(c.column, false), 1));
            // An empty caption is the answer for a position that does not exist, so a real
            // position without one could not be told from it.
            QVERIFY2(!c.positions.contains(QString()), qPrintable(c.column));
        }
        QCOMPARE(rightsColumn("kf_nothing"), nullptr);
        QCOMPARE(fullRights("kf_nothing"), QString());
        QCOMPARE(rightCaption("kf_nothing", 1), QString());
    }
};

LUME_TEST_MAIN(TestRightsMap)
#include "test_rightsmap.moc"

// The departments' descriptors against the schema and the rights map: every
// table a department names exists, and its rights columns and module
// position are the map's.
#include <QSqlQuery>

#include "hotel/rights/rightsmap.h"
#include "hotel/venue/venue.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::scalar;
using lume::test::TestDatabase;

// Takes each department's descriptor and checks it against three things: the lookup by code, the
// database catalog and the rights map. A descriptor holds table names and a module position as
// plain data, so a wrong name would otherwise show only when a query runs. The metatype
// declaration lets the department be a data column.
Q_DECLARE_METATYPE(lume::Department)

class TestVenue : public QObject {
    Q_OBJECT
private slots:
    void department_data()
    {
        QTest::addColumn<Department>("department");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("module");
        QTest::newRow("guest rooms") << Department::Rooms << "kf" << "kfxtsz" << "客房管理";
        QTest::newRow("dining") << Department::Dining << "cy" << "cyxtsz" << "餐饮管理";
        QTest::newRow("recreation") << Department::Recreation << "xy" << "xyxtsz" << "康乐管理";
    }
    void department()
    {
        QFETCH(Department, department);
        QFETCH(QString, code);
        QFETCH(QString, options);
        QFETCH(QString, module);
        const Venue& v = venue(department);
        QCOMPARE(v.department, department);
        QCOMPARE(v.code, code);
        QCOMPARE(v.optionsTable, options);
        // Compares addresses: the lookup must return the very descriptor venue() refers to, not an
        // equal copy. Upper case and surrounding blanks in the code make no difference.
        QCOMPARE(venueByCode(code.toUpper()), &v);
        QCOMPARE(venueByCode(" " + code + " "), &v);

        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        // The name is lowered in the query because the catalog holds unquoted names in lower case.
        for (const QString& table : {v.optionsTable, v.terminalTable, v.outletTable, v.devicesTable})
            QVERIFY2(scalar(t.db(), "select count(*) from information_schema.tables where table_name=lower(:a1)", {table})
                         == "1",
                     qPrintable(table));

        // The position counts from 1 in the module column, whose caption there must be the
        // department's name.
        QCOMPARE(rightCaption(kModuleColumn, v.modulePosition), module);
        int columns = 0;
        // The prefix comparison minds upper and lower case, so a column spelled differently from
        // the prefix is not counted.
        for (const RightsColumn& c : rightsMap()) columns += c.column.startsWith(v.rightsPrefix) ? 1 : 0;
        QCOMPARE(columns, 12);
    }

    void unknownCode()
    {
        // "kc" begins a column of the rights map, kc_xtsz, but is no department, so the lookup
        // gives null and callers have to check for it.
        QCOMPARE(venueByCode("kc"), nullptr);
        QCOMPARE(venueByCode(""), nullptr);
        QCOMPARE(venue(Department::Rooms).program, QString("客房前台"));
    }
};

LUME_TEST_MAIN(TestVenue)
#include "test_venue.moc"

// The rows a new suite database starts with: defaults, receipt layouts and
// the demonstration hotel, checked in the database the creation code built.
#include <QSqlError>
#include <QSqlQuery>

#include "hotel/rights/rightsmap.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using lume::test::TestDatabase;

namespace {

// Stands in the maps of rowValues for an SQL null, so a null column compares as "col=<null>" and
// cannot pass for an empty text, which compares as "col=".
const QString kNull = QStringLiteral("<null>");

// Every column of the one row of `table` matching `where`, as the server
// writes it as text (numeric(18,2) 288 is "288.00"), keyed by lower-case name.
QMap<QString, QString> rowValues(const QSqlDatabase& db, const QString& table, const QString& where, QString* error)
{
    // On a failure the map goes back empty and the reason is in *error. On success *error is not
    // touched, so the caller has to pass in an empty string and test that, not the map.
    QMap<QString, QString> values;
    QSqlQuery q(db);
    // Table names and conditions cannot be bound as values, so both are pasted into the text. The
    // two-argument arg() fills both places in one pass, so a percent sign in `where` is not
    // expanded again.
    if (!q.exec(QStringLiteral("select count(*) from %1 t where %2").arg(table, where)) || !q.next()) {
        *error = q.lastError().text();
        return values;
    }
    // Two matching rows would have the same column names as keys, and the later one would silently
    // overwrite the earlier in the map. Insisting on one row also makes a missing seed fail here,
    // with "0 rows match".
    if (q.value(0).toInt() != 1) {
        *error = QStringLiteral("%1 rows match").arg(q.value(0).toInt());
        return values;
    }
    // The row is turned into JSON and unfolded into one (name, text) pair per column, so no column
    // list is needed here. Booleans come out as "true" and "false", the spelling the expectations
    // use, and a JSON null arrives as an SQL null.
    if (!q.exec(QStringLiteral("select e.key, e.value from %1 t cross join lateral jsonb_each_text(to_jsonb(t)) e "
                               "where %2")
                    .arg(table, where))) {
        *error = q.lastError().text();
        return values;
    }
    while (q.next()) values.insert(q.value(0).toString(), q.value(1).isNull() ? kNull : q.value(1).toString());
    return values;
}

// First column of each result row, in the order the query gives. A null is read as an empty
// string.
QStringList column(const QSqlDatabase& db, const QString& sql)
{
    QStringList out;
    QSqlQuery q(db);
    // The server's message becomes the list's one element, so the caller's comparison fails and
    // prints it without a separate error path.
    if (!q.exec(sql)) return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) out << q.value(0).toString();
    return out;
}

// First value of the first row as an integer, or -1 when the query fails or gives no row. The
// callers ask for counts, which are not negative, so -1 cannot match an expected value.
int scalar(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toInt();
}

// Each name is padded with spaces to ten characters, "58  mm" with two and "100 mm" with one. The
// padding is part of the key, so a condition on these names must spell it exactly. The order is by
// paper size and is paired by index with the widths in receiptLinesFillTheirWidth_data.
const QStringList kLayouts = {QStringLiteral("58  mm小票样式"), QStringLiteral("76  mm小票样式"),
                              QStringLiteral("80  mm小票样式"), QStringLiteral("100 mm小票样式"),
                              QStringLiteral("120 mm小票样式")};

} // namespace

// Qt Test finds the checks by their slot names: a slot ending in _data fills a table, and the slot
// of the same name without the ending runs once for each row of it. Renaming one of such a pair
// without the other leaves QFETCH with no data. No check depends on what another did, so each can
// be run alone.
class TestSeeds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void rowCounts_data();
    void rowCounts();
    void spotRows_data();
    void spotRows();
    void administratorRights();
    void paymentMethodsInListOrder();
    void dataVersionDated();
    void receiptLinesFillTheirWidth_data();
    void receiptLinesFillTheirWidth();
    void layoutNamesShared();
    void roomBoardOfFirstPoint();
    void menuLinesCarryItemPrices();
    void productionPlanCopiesNames();

private:
    // Owned by the test object from initTestCase to cleanupTestCase. The checks use it without
    // testing for null, which holds because Qt Test runs none of them once initTestCase has
    // failed.
    std::unique_ptr<TestDatabase> m_db;
};

// The checks only read, so one database serves them all.
void TestSeeds::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    // A failure here ends the run with the database's own message, before any check would report a
    // misleading count of -1.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

// Qt Test calls this after a failed initTestCase as well; resetting a pointer that is already null
// does nothing.
void TestSeeds::cleanupTestCase() { m_db.reset(); }

void TestSeeds::rowCounts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    // The counts are exact, so a seed row added or removed must be changed here too. Some tie in
    // with later checks: zdstyle has 5 layouts of 19 fields, 95; ctxxkf has rooms B300 to B328 and
    // S500 to S528, 29 + 29 = 58; cpxxmx has menus of 15 and 7 lines, 22.
    const QList<QPair<const char*, int>> counts = {
        // default rows
        {"dataver", 1}, {"bm", 1}, {"yyd", 1}, {"yydxy", 1}, {"yydkf", 1}, {"ck", 1}, {"fkfs", 6}, {"cdxx", 4},
        {"bcxxxy", 1}, {"bcxxkf", 1}, {"cphc", 1}, {"czqx", 1}, {"czy", 1}, {"cardtype", 1}, {"account", 1},
        {"xfxxtm", 1}, {"qtxpsz", 5}, {"hcccdyys", 5},
        // both menus: one default, one of the demonstration
        {"cpxx", 2},
        // receipt layouts
        {"zdstyle", 95},
        // demonstration rows
        {"ctqy", 2}, {"ctqykf", 2}, {"ctqyxy", 2}, {"yydqy", 2}, {"yydqykf", 2}, {"yydqyxy", 2}, {"qtjf", 2},
        {"ctlx", 2}, {"ctlxkf", 2}, {"ctlxxy", 2}, {"ctxx", 32}, {"ctxxkf", 58}, {"ctxxxy", 100}, {"cpdl", 3},
        {"cpxl", 8}, {"cpzl", 16}, {"cpxxmx", 22}, {"cpfa", 1}, {"cpfamx", 8}, {"tcfa", 1}, {"jjdw", 6},
    };
    // The table name is also the tag of the test row, so a failure names the table and one table
    // can be run by itself.
    for (const auto& [table, rows] : counts) QTest::newRow(table) << QString::fromLatin1(table) << rows;
}

void TestSeeds::rowCounts()
{
    QFETCH(QString, table);
    QFETCH(int, rows);
    // A table that does not exist makes the query fail, and shows up as -1 against the expected
    // count.
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select count(*) from ") + table), rows);
}

// Each test row names a table, a condition that must match exactly one row, and the columns to
// compare. The lists are selective: a column that is not listed is not checked.
void TestSeeds::spotRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("expected");   // "column=value", value as the server prints it

    QTest::newRow("department") << "bm" << "bm_bh = '1001'"
                                << QStringList{"bm_mc=部门一", "bm_sm=此部门为系统默认"};
    // Three tables hold the same row under the same column names, so one expectation is run
    // against each and tagged with the table's name.
    for (const char* t : {"yyd", "yydxy", "yydkf"})
        QTest::newRow(t) << t << "yyd_bh = '1001'"
                         << QStringList{"yyd_mc=营业一点", "yyd_bmbh=1001", "yyd_cpbh=1001", "yyd_sm=此营业点为系统默认"};
    QTest::newRow("warehouse") << "ck" << "ck_bh = '1001'"
                               << QStringList{"ck_mc=总仓库", "ck_bz=此仓库为系统默认", "ck_mr=Y"};
    // fkfs_sx is the place in the list that paymentMethodsInListOrder sorts by. The four methods
    // spot-checked here hold places 1, 3, 4 and 6; places 2 and 5 are covered there by name.
    QTest::newRow("cash") << "fkfs" << "fkfs_bh = 'xj'" << QStringList{"fkfs_mc=现金", "fkfs_sx=1", "fkfs_mr=1"};
    QTest::newRow("voucher") << "fkfs" << "fkfs_bh = 'djq'" << QStringList{"fkfs_mc=代金券", "fkfs_sx=4", "fkfs_mr=0"};
    QTest::newRow("bank card") << "fkfs" << "fkfs_bh = 'yhk'" << QStringList{"fkfs_mc=银行卡", "fkfs_sx=3", "fkfs_mr=0"};
    QTest::newRow("waived") << "fkfs" << "fkfs_bh = 'mdje'" << QStringList{"fkfs_mc=免单金额", "fkfs_sx=6", "fkfs_mr=0"};
    QTest::newRow("breakfast") << "cdxx" << "cdxx_bh = '100'"
                               << QStringList{"cdxx_mc=早餐", "cdxx_begin=05:00", "cdxx_bz=早餐 05:00"};
    QTest::newRow("late supper") << "cdxx" << "cdxx_bh = '103'"
                                 << QStringList{"cdxx_mc=夜宵", "cdxx_begin=23:00", "cdxx_bz=夜宵 23:00"};
    for (const char* t : {"bcxxxy", "bcxxkf"})
        QTest::newRow(t) << t << "cdxx_bh = '100'"
                         << QStringList{"cdxx_mc=全班", "cdxx_begin=00:01", "cdxx_bz=全班 00:01"};
    QTest::newRow("menu") << "cpxx" << "cpxx_bh = '1001'"
                          << QStringList{"cpxx_mc=菜单", "cpxx_dzfa=无", "cpxx_bz=此菜单为系统默认"};
    QTest::newRow("hotel menu") << "cpxx" << "cpxx_bh = '1002'" << QStringList{"cpxx_mc=酒店菜单", "cpxx_dzfa=无"};
    QTest::newRow("kitchen") << "cphc" << "cphc_bh = '1001'"
                             << QStringList{"cphc_mc=出品一部", "cphc_bz=此出品部为系统默认"};
    // czy_qx points to the rights group 1001, the czqx row whose contents administratorRights
    // checks.
    QTest::newRow("administrator") << "czy" << "czy_bh = '888'"
                                   << QStringList{"czy_mc=管理员", "czy_mm=", "czy_qx=1001", "czy_zt=Y",
                                                  "czy_ztm=可用", "czy_qd=1000000.00", "czy_dz=0.0000"};
    QTest::newRow("identity card") << "cardtype" << "cardtype_bh = '1001'"
                                   << QStringList{"cardtype_mc=身份证", "cardtype_bz=0", "cardtype_mr=Y"};
    // The condition "true" matches the whole table, so this row and the next two also require that
    // their table holds a single row.
    QTest::newRow("account set") << "account" << "true"
                                 << QStringList{"account_mc=OSkfdata", "account_zt=Y", "account_date=2010-01-01"};
    QTest::newRow("line counter") << "xfxxtm" << "true" << QStringList{"xfxxtm_xh=100000"};
    QTest::newRow("data version") << "dataver" << "true" << QStringList{"dataver_dataver=5.8"};

    // The column widths add up to the line length: lenxmmc 14 + lenzhdj 6 + lenxfsl 6 + lenhhje 6
    // = 32 = xplen. A column switched off with N has width 0, so changing one width means taking
    // the difference from another.
    QTest::newRow("receipt settings 58") << "qtxpsz" << "xpmc = '58'"
        << QStringList{"xplen=32", "qyxplx=Y", "qyjzdh=Y", "qyctmc=Y", "qyfws=N", "qyjdrs=N", "qyxmmc=Y",
                       "lenxmmc=14", "qyxmdj=N", "lenxmdj=0", "qyzhdj=Y", "lenzhdj=6", "qyzk=N", "lenzk=0",
                       "qyxfsl=Y", "lenxfsl=6", "qyjjdw=N", "lenjjdw=0", "qyhhje=Y", "lenhhje=6", "qyyhje=N",
                       "lenyhje=0", "qyje=N", "lenje=0", "qyqssj=N", "qyjssj=N", "qybm=N", "qyuser=Y",
                       "qyqianz=N", "ynnz=1"};
    // The unit column is on here, and the sum still closes: 14 + 8 + 6 + 4 + 8 = 40.
    QTest::newRow("receipt settings 80") << "qtxpsz" << "xpmc = '80'"
        << QStringList{"xplen=40", "qyxplx=Y", "qyjzdh=Y", "qyctmc=Y", "qyfws=N", "qyjdrs=N", "qyxmmc=Y",
                       "lenxmmc=14", "qyxmdj=N", "lenxmdj=0", "qyzhdj=Y", "lenzhdj=8", "qyzk=N", "lenzk=0",
                       "qyxfsl=Y", "lenxfsl=6", "qyjjdw=Y", "lenjjdw=4", "qyhhje=Y", "lenhhje=8", "qyyhje=N",
                       "lenyhje=0", "qyje=N", "lenje=0", "qyqssj=N", "qyjssj=N", "qybm=N", "qyuser=Y",
                       "qyqianz=N", "ynnz=1"};
    // Only the columns that carry the width are listed: 22 + 10 + 8 + 6 + 12 = 58.
    QTest::newRow("receipt settings 120") << "qtxpsz" << "xpmc = '120'"
        << QStringList{"xplen=58", "lenxmmc=22", "lenzhdj=10", "lenxfsl=8", "qyjjdw=Y", "lenjjdw=6", "lenhhje=12"};

    // The same sum rule holds for the kitchen layouts: hcccdyysxmkd 22 + hcccdyysxfslkd 6 +
    // hcccdyysdwkd 4 = 32 = hcccdyyshzfs. A flag of Y does not imply a width, as hcccdyyskhyq is Y
    // with width 0.
    QTest::newRow("kitchen layout 58") << "hcccdyys" << "hcccdyysysmc = '58  mm小票样式'"
        << QStringList{"hcccdyyshzfs=32", "hcccdyysdjlx=Y", "hcccdyysxh=Y", "hcccdyyszth=Y", "hcccdyysrs=Y",
                       "hcccdyyssj=Y", "hcccdyysczy=Y", "hcccdyysxmmc=Y", "hcccdyysxmkd=22", "hcccdyysdj=N",
                       "hcccdyysdjkd=0", "hcccdyyszhdj=N", "hcccdyyszhdjkd=0", "hcccdyysxfsl=Y",
                       "hcccdyysxfslkd=6", "hcccdyysje=N", "hcccdyysjekd=0", "hcccdyyshhje=N",
                       "hcccdyyshhjekd=0", "hcccdyyskhyq=Y", "hcccdyyskhyqkd=0", "hcccdyysxtnz=Y",
                       "hcccdyysmxbt=Y", "hcccdyysdw=Y", "hcccdyysdwkd=4"};
    // Here 42 + 8 + 8 = 58.
    QTest::newRow("kitchen layout 120") << "hcccdyys" << "hcccdyysysmc = '120 mm小票样式'"
        << QStringList{"hcccdyyshzfs=58", "hcccdyysxmkd=42", "hcccdyysxfslkd=8", "hcccdyysdwkd=8",
                       "hcccdyysdj=N", "hcccdyyskhyq=Y", "hcccdyysxtnz=Y"};

    // In zdstyle a field has a block (wz), a line in it (hang), a place (sx) and a width in
    // characters (nrcd). The line widths are this table's own: the 80 mm layout has 42 here but 40
    // in qtxpsz, and the 120 mm one 60 against 58, so the two must not be brought into line with
    // each other.
    QTest::newRow("receipt 58 guests") << "zdstyle" << "zdstyle_ycmc = '58  mm小票样式' and zdstyle_nr = 'rs'"
        << QStringList{"zdstyle_width=32", "zdstyle_wz=1", "zdstyle_show=true", "zdstyle_nrcd=12",
                       "zdstyle_hang=3", "zdstyle_sx=5"};
    QTest::newRow("receipt 58 signature") << "zdstyle" << "zdstyle_ycmc = '58  mm小票样式' and zdstyle_nr = 'qianzi'"
        << QStringList{"zdstyle_width=32", "zdstyle_wz=3", "zdstyle_show=false", "zdstyle_nrcd=1",
                       "zdstyle_hang=1", "zdstyle_sx=1"};
    QTest::newRow("receipt 76 arrival") << "zdstyle" << "zdstyle_ycmc = '76  mm小票样式' and zdstyle_nr = 'begintime'"
        << QStringList{"zdstyle_width=40", "zdstyle_wz=1", "zdstyle_show=false", "zdstyle_nrcd=0",
                       "zdstyle_hang=5", "zdstyle_sx=6"};
    QTest::newRow("receipt 80 cashier") << "zdstyle" << "zdstyle_ycmc = '80  mm小票样式' and zdstyle_nr = 'syy'"
        << QStringList{"zdstyle_width=42", "zdstyle_wz=1", "zdstyle_show=true", "zdstyle_nrcd=20",
                       "zdstyle_hang=4", "zdstyle_sx=9"};
    QTest::newRow("receipt 100 unit") << "zdstyle" << "zdstyle_ycmc = '100 mm小票样式' and zdstyle_nr = 'dw'"
        << QStringList{"zdstyle_width=50", "zdstyle_wz=2", "zdstyle_show=true", "zdstyle_nrcd=4",
                       "zdstyle_hang=0", "zdstyle_sx=6"};
    QTest::newRow("receipt 120 amount") << "zdstyle" << "zdstyle_ycmc = '120 mm小票样式' and zdstyle_nr = 'je'"
        << QStringList{"zdstyle_width=60", "zdstyle_wz=2", "zdstyle_show=true", "zdstyle_nrcd=8",
                       "zdstyle_hang=0", "zdstyle_sx=7"};

    for (const char* t : {"ctqy", "ctqykf", "ctqyxy"})
        QTest::newRow(t) << t << "ctqy_bh = '12'" << QStringList{"ctqy_mc=二楼"};
    // With an empty list no column is compared; the check is that exactly one row links point 1001
    // to area 11.
    for (const char* t : {"yydqy", "yydqykf", "yydqyxy"})
        QTest::newRow(t) << t << "yydqy_yydbh = '1001' and yydqy_qybh = '11'" << QStringList{};

    QTest::newRow("standard plan") << "qtjf" << "qtjf_bh = 'JF1001'"
        << QStringList{"qtjf_mc=标准间计费", "qtjf_sj1=06:00:00", "qtjf_sj2=12:30:00", "qtjf_sj4=18:30:00",
                       "qtjf_halfhour=1", "qtjf_je5=20.00", "qtjf_fz5=30", "qtjf_dayhalf=Y", "qtjf_bz=无",
                       "qtjf_ksjf=10"};
    // Of the columns listed, this plan differs from JF1001 in its name, in qtjf_halfhour (0, not
    // 1) and in qtjf_je5 (0.00, not 20.00).
    QTest::newRow("triple plan") << "qtjf" << "qtjf_bh = 'JF1002'"
        << QStringList{"qtjf_mc=三人间计费", "qtjf_sj1=06:00:00", "qtjf_sj2=12:30:00", "qtjf_sj4=18:30:00",
                       "qtjf_halfhour=0", "qtjf_je5=0.00", "qtjf_fz5=30", "qtjf_dayhalf=Y", "qtjf_bz=无",
                       "qtjf_ksjf=10"};

    // Shared by all six types below, in three tables. Once one type needs another value for a
    // column, that column has to move out of here into each type's own list.
    const QStringList typeCommon = {"ctlx_zdxf=0.00", "ctlx_zdxffs=每桌", "ctlx_zdxfbj=Z", "ctlx_fwffs=无",
                                    "ctlx_zdjd=按桌", "ctlx_zdjdfs=Z", "ctlx_zdjdbj=Y", "ctlx_yhfa=无"};
    QTest::newRow("hall tables") << "ctlx" << "ctlx_bh = '1'"
                                 << typeCommon + QStringList{"ctlx_mc=大厅散台", "ctlx_cp=1001", "ctlx_rs=10"};
    QTest::newRow("private rooms") << "ctlx" << "ctlx_bh = '2'"
                                   << typeCommon + QStringList{"ctlx_mc=楼上雅间", "ctlx_cp=1001", "ctlx_rs=10"};
    // The codes refer to other seeds: ctlx_cp 1002 is the hotel menu, where the hall and bath
    // types use menu 1001, and ctlx_qtjf JF1001 is the standard plan above. The two prices of
    // 288.00 come back in roomBoardOfFirstPoint.
    QTest::newRow("standard room") << "ctlxkf" << "ctlx_bh = '1'"
        << typeCommon + QStringList{"ctlx_mc=标准间", "ctlx_cp=1002", "ctlx_rs=2", "ctlx_fj=288.00",
                                    "ctlx_yj=288.00", "ctlx_zdf=不允许", "ctlx_qtjf=JF1001", "ctlx_zdjf=无"};
    QTest::newRow("triple room") << "ctlxkf" << "ctlx_bh = '2'"
        << typeCommon + QStringList{"ctlx_mc=三人间", "ctlx_cp=1002", "ctlx_rs=3", "ctlx_fj=288.00",
                                    "ctlx_yj=288.00", "ctlx_zdf=不允许", "ctlx_qtjf=JF1002", "ctlx_zdjf=无"};
    // One guest per hand tag.
    QTest::newRow("bath hall") << "ctlxxy" << "ctlx_bh = '1'"
                               << typeCommon + QStringList{"ctlx_mc=大厅", "ctlx_cp=1001", "ctlx_rs=1"};
    QTest::newRow("bath room") << "ctlxxy" << "ctlx_bh = '2'"
                               << typeCommon + QStringList{"ctlx_mc=房间", "ctlx_cp=1001", "ctlx_rs=1"};

    QTest::newRow("first hall table") << "ctxx" << "ctxx_bh = '110'"
        << QStringList{"ctxx_mc=D110", "ctxx_lx=1", "ctxx_qy=11", "ctxx_zt=1"};
    QTest::newRow("last hall table") << "ctxx" << "ctxx_bh = '130'"
        << QStringList{"ctxx_mc=D130", "ctxx_lx=1", "ctxx_qy=11", "ctxx_zt=1"};
    QTest::newRow("last private room") << "ctxx" << "ctxx_bh = '220'"
        << QStringList{"ctxx_mc=Y220", "ctxx_lx=2", "ctxx_qy=12", "ctxx_zt=1"};
    // B300 and S528 are the first and last rooms of the list that roomBoardOfFirstPoint builds.
    QTest::newRow("room B300") << "ctxxkf" << "ctxx_bh = 'B300'"
        << QStringList{"ctxx_mc=B300", "ctxx_lx=1", "ctxx_qy=11", "ctxx_zt=1"};
    QTest::newRow("room S528") << "ctxxkf" << "ctxx_bh = 'S528'"
        << QStringList{"ctxx_mc=S528", "ctxx_lx=2", "ctxx_qy=12", "ctxx_zt=1"};
    // The name carries the code without its first digit: 11001 is SP1001, and 22050 below is
    // BJ2050.
    QTest::newRow("hand tag 11001") << "ctxxxy" << "ctxx_bh = '11001'"
        << QStringList{"ctxx_mc=SP1001", "ctxx_lx=1", "ctxx_qy=11", "ctxx_zt=1"};
    QTest::newRow("hand tag 22050") << "ctxxxy" << "ctxx_bh = '22050'"
        << QStringList{"ctxx_mc=BJ2050", "ctxx_lx=2", "ctxx_qy=12", "ctxx_zt=1"};

    QTest::newRow("major category") << "cpdl" << "cpdl_bh = '11'" << QStringList{"cpdl_mc=东北菜"};
    QTest::newRow("minor category") << "cpxl" << "cpxl_bh = '113'" << QStringList{"cpxl_mc=一次性用品", "cpxl_dl=12"};
    QTest::newRow("services") << "cpxl" << "cpxl_bh = '118'" << QStringList{"cpxl_mc=服务类", "cpxl_dl=12"};

    // cpzl_jffa is expected to hold one space, not an empty text, so the blank after its equals
    // sign must stay. The comparison is by text, so the decimals count too: cpzl_bzsl is "0.000".
    const QStringList itemCommon = {"cpzl_mc1=", "cpzl_mc2=", "cpzl_tm=", "cpzl_jjfs=0", "cpzl_jffa= ",
                                    "cpzl_sc=0", "cpzl_bzsl=0.000", "cpzl_tcbj=N", "cpzl_sjcp=N", "cpzl_zdxfn=N",
                                    "cpzl_jfn=N", "cpzl_cz=N", "cpzl_gqzt=N", "cpzl_tzgy=N", "cpzl_cfbj=N",
                                    "cpzl_yclbj=N", "cpzl_jsts=0"};
    QTest::newRow("shrimp") << "cpzl" << "cpzl_bm = '1001'"
        << itemCommon + QStringList{"cpzl_bh=1", "cpzl_mc=香辣脆皮虾", "cpzl_jp=XLCPX", "cpzl_lx=101",
                                    "cpzl_jjdw=份", "cpzl_dwjg=38.00", "cpzl_hyjg=36.00", "cpzl_cb=16.00"};
    QTest::newRow("tofu") << "cpzl" << "cpzl_bm = '1003'"
        << itemCommon + QStringList{"cpzl_bh=3", "cpzl_mc=剁椒皮蛋豆腐", "cpzl_jp=DJPDDF", "cpzl_lx=102",
                                    "cpzl_jjdw=盘", "cpzl_dwjg=18.00", "cpzl_hyjg=16.00", "cpzl_cb=8.00"};
    QTest::newRow("beef") << "cpzl" << "cpzl_bm = '1008'"
        << itemCommon + QStringList{"cpzl_bh=8", "cpzl_mc=五香酱牛肉", "cpzl_jp=WXJNR", "cpzl_lx=112",
                                    "cpzl_jjdw=盘", "cpzl_dwjg=36.00", "cpzl_hyjg=35.00", "cpzl_cb=26.00"};
    QTest::newRow("goods item") << "cpzl" << "cpzl_bm = '1011'"
        << itemCommon + QStringList{"cpzl_bh=11", "cpzl_lx=116", "cpzl_jjdw=份", "cpzl_dwjg=10.00",
                                    "cpzl_hyjg=10.00", "cpzl_cb=0.00"};
    QTest::newRow("bottled drink") << "cpzl" << "cpzl_bm = '1012'"
        << itemCommon + QStringList{"cpzl_bh=12", "cpzl_lx=115", "cpzl_jjdw=瓶", "cpzl_dwjg=5.00",
                                    "cpzl_hyjg=5.00", "cpzl_cb=0.00"};
    // From here the two numbers of an item part ways: cpzl_bm 1015 has cpzl_bh 14, where 1012
    // still has 12. Look items up by cpzl_bm, as the menu lines do.
    QTest::newRow("ironing") << "cpzl" << "cpzl_bm = '1015'"
        << itemCommon + QStringList{"cpzl_bh=14", "cpzl_mc=熨衣服", "cpzl_jp=YYF", "cpzl_lx=118", "cpzl_jjdw=次",
                                    "cpzl_dwjg=10.00", "cpzl_hyjg=8.00", "cpzl_cb=0.00"};
    QTest::newRow("foot bath") << "cpzl" << "cpzl_bm = '1018'"
        << itemCommon + QStringList{"cpzl_bh=18", "cpzl_mc=中药足浴", "cpzl_jp=ZYZY", "cpzl_lx=118",
                                    "cpzl_jjdw=条", "cpzl_dwjg=98.00", "cpzl_hyjg=98.00", "cpzl_cb=0.00"};

    QTest::newRow("menu line 13") << "cpxxmx" << "cpxxmx_bh = '1001' and cpxxmx_xh = '13'"
        << QStringList{"cpxxmx_cpbh=1013", "cpxxmx_dwjg=20.00", "cpxxmx_hyjg=18.00"};
    QTest::newRow("menu line 14") << "cpxxmx" << "cpxxmx_bh = '1001' and cpxxmx_xh = '14'"
        << QStringList{"cpxxmx_cpbh=1015", "cpxxmx_dwjg=10.00", "cpxxmx_hyjg=8.00"};
    QTest::newRow("hotel menu line 9") << "cpxxmx" << "cpxxmx_bh = '1002' and cpxxmx_xh = '9'"
        << QStringList{"cpxxmx_cpbh=1009", "cpxxmx_dwjg=10.00", "cpxxmx_hyjg=8.00"};
    QTest::newRow("hotel menu line 15") << "cpxxmx" << "cpxxmx_bh = '1002' and cpxxmx_xh = '15'"
        << QStringList{"cpxxmx_cpbh=1016", "cpxxmx_dwjg=12.00", "cpxxmx_hyjg=10.00"};

    QTest::newRow("production plan") << "cpfa" << "cpfa_bh = '1001'"
                                     << QStringList{"cpfa_mc=出品方案一", "cpfa_mr=Y", "cpfa_bz="};
    // A plan line stores the names beside the codes. productionPlanCopiesNames checks the stored
    // category name against cpxl for all lines.
    QTest::newRow("plan line 6") << "cpfamx" << "cpfamx_xh = '6'"
        << QStringList{"cpfamx_bh=1001", "cpfamx_cpxl=115", "cpfamx_cphc=1001", "cpfamx_ck=1001",
                       "cpfamx_cpxlmc=小食品", "cpfamx_cphcmc=出品一部", "cpfamx_ckmc=总仓库"};
    QTest::newRow("commission plan") << "tcfa" << "tcfa_bh = '1'"
        << QStringList{"tcfa_mc=提成方案一", "tcfa_mr=N", "tcfa_bill=N", "tcfa_food=N"};
}

void TestSeeds::spotRows()
{
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(QStringList, expected);
    QString error;
    const QMap<QString, QString> row = rowValues(m_db->db(), table, where, &error);
    // Checked before the columns, because after an error the map is empty and each column would be
    // reported as missing.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QString& pair : expected) {
        // The split is at the first equals sign, so a value may itself contain one, and blanks
        // after it stay part of the value.
        const qsizetype eq = pair.indexOf(u'=');
        const QString col = pair.left(eq);
        // QMap::value gives an empty string for an unknown key, so without this check a misspelt
        // column with an expected empty value would pass.
        QVERIFY2(row.contains(col), qPrintable(QStringLiteral("no column ") + col));
        // The pair is put together again so that a mismatch prints the column's name along with
        // both values.
        QCOMPARE(col + u'=' + row.value(col), pair);
    }
}

void TestSeeds::administratorRights()
{
    // The seeded administrators' group grants every position of every column
    // of the suite's rights map: "2" repeated to the map's length.
    QString error;
    const QMap<QString, QString> row = rowValues(m_db->db(), QStringLiteral("czqx"), QStringLiteral("czqx_bh = '1001'"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(row.value(QStringLiteral("czqx_mc")), QStringLiteral("管理员权限"));
    for (const lume::RightsColumn& c : lume::rightsMap()) {
        // rowValues has its keys in the server's lower case, so the map's column name is lowered
        // before the lookup.
        const QString col = c.column.toLower();
        // A length of 0 would expect an empty string, and a column missing from the row also reads
        // as empty, so the comparison below would pass without having checked anything.
        QVERIFY(c.length() > 0);
        QCOMPARE(col + u'=' + row.value(col), col + u'=' + QString(c.length(), u'2'));
    }
    // Spot checks of lengths the first seed got wrong.
    QCOMPARE(row.value(QStringLiteral("kf_zwgl")).size(), 8);
    // The loop takes its lengths from rightsMap(), so it cannot notice a wrong length there when
    // the seed agrees with it. These literals do not depend on the map.
    QCOMPARE(row.value(QStringLiteral("kf_yycx")).size(), 24);
    QCOMPARE(row.value(QStringLiteral("czqx_fun")).size(), 7);
    QCOMPARE(row.value(QStringLiteral("xy_yycx")), QString(20, u'2'));
}

void TestSeeds::paymentMethodsInListOrder()
{
    // Comparing the whole list fixes the number of methods and their names as well as the order.
    QCOMPARE(column(m_db->db(), QStringLiteral("select fkfs_mc from fkfs order by fkfs_sx")),
             (QStringList{"现金", "储值卡", "银行卡", "代金券", "会员挂账", "免单金额"}));
}

void TestSeeds::dataVersionDated()
{
    // The date is compared with the server's own clock, so the clock of the machine running the
    // test plays no part. A missing row, a null date and a date in the future all give 0.
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select count(*) from dataver where dataver_date is not null "
                                               "and dataver_date <= localtimestamp")),
             1);
}

void TestSeeds::receiptLinesFillTheirWidth_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("width");
    // Paired by index with kLayouts, so 32 belongs to the 58 mm layout and 60 to the 120 mm one. A
    // new layout needs its width at the same place and a higher loop bound.
    const int widths[] = {32, 40, 42, 50, 60};
    for (int i = 0; i < 5; ++i) QTest::newRow(qPrintable(kLayouts[i])) << kLayouts[i] << widths[i];
}

void TestSeeds::receiptLinesFillTheirWidth()
{
    QFETCH(QString, layout);
    QFETCH(int, width);
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("select zdstyle_wz, zdstyle_hang, sum(zdstyle_nrcd), min(zdstyle_width), max(zdstyle_width) "
                             "from zdstyle where zdstyle_ycmc = :l and zdstyle_show group by 1, 2 order by 1, 2"));
    q.bindValue(QStringLiteral(":l"), layout);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QStringList lines;
    while (q.next()) {
        QCOMPARE(q.value(3).toInt(), width);
        QCOMPARE(q.value(4).toInt(), width);
        QCOMPARE(q.value(2).toInt(), width);
        lines << q.value(0).toString() + u'/' + q.value(1).toString();
    }
    // Header lines 1 to 4 and 7, the item line, and the signature except on 58 mm.
    QStringList expected = {"1/1", "1/2", "1/3", "1/4", "1/7", "2/0"};
    // Width 32 occurs for the 58 mm layout alone, so it serves to recognise it. Block 3 sorts last
    // in the query, so its line goes at the end.
    if (width != 32) expected << "3/1";
    // The loop above checks just the lines it gets; this comparison is what catches a line that is
    // missing, or a layout with no rows at all.
    QCOMPARE(lines, expected);

    // Hidden fields take one character, the arrival and departure times none.
    q.prepare(QStringLiteral("select zdstyle_nr || '=' || zdstyle_nrcd from zdstyle "
                             "where zdstyle_ycmc = :l and not zdstyle_show order by zdstyle_wz, zdstyle_sx"));
    q.bindValue(QStringLiteral(":l"), layout);
    QVERIFY(q.exec());
    while (q.next()) {
        const QString v = q.value(0).toString();
        // Each text looks like "begintime=0". The equals sign is part of the ending tested, so a
        // width of 10 or 11 does not pass for 0 or 1.
        if (v.startsWith(QLatin1String("begintime")) || v.startsWith(QLatin1String("endtime")))
            QVERIFY2(v.endsWith(QLatin1String("=0")), qPrintable(v));
        else
            QVERIFY2(v.endsWith(QLatin1String("=1")), qPrintable(v));
    }
}

void TestSeeds::layoutNamesShared()
{
    // A layout has 19 rows in zdstyle, one for each field, so its name has to be made distinct; in
    // hcccdyys it stands once.
    const QString receipt = QStringLiteral("select distinct zdstyle_ycmc from zdstyle order by 1");
    const QString kitchen = QStringLiteral("select hcccdyysysmc from hcccdyys order by 1");
    QStringList sorted = kLayouts;
    // The queries order the names as text, which puts "100" and "120" before "58", while kLayouts
    // is in order of size.
    sorted.sort();
    QCOMPARE(column(m_db->db(), receipt), sorted);
    QCOMPARE(column(m_db->db(), kitchen), sorted);
    for (const QString& name : kLayouts) QCOMPARE(name.size(), 10);
    // 19 fields in every layout
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select min(n) * 100 + max(n) from "
                                               "(select count(*) n from zdstyle group by zdstyle_ycmc) s")),
             1919);
}

void TestSeeds::roomBoardOfFirstPoint()
{
    // The joins are inner ones, so a room whose area is not linked to point 1001, or whose type is
    // missing, drops out, and a link entered twice would list its rooms twice. A null in any part
    // makes the whole joined text null, which column reads as empty.
    const QString board = QStringLiteral(
        "select c.ctxx_bh || ' ' || q.ctqy_mc || ' ' || t.ctlx_mc || ' ' || t.ctlx_fj || ' ' || t.ctlx_yj "
        "from ctxxkf c join yydqykf p on p.yydqy_qybh = c.ctxx_qy and p.yydqy_yydbh = '1001' "
        "join ctqykf q on q.ctqy_bh = c.ctxx_qy join ctlxkf t on t.ctlx_bh = c.ctxx_lx "
        "where c.ctxx_zt = '1' order by c.ctxx_bh");
    QStringList expected;
    // The query sorts by room code as text; with one letter and three digits in each code that is
    // also the numeric order, B before S. The two loops give 29 rooms each, together the 58 of
    // ctxxkf, so no room may be left off the board.
    for (int i = 300; i <= 328; ++i) expected << QStringLiteral("B%1 一楼 标准间 288.00 288.00").arg(i);
    for (int i = 500; i <= 528; ++i) expected << QStringLiteral("S%1 二楼 三人间 288.00 288.00").arg(i);
    QCOMPARE(column(m_db->db(), board), expected);
}

// The first count has to reach 22, the total number of menu lines in rowCounts. A line whose item
// is missing, or whose price differs from the item's, lowers it.
void TestSeeds::menuLinesCarryItemPrices()
{
    // Each line has its item's price and member price.
    QCOMPARE(scalar(m_db->db(), QStringLiteral("select count(*) from cpxxmx m join cpzl i on i.cpzl_bm = m.cpxxmx_cpbh "
                                               "where m.cpxxmx_dwjg = i.cpzl_dwjg and m.cpxxmx_hyjg = i.cpzl_hyjg")),
             22);
    QCOMPARE(column(m_db->db(), QStringLiteral("select cpxxmx_xh || ':' || cpxxmx_cpbh from cpxxmx "
                                               "where cpxxmx_bh = '1001' order by cpxxmx_xh::int")),
             (QStringList{"1:1001", "2:1002", "3:1003", "4:1004", "5:1005", "6:1006", "7:1007", "8:1008", "9:1009",
                          "10:1010", "11:1011", "12:1012", "13:1013", "14:1015", "15:1016"}));
    // The hotel menu keeps the line numbers of menu 1001, so it starts at 9 and not at 1.
    QCOMPARE(column(m_db->db(), QStringLiteral("select cpxxmx_xh || ':' || cpxxmx_cpbh from cpxxmx "
                                               "where cpxxmx_bh = '1002' order by cpxxmx_xh::int")),
             (QStringList{"9:1009", "10:1010", "11:1011", "12:1012", "13:1013", "14:1015", "15:1016"}));
    // Item 1018 is the one item on neither menu. A null item code in cpxxmx would make "not in"
    // reject every item, and the list would come back empty.
    QCOMPARE(column(m_db->db(), QStringLiteral("select cpzl_bm from cpzl where cpzl_bm not in "
                                               "(select cpxxmx_cpbh from cpxxmx)")),
             QStringList{"1018"});
    // Sixteen items, as in rowCounts, with 16 and 17 left out of the numbering.
    QCOMPARE(column(m_db->db(), QStringLiteral("select cpzl_bh from cpzl order by cpzl_bh::int")),
             (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "18"}));
}

void TestSeeds::productionPlanCopiesNames()
{
    // The join asks for the category's code and its name together, so a line whose stored name no
    // longer equals the one in cpxl disappears from the result. The kitchen and warehouse names
    // are compared with literals instead. Renaming a seeded category therefore means changing its
    // plan line too.
    QCOMPARE(column(m_db->db(), QStringLiteral("select m.cpfamx_xh || ' ' || m.cpfamx_cpxl || ' ' || m.cpfamx_cpxlmc "
                                               "from cpfamx m join cpxl c on c.cpxl_bh = m.cpfamx_cpxl "
                                               "and c.cpxl_mc = m.cpfamx_cpxlmc where m.cpfamx_bh = '1001' "
                                               "and m.cpfamx_cphcmc = '出品一部' and m.cpfamx_ckmc = '总仓库' "
                                               "order by m.cpfamx_xh::int")),
             (QStringList{"1 101 荤菜", "2 102 素菜", "3 111 汤锅类", "4 112 炒菜类", "5 113 一次性用品",
                          "6 115 小食品", "7 116 商品", "8 118 服务类"}));
}

// The class with Q_OBJECT is declared in this .cpp file, so its generated moc code has to be
// included at the end, after the class is complete.
LUME_TEST_MAIN(TestSeeds)
#include "test_seeds.moc"

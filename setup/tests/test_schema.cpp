// The schema script against the real server: it loads batch by batch, its keys
// refuse what must not repeat, its defaults are what readers rely on, and the
// tables that exchange rows by position or "select *" fit each other.
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include "setup/core/scriptbatches.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

// Runs `sql` with :a1… bound to `values` (texts, as the programs bind them).
QSqlError run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    // Statements without values, such as "savepoint clash", go straight to the server and skip the
    // prepare step. The returned error is invalid on success, so callers read isValid() as "it
    // failed".
    if (values.isEmpty()) {
        q.exec(sql);
        return q.lastError();
    }
    // A statement the server cannot prepare returns here with its own error, before any value is
    // bound.
    if (!q.prepare(sql)) return q.lastError();
    // The list counts from 0 and the placeholders from 1: values.at(0) goes to :a1.
    for (int i = 0; i < values.size(); ++i) q.bindValue(QStringLiteral(":a%1").arg(i + 1), values.at(i));
    q.exec();
    return q.lastError();
}

// Keeps each value a text, so the server has to convert it to the column's type, as it must for
// the texts the programs bind.
QVariantList texts(const QStringList& list)
{
    QVariantList out;
    for (const QString& s : list) out << s;
    return out;
}

// For n = 3 this gives ":a1,:a2,:a3", the names that run() binds. For n = 0 it gives an empty
// text.
QString placeholders(int n)
{
    QStringList p;
    for (int i = 1; i <= n; ++i) p << QStringLiteral(":a%1").arg(i);
    return p.join(u',');
}

// insertSql("czy", "czy_bh,czy_mc", 2) gives "insert into czy(czy_bh,czy_mc) values(:a1,:a2)". n
// must equal the number of names in columns; nothing here checks it.
QString insertSql(const QString& table, const QString& columns, int n)
{
    return QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns, placeholders(n));
}

// The values of the first row of `sql`, joined by "|"; NULL shows as "<null>".
QString firstRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    // The result of prepare is not looked at here; a bad statement shows up as the error text
    // built after exec.
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(QStringLiteral(":a%1").arg(i + 1), values.at(i));
    // Failures and empty results come back as marker texts, so a QCOMPARE in the caller prints the
    // reason instead of an empty cell.
    if (!q.exec()) return QStringLiteral("<error: ") + q.lastError().text() + u'>';
    if (!q.next()) return QStringLiteral("<no row>");
    QStringList cells;
    // isNull is asked first because toString turns NULL into an empty text, and several cases
    // depend on telling the two apart.
    for (int i = 0; i < q.record().count(); ++i)
        cells << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
    return cells.join(u'|');
}

// Column names, types and defaults of a table in their physical order.
QString layoutOf(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    // Unquoted names are stored in lower case, so lower() lets "CyDcbSet" find cydcbset. The
    // coalesce calls give a visible value where a length, precision, scale or default does not
    // apply. Ordering by ordinal_position matters because positional copies depend on it.
    q.prepare(QStringLiteral(
        "select column_name, data_type, coalesce(character_maximum_length, -1), coalesce(numeric_precision, -1),"
        " coalesce(numeric_scale, -1), coalesce(column_default, '') from information_schema.columns"
        " where table_schema = 'public' and table_name = lower(:a1) order by ordinal_position"));
    q.bindValue(QStringLiteral(":a1"), table);
    q.exec();
    QStringList cols;
    // A table that does not exist yields no rows and so an empty text, which sameLayout checks
    // for.
    while (q.next()) {
        QStringList parts;
        // The limit 6 is the number of columns selected above; a field added to the query must
        // raise it too.
        for (int i = 0; i < 6; ++i) parts << q.value(i).toString();
        cols << parts.join(u' ');
    }
    return cols.join(QStringLiteral(", "));
}

// The SQLSTATE for a unique violation. Comparing it keeps a missing value or a wrong type from
// passing as a refused key.
const char* kUniqueViolation = "23505";

} // namespace

// Most cases share the connection of m_db and are undone by cleanup. scriptLoadsBatchByBatch and
// newIdSequenceNeverRepeatsAcrossStations open connections of their own, which that rollback does
// not reach, so they tidy up themselves.
class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void scriptLoadsBatchByBatch();
    void uniqueKeys_data();
    void uniqueKeys();
    void defaults_data();
    void defaults();
    void optionRowsLeaveTheOtherProgramsOptionsOff_data();
    void optionRowsLeaveTheOtherProgramsOptionsOff();
    void nightAuditStampsLinesWrittenWithoutFlag();
    void roomHistoryAppendsToNewStay();
    void unitSerialsAreAssigned();
    void newIdSequenceNeverRepeatsAcrossStations();
    void strUnite_data();
    void strUnite();
    void strUniteCutsLongLists();
    void sameLayout_data();
    void sameLayout();
    void selectStarCopies_data();
    void selectStarCopies();
    void positionalInserts_data();
    void positionalInserts();
    void boundValueTypes_data();
    void boundValueTypes();
    void receiptLayoutRowsFoundByBooleanParameter();
    void clearingRoomChangeReasonsEmptiesTheReasonList();
    void addressBookHasItsRoot();

private:
    // Returns a handle by value; copies of a QSqlDatabase share one connection, so the transaction
    // begun in init covers all statements sent through db().
    QSqlDatabase db() const { return m_db->db(); }
    // Owned by this class: made in initTestCase and deleted in cleanupTestCase.
    test::TestDatabase* m_db = nullptr;
};

// One database for the run; every case works inside a transaction that is
// rolled back, so the cases see the fresh database and stay fast.
void TestSchema::initTestCase()
{
    m_db = new test::TestDatabase();
    // When this fails Qt Test runs none of the cases, so they may rely on a valid m_db.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestSchema::cleanupTestCase()
{
    delete m_db;
    m_db = nullptr;
}

void TestSchema::init()
{
    // Without an open transaction the rows of one case would stay and clash with those of the
    // next.
    QVERIFY(db().transaction());
}

void TestSchema::cleanup()
{
    // Also ends a transaction that a failed statement has left aborted, so the next case can begin
    // its own.
    db().rollback();
}

// Loads the script into a new, empty database of its own, because m_db already has the schema.
// Every batch runs in one transaction, and the first error ends the loading.
void TestSchema::scriptLoadsBatchByBatch()
{
    QFile f(test::schemaScriptPath());
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    // The script contains Chinese texts, so it is decoded as UTF-8 before it is split.
    const QStringList batches = setup::splitBatches(QString::fromUtf8(f.readAll()));
    QVERIFY(!batches.isEmpty());

    // Id128 gives 32 hex digits without braces or dashes, of which 12 are kept, as in
    // lume_schema_3f2a9c01b7de. The name is all lower case: "create database" would fold capitals,
    // but the later connection uses the name exactly as written.
    const QString name = QStringLiteral("lume_schema_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString adminName = QStringLiteral("schema_admin");
    const QString conn = QStringLiteral("schema_empty");
    // Collects the first error instead of checking on the spot. A QVERIFY in the inner block would
    // return at once and leave the new database on the server.
    QString failure;
    {
        QSqlDatabase admin = test::openAdminConnection(adminName);
        QVERIFY2(admin.isOpen(), qPrintable(admin.lastError().text()));
        QSqlQuery a(admin);
        // template0 accepts any encoding, while template1 may be bound to another one. PostgreSQL
        // refuses "create database" inside a transaction, so the admin connection starts none.
        QVERIFY2(a.exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(name)),
                 qPrintable(a.lastError().text()));
        {
            QSqlDatabase empty = test::openAdminConnection(conn, name);
            if (!empty.isOpen()) failure = empty.lastError().text();
            // The loader sends a batch as one line: a line comment would hide the rest of it.
            for (const QString& batch : batches) {
                if (!failure.isEmpty()) break;
                // Looks for "--" anywhere in the batch, so the two characters inside a quoted text
                // are reported as well.
                if (batch.contains(QLatin1String("--")))
                    failure = QStringLiteral("line comment in: ") + batch.left(120);
            }
            // The check of the batches comes first, so no transaction is begun for a script
            // already found unfit.
            if (failure.isEmpty() && !empty.transaction()) failure = empty.lastError().text();
            QSqlQuery q(empty);
            for (const QString& batch : batches) {
                if (!failure.isEmpty()) break;
                // The error is followed by the first 120 characters of the batch, enough to find
                // it in the script.
                if (!q.exec(batch)) failure = q.lastError().text() + QStringLiteral(" in: ") + batch.left(120);
            }
            // A constraint checked only at commit would fail here, so the commit counts as part of
            // the loading.
            if (failure.isEmpty() && !empty.commit()) failure = empty.lastError().text();
            if (!failure.isEmpty()) empty.rollback();
            empty.close();
        }
        QSqlDatabase::removeDatabase(conn);
        // Runs on the admin connection because a database cannot be dropped from a session inside
        // it. It is reached after a failed load too.
        a.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
    // Judged only now, when the database and both connections are gone.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The three value lists of a row work together: "first" goes in, "clash" repeats the key and must
// be refused, and "other" differs just enough to be accepted beside "first". What "other" still
// shares with "first" shows what the key does not cover.
void TestSchema::uniqueKeys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("clash");
    QTest::addColumn<QStringList>("other");

    // The number alone is the key: the same number on 2099-03-06 is refused, while a second number
    // on the same day goes in.
    QTest::newRow("registration-number counter") << "zdbhkf" << "zdh_bh,zdh_jsrq"
        << QStringList{"JZ209903050001", "2099-03-05"} << QStringList{"JZ209903050001", "2099-03-06"}
        << QStringList{"JZ209903050002", "2099-03-05"};
    QTest::newRow("operator code") << "czy" << "czy_bh,czy_mc"
        << QStringList{"901", "甲"} << QStringList{"901", "乙"} << QStringList{"902", "甲"};
    QTest::newRow("rights group name") << "czqx" << "czqx_bh,czqx_mc"
        << QStringList{"g1", "前台组"} << QStringList{"g2", "前台组"} << QStringList{"g2", "收银组"};
    QTest::newRow("payment method name") << "fkfs" << "fkfs_bh,fkfs_mc"
        << QStringList{"zp", "支票"} << QStringList{"zp2", "支票"} << QStringList{"zp2", "转账"};
    // Name and start are unique separately in cdxx, hence two rows for that table. Here the name
    // repeats with another start, 16:00.
    QTest::newRow("meal period name") << "cdxx" << "cdxx_bh,cdxx_mc,cdxx_begin"
        << QStringList{"900", "午茶", "15:00"} << QStringList{"901", "午茶", "16:00"}
        << QStringList{"901", "下午茶", "16:00"};
    // Here the start 15:00 repeats under another name, so only the key on the start can refuse it.
    QTest::newRow("meal period start") << "cdxx" << "cdxx_bh,cdxx_mc,cdxx_begin"
        << QStringList{"900", "午茶", "15:00"} << QStringList{"901", "下午茶", "15:00"}
        << QStringList{"901", "下午茶", "16:00"};
    QTest::newRow("room shift start") << "bcxxkf" << "cdxx_bh,cdxx_mc,cdxx_begin"
        << QStringList{"900", "早班", "07:00"} << QStringList{"901", "中班", "07:00"}
        << QStringList{"901", "中班", "15:00"};
    QTest::newRow("recreation shift name") << "bcxxxy" << "cdxx_bh,cdxx_mc,cdxx_begin"
        << QStringList{"900", "早班", "07:00"} << QStringList{"901", "早班", "08:00"}
        << QStringList{"901", "晚班", "19:00"};
    QTest::newRow("business point name") << "yydkf" << "yyd_bh,yyd_mc"
        << QStringList{"2001", "二号点"} << QStringList{"2002", "二号点"} << QStringList{"2002", "三号点"};
    QTest::newRow("business point code") << "yyd" << "yyd_bh,yyd_mc"
        << QStringList{"2001", "二号点"} << QStringList{"2001", "三号点"} << QStringList{"2002", "三号点"};
    // Code and name of an item are separate keys as well: this row repeats 9001 under a new name,
    // the next one repeats the name under 9002.
    QTest::newRow("item code") << "cpzl" << "cpzl_bh,cpzl_bm,cpzl_mc"
        << QStringList{"k1", "9001", "测试一"} << QStringList{"k2", "9001", "测试二"}
        << QStringList{"k2", "9002", "测试二"};
    QTest::newRow("item name") << "cpzl" << "cpzl_bh,cpzl_bm,cpzl_mc"
        << QStringList{"k1", "9001", "测试一"} << QStringList{"k2", "9002", "测试一"}
        << QStringList{"k2", "9002", "测试二"};
    // The serials x1 and x2 differ, so the refusal can come only from the pair of menu M9 and item
    // 9001.
    QTest::newRow("item twice on a menu") << "cpxxmx" << "cpxxmx_xh,cpxxmx_bh,cpxxmx_cpbh"
        << QStringList{"x1", "M9", "9001"} << QStringList{"x2", "M9", "9001"} << QStringList{"x2", "M9", "9002"};
    // The serial is unique within a menu, not across menus: x1 is refused a second time on M9 but
    // accepted on M8.
    QTest::newRow("menu-line serial on one menu, free on another") << "cpxxmx" << "cpxxmx_xh,cpxxmx_bh,cpxxmx_cpbh"
        << QStringList{"x1", "M9", "9001"} << QStringList{"x1", "M9", "9002"} << QStringList{"x1", "M8", "9002"};
    // The pair of item and component is the key: W1 is refused again in 9001 but may also be part
    // of 9002.
    QTest::newRow("component twice in an item") << "cpcf" << "cpcf_bh,cpcf_cpbh,cpcf_cfbh"
        << QStringList{"c1", "9001", "W1"} << QStringList{"c2", "9001", "W1"} << QStringList{"c2", "9002", "W1"};
    QTest::newRow("special price twice per menu") << "tjsp" << "tjsp_xh,tjsp_bh,tjsp_cpbh"
        << QStringList{"t1", "9001", "M9"} << QStringList{"t2", "9001", "M9"} << QStringList{"t2", "9001", "M8"};
    // The key is us_cong: s2 cannot join a second group. us_main may repeat, since s1 leads both
    // s2 and s3 in the accepted rows.
    QTest::newRow("stay merged into two groups") << "UnionSplit" << "us_xh,us_main,us_cong"
        << QStringList{"u1", "s1", "s2"} << QStringList{"u2", "s3", "s2"} << QStringList{"u2", "s1", "s3"};
    // The date is the whole key, so a day can be entered as audited only once.
    QTest::newRow("second night audit of a day") << "ysda" << "ysda_date"
        << QStringList{"2099-03-05"} << QStringList{"2099-03-05"} << QStringList{"2099-03-06"};
    QTest::newRow("bill number") << "zdjlkf" << "zdjl_zdh,zdjl_ctbh"
        << QStringList{"ZD209903050001", "B300"} << QStringList{"ZD209903050001", "B301"}
        << QStringList{"ZD209903050002", "B301"};
    // The line key stands alone: l1 is refused even for another room, while a second line for B300
    // is accepted.
    QTest::newRow("open line key") << "Xfxxkf" << "xfxx_xh,xfxx_ctbh"
        << QStringList{"l1", "B300"} << QStringList{"l1", "B301"} << QStringList{"l2", "B300"};
    QTest::newRow("settled line key") << "Xfxxedkf" << "xfxx_xh,xfxx_ctbh"
        << QStringList{"l1", "B300"} << QStringList{"l1", "B301"} << QStringList{"l2", "B300"};
    // Both columns repeat here, so this row shows that a second copy of a line is refused but not
    // which column carries the key.
    QTest::newRow("audited line copied once") << "ysrecord" << "xfxx_xh,xfxx_ctbh"
        << QStringList{"l1", "B300"} << QStringList{"l1", "B300"} << QStringList{"l2", "B300"};
    QTest::newRow("stay key") << "kfdjxx" << "ktdjxx_xh,ktdjxx_ctbh"
        << QStringList{"kfdj1", "B300"} << QStringList{"kfdj1", "B301"} << QStringList{"kfdj2", "B300"};
    QTest::newRow("payment line key") << "zdfkmxkf" << "zdfkmx_bh,zdfkmx_zdh"
        << QStringList{"p1", "ZD1"} << QStringList{"p1", "ZD2"} << QStringList{"p2", "ZD1"};
    // Number X901 is refused although its name differs, so the key lies on ctxx_bh and not on the
    // name.
    QTest::newRow("room number") << "ctxxkf" << "ctxx_bh,ctxx_mc"
        << QStringList{"X901", "X901"} << QStringList{"X901", "X902"} << QStringList{"X902", "X902"};
    QTest::newRow("room type name") << "ctlxkf" << "ctlx_bh,ctlx_mc"
        << QStringList{"T8", "套房"} << QStringList{"T9", "套房"} << QStringList{"T9", "大床房"};
    QTest::newRow("area name") << "ctqykf" << "ctqy_bh,ctqy_mc"
        << QStringList{"81", "八楼"} << QStringList{"82", "八楼"} << QStringList{"82", "九楼"};
    QTest::newRow("member count item") << "hyjcmx" << "hyjcmx_bh,hyjcmx_hybh,hyjcmx_xmbm"
        << QStringList{"j1", "C1", "9001"} << QStringList{"j2", "C1", "9001"} << QStringList{"j2", "C1", "9002"};
    QTest::newRow("member card number") << "hy" << "hy_bh,hy_mc"
        << QStringList{"C1", "张三"} << QStringList{"C1", "李四"} << QStringList{"C2", "张三"};
    // The operator is part of the key: 888 cannot hold B300 twice in P1, but 889 can hold the same
    // room in the same booking.
    QTest::newRow("room held twice in a booking") << "Ydzt_tempkf" << "ydzt_pydbh,ydzt_ctid,ydzt_czy"
        << QStringList{"P1", "B300", "888"} << QStringList{"P1", "B300", "888"} << QStringList{"P1", "B300", "889"};
    QTest::newRow("agreement number") << "xydw" << "xydw_xh,xydw_bh"
        << QStringList{"x1", "XY01"} << QStringList{"x2", "XY01"} << QStringList{"x2", "XY02"};
    QTest::newRow("agreed price per room type") << "xyfj" << "xyfj_xybh,xyfj_fjlxbh"
        << QStringList{"XY01", "1"} << QStringList{"XY01", "1"} << QStringList{"XY01", "2"};
    // Category names are unique over the whole tree: the name is refused even under a different
    // parent, p1 instead of "-".
    QTest::newRow("address-book category name") << "phonelx" << "phonelx_bh,phonelx_mc,phonelx_flbh"
        << QStringList{"p1", "供应商", "-"} << QStringList{"p2", "供应商", "p1"} << QStringList{"p2", "客户", "-"};
    QTest::newRow("unit name") << "jjdw" << "jjdw_mc"
        << QStringList{"打"} << QStringList{"打"} << QStringList{"箱"};
    // The product number is the key here, so PN1 is refused for a second terminal, D2.
    QTest::newRow("terminal product number") << "KfDcbSet" << "dcbbh,dcbcpbh"
        << QStringList{"D1", "PN1"} << QStringList{"D2", "PN1"} << QStringList{"D2", "PN2"};
    QTest::newRow("automatic item per room type") << "zdjdspkf" << "zdjdsp_ctlx,zdjdsp_bh"
        << QStringList{"1", "9001"} << QStringList{"1", "9001"} << QStringList{"2", "9001"};
    QTest::newRow("automatic item per point") << "zdjdkf" << "zdjd_yyd,zdjd_xmbm"
        << QStringList{"1001", "9001"} << QStringList{"1001", "9001"} << QStringList{"1002", "9001"};
    // A layout may have many fields, but each only once: the same layout takes zdbs beside zdh.
    QTest::newRow("receipt layout field") << "ZdStyle" << "zdstyle_ycmc,zdstyle_nr"
        << QStringList{"自定义", "zdh"} << QStringList{"自定义", "zdh"} << QStringList{"自定义", "zdbs"};
    QTest::newRow("ticket layout name") << "HcCcDyys" << "hcccdyysysmc"
        << QStringList{"自定义"} << QStringList{"自定义"} << QStringList{"自定义二"};
    QTest::newRow("identity document name") << "cardType" << "cardtype_bh,cardtype_mc"
        << QStringList{"c9", "护照"} << QStringList{"c8", "护照"} << QStringList{"c8", "军官证"};
    QTest::newRow("dish-return reason") << "cytdyy" << "hf_bh,hf_mc"
        << QStringList{"r1", "上错菜"} << QStringList{"r2", "上错菜"} << QStringList{"r2", "太慢"};
    QTest::newRow("guest source name") << "krly" << "krly_bh,krly_mc"
        << QStringList{"s1", "网络"} << QStringList{"s2", "网络"} << QStringList{"s2", "电话"};
    QTest::newRow("discount plan name") << "dzfa" << "dzfa_bh,dzfa_mc"
        << QStringList{"d1", "九折"} << QStringList{"d2", "九折"} << QStringList{"d2", "八折"};
    QTest::newRow("points scheme name") << "hyjf" << "hyjf_bh,hyjf_mc"
        << QStringList{"h1", "积分一"} << QStringList{"h2", "积分一"} << QStringList{"h2", "积分二"};
    QTest::newRow("material name") << "wl" << "wl_bh,wl_mc"
        << QStringList{"W1", "面粉"} << QStringList{"W2", "面粉"} << QStringList{"W2", "大米"};
    // A material may lie in several warehouses, but each pair has a single row, so a stock change
    // has one row to find.
    QTest::newRow("stock row per warehouse and material") << "ckkc" << "ckkc_ckbh,ckkc_wlbh"
        << QStringList{"1001", "W1"} << QStringList{"1001", "W1"} << QStringList{"1002", "W1"};
    QTest::newRow("chain settings per program") << "LsSet" << "ls_softmc,ls_qyls"
        << QStringList{"kf", "N"} << QStringList{"kf", "Y"} << QStringList{"cy", "Y"};
    QTest::newRow("kitchen job key") << "DyjkNewkf" << "dyjkbh,dyjkdjlx"
        << QStringList{"j1", "zc"} << QStringList{"j1", "tc"} << QStringList{"j2", "tc"};
    // The key is the record number, so a room can have several cards: z2 for B300 is accepted
    // beside z1.
    QTest::newRow("door card key") << "zzmkrecord" << "zzmkrecord_bh,zzmkrecord_fjh"
        << QStringList{"z1", "B300"} << QStringList{"z1", "B301"} << QStringList{"z2", "B300"};
}

void TestSchema::uniqueKeys()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(QStringList, first);
    QFETCH(QStringList, clash);
    QFETCH(QStringList, other);
    // One statement serves all three lists, so they must have as many values as columns names.
    const QString sql = insertSql(table, columns, first.size());

    QSqlError e = run(db(), sql, texts(first));
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
    // PostgreSQL aborts the whole transaction on an error and refuses further statements. The
    // savepoint, set after the first row, lets the case undo just the clash and go on.
    QVERIFY(!run(db(), QStringLiteral("savepoint clash")).isValid());
    e = run(db(), sql, texts(clash));
    QVERIFY2(e.isValid(), "a repeated key was accepted");
    QCOMPARE(e.nativeErrorCode(), QString::fromLatin1(kUniqueViolation));
    QVERIFY(!run(db(), QStringLiteral("rollback to savepoint clash")).isValid());
    // Compared with "first" alone, as the clash has been rolled back. A key wider in effect than
    // intended would refuse this row.
    e = run(db(), sql, texts(other));
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
}

// A row is inserted with its key columns only, and the named column must then show the expected
// default. The expected text includes the column's scale: "0.00" for two decimals, "0.000" for
// three, "false" for a Boolean, and an empty text where NULL would show as "<null>".
void TestSchema::defaults_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyColumns");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");

    // A NULL here would break a "<>'Y'" test or an appended text.
    QTest::newRow("open line not audited") << "Xfxxkf" << "xfxx_xh" << "xfxx_ysbj" << "N";
    QTest::newRow("open line not stopped") << "Xfxxkf" << "xfxx_xh" << "xfxx_stopjf" << "N";
    QTest::newRow("catering line not audited") << "xfxx" << "xfxx_xh" << "xfxx_ysbj" << "N";
    QTest::newRow("recreation line not stopped") << "xfxxxy" << "xfxx_xh" << "xfxx_stopjf" << "N";
    QTest::newRow("settled line not audited") << "Xfxxedkf" << "xfxx_xh" << "xfxx_ysbj" << "N";
    // An empty text, not NULL: joining anything to NULL gives NULL, so a room change would be
    // lost. roomHistoryAppendsToNewStay plays this through.
    QTest::newRow("room history of a stay") << "kfdjxx" << "ktdjxx_xh" << "ktdjxx_thfj" << "";
    QTest::newRow("room history of a catering tab") << "ktdjxx" << "ktdjxx_xh" << "ktdjxx_thfj" << "";
    QTest::newRow("room history of a recreation tab") << "xydjxx" << "ktdjxx_xh" << "ktdjxx_thfj" << "";
    QTest::newRow("room running amount") << "ctxxkf" << "ctxx_bh" << "ctxx_xfje" << "0.00";
    QTest::newRow("room guest count") << "ctxxkf" << "ctxx_bh" << "ctxx_lbrs" << "0";
    QTest::newRow("member spend") << "hy" << "hy_bh" << "hy_xfje" << "0.00";
    QTest::newRow("member visits") << "hy" << "hy_bh" << "hy_xfcs" << "0";
    QTest::newRow("member opening amount") << "hy" << "hy_bh" << "hy_je" << "0.00";
    QTest::newRow("level opening amount") << "hyjb" << "hyjb_bh" << "hyjb_je" << "0.00";
    // Two key columns are named because both have to be filled here; the row is read back by the
    // first one alone.
    QTest::newRow("item printed with set menu") << "cpzl" << "cpzl_bh,cpzl_bm" << "cpzl_dytc" << "N";
    QTest::newRow("item earns waiter commission") << "cpzl" << "cpzl_bh,cpzl_bm" << "cpzl_fws" << "N";
    QTest::newRow("receipt field hidden") << "ZdStyle" << "zdstyle_ycmc,zdstyle_nr" << "zdstyle_show" << "false";
    QTest::newRow("cooking-note width") << "HcCcDyys" << "hcccdyysysmc" << "hcccdyyskhyqkd" << "0";
    QTest::newRow("count-card uses") << "hyjcmx" << "hyjcmx_bh" << "hyjcmx_total" << "0.000";
}

void TestSchema::defaults()
{
    QFETCH(QString, table);
    QFETCH(QString, keyColumns);
    QFETCH(QString, column);
    QFETCH(QString, expected);

    const QStringList keys = keyColumns.split(u',');
    QVariantList key;
    // All key columns get the same value K1, which must therefore fit their types. Tables with two
    // key columns receive it twice.
    for (int i = 0; i < keys.size(); ++i) key << QStringLiteral("K1");
    const QSqlError e = run(db(), insertSql(table, keyColumns, keys.size()), key);
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
    // Only the first key column is searched, which is enough as no other row has K1. An amount
    // matches "0.00" only if it arrives as text; as a floating-point number it would print as "0".
    QCOMPARE(firstRow(db(), QStringLiteral("select %1 from %2 where %3=:a1").arg(column, table, keys.first()),
                      {QStringLiteral("K1")}),
             expected);
}

// "written" lists the columns a program names in its insert and "untouched" those it leaves out.
// The two rows mirror each other: what one leaves untouched, the other writes.
void TestSchema::optionRowsLeaveTheOtherProgramsOptionsOff_data()
{
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("untouched");

    QTest::newRow("front desk's save") << QStringList{
        "cyxtsz_kt_jd", "cyxtsz_kt_fws", "cyxtsz_kt_click", "cyxtsz_jd_dh", "cyxtsz_jd_fws", "cyxtsz_jd_jf",
        "cyxtsz_jd_xf", "cyxtsz_jd_bm", "cyxtsz_jd_td", "cyxtsz_jd_zdtc", "cyxtsz_jd_xgsl", "cyxtsz_jz_round",
        "cyxtsz_jz_trunc", "cyxtsz_jz_truncws", "cyxtsz_jz_ctzt", "cyxtsz_jz_ctztkg", "cyxtsz_jz_djq",
        "cyxtsz_jz_mctc", "cyxtsz_jz_tcdz", "cyxtsz_jz_fjz", "cyxtsz_jz_sound", "cyxtsz_jz_rydz", "cyxtsz_jz_zjz",
        "cyxtsz_hy_sk", "cyxtsz_ys_fs"}
        << QStringList{"cyxtsz_kt_myz", "cyxtsz_jz_qxd", "cyxtsz_gy_zd", "cyxtsz_gy_fz", "cyxtsz_gy_bj",
                       "cyxtsz_gy_xf", "cyxtsz_tp_zd", "cyxtsz_tp_zdxm", "cyxtsz_tp_sphzd"};
    // This page writes cyxtsz_kt_myz, which the front desk leaves out, and leaves out
    // cyxtsz_kt_click, which the front desk writes.
    QTest::newRow("settings program's room page") << QStringList{
        "cyxtsz_kt_jd", "cyxtsz_kt_fws", "cyxtsz_kt_myz", "cyxtsz_jd_dh", "cyxtsz_jd_fws", "cyxtsz_jd_jf",
        "cyxtsz_jd_xf", "cyxtsz_jd_bm", "cyxtsz_jd_td", "cyxtsz_jd_zdtc", "cyxtsz_jz_round", "cyxtsz_jz_trunc",
        "cyxtsz_jz_truncws", "cyxtsz_jz_ctzt", "cyxtsz_jz_ctztkg", "cyxtsz_jz_djq", "cyxtsz_jz_mctc",
        "cyxtsz_jz_tcdz", "cyxtsz_jz_fjz", "cyxtsz_jz_sound", "cyxtsz_jz_rydz", "cyxtsz_jz_qxd", "cyxtsz_hy_sk",
        "cyxtsz_gy_zd", "cyxtsz_gy_fz", "cyxtsz_gy_bj", "cyxtsz_gy_xf", "cyxtsz_tp_zd", "cyxtsz_tp_zdxm",
        "cyxtsz_tp_sphzd"}
        << QStringList{"cyxtsz_kt_click", "cyxtsz_jd_xgsl", "cyxtsz_jz_zjz", "cyxtsz_ys_fs"};
}

void TestSchema::optionRowsLeaveTheOtherProgramsOptionsOff()
{
    QFETCH(QStringList, written);
    QFETCH(QStringList, untouched);
    QVariantList values;
    // Each named option is stored as -1, so a 0 read back later can come only from a default.
    for (int i = 0; i < written.size(); ++i) values << QStringLiteral("-1");
    QSqlError e = run(db(), insertSql(QStringLiteral("kfxtsz"), written.join(u','), written.size()), values);
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
    QStringList zeros;
    for (int i = 0; i < untouched.size(); ++i) zeros << QStringLiteral("0");
    // There is no where clause, so this reads the inserted row only as long as kfxtsz starts
    // empty. Four untouched columns must give "0|0|0|0"; a column without a default would show
    // "<null>".
    QCOMPARE(firstRow(db(), QStringLiteral("select %1 from kfxtsz").arg(untouched.join(u','))), zeros.join(u'|'));
}

// Stamps the lines with the condition xfxx_ysbj<>'Y' and copies them to ysrecord. With NULL in the
// flag that condition is never true, and the line would silently miss the audit; the default N
// prevents this.
void TestSchema::nightAuditStampsLinesWrittenWithoutFlag()
{
    // An ordered item (mode "0") and an hourly room charge (mode "1"), written
    // without the audit flag as the order entry writes its lines.
    const QString add = QStringLiteral("insert into Xfxxkf(xfxx_xh,xfxx_ctbh,xfxx_jjfs) values(:a1,'B300',:a2)");
    // The statement does not name xfxx_ysbj, so both lines start with its default.
    QVERIFY(!run(db(), add, {QStringLiteral("item"), QStringLiteral("0")}).isValid());
    QVERIFY(!run(db(), add, {QStringLiteral("hourly"), QStringLiteral("1")}).isValid());

    // For "item", N<>Y and 0<>1 both hold, so it is stamped Y with the date. For "hourly", 1<>1 is
    // false and it stays N. The mode is stored from a text but compared with an integer, so the
    // column has to accept both.
    QSqlError e = run(db(),
                      QStringLiteral("update xfxxkf set xfxx_ysbj=:a1,xfxx_ysdate=:a2 where xfxx_ysbj<>:a3 and Xfxx_jjfs<>:a4"),
                      {QStringLiteral("Y"), QStringLiteral("2099-03-05"), QStringLiteral("Y"), 1});
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
    // "select *" fills ysrecord by position, which works only while both tables have the same
    // column order; sameLayout guards that.
    e = run(db(), QStringLiteral("insert into ysrecord select * from xfxxkf where xfxx_ysdate=:a1"),
            {QStringLiteral("2099-03-05")});
    QVERIFY2(!e.isValid(), qPrintable(e.text()));

    // Sorted by line key, so the result does not depend on the order in which rows are stored. It
    // takes in the whole table, which must hold nothing but the two lines.
    QCOMPARE(firstRow(db(), QStringLiteral("select string_agg(xfxx_xh || '=' || xfxx_ysbj, ',' order by xfxx_xh) from xfxxkf")),
             QStringLiteral("hourly=N,item=Y"));
    QCOMPARE(firstRow(db(), QStringLiteral("select string_agg(xfxx_xh, ',') from ysrecord")), QStringLiteral("item"));
}

// The stay is written without ktdjxx_thfj, so the first append works on the default.
void TestSchema::roomHistoryAppendsToNewStay()
{
    QVERIFY(!run(db(), QStringLiteral("insert into kfdjxx(ktdjxx_xh,ktdjxx_ctbh) values('kfdj1','B300')")).isValid());
    const QString append =
        QStringLiteral("update kfdjxx set ktdjxx_thfj=ktdjxx_thfj || :a1 where ktdjxx_xh='kfdj1'");
    // The text grows from empty to "; B301" and then to "; B301; S500". The leading separator
    // stays, because the statement does not know whether it is the first one.
    QVERIFY(!run(db(), append, {QStringLiteral("; B301")}).isValid());
    QVERIFY(!run(db(), append, {QStringLiteral("; S500")}).isValid());
    QCOMPARE(firstRow(db(), QStringLiteral("select ktdjxx_thfj from kfdjxx where ktdjxx_xh='kfdj1'")),
             QStringLiteral("; B301; S500"));
}

// Neither insert gives jjdw_xh, so the database itself has to supply the serial.
void TestSchema::unitSerialsAreAssigned()
{
    QVERIFY(!run(db(), QStringLiteral("insert into jjdw(jjdw_mc,jjdw_sx) values('打','0')")).isValid());
    QVERIFY(!run(db(), QStringLiteral("insert into jjdw(jjdw_mc,jjdw_sx) values('箱','0')")).isValid());
    // The three cells mean two different serials, two rows and no missing serial. The filter on
    // the two names leaves out units the script may have loaded.
    QCOMPARE(firstRow(db(), QStringLiteral("select count(distinct jjdw_xh), count(*), bool_and(jjdw_xh is not null)"
                                           " from jjdw where jjdw_mc in ('打','箱')")),
             QStringLiteral("2|2|true"));
}

// Uses two real sessions, since one connection cannot show what stations do to each other. nextval
// works outside transactions: numbers drawn are neither held back nor returned.
void TestSchema::newIdSequenceNeverRepeatsAcrossStations()
{
    QSqlDatabase one = m_db->openSecondConnection(QStringLiteral("schema_station1"));
    QSqlDatabase two = m_db->openSecondConnection(QStringLiteral("schema_station2"));
    QVERIFY2(one.isOpen() && two.isOpen(), qPrintable(two.lastError().text()));
    {
        // The queries live in a block of their own, so they are gone before the connections are
        // closed and removed.
        QSqlQuery a(one), b(two);
        QVERIFY(one.transaction());
        QVERIFY(two.transaction());
        // Both transactions are open while the numbers are drawn, so neither session could see
        // uncommitted work of the other.
        QVERIFY(a.exec(QStringLiteral("select nextval('newid_seq')")) && a.next());
        QVERIFY(b.exec(QStringLiteral("select nextval('newid_seq')")) && b.next());
        const qint64 first = a.value(0).toLongLong();
        const qint64 second = b.value(0).toLongLong();
        // Numbers drawn by a transaction that rolls back are not handed out again.
        QVERIFY(one.rollback());
        QVERIFY(two.commit());
        QVERIFY(a.exec(QStringLiteral("select nextval('newid_seq')")) && a.next());
        const qint64 third = a.value(0).toLongLong();
        QVERIFY(first != second);
        // If the stations draw 11 and 12, the next number must be 13 and not the 11 that was
        // rolled back. This needs a sequence without caching per session: a cached block would let
        // station one continue below the number of station two.
        QVERIFY(third > first && third > second);
    }
    one.close();
    two.close();
    QSqlDatabase::removeDatabase(QStringLiteral("schema_station1"));
    QSqlDatabase::removeDatabase(QStringLiteral("schema_station2"));
}

// The rooms are the four inserted by strUnite; state and type together select them.
void TestSchema::strUnite_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    // X3 is inserted before X1, so the expected "X1,X3" also requires the function to sort.
    QTest::newRow("several rooms, comma-joined, no leading comma") << "1" << "T9" << "X1,X3";
    QTest::newRow("one room") << "2" << "T9" << "X2";
    QTest::newRow("same state, other type") << "1" << "T8" << "Y1";
    // No room has state 3. The function must return NULL here, which firstRow prints as "<null>",
    // and not an empty text.
    QTest::newRow("no room gives NULL") << "3" << "T9" << "<null>";
}

void TestSchema::strUnite()
{
    QFETCH(QString, state);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    const QString add = QStringLiteral("insert into ctxxkf(ctxx_bh,ctxx_zt,ctxx_lx) values(:a1,:a2,:a3)");
    // Y1 has state 1 like X1 and X3 but another type, and X2 has the same type but another state,
    // so ignoring either parameter would change a result.
    for (const QStringList& r : {QStringList{"X3", "1", "T9"}, QStringList{"X1", "1", "T9"},
                                 QStringList{"X2", "2", "T9"}, QStringList{"Y1", "1", "T8"}})
        QVERIFY(!run(db(), add, texts(r)).isValid());
    // The order of the arguments is state, then type. ("1", "T9") finds X1 and X3, while ("1",
    // "T8") finds only Y1.
    QCOMPARE(firstRow(db(), QStringLiteral("select f_strUnite(:a1,:a2)"), {state, type}), expected);
}

// The rooms are generated in the server: lpad turns 1 into 00000001, so the first number is
// Z00000001, nine characters long.
void TestSchema::strUniteCutsLongLists()
{
    // 900 numbers of 9 characters make 8999 characters joined.
    QVERIFY(!run(db(), QStringLiteral("insert into ctxxkf(ctxx_bh,ctxx_zt,ctxx_lx) select 'Z' || lpad(g::text, 8, '0'),"
                                      " '1', 'T7' from generate_series(1, 900) g"))
                 .isValid());
    // The list must stop at 8000 characters instead of failing. The first 19 characters are two
    // numbers and a comma, 9 + 1 + 9, which shows that the cut takes the end and not the start.
    QCOMPARE(firstRow(db(), QStringLiteral("select length(f_strUnite('1','T7')), left(f_strUnite('1','T7'), 19)")),
             QStringLiteral("8000|Z00000001,Z00000002"));
}

// The first table of a group is the reference. Tables belong in a group when rows move between
// them by position or when the same statements are used on them, so a column added to one must be
// added to the others at the same place.
void TestSchema::sameLayout_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    const QList<QStringList> groups = {
        {"ctxx", "ctxxkf", "ctxxxy"},
        {"ctlx", "ctlxkf", "ctlxxy"},
        {"ctqy", "ctqykf", "ctqyxy"},
        {"yyd", "yydkf", "yydxy"},
        {"yydqy", "yydqykf", "yydqyxy"},
        {"cdxx", "bcxxkf", "bcxxxy"},
        {"hf", "cytdyy", "xytdyy"},
        {"cyxtsz", "kfxtsz", "xyxtsz"},
        {"cywjsb", "kfwjsb", "xywjsb"},
        {"CyDcbSet", "KfDcbSet", "XyDcbSet"},
        {"ktdjxx", "kfdjxx", "xydjxx"},
        {"zdjl", "zdjlkf", "zdjlxy"},
        {"zdfkmx", "zdfkmxkf", "zdfkmxxy", "zdfkmxkftemp"},
        {"zdjd", "zdjdkf", "zdjdxy", "zdjd_temp"},
        {"zdjdsp", "zdjdspkf", "zdjdspxy", "zdjdsptemp"},
        {"xfxx", "Xfxxkf", "xfxxxy", "xfxxed", "Xfxxedkf", "xfxxedxy", "ysrecord"},
        {"XfxxCfkf", "XfxxCfedkf"},
        {"DyjkNewkf", "DyjkOldkf"},
        {"DyjkmxNewkf", "DyjkmxOldkf"},
        {"VirtualActionkf", "VirtualAction"},
        {"cust", "cust_temp"},
        {"kfzl", "kfzl_temp"},
        {"cpcf", "cpcftemp"},
        {"cpfamx", "cpfamxtemp"},
        {"jsjcmx", "jsjcmxtemp"},
        {"jbmxkf", "jbmxkf_temp"},
        {"xyfj", "xyfj_temp"},
        {"bjfsp", "bjfsptemp"},
    };
    // Each further table is compared with the first, which also makes the others equal among
    // themselves. {"ctxx", "ctxxkf", "ctxxxy"} gives the rows "ctxx / ctxxkf" and "ctxx / ctxxxy".
    for (const QStringList& g : groups)
        for (int i = 1; i < g.size(); ++i)
            QTest::newRow(qPrintable(g.first() + QStringLiteral(" / ") + g.at(i))) << g.first() << g.at(i);
}

void TestSchema::sameLayout()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    const QString la = layoutOf(db(), a);
    // Two missing tables would both have an empty layout and compare as equal; this check rules
    // that out.
    QVERIFY(!la.isEmpty());
    // The compared text includes names, types, sizes and defaults, so a renamed column fails here
    // even if a copy by position would still work.
    QCOMPARE(layoutOf(db(), b), la);
}

// keyColumn finds the copied row again and lastColumn is a second column whose value must arrive
// under the same name. If the target had an extra or moved column before it, the value would land
// elsewhere or the insert would fail.
void TestSchema::selectStarCopies_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("lastColumn");
    // Guests travel in both directions, so this pair has a row for each; the open and settled
    // lines below are tested both ways too.
    QTest::newRow("guests into the work table") << "cust" << "cust_temp" << "cust_bh" << "cust_bz";
    QTest::newRow("guests back from the work table") << "cust_temp" << "cust" << "cust_bh" << "cust_bz";
    QTest::newRow("rooms of a registration") << "kfzl_temp" << "kfzl" << "kfzl_bh" << "kfzl_jcf";
    QTest::newRow("lines settled") << "Xfxxkf" << "Xfxxedkf" << "xfxx_xh" << "xfxx_jsbh";
    QTest::newRow("lines reopened") << "Xfxxedkf" << "Xfxxkf" << "xfxx_xh" << "xfxx_jsbh";
    QTest::newRow("recipe rows settled") << "XfxxCfkf" << "XfxxCfedkf" << "xfxxcf_xfxx_xh" << "xfxxcf_ylcfsl";
    QTest::newRow("payments of a settlement") << "zdfkmxkftemp" << "zdfkmxkf" << "zdfkmx_bh" << "zdfkmx_lx";
    // Key and last column are the same here, which selectStarCopies handles with an insert of a
    // single column.
    QTest::newRow("shift money lines") << "jbmxkf_temp" << "jbmxkf" << "jbmx_bh" << "jbmx_bh";
    QTest::newRow("agreed prices edited") << "xyfj_temp" << "xyfj" << "xyfj_xybh" << "xyfj_dzbl";
    QTest::newRow("count-card lines") << "jsjcmxtemp" << "jsjcmx" << "jsjcmx_xh" << "jsjcmx_dcxz";
    QTest::newRow("compositions") << "cpcftemp" << "cpcf" << "cpcf_bh" << "cpcf_sl";
    QTest::newRow("production-plan lines") << "cpfamx" << "cpfamxtemp" << "cpfamx_xh" << "cpfamx_ckmc";
    QTest::newRow("automatic items per type") << "zdjdsptemp" << "zdjdspkf" << "zdjdsp_bh" << "zdjdsp_mrjd";
    QTest::newRow("kitchen jobs done") << "DyjkNewkf" << "DyjkOldkf" << "dyjkbh" << "dyjkyyzd";
    QTest::newRow("kitchen job lines done") << "DyjkmxNewkf" << "DyjkmxOldkf" << "dyjkmx_dyjkbh" << "dyjkmxxfxh";
}

void TestSchema::selectStarCopies()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, keyColumn);
    QFETCH(QString, lastColumn);
    // "1" is a value that fits text and number columns alike. Where the last column is the key
    // itself, it has to be the key value K1.
    const QString last = keyColumn == lastColumn ? QStringLiteral("K1") : QStringLiteral("1");
    // Naming one column twice in an insert is an error in PostgreSQL, hence the shorter form when
    // both names are equal.
    QString sql = keyColumn == lastColumn
        ? QStringLiteral("insert into %1(%2) values(:a1)").arg(from, keyColumn)
        : QStringLiteral("insert into %1(%2,%3) values(:a1,:a2)").arg(from, keyColumn, lastColumn);
    // The key of these tables has the room type as a second part, so it is filled with '1' as
    // well. The last column is still the second one bound.
    if (from.startsWith(QLatin1String("zdjdsp")) || from.startsWith(QLatin1String("xyfj")))
        sql = QStringLiteral("insert into %1(%2,%3,%4) values(:a1,:a2,'1')")
                  .arg(from, keyColumn, lastColumn,
                       from.startsWith(QLatin1String("xyfj")) ? QStringLiteral("xyfj_fjlxbh") : QStringLiteral("zdjdsp_ctlx"));
    QSqlError e = run(db(), sql, {QStringLiteral("K1"), last});
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
    // %1 is the target and %2 the source. No column list is given, so the server pairs the columns
    // purely by position.
    e = run(db(), QStringLiteral("insert into %1 select * from %2 where %3=:a1").arg(to, from, keyColumn),
            {QStringLiteral("K1")});
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
    const QString read = firstRow(db(), QStringLiteral("select %1 from %2 where %3=:a1").arg(lastColumn, to, keyColumn),
                                  {QStringLiteral("K1")});
    // A number comes back with the scale of its column, so "1.000" is accepted by its value, while
    // K1 or a plain "1" matches as text.
    QVERIFY2(read == last || read.toDouble() == 1.0, qPrintable(read));
}

// The inserts name no columns, so the values must follow the table's physical order. The checks
// read columns by name; a column inserted in the middle of the table would shift the values and
// change the result.
void TestSchema::positionalInserts_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    // Fifteen values for fifteen columns. The fourth, "30", must be read as wl_bzq, and "2.5"
    // comes back as 2.50. The last, "0", is read as 0.000 from wl_jhcgsl.
    QTest::newRow("material") << "insert into wl values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15)"
        << QStringList{"W1", "面粉", "690123", "30", "MF", "L1", "斤", "2.5", "10", "Y", "", "", "备注", "N", "0"}
        << "select wl_mc, wl_bzq, wl_dwjg, wl_bz, wl_stop, wl_jhcgsl from wl where wl_bh='W1'"
        << "面粉|30|2.50|备注|N|0.000";
    QTest::newRow("menu") << "insert into cpxx values(:a1,:a2,:a3,:a4)" << QStringList{"M9", "午市菜单", "无", "说明"}
        << "select cpxx_mc, cpxx_dzfa, cpxx_bz from cpxx where cpxx_bh='M9'" << "午市菜单|无|说明";
    // The prices 38 and 36 are bound as whole numbers and come back with two decimals. Swapping
    // the two columns would swap them here.
    QTest::newRow("menu line") << "insert into cpxxmx values(:a1,:a2,:a3,:a4,:a5)"
        << QStringList{"x1", "M9", "9001", "38", "36"}
        << "select cpxxmx_cpbh, cpxxmx_dwjg, cpxxmx_hyjg from cpxxmx where cpxxmx_xh='x1'" << "9001|38.00|36.00";
    // The work table takes one value more than cpxxmx, the operator 888 at the end, so "select *"
    // cannot copy its rows into cpxxmx.
    QTest::newRow("menu work line") << "insert into cpxxmxtemp values(:a1,:a2,:a3,:a4,:a5,:a6)"
        << QStringList{"x1", "M9", "9001", "38", "36", "888"}
        << "select cpxxmx_hyjg, cpxxmx_czy from cpxxmxtemp where cpxxmx_xh='x1'" << "36.00|888";
    QTest::newRow("composition work line") << "insert into cpcftemp values(:a1,:a2,:a3,:a4)"
        << QStringList{"c1", "WK1", "W1", "1.5"}
        << "select cpcf_cpbh, cpcf_cfbh, cpcf_sl from cpcftemp where cpcf_bh='c1'" << "WK1|W1|1.500";
    // Thirteen values, some a single blank. The third is the date, the eighth the 2 read as
    // dyjkrs, and the twelfth a text whose double blanks must be kept.
    QTest::newRow("kitchen job")
        << "insert into DyjkNewkf values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13)"
        << QStringList{"j1", "2099-03-05 10:00:00", "2099-03-05", " ", "0", "zt", " ", "2", "888", "0", " ",
                       "房间:101  转到  房间:102", "WS01"}
        << "select dyjkrq, dyjkdjlx, dyjkrs, dyjkztnr, dyjkyyzd from DyjkNewkf where dyjkbh='j1'"
        << "2099-03-05|zt|2|房间:101  转到  房间:102|WS01";
    QTest::newRow("kitchen job line") << "insert into DyjkmxNewkf values(:a1,:a2,:a3,:a4)"
        << QStringList{"j1", "2099-03-05 10:00:00", "2099-03-05", "line7"}
        << "select dyjkmxrq, dyjkmxxfxh from DyjkmxNewkf where dyjkmx_dyjkbh='j1'" << "2099-03-05|line7";
    // Seventeen values, read back at both ends and in the middle: the fifth is the name, the
    // seventh the date, the thirteenth "12345" and the last the parent "-".
    QTest::newRow("contact")
        << "insert into phone values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,:a17)"
        << QStringList{"ph1", "客户", "p1", "无", "王五", "男", "1980-01-02", "无", "13800000000", "010-1", "010-2",
                       "example.com", "12345", "a@example.com", "地址", "备注", "-"}
        << "select phone_lxr, phone_csrq, phone_qq, phone_bz, phone_flbh from phone where phone_bh='ph1'"
        << "王五|1980-01-02|12345|备注|-";
}

void TestSchema::positionalInserts()
{
    QFETCH(QString, insert);
    QFETCH(QStringList, values);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    // A wrong number of values already fails here; a wrong order may pass and is caught by the
    // comparison below.
    QSqlError e = run(db(), insert, texts(values));
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
    QString read = firstRow(db(), check);
    // Dates arrive as dates: compare their ISO form.
    read.replace(QLatin1String("T00:00:00"), QString());
    // After the replacement 2099-03-05T00:00:00 reads 2099-03-05, the form used in the expected
    // texts.
    QCOMPARE(read, expected);
}

// Pairs of a statement and the value types bound to it. Only acceptance is tested, so a change of
// a column's type that refuses one of these values shows up here.
void TestSchema::boundValueTypes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");

    // The same Boolean column must take the text "1" here and a real Boolean in the next row.
    QTest::newRow("receipt field shown, bound as text 1")
        << "insert into ZdStyle(zdstyle_ycmc,zdstyle_nr,zdstyle_show) values('L','a',:a1)" << QVariantList{"1"};
    QTest::newRow("receipt field shown, bound as Boolean")
        << "insert into ZdStyle(zdstyle_ycmc,zdstyle_nr,zdstyle_show) values('L','b',:a1)" << QVariantList{true};
    QTest::newRow("item mode bound as integer 0")
        << "insert into cpzl(cpzl_bh,cpzl_bm,cpzl_jjfs) values('k','9001',:a1)" << QVariantList{0};
    QTest::newRow("line mode written as integer 2")
        << "insert into Xfxxkf(xfxx_xh,xfxx_jjfs) values('l',:a1)" << QVariantList{2};
    // Whole numbers go into the price columns here; the next row sends texts such as "0.00" into
    // the same columns, and both must be accepted.
    QTest::newRow("type prices as integers")
        << "insert into ctlxkf(ctlx_bh,ctlx_mc,ctlx_rs,ctlx_zdxf,ctlx_fj,ctlx_yj) values('T','t',:a1,:a2,:a3,:a4)"
        << QVariantList{2, 0, 288, 288};
    QTest::newRow("type prices as typed texts")
        << "insert into ctlxkf(ctlx_bh,ctlx_mc,ctlx_rs,ctlx_zdxf,ctlx_fj,ctlx_wyfj) values('T','t',:a1,:a2,:a3,:a4)"
        << QVariantList{"2", "0.00", "288", "128"};
    // The blanks around 10 are sent as they are. PostgreSQL ignores them when it reads a number,
    // so a numeric column would take this value too.
    QTest::newRow("untrimmed minutes of a whole-day plan")
        << "insert into qtjf(qtjf_bh,qtjf_ksjf,qtjf_halfhour) values('q',:a1,:a2)" << QVariantList{" 10 ", "1"};
    QTest::newRow("night-audit time as hh:mm:ss")
        << "insert into kfxtsz(cyxtsz_ys_fs,cyxtsz_ys_sj) values(:a1,:a2)" << QVariantList{"1", "23:30:00"};
    QTest::newRow("job date as a date text")
        << "insert into DyjkNewkf(dyjkbh,dyjkrq) values('j',:a1)" << QVariantList{"2099-03-05"};
    // A text with a time part goes into the day columns, and the state is bound as an integer.
    QTest::newRow("reservation day from a date-time text")
        << "insert into Ydjlkf(ydjl_bh,ydjl_sddate,ydjl_ydrq,ydjl_ctzt) values('y',:a1,:a2,:a3)"
        << QVariantList{"2099-03-05 00:00:00", "2099-03-05 00:00:00", 1};
    // The table may be empty; what counts is that the state, bound as an integer in the row above,
    // can also be compared with a text.
    QTest::newRow("reservation state compared with a text")
        << "select count(*) from Ydjlkf where ydjl_ctzt=:a1" << QVariantList{"1"};
    QTest::newRow("negative rounding-off")
        << "insert into zdjlkf(zdjl_zdh,zdjl_mlje,zdjl_yjzd) values('ZD1',:a1,:a2)" << QVariantList{"-0.40", 1};
    // The password is bound as a single blank, which must be accepted as it stands.
    QTest::newRow("operator without password")
        << "insert into czy(czy_bh,czy_mm,czy_qd,czy_dz) values('x',:a1,:a2,:a3)"
        << QVariantList{" ", "1000000", "0"};
    QTest::newRow("door card price as integer")
        << "insert into zzmkrecord(zzmkrecord_bh,zzmkrecord_fj) values('z',:a1)" << QVariantList{100};
    QTest::newRow("device choices as texts")
        << "insert into kfwjsb(cywjsb_hy_mc,cywjsb_sfz_usb,cywjsb_sfz_smy) values(:a1,:a2,:a3)"
        << QVariantList{"2", "-1", "0"};
    // An empty text is not a valid number in PostgreSQL, so making either of the first two
    // quantity columns numeric would break this insert.
    QTest::newRow("count-card quantities left empty")
        << "insert into jsjcmxtemp(jsjcmx_xh,jsjcmx_dcsl,jsjcmx_zsl,jsjcmx_ts) values('m',:a1,:a2,:a3)"
        << QVariantList{"", "", "3"};
    QTest::newRow("room state as one character")
        << "insert into ctxxkf(ctxx_bh,ctxx_zt,ctxx_xfje) values('R',:a1,:a2)" << QVariantList{"6", "0.00"};
}

// Runs within the case's transaction, so the rows with keys such as 'k' or 'T' vanish afterwards
// and can be reused by the next row.
void TestSchema::boundValueTypes()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    const QSqlError e = run(db(), sql, values);
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
}

// The flag is written as the text "1" or "0" and searched with a Boolean, so both forms have to
// mean the same to the column.
void TestSchema::receiptLayoutRowsFoundByBooleanParameter()
{
    const QString add = QStringLiteral(
        "insert into ZdStyle(ZdStyle_ycmc,ZdStyle_Width,ZdStyle_wz,ZdStyle_show,ZdStyle_nr,ZdStyle_nrcd,ZdStyle_hang,"
        "ZdStyle_sx) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8)");
    // The column names are unquoted, so ZdStyle_ycmc here and zdstyle_ycmc in the query below are
    // the same column.
    QVERIFY(!run(db(), add, texts({"样式X", "32", "1", "1", "zdh", "32", "2", "2"})).isValid());
    QVERIFY(!run(db(), add, texts({"样式X", "32", "1", "0", "rs", "0", "3", "5"})).isValid());
    // Of the fields zdh (flag 1) and rs (flag 0) only zdh may be found. If the filter let both
    // through, the result would list two names.
    QCOMPARE(firstRow(db(), QStringLiteral("select string_agg(zdstyle_nr, ',') from ZdStyle where zdstyle_ycmc=:a1"
                                           " and zdstyle_show=:a2"),
                      {QStringLiteral("样式X"), true}),
             QStringLiteral("zdh"));
}

// The rows go into hf, but the delete names fhf, so both names must reach the same rows. cytdyy
// has the same layout and must stay as it is.
void TestSchema::clearingRoomChangeReasonsEmptiesTheReasonList()
{
    QVERIFY(!run(db(), QStringLiteral("insert into hf(hf_bh,hf_mc) values('r1','空调坏了')")).isValid());
    QVERIFY(!run(db(), QStringLiteral("insert into cytdyy(hf_bh,hf_mc) values('r1','上错菜')")).isValid());
    const QSqlError e = run(db(), QStringLiteral("delete from fhf"));
    QVERIFY2(!e.isValid(), qPrintable(e.text()));
    // The first cell counts hf, which must be empty, and the second cytdyy, which must still have
    // its one row.
    QCOMPARE(firstRow(db(), QStringLiteral("select (select count(*) from hf), (select count(*) from cytdyy)")),
             QStringLiteral("0|1"));
}

// Nothing is inserted here, so the row "-" has to come from the script. Its parent is an empty
// text; NULL would make the result end in "<null>". Top categories refer to this row by "-".
void TestSchema::addressBookHasItsRoot()
{
    QCOMPARE(firstRow(db(), QStringLiteral("select phonelx_mc, phonelx_flbh from phonelx where phonelx_bh='-'")),
             QStringLiteral("所有分类|"));
}

LUME_TEST_MAIN(TestSchema)
#include "test_schema.moc"

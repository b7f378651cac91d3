// Default rows of a new suite database: the department, business points,
// payment methods, periods, administrator and the layout tables.
#include "setup/core/seeds.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "hotel/rights/rightsmap.h"
#include "setup/core/seedsrows.h"

namespace lume::setup {

namespace seeds {

// Sends all rows as one multi-row INSERT and throws DbError on failure, which the seedRows
// functions turn into false. Table and column names go into the statement unquoted, so PostgreSQL
// folds a name such as Czqx to lower case; only the values are quoted.
void insertRows(QSqlQuery& query, const QString& table, const QStringList& columns, const QList<Row>& rows)
{
    // Without rows the statement would end at "values" and be a syntax error, so an empty list
    // does nothing.
    if (rows.isEmpty()) return;
    const QSqlDriver* driver = query.driver();
    // One text field is reused to format every value. The driver quotes it and doubles embedded
    // quotes, so numbers and dates are sent as quoted literals too and the server converts them to
    // the column's type.
    QSqlField field(QString(), QMetaType(QMetaType::QString));
    QString sql = QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                  + QStringLiteral(") values ");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        // Checked before anything is sent, because the long positional lists below are easy to get
        // out of step. A second row with 3 values for 4 columns is reported as "row 2 has 3 values
        // for 4 columns".
        if (row.size() != columns.size())
            throw DbError(QStringLiteral("%1: row %2 has %3 values for %4 columns")
                              .arg(table).arg(r + 1).arg(row.size()).arg(columns.size()));
        sql += r ? QStringLiteral(",\n(") : QStringLiteral("(");
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c) sql += QStringLiteral(", ");
            // A null QString would format as null; every seeded value is a text.
            field.setValue(row[c].isNull() ? QStringLiteral("") : row[c]);
            sql += driver->formatValue(field);
        }
        sql += u')';
    }
    // The same query object serves the whole seeding, so the previous statement's result is
    // released before the next one runs.
    query.finish();
    if (!query.exec(sql)) throw DbError(query.lastError().text());
}

namespace {

// The three tables get an identical row. Its 1001 values match the keys of the bm and cpxx rows in
// insertdata, and insertAreas ties its areas to this point's own 1001.
void insertPoints(QSqlQuery& q)
{
    const QStringList columns = {"yyd_bh", "yyd_mc", "yyd_bmbh", "yyd_cpbh", "yyd_sm"};
    const Row point = {"1001", "营业一点", "1001", "1001", "此营业点为系统默认"};
    for (const char* table : {"yyd", "yydxy", "yydkf"})
        insertRows(q, QString::fromLatin1(table), columns, {point});
}

void insertRightsGroup(QSqlQuery& q)
{
    // The administrators' group grants everything: every column of the suite's
    // rights map, each "2" to its full length.
    QStringList columns = {"Czqx_bh", "Czqx_mc"};
    Row row = {"1001", "管理员权限"};
    // Column and value are appended together, so the two lists stay equal in length, as insertRows
    // demands. A column added to the rights map is granted here without further change.
    for (const RightsColumn& r : rightsMap()) {
        columns << r.column;
        row << fullRights(r.column);
    }
    insertRows(q, QStringLiteral("Czqx"), columns, {row});
}

} // namespace

void insert_qtxpsz(QSqlQuery& q)
{
    const QStringList columns = {
        "Xpmc",   "Xplen",   "QyXplx",  "QyJzdh", "QyCtmc",  "QyFws",  "QyJdrs", "QyXmmc",
        "LenXmmc", "QyXmdj", "LenXmdj", "QyZhdj", "LenZhdj", "QyZk",   "LenZk",  "QyXfsl",
        "LenXfsl", "QyJjdw", "LenJjdw", "QyHhje", "LenHhje", "QyYhje", "LenYhje", "QyJe",
        "LenJe",   "QyQssj", "QyJssj",  "QyBm",   "QyUser",  "QyQianz", "Ynnz",
    };
    // Per paper width: characters per line, item-name, price-after-discount,
    // quantity, unit and amount widths, and whether the unit is printed.
    struct Width {
        const char *mc, *len, *xmmc, *zhdj, *xfsl, *qyJjdw, *jjdw, *hhje;
    };
    // The item-name, price, quantity, unit and amount widths add up to the characters per line:
    // 14+6+6+0+6 = 32 for "58" and 22+10+8+6+12 = 58 for "120". Keep that sum when changing a
    // width. Where the unit is not printed, its width is 0.
    const Width widths[] = {
        {"58", "32", "14", "6", "6", "N", "0", "6"},
        {"76", "40", "14", "8", "6", "Y", "4", "8"},
        {"80", "40", "14", "8", "6", "Y", "4", "8"},
        {"100", "50", "18", "10", "8", "Y", "4", "10"},
        {"120", "58", "22", "10", "8", "Y", "6", "12"},
    };
    QList<Row> rows;
    for (const Width& w : widths) {
        // Values are matched to the 31 columns by position alone. A column switched off with "N"
        // has "0" in the length column that follows it.
        rows << Row{w.mc, w.len, "Y", "Y", "Y", "N", "N", "Y",
                    w.xmmc, "N", "0", "Y", w.zhdj, "N", "0", "Y",
                    w.xfsl, w.qyJjdw, w.jjdw, "Y", w.hhje, "N", "0", "N",
                    "0", "N", "N", "N", "Y", "N", "1"};
    }
    insertRows(q, QStringLiteral("qtxpsz"), columns, rows);
}

void insert_HcCcDyys(QSqlQuery& q)
{
    const QStringList columns = {
        "HcCcDyysYSMC", "HcCcDyysHZFS",   "HcCcDyysDJLX", "HcCcDyysXH",     "HcCcDyysZTH",  "HcCcDyysRS",
        "HcCcDyysSJ",   "HcCcDyysCZY",    "HcCcDyysXMMC", "HcCcDyysXMKD",   "HcCcDyysDJ",   "HcCcDyysDJKD",
        "HcCcDyysZHDJ", "HcCcDyysZHDJKD", "HcCcDyysXFSL", "HcCcDyysXFSLKD", "HcCcDyysJE",   "HcCcDyysJEKD",
        "HcCcDyysHHJE", "HcCcDyysHHJEKD", "HcCcDyysKHYQ", "HcCcDyysKHYQKD", "HcCcDyysXTNZ", "HcCcDyysMXBT",
        "HcCcDyysDW",   "HcCcDyysDWKD",
    };
    // Characters per line, item-name, quantity and unit widths per layout.
    struct Width {
        const char *hzfs, *xmkd, *xfslkd, *dwkd;
    };
    // Here too the item-name, quantity and unit widths fill the line: 22+6+4 = 32, 26+8+6 = 40,
    // 36+8+6 = 50 and 42+8+8 = 58.
    const Width widths[] = {
        {"32", "22", "6", "4"}, {"40", "26", "8", "6"}, {"40", "26", "8", "6"},
        {"50", "36", "8", "6"}, {"58", "42", "8", "8"},
    };
    QList<Row> rows;
    // Names and widths are paired by position, so layoutNames() must keep the order of widths and
    // hold at least five entries; the loop bound has to follow when a layout is added.
    for (int i = 0; i < 5; ++i) {
        const Width& w = widths[i];
        rows << Row{layoutNames()[i], w.hzfs, "Y", "Y", "Y", "Y",
                    "Y", "Y", "Y", w.xmkd, "N", "0",
                    "N", "0", "Y", w.xfslkd, "N", "0",
                    "N", "0", "Y", "0", "Y", "Y",
                    "Y", w.dwkd};
    }
    insertRows(q, QStringLiteral("HcCcDyys"), columns, rows);
}

// Writes the tables one after another through one query; the first failing insert throws and skips
// the rest. The catalogue name reaches only the ACCOUNT row. The demonstration hotel comes last
// and builds on codes written here, such as menu, point and store 1001.
void insertdata(QSqlQuery& q, const QString& catalogue)
{
    insertRows(q, "dataver", {"dataver_dataver", "dataver_date"},
               {{"5.8", Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    insertRows(q, "bm", {"bm_bh", "bm_mc", "bm_sm"}, {{"1001", "部门一", "此部门为系统默认"}});
    insertPoints(q);
    insertRows(q, "ck", {"ck_bh", "ck_mc", "ck_bz", "ck_mr"}, {{"1001", "总仓库", "此仓库为系统默认", "Y"}});
    insertRows(q, "fkfs", {"fkfs_bh", "fkfs_mc", "fkfs_sx", "fkfs_mr"},
               {
                   {"xj", "现金", "1", "1"},
                   {"czk", "储值卡", "2", "0"},
                   {"djq", "代金券", "4", "0"},
                   {"yhk", "银行卡", "3", "0"},
                   {"hygz", "会员挂账", "5", "0"},
                   {"mdje", "免单金额", "6", "0"},
               });
    // The three period tables share the cdxx_ column names, so one list serves them all.
    const QStringList periodColumns = {"cdxx_bh", "cdxx_mc", "cdxx_begin", "cdxx_bz"};
    insertRows(q, "cdxx", periodColumns,
               {
                   {"100", "早餐", "05:00", "早餐 05:00"},
                   {"101", "中餐", "11:00", "中餐 11:00"},
                   {"102", "晚餐", "17:00", "晚餐 17:00"},
                   {"103", "夜宵", "23:00", "夜宵 23:00"},
               });
    const Row wholeShift = {"100", "全班", "00:01", "全班 00:01"};
    insertRows(q, "bcxxxy", periodColumns, {wholeShift});
    insertRows(q, "bcxxkf", periodColumns, {wholeShift});
    insertRows(q, "cpxx", {"cpxx_bh", "cpxx_mc", "cpxx_dzfa", "cpxx_bz"}, {{"1001", "菜单", "无", "此菜单为系统默认"}});
    insertRows(q, "cphc", {"cphc_bh", "cphc_mc", "cphc_bz"}, {{"1001", "出品一部", "此出品部为系统默认"}});
    insertRightsGroup(q);
    // The 1001 in Czy_qx is the code of the group insertRightsGroup has just written.
    insertRows(q, "Czy", {"Czy_bh", "Czy_mc", "Czy_mm", "Czy_qx", "czy_zt", "czy_ztm", "czy_qd", "czy_dz"},
               {{"888", "管理员", "", "1001", "Y", "可用", "1000000", "0"}});
    insertRows(q, "cardType", {"cardType_bh", "cardType_mc", "cardType_bz", "cardType_mr"},
               {{"1001", "身份证", "0", "Y"}});
    insertRows(q, "ACCOUNT", {"Account_mc", "Account_zt", "Account_date"}, {{catalogue, "Y", "2010-01-01"}});
    insertRows(q, "Xfxxtm", {"Xfxxtm_xh"}, {{"100000"}});
    insert_qtxpsz(q);
    insert_HcCcDyys(q);
    insert_ZdStyle(q);
    insert_Jczl(q);
}

} // namespace seeds

// Turns the DbError thrown inside the seeding into a false result. Rows inserted before the
// failure are not removed here; that is left to the caller's transaction. `error` may be null.
bool seedRows(QSqlDatabase& db, const QString& catalogue, QString* error)
{
    QSqlQuery q(db);
    try {
        seeds::insertdata(q, catalogue);
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}

bool seedRows(QSqlDatabase& db, QString* error) { return seedRows(db, kDefaultCatalogue, error); }

} // namespace lume::setup

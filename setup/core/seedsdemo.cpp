// The demonstration hotel: floors, room and table types, places, charging
// plans and a small catalogue, so a new database can be tried out at once.
#include "setup/core/seedsrows.h"

#include "hotel/catalogue/materials.h"

namespace lume::setup::seeds {

namespace {

// Each of the three area tables gets the same two areas, and each link table ties both to point
// 1001. insertPlaces uses the codes 11 and 12 for its places, so they must change together.
void insertAreas(QSqlQuery& q)
{
    for (const char* table : {"ctqy", "ctqykf", "ctqyxy"})
        insertRows(q, QString::fromLatin1(table), {"ctqy_bh", "ctqy_mc"}, {{"11", "一楼"}, {"12", "二楼"}});
    for (const char* table : {"yydqy", "yydqykf", "yydqyxy"})
        insertRows(q, QString::fromLatin1(table), {"yydqy_yydbh", "yydqy_qybh"}, {{"1001", "11"}, {"1001", "12"}});
}

// insertTypes names these two plans by code in ctlx_qtjf, so a renamed code has to be changed
// there as well.
void insertChargingPlans(QSqlQuery& q)
{
    insertRows(q, "qtjf",
               {"qtjf_bh", "qtjf_mc", "qtjf_sj1", "qtjf_sj2", "qtjf_sj4", "qtjf_halfhour", "qtjf_je5", "qtjf_fz5",
                "qtjf_dayhalf", "qtjf_bz", "qtjf_ksjf"},
               {
                   {"JF1001", "标准间计费", "06:00:00", "12:30:00", "18:30:00", "1", "20", "30", "Y", "无", "10"},
                   {"JF1002", "三人间计费", "06:00:00", "12:30:00", "18:30:00", "0", "0", "30", "Y", "无", "10"},
               });
}

// Beds of a recreation hand-tag type: one guest per tag.
const QString kRecreationTypeSeats = QStringLiteral("1");

void insertTypes(QSqlQuery& q)
{
    const QStringList columns = {"ctlx_Bh",     "ctlx_mc",    "ctlx_cp",   "Ctlx_zdxf",   "Ctlx_zdxffs", "Ctlx_zdxfbj",
                                 "Ctlx_fwffs",  "Ctlx_zdjd",  "Ctlx_zdjdfs", "Ctlx_zdjdbj", "Ctlx_rs",   "ctlx_yhfa"};
    // Fills the twelve values in the order of `columns`; only code, name, menu and guest count
    // differ between types. ctlxkf has more columns in another order and so spells its rows out.
    auto common = [](const QString& bh, const QString& mc, const QString& cp, const QString& rs) {
        return Row{bh, mc, cp, "0", "每桌", "Z", "无", "按桌", "Z", "Y", rs, "无"};
    };
    insertRows(q, "ctlx", columns, {common("1", "大厅散台", "1001", "10"), common("2", "楼上雅间", "1001", "10")});
    // Both types name menu 1002, which insertCatalogue writes only later. This order works because
    // buildDatabase installs the reference triggers after all seed rows are in.
    insertRows(q, "ctlxkf",
               {"ctlx_Bh", "ctlx_mc", "ctlx_cp", "Ctlx_rs", "Ctlx_zdxf", "Ctlx_zdxffs", "Ctlx_zdxfbj", "Ctlx_fwffs",
                "Ctlx_zdjd", "Ctlx_zdjdfs", "Ctlx_zdjdbj", "ctlx_yhfa", "ctlx_fj", "ctlx_yj", "ctlx_zdf", "ctlx_qtjf",
                "ctlx_zdjf"},
               {
                   {"1", "标准间", "1002", "2", "0", "每桌", "Z", "无", "按桌", "Z", "Y", "无", "288", "288", "不允许",
                    "JF1001", "无"},
                   {"2", "三人间", "1002", "3", "0", "每桌", "Z", "无", "按桌", "Z", "Y", "无", "288", "288", "不允许",
                    "JF1002", "无"},
               });
    insertRows(q, "ctlxxy", columns,
               {common("1", "大厅", "1001", kRecreationTypeSeats), common("2", "房间", "1001", kRecreationTypeSeats)});
}

void insertPlaces(QSqlQuery& q)
{
    // A run of consecutively numbered places. Both ends are included, and the prefixes are put
    // before the number: from 10 to 30 with "1" and "D1" gives 21 places, 110 "D110" to 130
    // "D130".
    struct Run {
        const char* table;
        int from;
        int to;
        const char* numberPrefix;
        const char* namePrefix;
        const char* type;
        const char* area;
    };
    // The prefixes keep the codes of two runs in one table apart: ctxx gets 110 to 130 and 210 to
    // 220. Type and area must be codes that insertTypes and insertAreas write.
    const Run runs[] = {
        {"ctxx", 10, 30, "1", "D1", "1", "11"},       {"ctxx", 10, 20, "2", "Y2", "2", "12"},
        {"ctxxkf", 300, 328, "B", "B", "1", "11"},    {"ctxxkf", 500, 528, "S", "S", "2", "12"},
        {"ctxxxy", 1001, 1050, "1", "SP", "1", "11"}, {"ctxxxy", 2001, 2050, "2", "BJ", "2", "12"},
    };
    for (const Run& run : runs) {
        QList<Row> rows;
        for (int i = run.from; i <= run.to; ++i) {
            const QString n = QString::number(i);
            rows << Row{QString::fromLatin1(run.numberPrefix) + n, QString::fromLatin1(run.namePrefix) + n,
                        QString::fromLatin1(run.type), QString::fromLatin1(run.area), "1"};
        }
        insertRows(q, QString::fromLatin1(run.table), {"ctxx_bh", "Ctxx_mc", "Ctxx_lx", "Ctxx_qy", "Ctxx_zt"}, rows);
    }
}

// `bm` is the code menu lines refer to, while `bh` is a separate number: 14 belongs to code 1015,
// so neither can be worked out from the other. `lx` must be a code in kMinorCategories.
struct Item {
    const char* bh;
    const char* bm;
    const char* mc;
    const char* jp;
    const char* lx;
    const char* unit;
    const char* price;
    const char* memberPrice;
    const char* cost;
};

// 1011 and 1012 are a plain goods item and a bottled drink.
const Item kItems[] = {
    {"1", "1001", "香辣脆皮虾", "XLCPX", "101", "份", "38", "36", "16"},
    {"2", "1002", "香辣干锅鸡翅", "XLGGJC", "101", "盘", "28", "26", "12"},
    {"3", "1003", "剁椒皮蛋豆腐", "DJPDDF", "102", "盘", "18", "16", "8"},
    {"4", "1004", "麻婆土豆", "MPTD", "102", "盘", "18", "16", "6"},
    {"5", "1005", "小鸡炖蘑菇", "XJDMG", "111", "份", "32", "30", "16"},
    {"6", "1006", "猪肉炖粉条", "ZRDFT", "111", "份", "22", "20", "12"},
    {"7", "1007", "宫保羊肉", "GBYR", "112", "盘", "36", "35", "22"},
    {"8", "1008", "五香酱牛肉", "WXJNR", "112", "盘", "36", "35", "26"},
    {"9", "1009", "洗漱套装", "XSTZ", "113", "份", "10", "8", "0"},
    {"10", "1010", "方便快餐", "FBKC", "115", "份", "18", "16", "0"},
    {"11", "1011", "毛巾", "MJ", "116", "份", "10", "10", "0"},
    {"12", "1012", "矿泉水", "KQS", "115", "瓶", "5", "5", "0"},
    {"13", "1013", "洗裤子", "XKZ", "118", "条", "20", "18", "0"},
    {"14", "1015", "熨衣服", "YYF", "118", "次", "10", "8", "0"},
    {"15", "1016", "铁观音", "TGY", "115", "包", "12", "10", "0"},
    {"18", "1018", "中药足浴", "ZYZY", "118", "条", "98", "98", "0"},
};

// The code must be one of kItems. An unknown one reaches Q_UNREACHABLE, which is undefined
// behaviour rather than an error, so every code in firstMenu needs an entry in the table.
const Item& item(const QString& code)
{
    for (const Item& it : kItems)
        if (code == QLatin1String(it.bm)) return it;
    Q_UNREACHABLE();
}

struct MinorCategory {
    const char* bh;
    const char* mc;
    const char* dl;
};
// `dl` is one of the codes 10, 11 and 12 written to cpdl. insertCatalogue reads this table twice,
// for the cpxl rows and for the plan lines, so a new entry gets both.
const MinorCategory kMinorCategories[] = {
    {"101", "荤菜", "10"},       {"102", "素菜", "10"},   {"111", "汤锅类", "11"}, {"112", "炒菜类", "11"},
    {"113", "一次性用品", "12"}, {"115", "小食品", "12"}, {"116", "商品", "12"},   {"118", "服务类", "12"},
};

void insertCatalogue(QSqlQuery& q)
{
    insertRows(q, "cpdl", {"Cpdl_bh", "Cpdl_mc"}, {{"10", "川菜"}, {"11", "东北菜"}, {"12", "酒店用品"}});

    QList<Row> minor;
    for (const MinorCategory& c : kMinorCategories) minor << Row{c.bh, c.mc, c.dl};
    insertRows(q, "cpxl", {"Cpxl_bh", "Cpxl_mc", "Cpxl_dl"}, minor);

    QList<Row> items;
    // The 26 values follow the column list below by position; what kItems does not hold is the
    // same for every item.
    for (const Item& it : kItems) {
        items << Row{it.bh, it.bm, it.mc, "", "", it.jp, it.lx, "", it.unit, "0", it.price, it.memberPrice, " ",
                     "0", it.cost, "0", "N", "N", "N", "N", "N", "N", "N", "N", "N", "0"};
    }
    insertRows(q, "cpzl",
               {"Cpzl_bh", "Cpzl_bm", "cpzl_mc", "Cpzl_mc1", "Cpzl_mc2", "Cpzl_jp", "Cpzl_lx", "Cpzl_tm", "Cpzl_jjdw",
                "Cpzl_jjfs", "Cpzl_dwjg", "Cpzl_hyjg", "Cpzl_jffa", "Cpzl_sc", "Cpzl_cb", "Cpzl_bzsl", "Cpzl_tcbj",
                "Cpzl_sjcp", "Cpzl_zdxfN", "cpzl_jfN", "Cpzl_CZ", "Cpzl_gqzt", "Cpzl_tzgy", "Cpzl_cfbj", "Cpzl_yclbj",
                "cpzl_jsts"},
               items);

    // The units the items use, so the item editor offers them from the start.
    QStringList unitNames;
    // Collects each unit once, in order of first appearance. The current items give six, numbered
    // 1 to 6 in jjdw_sx: 份, 盘, 瓶, 条, 次, 包.
    for (const Item& it : kItems)
        if (!unitNames.contains(QString::fromUtf8(it.unit))) unitNames << QString::fromUtf8(it.unit);
    QList<Row> units;
    // value(0) yields an empty string if the list is empty, where indexing would be invalid.
    const QString everywhere = hotel::catalogue::unitScopes().value(0);
    for (int i = 0; i < unitNames.size(); ++i) units << Row{unitNames[i], QString::number(i + 1), "0", everywhere};
    insertRows(q, "jjdw", {"jjdw_mc", "jjdw_sx", "jjdw_fw", "jjdw_fwmc"}, units);

    insertRows(q, "cpxx", {"cpxx_bh", "cpxx_mc", "cpxx_dzfa"}, {{"1002", "酒店菜单", "无"}});

    // The hotel menu repeats the serials its lines have on the first menu.
    const QStringList firstMenu = {"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008",
                                   "1009", "1010", "1011", "1012", "1013", "1015", "1016"};
    QList<Row> lines;
    // Menu 1001 gets all 15 codes with serials 1 to 15. Item 1018 is in the catalogue but on
    // neither menu.
    for (int i = 0; i < firstMenu.size(); ++i) {
        const Item& it = item(firstMenu[i]);
        lines << Row{QString::number(i + 1), "1001", it.bm, it.price, it.memberPrice};
    }
    // Index 8 is code 1009, so menu 1002 gets the last seven codes with serials 9 to 15. A code
    // inserted earlier in firstMenu shifts this start. Serials repeat across the menus, so a line
    // is identified only by serial and menu together.
    for (int i = 8; i < firstMenu.size(); ++i) {
        const Item& it = item(firstMenu[i]);
        lines << Row{QString::number(i + 1), "1002", it.bm, it.price, it.memberPrice};
    }
    insertRows(q, "cpxxmx", {"Cpxxmx_xh", "Cpxxmx_bh", "Cpxxmx_cpbh", "Cpxxmx_dwjg", "Cpxxmx_hyjg"}, lines);

    insertRows(q, "cpfa", {"Cpfa_bh", "Cpfa_mc", "Cpfa_mr", "Cpfa_bz"}, {{"1001", "出品方案一", "Y", ""}});
    QList<Row> planLines;
    int serial = 0;
    // One line per minor category, serials 1 to 8, all in plan 1001. The two names at the end are
    // copies of those insertdata gives cphc 1001 and ck 1001 and must be kept equal to them.
    for (const MinorCategory& c : kMinorCategories)
        planLines << Row{QString::number(++serial), "1001", c.bh, "1001", "1001", c.mc, "出品一部", "总仓库"};
    insertRows(q, "cpfamx",
               {"Cpfamx_xh", "Cpfamx_bh", "Cpfamx_cpxl", "Cpfamx_cphc", "Cpfamx_ck", "Cpfamx_cpxlmc", "Cpfamx_cphcmc",
                "Cpfamx_ckmc"},
               planLines);
    insertRows(q, "tcfa", {"tcfa_bh", "tcfa_mc", "tcfa_mr", "Tcfa_bill", "Tcfa_food"},
               {{"1", "提成方案一", "N", "N", "N"}});
}

} // namespace

// Runs at the end of insertdata on its query; a DbError from any part passes through to seedRows.
// Areas, plans and types are written before the places and types that name them.
void insert_Jczl(QSqlQuery& q)
{
    insertAreas(q);
    insertChargingPlans(q);
    insertTypes(q);
    insertPlaces(q);
    insertCatalogue(q);
}

} // namespace lume::setup::seeds

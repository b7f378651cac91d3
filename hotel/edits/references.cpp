// The map of references and the delete check and hold that read it.
#include "hotel/edits/references.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/db/datacontrol.h"
#include "foundation/db/textarray.h"
#include "hotel/edits/referencetriggers.h"

namespace lume::hotel::edits {

namespace {

// The three departments' tables of one family, in the order dining, rooms,
// recreation, with the words their messages use.
struct Department {
    // Appended to a family's base name to reach the department's own table: ctlx, ctlxkf, ctlxxy.
    // Dining has the plain names, which is why its suffix is empty.
    QString suffix;       // "", "kf", "xy"
    // The stays tables do not follow the suffix rule (ktdjxx, kfdjxx, xydjxx), so they are spelled
    // out. Their columns do agree: the entries use the prefix ktdjxx_ for all three.
    QString stays;        // the department's stays
    QString lines;        // its open lines
    QString settled;      // its settled lines
    QString bills;
    QString payments;
    // Three differently named tables (cdxx, bcxxkf, bcxxxy) that the entries reach through one key
    // column, cdxx_bh.
    QString periods;      // the table of the slots its stays name
    QString terminals;    // handheld terminals
    // Joined into refusal texts, as in 已有客房使用此时段 for rooms, so it has to read as a noun in the
    // middle of a sentence.
    QString unit;         // "餐台" / "客房" / "手牌"
    QString type;         // "餐台类型" / ...
    QString area;         // "餐区" / "客房区域" / "浴区"
    QString typeUsed;     // the refusal of a type named by a stay or booking
    QString unitUsed;     // the refusal of a unit named by a stay, booking, bill or line
    // The entry with this text stands before the one with typeUsed, so a type that has both units
    // and stays is refused with this one.
    QString typeUnits;    // the refusal of a type that has units
    QString typeMenu;     // the refusal of a menu a type offers
};

// The rows are filled by position, so a field added to Department needs its value at the same
// place in all three. Their order matters too: the loops below add entries in it, and a deletion
// is refused by the first entry that finds a row. An item on open lines in dining and in rooms is
// refused for the dining line.
const QList<Department>& departments()
{
    static const QList<Department> all{
        {QString(), QStringLiteral("ktdjxx"), QStringLiteral("xfxx"), QStringLiteral("xfxxed"), QStringLiteral("zdjl"),
         QStringLiteral("zdfkmx"), QStringLiteral("cdxx"), QStringLiteral("cydcbset"), QStringLiteral("餐台"),
         QStringLiteral("餐台类型"), QStringLiteral("餐区"), QStringLiteral("此餐台类型已有开台记录，不能删除！"),
         QStringLiteral("此餐台已有开台或账单记录，不能删除！"),
         QStringLiteral("若删除此餐台类型，请先删除此餐台类型下的餐台！"),
         QStringLiteral("已有餐台类型启用了此菜谱，不能删除！")},
        {QStringLiteral("kf"), QStringLiteral("kfdjxx"), QStringLiteral("xfxxkf"), QStringLiteral("xfxxedkf"),
         QStringLiteral("zdjlkf"), QStringLiteral("zdfkmxkf"), QStringLiteral("bcxxkf"), QStringLiteral("kfdcbset"),
         QStringLiteral("客房"), QStringLiteral("客房类型"), QStringLiteral("客房区域"),
         QStringLiteral("此客房类型已有入住或预订记录，不能删除！"),
         QStringLiteral("此客房已有入住、预订或账单记录，不能删除！"),
         QStringLiteral("若删除此客房类型，请先删除此客房类型下的客房！"),
         QStringLiteral("已有客房类型启用了此菜谱，不能删除！")},
        {QStringLiteral("xy"), QStringLiteral("xydjxx"), QStringLiteral("xfxxxy"), QStringLiteral("xfxxedxy"),
         QStringLiteral("zdjlxy"), QStringLiteral("zdfkmxxy"), QStringLiteral("bcxxxy"), QStringLiteral("xydcbset"),
         QStringLiteral("手牌"), QStringLiteral("手牌类型"), QStringLiteral("浴区"),
         QStringLiteral("此手牌类型已有开牌记录，不能删除！"), QStringLiteral("此手牌已有开牌或账单记录，不能删除！"),
         QStringLiteral("若删除此类型，请先删除此类型下的手牌或房间！"),
         QStringLiteral("已有手牌类型启用了此菜谱，不能删除！")},
    };
    return all;
}

// These conditions are copied into the map when it is first built. They are static objects of this
// file, so a static initialiser elsewhere that called references() could find them still empty and
// build entries without their conditions.
const QString kOpenStay = QStringLiteral("ktdjxx_xfzt_e='true'");
// Without the coalesce a line whose mark is NULL would compare as unknown rather than true, and an
// unsettled line would not hold what it names.
const QString kOpenLine = QStringLiteral("coalesce(xfxx_yijie,'')<>'Y'");
// An open line of an item (room charges name the room and its type in the
// same columns, telephone lines their call).
// A bill transferred to a tab (抛单) is a line of its amount under the room's
// number and the category 9999, no item.
const QString kOpenItemLine = QStringLiteral("coalesce(xfxx_yijie,'')<>'Y' and coalesce(xfxx_xflx,'') not in ('F','T') "
                                             "and coalesce(xfxx_xmlxbh,'')<>'9999'");
const QString kOpenBooking = QStringLiteral("ydjl_ctzt=1");
// The head office keeps copies of a branch's bills and payment lines under
// the branch's token: history there, naming the branch's rooms and methods,
// which the head office need not hold. A branch's own rows carry none.
const QString kOwnBill = QStringLiteral("coalesce(zdjl_token,'')=''");
// The same test for payment lines: a NULL token and an empty one both mark the row as the branch's
// own.
const QString kOwnPayment = QStringLiteral("coalesce(zdfkmx_token,'')=''");

// The type's name for a type's automatic item, the point's for a point's.
QString nameOf(const QString& table, const QString& nameColumn, const QString& keyColumn, const QString& naming)
{
    // Gives a select expression, not a value, for the label of an entry. nameOf("hyjf", "hyjf_mc",
    // "hyjf_bh", "bjfsp_bh") becomes coalesce((select n.hyjf_mc from hyjf n where
    // n.hyjf_bh=r.bjfsp_bh limit 1),r.bjfsp_bh): the plan's name, or its bare code when no row has
    // it. `r` is the alias stillNamed gives the naming table.
    return QStringLiteral("coalesce((select n.%1 from %2 n where n.%3=r.%4 limit 1),r.%4)")
        .arg(nameColumn, table, keyColumn, naming);
}

// Adds one entry for each pair of a naming column and a table it names. A column may appear
// several times, when it names different tables under different conditions. The order within one
// target is the order stillNamed asks in, so it decides which refusal a user reads when several
// would apply.
QList<Reference> buildReferences()
{
    QList<Reference> m;
    // A row of `table` holds its target as long as it exists, or as long as it meets `when`.
    // `none` lists values that name no row, such as 无 or *, and is read when a save is checked.
    // `label` is the SQL expression whose value replaces %1 in `inUse`.
    const auto always = [&m](const QString& table, const QString& column, const QString& target, const QString& key,
                             const QString& inUse, const QString& when = QString(), const QStringList& none = {},
                             const QString& label = QString()) {
        m << Reference{table, column, target, key, Holds::Always, when, none, false, inUse, label, QString(), QString()};
    };
    // Here `when` stands before `inUse`, the other way round than in `always`. Both are QString,
    // so swapped arguments compile, and the message would end up inside the SQL condition.
    const auto open = [&m](const QString& table, const QString& column, const QString& target, const QString& key,
                           const QString& when, const QString& inUse, const QStringList& none = {}) {
        m << Reference{table, column, target, key, Holds::WhileOpen, when, none, false, inUse, QString(), QString(), QString()};
    };
    // Such a row belongs to its target and does not stop the target's deletion: stillNamed passes
    // over it. A save of the row is still checked, because holdStatement leaves out only the Never
    // and the lockedFirst entries, so a detail row cannot be saved under a parent that is gone.
    const auto owned = [&m](const QString& table, const QString& column, const QString& target, const QString& key,
                            const QString& when = QString()) {
        m << Reference{table, column, target, key, Holds::Owned, when, {}, false, QString(), QString(), QString(), QString()};
    };
    // Recorded in the map but acted on by neither check: such a row stops no deletion, and its
    // save does not ask whether the name still has a row.
    const auto never = [&m](const QString& table, const QString& column, const QString& target, const QString& key) {
        m << Reference{table, column, target, key, Holds::Never, QString(), {}, false, QString(), QString(), QString(), QString()};
    };
    const QString item = QStringLiteral("cpzl"), itemKey = QStringLiteral("cpzl_bm");
    const QString staff = QStringLiteral("ygxx"), staffKey = QStringLiteral("ygxx_bh");
    const QString op = QStringLiteral("czy"), opKey = QStringLiteral("czy_bh");

    // ---- The catalogue ---------------------------------------------------------
    always("cpxl", "cpxl_dl", "cpdl", "cpdl_bh", QStringLiteral("此菜品大类下设有小类，若要删除此大类,请先删除其下属的小类！"));
    // dzfamx_dzxm names a row of one of three tables, and dzfamx_dzlxbh tells which: '0' is cpdl,
    // '1' cpxl, '2' cpzl. Each has its own entry and condition, so a code that happens to exist in
    // two of these tables holds only the row that is meant.
    always("dzfamx", "dzfamx_dzxm", "cpdl", "cpdl_bh", QStringLiteral("此菜品大类已用于优惠方案，不能删除！"),
           QStringLiteral("dzfamx_dzlxbh='0'"));
    always("cpzl", "cpzl_lx", "cpxl", "cpxl_bh", QStringLiteral("此菜品小类下已设有菜品，若要删除此小类，请先删除其下属菜品！"));
    always("dzfamx", "dzfamx_dzxm", "cpxl", "cpxl_bh", QStringLiteral("此菜品小类已用于优惠方案，不能删除！"),
           QStringLiteral("dzfamx_dzlxbh='1'"));
    always("cpfamx", "cpfamx_cpxl", "cpxl", "cpxl_bh", QStringLiteral("此菜品小类已用于出品方案，不能删除！"));
    // A requirement stored under *** names no category, so saving it is not refused for want of a
    // cpxl row.
    always("zfyq", "zfyq_lx", "cpxl", "cpxl_bh", QStringLiteral("此菜品小类已用于做法要求，不能删除！"), QString(),
           {QStringLiteral("***")});
    // As with the discount rows, bjfsp_xmlx tells what the code names: '0' a category here, '1' an
    // item further down. The label puts the points plan's name into the message.
    always("bjfsp", "bjfsp_xmbh", "cpxl", "cpxl_bh", QStringLiteral("此菜品小类已设为积分方案“%1”的不积分类别，不能删除！"),
           QStringLiteral("bjfsp_xmlx='0'"), {}, nameOf("hyjf", "hyjf_mc", "hyjf_bh", "bjfsp_bh"));

    // An item: open lines first, then the settings rows that name it.
    for (const Department& d : departments())
        open(d.lines, "xfxx_xmbh", item, itemKey, kOpenItemLine, QStringLiteral("此商品还有未结账的消费，不能删除！"),
             {QStringLiteral("FW001"), QStringLiteral("DX001"), QStringLiteral("9999")});
    for (const Department& d : departments()) {
        const QString what = d.suffix.isEmpty() ? QStringLiteral("餐台类型")
                             : d.suffix == u"kf" ? QStringLiteral("客房类型")
                                                 : QStringLiteral("手牌类型");
        // The label looks the type's name up in the department's own ctlx table, so %1 shows a
        // name the user knows instead of the code in zdjdsp_ctlx.
        always(QStringLiteral("zdjdsp") + d.suffix, "zdjdsp_bh", item, itemKey,
               QStringLiteral("此商品是") + what + QStringLiteral("“%1”的自动加单项目，不能删除！"), QString(), {},
               nameOf(QStringLiteral("ctlx") + d.suffix, "ctlx_mc", "ctlx_bh", "zdjdsp_ctlx"));
    }
    for (const Department& d : departments())
        always(QStringLiteral("zdjd") + d.suffix, "zdjd_xmbm", item, itemKey,
               QStringLiteral("此商品是营业点“%1”的刷卡自动加单项目，不能删除！"), QString(), {},
               nameOf(QStringLiteral("yyd") + d.suffix, "yyd_mc", "yyd_bh", "zdjd_yyd"));
    always("jsjcmx", "jsjcmx_cpbh", item, itemKey, QStringLiteral("此商品已用于计次卡“%1”，不能删除！"), QString(), {},
           nameOf("jsjc", "jsjc_mc", "jsjc_bh", "jsjcmx_bh"));
    always("bjfsp", "bjfsp_xmbh", item, itemKey, QStringLiteral("此商品已设为积分方案“%1”的不积分项目，不能删除！"),
           QStringLiteral("bjfsp_xmlx='1'"), {}, nameOf("hyjf", "hyjf_mc", "hyjf_bh", "bjfsp_bh"));
    always("foodtc", "foodtc_foodbh", item, itemKey, QStringLiteral("此商品已用于提成方案“%1”的提成规则，不能删除！"),
           QString(), {}, nameOf("tcfa", "tcfa_mc", "tcfa_bh", "foodtc_tcfabh"));
    // A component is an item or a material: the name holds when either stands.
    m << Reference{"cpcf", "cpcf_cfbh", item, itemKey, Holds::Always, QStringLiteral("cpcf_cfbh<>cpcf_cpbh"), {}, false,
                   QStringLiteral("此商品是其他商品的组合成份，不能删除！"), QString(), QStringLiteral("wl"),
                   QStringLiteral("wl_bh")};
    always("tjsp", "tjsp_bh", item, itemKey, QStringLiteral("此商品已设置特价，不能删除！"));
    always("dzfamx", "dzfamx_dzxm", item, itemKey, QStringLiteral("此商品已用于优惠方案，不能删除！"),
           QStringLiteral("dzfamx_dzlxbh='2'"));
    always("dzfamx", "dzfamx_xfxm", item, itemKey, QStringLiteral("此商品已用于优惠方案，不能删除！"));
    always("hyjcmx", "hyjcmx_xmbm", item, itemKey, QStringLiteral("此商品还有会员“%1”的计次余额，不能删除！"), QString(), {},
           nameOf("hy", "hy_mc", "hy_bh", "hyjcmx_hybh"));
    // Goods are deposited by the code they were picked or typed with.
    open("jcglkf", "jcgl_xmbh", item, itemKey, QStringLiteral("jcgl_lx='xfxm' and coalesce(jcgl_ynqz,'')<>'Y'"),
         QStringLiteral("此商品还有寄存未取的数量，不能删除！"));
    // Applies to the entry added just before, so it must follow that line directly. A code with no
    // item can then be saved, while one that does name an item locks it. The deletion check does
    // not read this flag, so deposited goods still hold their item.
    m.last().freeText = true;
    // The label is a column of the naming row itself, so no lookup in another table is needed.
    always("wl", "wl_spbm", item, itemKey, QStringLiteral("此商品已对应物料“%1”，不能删除！"), QString(), {},
           QStringLiteral("r.wl_mc"));
    // An item's own component rows go with it. The entry on cpcf_cfbh above is the opposite
    // direction: there the item is a part of another one. Its condition cpcf_cfbh<>cpcf_cpbh keeps
    // a row that lists an item as its own component from blocking that item.
    owned("cpcf", "cpcf_cpbh", item, itemKey);
    owned("cpxxmx", "cpxxmx_cpbh", item, itemKey);

    // Menus, discount plans, meal periods and room shifts.
    for (const Department& d : departments())
        always(QStringLiteral("ctlx") + d.suffix, "ctlx_cp", "cpxx", "cpxx_bh", d.typeMenu);
    owned("cpxxmx", "cpxxmx_bh", "cpxx", "cpxx_bh");
    owned("tjsp", "tjsp_cpbh", "cpxx", "cpxx_bh");
    // 无 is stored when a menu has no discount plan, so it must not be looked up as one.
    always("cpxx", "cpxx_dzfa", "dzfa", "dzfa_bh", QStringLiteral("已有菜单使用了此优惠方案，不能删除！"), QString(),
           {QStringLiteral("无")});
    for (const Department& d : departments())
        always(QStringLiteral("ctlx") + d.suffix, "ctlx_yhfa", "dzfa", "dzfa_bh",
               QStringLiteral("已有类型使用了此优惠方案，不能删除！"), QString(), {QStringLiteral("无")});
    always("hyjb", "hyjb_dzfa", "dzfa", "dzfa_bh", QStringLiteral("已有会员级别使用了此优惠方案，不能删除！"));
    owned("dzfamx", "dzfamx_dzfa", "dzfa", "dzfa_bh");
    always("dzfa", "dzfa_cd", "cdxx", "cdxx_bh", QStringLiteral("已有优惠方案使用此餐段，不能删除！"), QString(),
           {QStringLiteral("***")});
    // "-" is the slot of a hotel without slots, which has no row.
    always("ydjlkf", "ydjl_sd", "bcxxkf", "cdxx_bh", QStringLiteral("已有预订使用此时段，不能删除！"), QString(),
           {QStringLiteral("-")});
    // Only open stays hold a slot, so one that was used by departed guests alone can be deleted.
    // Compare the bookings just above, which hold theirs in whatever state they are.
    for (const Department& d : departments())
        open(d.stays, "ktdjxx_sd", d.periods, "cdxx_bh", kOpenStay,
             QStringLiteral("已有在用的") + d.unit + QStringLiteral("使用此时段，不能删除！"), {QStringLiteral("-")});

    // Billing plans: a type's, an item's, an open stay's and an open line's.
    for (const Department& d : departments()) {
        // Types name a plan in two columns, ctlx_zdjf for jsfa and ctlx_qtjf for qtjf, so each has
        // a single target. The stays and lines below keep either kind in one column and need more.
        always(QStringLiteral("ctlx") + d.suffix, "ctlx_zdjf", "jsfa", "jsfa_bh",
               QStringLiteral("此计费方式正在使用，不能删除！"), QString(), {QStringLiteral("*"), QStringLiteral("无")});
        always(QStringLiteral("ctlx") + d.suffix, "ctlx_qtjf", "qtjf", "qtjf_bh",
               QStringLiteral("此计费方式正在使用，不能删除！"), QString(), {QStringLiteral("*"), QStringLiteral("无")});
    }
    always("cpzl", "cpzl_jffa", "jsfa", "jsfa_bh", QStringLiteral("此计费方式正在使用，不能删除！"));
    // Two entries are made for each column, one for each plan table, with the other table as its
    // alternative. Deleting looks entries up by target, so a plan of either kind must find its
    // own. Saving asks whether one of the two tables has the plan, and holdStatement reduces the
    // pair to one test because column and condition are the same.
    for (const Department& d : departments()) {
        // A stay's or a line's plan is a whole-day or an hourly plan.
        for (const auto& [target, key] : {std::pair{QStringLiteral("qtjf"), QStringLiteral("qtjf_bh")},
                                          std::pair{QStringLiteral("jsfa"), QStringLiteral("jsfa_bh")}}) {
            m << Reference{d.stays, "ktdjxx_jffsbh", target, key, Holds::WhileOpen, kOpenStay,
                           {QStringLiteral("*"), QStringLiteral("无")}, false,
                           QStringLiteral("已有在住客房按此计费方式计费，不能删除！"), QString(),
                           target == u"qtjf" ? QStringLiteral("jsfa") : QStringLiteral("qtjf"),
                           target == u"qtjf" ? QStringLiteral("jsfa_bh") : QStringLiteral("qtjf_bh")};
            m << Reference{d.lines, "xfxx_jffa", target, key, Holds::WhileOpen, kOpenLine,
                           {QStringLiteral("*"), QStringLiteral("无")}, false,
                           QStringLiteral("已有未结账的房费按此计费方式计费，不能删除！"), QString(),
                           target == u"qtjf" ? QStringLiteral("jsfa") : QStringLiteral("qtjf"),
                           target == u"qtjf" ? QStringLiteral("jsfa_bh") : QStringLiteral("qtjf_bh")};
        }
    }
    for (const Department& d : departments())
        always(QStringLiteral("ctlx") + d.suffix, "ctlx_fwffs", "fwfy", "fwfy_bh",
               QStringLiteral("已有类型使用了此服务费收取方式，不能删除！"), QString(), {QStringLiteral("无")});

    // Production: plans, kitchens, warehouses, materials and units.
    for (const Department& d : departments())
        always(QStringLiteral("yyd") + d.suffix, "yyd_cpbh", "cpfa", "cpfa_bh",
               QStringLiteral("已有营业点启用了此出品方案，不能删除！"));
    owned("cpfamx", "cpfamx_bh", "cpfa", "cpfa_bh");
    always("cpfamx", "cpfamx_cphc", "cphc", "cphc_bh", QStringLiteral("已有出品方案使用了此项，不能删除！"));
    for (const Department& d : departments())
        open(d.lines, "xfxx_cpbm", "cphc", "cphc_bh", kOpenLine, QStringLiteral("已有未结账的消费由此出品部出品，不能删除！"),
             {QStringLiteral("*")});
    // Only a positive quantity keeps the warehouse. The matching test for a material,
    // ckkc_kcsl<>0, is wider: a negative stock of -3 holds the material but not the warehouse.
    always("ckkc", "ckkc_ckbh", "ck", "ck_bh", QStringLiteral("此仓库内已产生库存信息，不能删除！"), QStringLiteral("ckkc_kcsl>0"));
    always("cpfamx", "cpfamx_ck", "ck", "ck_bh", QStringLiteral("已有出品方案使用了此项，不能删除！"));
    for (const Department& d : departments())
        open(d.lines, "xfxx_cpck", "ck", "ck_bh", kOpenLine, QStringLiteral("已有未结账的消费从此仓库出库，不能删除！"),
             {QStringLiteral("*")});
    // The counterpart of the item's entry on the same column, for a component that is a material.
    // The two conditions differ, so holdStatement writes a test for each of them, and both accept
    // an item or a material.
    m << Reference{"cpcf", "cpcf_cfbh", "wl", "wl_bh", Holds::Always, QString(), {}, false,
                   QStringLiteral("已有菜品添加此物料为成份，不能直接删除此物料！"), QString(), item, itemKey};
    always("ckkc", "ckkc_wlbh", "wl", "wl_bh", QStringLiteral("此物料还有库存，不能删除！"), QStringLiteral("ckkc_kcsl<>0"));
    // The condition is empty, so each row of this table holds its material. The components of
    // settled lines stand in xfxxcfedkf, whose entries below are Never.
    open("xfxxcfkf", "xfxxcf_ylcf", "wl", "wl_bh", QString(), QStringLiteral("此物料还有未结账的消费，不能删除！"));
    always("wl", "wl_lb", "wllx", "wllx_bh", QStringLiteral("已经添加了属于此物料类型的物料，不能直接删除！"));
    // Units of measure are named by their name, jjdw_mc, and not by a code. stillNamed therefore
    // takes the compared value from the locked row, whatever column the caller used to find that
    // row.
    always("cpzl", "cpzl_jjdw", "jjdw", "jjdw_mc", QStringLiteral("已有商品使用此计价单位，不能删除！"));
    always("wl", "wl_jjdw", "jjdw", "jjdw_mc", QStringLiteral("已有物料使用此计价单位，不能删除！"));
    always("dwzh", "dwzh_dw1", "jjdw", "jjdw_mc", QStringLiteral("已有单位换算使用此计价单位，不能删除！"));
    always("dwzh", "dwzh_dw2", "jjdw", "jjdw_mc", QStringLiteral("已有单位换算使用此计价单位，不能删除！"));

    // ---- Venue layout and business points ------------------------------------------
    for (const Department& d : departments()) {
        const QString s = d.suffix;
        // The units of a type are asked about before its stays, so the user is first told to
        // delete the units, the step that has to come first.
        always(QStringLiteral("ctxx") + s, "ctxx_lx", QStringLiteral("ctlx") + s, "ctlx_bh", d.typeUnits);
        always(d.stays, "ktdjxx_ctlx", QStringLiteral("ctlx") + s, "ctlx_bh", d.typeUsed);
        // Only rooms have a booking table and agreement prices, so the other two departments get
        // no such entries.
        if (s == u"kf") {
            always("ydjlkf", "ydjl_ctlxid", "ctlxkf", "ctlx_bh", d.typeUsed);
            always("xyfj", "xyfj_fjlxbh", "ctlxkf", "ctlx_bh", QStringLiteral("已有协议单位设定了此客房类型的协议价，不能删除！"),
                   QString(), {}, nameOf("xydw", "xydw_dwmc", "xydw_bh", "xyfj_xybh"));
        }
        owned(QStringLiteral("zdjdsp") + s, "zdjdsp_ctlx", QStringLiteral("ctlx") + s, "ctlx_bh");
        const QString areaUsed = QStringLiteral("已有") + d.unit + QStringLiteral("指定了此") + d.area + QStringLiteral("，不能删除！");
        always(QStringLiteral("ctxx") + s, "ctxx_qy", QStringLiteral("ctqy") + s, "ctqy_bh", areaUsed);
        // Every new area is given to the first business point, whose row goes
        // with the area; a save of that point still holds the areas it names.
        always(QStringLiteral("yydqy") + s, "yydqy_qybh", QStringLiteral("ctqy") + s, "ctqy_bh",
               QStringLiteral("营业站点%1已选用此") + d.area + QStringLiteral("，不能删除！"),
               QStringLiteral("yydqy_yydbh<>'1001'"), {}, nameOf(QStringLiteral("yyd") + s, "yyd_mc", "yyd_bh", "yydqy_yydbh"));
        // The same column as the entry above, with the opposite condition: a row of point 1001
        // goes with the area, a row of another point keeps the area from being deleted. A save of
        // either is checked, since Owned entries are held as well.
        owned(QStringLiteral("yydqy") + s, "yydqy_qybh", QStringLiteral("ctqy") + s, "ctqy_bh", QStringLiteral("yydqy_yydbh='1001'"));
        const QString unit = QStringLiteral("ctxx") + s;
        for (const auto& [table, column] : {std::pair{d.stays, QStringLiteral("ktdjxx_ctbh")},
                                            std::pair{QStringLiteral("ydjlkf"), QStringLiteral("ydjl_ctid")},
                                            std::pair{d.bills, QStringLiteral("zdjl_ctbh")},
                                            std::pair{d.lines, QStringLiteral("xfxx_ctbh")}}) {
            // The table list is shared by the three departments, but ydjlkf books rooms. Without
            // this line dining tables and wristbands would be looked for among the room bookings,
            // and a dining table numbered 101 would be held by a booking of room 101.
            if (table == u"ydjlkf" && s != u"kf") continue;
            // Unit numbers compare without regard to case, so a bill for a01 holds unit A01. Only
            // the bills carry a condition and a value that names no room; a stay, a booking or a
            // line holds its unit whatever its state.
            m << Reference{table, column, unit, "ctxx_bh", Holds::Always, table == d.bills ? kOwnBill : QString(),
                           table == d.bills ? QStringList{kNoRoomName} : QStringList{}, true,
                           d.unitUsed, QString(), QString(), QString()};
            // holdStatement leaves out entries marked this way. Of the four columns only a
            // booking's ydjl_ctid is therefore looked up and locked when its row is saved; the
            // other three count for deletions alone.
            m.last().lockedFirst = table != u"ydjlkf";
        }
        owned(QStringLiteral("yydqy") + s, "yydqy_yydbh", QStringLiteral("yyd") + s, "yyd_bh");
        owned(QStringLiteral("zdjd") + s, "zdjd_yyd", QStringLiteral("yyd") + s, "yyd_bh");
        // The terminals' column names carry no table prefix, and the label r.dcbbh puts the
        // terminal's own number into the message.
        always(d.terminals, "dcbyyd", QStringLiteral("yyd") + s, "yyd_bh",
               QStringLiteral("此营业点已有点菜宝“%1”使用，不能删除！"), QString(), {}, QStringLiteral("r.dcbbh"));
        always(QStringLiteral("yyd") + s, "yyd_bmbh", "bm", "bm_bh", QStringLiteral("已有员工或营业点属于此部门，不能删除！"));
    }
    // One table without a department suffix, added once outside the loop; its rows name points of
    // the plain yyd table.
    owned("zdjd_temp", "zdjd_yyd", "yyd", "yyd_bh");

    // ---- Staff, operators, reference lists -------------------------------------------
    always("ygxx", "ygxx_bm", "bm", "bm_bh", QStringLiteral("已有员工或营业点属于此部门，不能删除！"));
    for (const Department& d : departments())
        open(d.lines, "xfxx_xzbm", "bm", "bm_bh", kOpenLine, QStringLiteral("已有未结账的消费属于此部门，不能删除！"));
    always("ygxx", "ygxx_lb", "yglb", "yglb_bh", QStringLiteral("已经添加了属于此类型的员工，不能删除！"));
    always("billtc", "billtc_yglx", "yglb", "yglb_bh", QStringLiteral("此员工类别已用于提成方案“%1”，不能删除！"), QString(), {},
           nameOf("tcfa", "tcfa_mc", "tcfa_bh", "billtc_tcfabh"));
    always("foodtc", "foodtc_yglx", "yglb", "yglb_bh", QStringLiteral("此员工类别已用于提成方案“%1”，不能删除！"), QString(), {},
           nameOf("tcfa", "tcfa_mc", "tcfa_bh", "foodtc_tcfabh"));
    // A plan's rules are written while the plan itself is still being made.
    owned("billtc", "billtc_tcfabh", "tcfa", "tcfa_bh");
    m.last().freeText = true;
    owned("foodtc", "foodtc_tcfabh", "tcfa", "tcfa_bh");
    m.last().freeText = true;
    for (const Department& d : departments()) {
        open(d.stays, "ktdjxx_fws", staff, staffKey, kOpenStay,
             QStringLiteral("此员工是在用") + d.unit + QStringLiteral("“%1”的服务员，不能删除！"), {QStringLiteral("*")});
        // `open` takes no label, so it is set afterwards on the entry just added. Without it %1
        // would show ktdjxx_fws, the employee's own code, where the message wants the table, room
        // or wristband served.
        m.last().label = QStringLiteral("r.ktdjxx_ctbh");
        // Three columns in three departments make nine entries with one text: an employee is held
        // by an open line in whichever role the line names them.
        for (const char* column : {"xfxx_fwsbh", "xfxx_csbh", "xfxx_yxygbh"})
            open(d.lines, QString::fromLatin1(column), staff, staffKey, kOpenLine,
                 QStringLiteral("此员工还有未结账的消费记录，不能删除！"), {QStringLiteral("*")});
    }
    always("hy", "hy_gwbh", staff, staffKey, QStringLiteral("此员工是会员“%1”的顾问，不能删除！"), QString(),
           {QStringLiteral("*")}, QStringLiteral("r.hy_mc"));
    // The label is a count, not a name. With three operators in the group the message reads
    // 目前有3个操作员属于此权限组，不能删除！
    always("czy", "czy_qx", "czqx", "czqx_bh", QStringLiteral("目前有%1个操作员属于此权限组，不能删除！"), QString(), {},
           QStringLiteral("(select count(*) from czy c where c.czy_qx=r.czy_qx)"));
    // Named by their names.
    always("kfdjxx", "ktdjxx_bkly", "krly", "krly_mc", QStringLiteral("已有入住登记使用此客人来源，不能删除！"));
    m.last().freeText = true;
    // Three tables keep the document type by its name under different column names. As free text a
    // type outside the list can still be saved, while a listed type that is in use cannot be
    // deleted.
    for (const auto& [table, column] : {std::pair{QStringLiteral("kfdjxx"), QStringLiteral("ktdjxx_zjlx")},
                                        std::pair{QStringLiteral("cust"), QStringLiteral("cust_zj")},
                                        std::pair{QStringLiteral("hy"), QStringLiteral("hy_zjlx")}}) {
        always(table, column, "cardtype", "cardtype_mc", QStringLiteral("已有宾客登记使用此证件类型，不能删除！"));
        m.last().freeText = true;
    }
    // Payment lines keep the method by name. The condition leaves out rows that carry a token, and
    // the bill transfer's method is exempt because it has no row in fkfs.
    for (const QString& payments : {QStringLiteral("zdfkmx"), QStringLiteral("zdfkmxkf"), QStringLiteral("zdfkmxxy"),
                                    QStringLiteral("zdfkmxkftemp")})
        always(payments, "zdfkmx_fkfs", "fkfs", "fkfs_mc", QStringLiteral("此付款方式已有付款记录，不能删除！"), kOwnPayment,
               {kBillTransferMethod});

    // ---- Members and agreement units ------------------------------------------------
    always("hy", "hy_jbbh", "hyjb", "hyjb_bh", QStringLiteral("此会员类型已有会员使用，不能删除！"));
    always("hyjb", "hyjb_jffa", "hyjf", "hyjf_bh", QStringLiteral("此积分方式正在被会员级别使用，不能删除！"));
    owned("bjfsp", "bjfsp_bh", "hyjf", "hyjf_bh");
    always("hy", "hy_ckbh", "jsjc", "jsjc_bh", QStringLiteral("此计次计时卡已有会员使用，不能删除！"), QString(),
           {QStringLiteral("*")});
    owned("jsjcmx", "jsjcmx_bh", "jsjc", "jsjc_bh");
    // The balance rows go with their member, although the same rows keep an item from being
    // deleted through hyjcmx_xmbm above.
    owned("hyjcmx", "hyjcmx_hybh", "hy", "hy_bh");
    owned("hyzp", "hyzp_bh", "hy", "hy_bh");
    // In a chain the desk's members are the head office's, which the branch may not hold.
    for (const Department& d : departments()) {
        // ktdjxx_hybh holds a member's or an agreement unit's number, and ktdjxx_bklx tells which.
        // Without that part of the condition a unit's stay would also hold a member who happens to
        // have the same number.
        open(d.stays, "ktdjxx_hybh", "hy", "hy_bh", kOpenStay + QStringLiteral(" and ktdjxx_bklx='VIP会员'"),
             QStringLiteral("此会员还有在店的消费，不能删除！"), {QStringLiteral("*")});
        m.last().freeText = true;
    }
    always("xydw", "xydw_dwlxbh", "dwlx", "dwlx_bh", QStringLiteral("协议单位中已存在此类型的单位，不能删除!"));
    // The other reading of ktdjxx_hybh, for stays that belong to an agreement unit; only the
    // rooms' stays have it.
    open("kfdjxx", "ktdjxx_hybh", "xydw", "xydw_bh", kOpenStay + QStringLiteral(" and ktdjxx_bklx='协议单位'"),
         QStringLiteral("此协议单位存在在住宾客或未结清的挂账，不能删除!"), {QStringLiteral("*")});
    // A bill on account counts as open while its debt exceeds the repayments and discounts
    // recorded against it. With 500 owed, 300 repaid and 150 discounted the sum is 450 and the
    // unit is held; once 50 more is repaid, 500>500 is false and it is not. The inner coalesce
    // makes a bill without repayments compare with 0 instead of NULL.
    open("zdjlkf", "zdjl_hybh", "xydw", "xydw_bh",
         kOwnBill + QStringLiteral(" and zdjl_zdlx_e='gz' and coalesce(zdjl_qkje,0)>coalesce((select sum(g.gzdhkmx_hkje+g.gzdhkmx_yhdhk) "
                        "from gzdhkmxkf g where g.gzdhkmx_gzdh=r.zdjl_zdh),0)"),
         QStringLiteral("此协议单位存在在住宾客或未结清的挂账，不能删除!"), {QStringLiteral("*")});
    // A debt on account names a unit or a member (会员挂账), and in a chain the
    // member may be the head office's alone: it holds the unit it names, and
    // a name that is no unit is no refusal.
    m.last().freeText = true;
    owned("xyfj", "xyfj_xybh", "xydw", "xydw_bh");
    // The table names itself: a category holds its parent. A category at the top stores - and has
    // no parent to look up.
    always("phonelx", "phonelx_flbh", "phonelx", "phonelx_bh", QStringLiteral("此分类有下级分类，不能直接删除！"),
           QString(), {QStringLiteral("-")});
    always("phone", "phone_lxbh", "phonelx", "phonelx_bh", QStringLiteral("当前分类正在使用，不能删除！"));
    // deleteCustomer also asks stillNamed, which reads this entry, so a booking keeps its guest in
    // the register whichever references the caller chose to count.
    always("ydjlkf", "ydjl_khbh", "cust", "cust_bh", QStringLiteral("此宾客有入住登记或预订记录，不能删除！"));

    // ---- History, logs and work rows: they keep the name as it was -------------------
    for (const Department& d : departments()) {
        // ysrecord has no table per department, so it is listed in each round. Its xfxx_ctbh thus
        // gets an entry for each of the three unit tables, and so do its links to stays, bills and
        // points.
        for (const QString& t : {d.settled, QStringLiteral("ysrecord")}) {
            never(t, "xfxx_xmbh", item, itemKey);
            never(t, "xfxx_cpbm", "cphc", "cphc_bh");
            never(t, "xfxx_cpck", "ck", "ck_bh");
            never(t, "xfxx_xzbm", "bm", "bm_bh");
            never(t, "xfxx_fwsbh", staff, staffKey);
            never(t, "xfxx_csbh", staff, staffKey);
            never(t, "xfxx_yxygbh", staff, staffKey);
            never(t, "xfxx_ctbh", QStringLiteral("ctxx") + d.suffix, "ctxx_bh");
            never(t, "xfxx_ktlsh", d.stays, "ktdjxx_xh");
            never(t, "xfxx_jzdh", d.bills, "zdjl_zdh");
            never(t, "xfxx_jffa", "jsfa", "jsfa_bh");
            never(t, "xfxx_czy", op, opKey);
            never(t, "xfxx_gzzd", QStringLiteral("yyd") + d.suffix, "yyd_bh");
        }
        // These columns of the open lines do not hold what they name, unlike the item, kitchen,
        // warehouse, department and staff columns above. An operator can thus be deleted while
        // open lines still carry the code.
        never(d.lines, "xfxx_ktlsh", d.stays, "ktdjxx_xh");
        never(d.lines, "xfxx_jzdh", d.bills, "zdjl_zdh");
        never(d.lines, "xfxx_czy", op, opKey);
        never(d.lines, "xfxx_gzzd", QStringLiteral("yyd") + d.suffix, "yyd_bh");
        never(d.stays, "ktdjxx_jzdh", d.bills, "zdjl_zdh");
        never(d.stays, "ktdjxx_ydbh", "ydjlkf", "ydjl_bh");
        never(d.stays, "ktdjxx_czy", op, opKey);
        never(d.stays, "ktdjxx_gzzd", QStringLiteral("yyd") + d.suffix, "yyd_bh");
        never(d.bills, "zdjl_czy", op, opKey);
        // For rooms this same column also has the account entry above, with xydw as its target.
        // The two do not disturb each other: the checks pass over this one and act on that one.
        never(d.bills, "zdjl_hybh", "hy", "hy_bh");
        never(d.bills, "zdjl_gzzd", QStringLiteral("yyd") + d.suffix, "yyd_bh");
        never(d.bills, "zdjl_yhfa", "dzfa", "dzfa_bh");
        never(d.payments, "zdfkmx_zdh", d.bills, "zdjl_zdh");
        never(d.payments, "zdfkmx_hybh", "hy", "hy_bh");
        never(d.payments, "zdfkmx_czy", op, opKey);
        // The slot kept on the unit itself does not hold the slot's row; an open stay's ktdjxx_sd
        // does.
        never(QStringLiteral("ctxx") + d.suffix, "ctxx_ktcd", d.periods, "cdxx_bh");
    }
    // Dining and recreation bills name a unit as history only. Rooms are not repeated here because
    // an unpaid room bill does hold its unit.
    never("zdjl", "zdjl_hybh", "xydw", "xydw_bh");
    never("zdjlxy", "zdjl_hybh", "xydw", "xydw_bh");
    never("zdfkmxkftemp", "zdfkmx_zdh", "zdjlkf", "zdjl_zdh");
    never("zdfkmxkftemp", "zdfkmx_czy", op, opKey);
    never("xfxxcfkf", "xfxxcf_xfxx_xh", "xfxxkf", "xfxx_xh");
    never("xfxxcfkf", "xfxxcf_ktlsh", "kfdjxx", "ktdjxx_xh");
    never("xfxxcfkf", "xfxxcf_xmbh", item, itemKey);
    never("xfxxcfkf", "xfxxcf_cfbh", item, itemKey);
    never("xfxxcfedkf", "xfxxcf_xfxx_xh", "xfxxedkf", "xfxx_xh");
    never("xfxxcfedkf", "xfxxcf_ktlsh", "kfdjxx", "ktdjxx_xh");
    never("xfxxcfedkf", "xfxxcf_xmbh", item, itemKey);
    never("xfxxcfedkf", "xfxxcf_ylcf", "wl", "wl_bh");
    never("unionsplit", "us_main", "kfdjxx", "ktdjxx_xh");
    never("unionsplit", "us_cong", "kfdjxx", "ktdjxx_xh");
    never("gzdhkmxkf", "gzdhkmx_gzdh", "zdjlkf", "zdjl_zdh");
    never("gzdhkmxkf", "gzdhkmx_hkdh", "zdjlkf", "zdjl_zdh");
    never("virtualaction", "va_zdh", "hycz", "hycz_id");
    never("virtualactionkf", "va_zdh", "hycz", "hycz_id");
    never("hycz", "hycz_bh", "hy", "hy_bh");
    never("hycz", "hycz_jbbh", "hyjb", "hyjb_bh");
    never("hycz", "hycz_name", op, opKey);
    never("hyckxf", "hyckxf_hybh", "hy", "hy_bh");
    never("hyckxf", "hyckxf_jsr", op, opKey);
    never("hyhk", "hyhk_newbh", "hy", "hy_bh");
    never("hyhk", "hyhk_oldbh", "hy", "hy_bh");
    never("hyhk", "hyzz_jsr", op, opKey);
    never("hyzz", "hyzz_zzbh", "hy", "hy_bh");
    never("hyzz", "hyzz_bzzbh", "hy", "hy_bh");
    never("hyzz", "hyzz_jsr", op, opKey);
    never("hy", "hy_name", op, opKey);
    // The key of kfjb is spelled with the prefix kcjb_, not the table's name.
    never("jbmxkf", "jbmx_bh", "kfjb", "kcjb_bh");
    never("jbmxkf", "jbmx_czy", op, opKey);
    never("jbmxkf_temp", "jbmx_bh", "kfjb", "kcjb_bh");
    never("kfjb", "kcjb_yg1", op, opKey);
    never("kfjb", "kcjb_yg2", op, opKey);
    never("dyjkmxnewkf", "dyjkmx_dyjkbh", "dyjknewkf", "dyjkbh");
    never("dyjkmxnewkf", "dyjkmxxfxh", "xfxxkf", "xfxx_xh");
    never("dyjkmxoldkf", "dyjkmx_dyjkbh", "dyjkoldkf", "dyjkbh");
    never("dyjkmxoldkf", "dyjkmxxfxh", "xfxxkf", "xfxx_xh");
    never("dyjknewkf", "dyjkzth", "ctxxkf", "ctxx_bh");
    never("dyjkoldkf", "dyjkzth", "ctxxkf", "ctxx_bh");
    never("dyjknewkf", "dyjkbm", "cphc", "cphc_bh");
    never("dyjkoldkf", "dyjkbm", "cphc", "cphc_bh");
    never("kfzl", "kfzl_fjh", "ctxxkf", "ctxx_bh");
    never("kfzl", "kfzl_fjlx", "ctlxkf", "ctlx_bh");
    never("kfzl", "kfzl_jffsbh", "qtjf", "qtjf_bh");
    never("kfzl", "kfzl_user", op, opKey);
    never("kfzl_temp", "kfzl_fjh", "ctxxkf", "ctxx_bh");
    never("kfzl_temp", "kfzl_fjlx", "ctlxkf", "ctlx_bh");
    never("kfzl_temp", "kfzl_jffsbh", "qtjf", "qtjf_bh");
    never("cust", "cust_user", op, opKey);
    never("cust_temp", "cust_zj", "cardtype", "cardtype_mc");
    never("ydzt_tempkf", "ydzt_ctid", "ctxxkf", "ctxx_bh");
    never("ydzt_tempkf", "ydzt_ctlxbh", "ctlxkf", "ctlx_bh");
    never("ydjlkf", "ydjl_czy", op, opKey);
    never("xyfj_temp", "xyfj_fjlxbh", "ctlxkf", "ctlx_bh");
    never("xyfj_temp", "xyfj_xybh", "xydw", "xydw_bh");
    // The bjfsp table proper holds its categories and items; this work copy does not, so a row
    // left in it blocks no deletion. The same goes for the other work copies listed below.
    never("bjfsptemp", "bjfsp_bh", "hyjf", "hyjf_bh");
    never("bjfsptemp", "bjfsp_xmbh", item, itemKey);
    never("cpcftemp", "cpcf_cpbh", item, itemKey);
    never("cpcftemp", "cpcf_cfbh", item, itemKey);
    never("cpfamxtemp", "cpfamx_bh", "cpfa", "cpfa_bh");
    never("cpfamxtemp", "cpfamx_cpxl", "cpxl", "cpxl_bh");
    never("cpfamxtemp", "cpfamx_cphc", "cphc", "cphc_bh");
    never("cpfamxtemp", "cpfamx_ck", "ck", "ck_bh");
    never("cpxxmxtemp", "cpxxmx_bh", "cpxx", "cpxx_bh");
    never("cpxxmxtemp", "cpxxmx_cpbh", item, itemKey);
    never("cpxxmxtemp", "cpxxmx_czy", op, opKey);
    never("jsjcmxtemp", "jsjcmx_bh", "jsjc", "jsjc_bh");
    never("jsjcmxtemp", "jsjcmx_cpbh", item, itemKey);
    never("zdjdsptemp", "zdjdsp_bh", item, itemKey);
    never("zdjdsptemp", "zdjdsp_ctlx", "ctlxkf", "ctlx_bh");
    never("zdjd_temp", "zdjd_xmbm", item, itemKey);
    never("jcglkf_qcmx", "jq_xmbh", item, itemKey);
    never("jcglkf_spjc_tmp", "jst_xmbh", item, itemKey);
    never("jcglkf", "jcgl_czy", op, opKey);
    never("jcglkf_qcmx", "jq_czy", op, opKey);
    never("tuijcp", "tuijcp_cpid", "cpxx", "cpxx_bh");
    never("tuijcp", "tuijcp_xmbh", item, itemKey);
    never("clintlink", "clintlink_czy", op, opKey);
    never("log", "log_czy", op, opKey);
    never("fjql", "fjql_ygbh", staff, staffKey);
    never("fjql", "fjql_czy", op, opKey);
    never("fjql", "fjql_fjh", "ctxxkf", "ctxx_bh");
    never("loan", "loan_ygbh", staff, staffKey);
    never("loan", "loan_ghjsygbh", staff, staffKey);
    never("loan", "loan_ghczy", op, opKey);
    never("loan", "loan_jcczy", op, opKey);
    never("lostxx", "lostxx_ygbh", staff, staffKey);
    never("lostxx", "lostxx_lqjsygbh", staff, staffKey);
    never("lostxx", "lostxx_fjh", "ctxxkf", "ctxx_bh");
    never("lostxx", "lostxx_zdh", "zdjlkf", "zdjl_zdh");
    never("lostxx", "lostxx_czy", op, opKey);
    never("sxgl", "sxgl_ygbh", staff, staffKey);
    never("sxgl", "sxgl_fjh", "ctxxkf", "ctxx_bh");
    never("sxgl", "sxgl_czy", op, opKey);
    never("wxdj", "wxdj_fjh", "ctxxkf", "ctxx_bh");
    never("wxdj", "wxdj_czy", op, opKey);
    never("zydj", "zydj_fjh", "ctxxkf", "ctxx_bh");
    never("zydj", "zydj_czy", op, opKey);
    never("zzmkrecord", "zzmkrecord_fjh", "ctxxkf", "ctxx_bh");
    never("zzmkrecord", "zzmkrecord_czy", op, opKey);
    never("telrecord", "telrecord_fjh", "ctxxkf", "ctxx_bh");
    never("khtx", "khtx_czy", op, opKey);
    never("xydw", "xydw_czy", op, opKey);
    never("ydzt_tempkf", "ydzt_czy", op, opKey);
    return m;
}

// Lists columns that might be taken for references, each with the reason it is none. stillNamed
// and holdStatement read references() alone, so a column named here takes no part in a deletion or
// a save. A column that starts to name a row belongs in buildReferences instead.
QList<FreeColumn> buildFreeColumns()
{
    const auto why = [](const char* table, const char* column, const char* reason) {
        // The reason is decoded as UTF-8, so it may hold any character; table and column names are
        // read as Latin-1.
        return FreeColumn{QString::fromLatin1(table), QString::fromLatin1(column), QString::fromUtf8(reason)};
    };
    QList<FreeColumn> f;
    // The open lines, the settled lines and ysrecord share their column names, so seven tables
    // with three columns give 21 entries.
    for (const char* t : {"xfxx", "xfxxkf", "xfxxxy", "xfxxed", "xfxxedkf", "xfxxedxy", "ysrecord"}) {
        f << why(t, "xfxx_xmlxbh", "the item's category (or a room charge's room type) copied with its name at the order");
        f << why(t, "xfxx_dw", "the item's unit copied as text");
        f << why(t, "xfxx_jsbh", "a technician's code typed with the line, kept as text");
    }
    // The codes beside these names are in the map; the copied names are not, so renaming a
    // category, kitchen or warehouse leaves the copy as it was.
    for (const char* t : {"cpfamx", "cpfamxtemp"}) {
        f << why(t, "cpfamx_cpxlmc", "the category's name copied beside its code");
        f << why(t, "cpfamx_cphcmc", "the kitchen's name copied beside its code");
        f << why(t, "cpfamx_ckmc", "the warehouse's name copied beside its code");
    }
    for (const char* t : {"zdjdsp", "zdjdspkf", "zdjdspxy", "zdjdsptemp"}) {
        f << why(t, "zdjdsp_dw", "the item's unit copied as text");
        f << why(t, "zdjdsp_cplx", "the item's category copied with the item");
        f << why(t, "zdjdsp_mc", "the item's name copied as text");
    }
    // A registration number is shared by a stay and its guest but is the key of neither entry in
    // the map, so stillReferred in the customer register compares it by a statement of its own.
    f << why("kfdjxx", "ktdjxx_detailbh", "the stay's own registration number");
    f << why("cust", "cust_khbh", "the registration number the guest belongs to");
    f << why("fjql", "fjql_khbh", "a registration number kept with the cleaning record");
    f << why("hcccdyys", "hcccdyysczy", "a caption position of a ticket layout");
    f << why("dzfamx", "dzfamx_dzxmmc", "the discounted row's name copied as text");
    f << why("hy", "hy_jb", "the level's name copied beside its code");
    f << why("xydw", "xydw_dwlxmc", "the type's name copied beside its code");
    f << why("phone", "phone_lx", "the category's name copied beside its key");
    f << why("phone", "phone_flbh", "the category's parent copied with the category");
    f << why("jcglkf", "jcgl_dw", "the item's unit copied as text");
    f << why("jcglkf_qcmx", "jq_dw", "the item's unit copied as text");
    f << why("jcglkf_spjc_tmp", "jst_dw", "the item's unit copied as text");
    f << why("loan", "loan_fjh", "a room, department or unit as typed");
    f << why("cpfamx", "cpfamx_xh", "the line's own key");
    f << why("cpxxmx", "cpxxmx_xh", "the line's own key");
    for (const char* t : {"ctxx", "ctxxkf", "ctxxxy"}) f << why(t, "ctxx_zt", "the unit's state code");
    for (const char* c : {"cy_cphc", "cy_gqgl", "xy_cphc", "xy_gqgl"}) f << why("czqx", c, "a string of rights");
    f << why("fkfs", "fkfs_sx", "a display order");
    f << why("jjdw", "jjdw_sx", "a display order");
    for (const char* c : {"lenhhje", "lenxfsl", "lenzhdj", "ynnz"}) f << why("qtxpsz", c, "a receipt column's width or switch");
    f << why("zdstyle", "zdstyle_ycmc", "the receipt layout's own name");
    f << why("khtx", "khtx_txdx", "a free text target of a reminder");
    // The row it named has left its queue, so a lookup would find nothing to hold.
    f << why("chainuploaded", "cu_id", "the key an uploaded queue row had, kept after the row left its queue");
    return f;
}

// PostgreSQL folds unquoted names to lower case, so cardType in one statement and cardtype in the
// map are one table. Comparing exactly would find no entries for such a spelling, and a deletion
// would go through unchecked.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const QList<Reference>& references()
{
    // Built at the first call and then shared; C++ lets only one thread run the initialisation.
    // The entries stay as they are for the life of the program, which is what lets the hold
    // statements made from them be cached.
    static const QList<Reference> all = buildReferences();
    return all;
}

const QList<FreeColumn>& freeColumns()
{
    static const QList<FreeColumn> all = buildFreeColumns();
    return all;
}

QString rowNoun(const QString& table)
{
    // The keys must be written in lower case, because the lookup lowers the table's name first; a
    // key with a capital letter would not be found.
    static const QHash<QString, QString> nouns{
        {QStringLiteral("cpdl"), QStringLiteral("菜品大类")}, {QStringLiteral("cpxl"), QStringLiteral("菜品小类")},
        {QStringLiteral("cpzl"), QStringLiteral("商品")},     {QStringLiteral("cpxx"), QStringLiteral("菜谱")},
        {QStringLiteral("dzfa"), QStringLiteral("优惠方案")}, {QStringLiteral("cdxx"), QStringLiteral("餐段")},
        {QStringLiteral("bcxxkf"), QStringLiteral("时段")},   {QStringLiteral("bcxxxy"), QStringLiteral("班次")},
        {QStringLiteral("jsfa"), QStringLiteral("计时方案")}, {QStringLiteral("qtjf"), QStringLiteral("计费方式")},
        {QStringLiteral("fwfy"), QStringLiteral("服务费收取方式")},
        {QStringLiteral("cpfa"), QStringLiteral("出品方案")}, {QStringLiteral("cphc"), QStringLiteral("出品部")},
        {QStringLiteral("ck"), QStringLiteral("仓库")},       {QStringLiteral("wl"), QStringLiteral("物料")},
        {QStringLiteral("wllx"), QStringLiteral("物料类型")}, {QStringLiteral("jjdw"), QStringLiteral("计价单位")},
        {QStringLiteral("ctlx"), QStringLiteral("餐台类型")}, {QStringLiteral("ctlxkf"), QStringLiteral("客房类型")},
        {QStringLiteral("ctlxxy"), QStringLiteral("手牌类型")}, {QStringLiteral("ctqy"), QStringLiteral("餐区")},
        {QStringLiteral("ctqykf"), QStringLiteral("客房区域")}, {QStringLiteral("ctqyxy"), QStringLiteral("浴区")},
        {QStringLiteral("ctxx"), QStringLiteral("餐台")},     {QStringLiteral("ctxxkf"), QStringLiteral("客房")},
        {QStringLiteral("ctxxxy"), QStringLiteral("手牌")},   {QStringLiteral("yyd"), QStringLiteral("营业点")},
        {QStringLiteral("yydkf"), QStringLiteral("营业点")},  {QStringLiteral("yydxy"), QStringLiteral("营业点")},
        {QStringLiteral("bm"), QStringLiteral("部门")},       {QStringLiteral("yglb"), QStringLiteral("员工类别")},
        {QStringLiteral("ygxx"), QStringLiteral("员工")},     {QStringLiteral("czqx"), QStringLiteral("权限组")},
        {QStringLiteral("czy"), QStringLiteral("操作员")},    {QStringLiteral("krly"), QStringLiteral("客人来源")},
        {QStringLiteral("cardtype"), QStringLiteral("证件类型")}, {QStringLiteral("fkfs"), QStringLiteral("付款方式")},
        {QStringLiteral("hyjb"), QStringLiteral("会员级别")}, {QStringLiteral("hyjf"), QStringLiteral("积分方案")},
        {QStringLiteral("jsjc"), QStringLiteral("计次计时卡")}, {QStringLiteral("hy"), QStringLiteral("会员")},
        {QStringLiteral("tcfa"), QStringLiteral("提成方案")}, {QStringLiteral("dwlx"), QStringLiteral("协议单位类型")},
        {QStringLiteral("xydw"), QStringLiteral("协议单位")}, {QStringLiteral("phonelx"), QStringLiteral("通讯录分类")},
        {QStringLiteral("cust"), QStringLiteral("宾客")},     {QStringLiteral("ydjlkf"), QStringLiteral("预订")},
    };
    // A table without a noun is called 记录, so a message built from it still reads as a sentence.
    return nouns.value(table.toLower(), QStringLiteral("记录"));
}

QList<Reference> referencesTo(const QString& table)
{
    // Copies the entries in map order and includes the Owned and Never ones; the caller has to
    // look at `holds` itself.
    QList<Reference> out;
    for (const Reference& r : references())
        if (sameName(r.target, table)) out << r;
    return out;
}

QList<Reference> referencesFrom(const QString& table)
{
    QList<Reference> out;
    // Here the table is the one that names others. These are the entries a save of its rows has to
    // satisfy, whereas referencesTo gives those a deletion has to.
    for (const Reference& r : references())
        if (sameName(r.table, table)) out << r;
    return out;
}

namespace {

// "the naming column names the value :a1", as the entry compares.
QString namesValue(const Reference& r, const QString& param)
{
    // Both sides are trimmed, so a code stored with padding still counts as a name: 'A01 ' matches
    // 'A01'. The caseless form lets 'a01' match as well. `param` is put in as SQL text, so it must
    // be a placeholder and not a user's value.
    return r.caseless ? QStringLiteral("upper(trim(r.%1))=upper(trim(%2))").arg(r.column, param)
                      : QStringLiteral("trim(r.%1)=trim(%2)").arg(r.column, param);
}

// Unqualified column names of a condition are the naming row's: the
// statements alias it `r` and qualify nothing else the condition names.
QString condition(const Reference& r)
{
    // The parentheses keep an `or` inside `when` from escaping the test of the name. The leading "
    // and " lets the caller append the result directly, and an empty condition adds nothing.
    return r.when.isEmpty() ? QString() : QStringLiteral(" and (") + r.when + u')';
}

} // namespace

QString stillNamed(QSqlQuery& q, const QString& table, const QString& keyColumn, const QString& key)
{
    // The lock meets the `for key share` of the hold statement. A save that already holds this row
    // makes the deletion wait, and at PostgreSQL's default isolation level the statements below
    // then see what it committed. A save that comes later waits for the deletion and finds the row
    // gone. All columns are read because the entries may compare different ones.
    mustOpen(q, QStringLiteral("select * from %1 where %2=:a1 for update").arg(table, keyColumn), {key});
    // A row that is already gone also gives the empty answer, so the caller has to notice that
    // case by itself.
    if (!q.next()) return {};
    // Copied before the loop, because the same query runs the lookups and each of them replaces
    // its current row.
    const QSqlRecord row = q.record();
    for (const Reference& r : referencesTo(table)) {
        // Owned rows go with their target and Never rows keep the name as history; neither may
        // refuse the deletion.
        if (r.holds != Holds::Always && r.holds != Holds::WhileOpen) continue;
        const QString value = row.value(r.key).toString();
        // A blank value would match the naming rows whose column is blank, that is rows that name
        // nothing, and refuse the deletion because of them.
        if (value.trimmed().isEmpty()) continue;
        // Without a label of its own an entry reports the naming column's value.
        const QString label = r.label.isEmpty() ? QStringLiteral("r.") + r.column : r.label;
        // For a category 0101 named by items this runs select r.cpzl_lx from cpzl r where
        // trim(r.cpzl_lx)=trim(:a1) limit 1 with 0101 bound. One row is enough, so the message
        // tells of one user of the row, not of how many there are.
        mustOpen(q,
                 QStringLiteral("select %1 from %2 r where %3%4 limit 1")
                     .arg(label, r.table, namesValue(r, QStringLiteral(":a1")), condition(r)),
                 {value});
        if (!q.next()) continue;
        // The label is filled in only where the text asks for it, since QString::arg prints a
        // warning when there is no %1 to replace.
        if (!r.inUse.isEmpty())
            return r.inUse.contains(QLatin1String("%1")) ? r.inUse.arg(q.value(0).toString().trimmed()) : r.inUse;
        // The general text for an entry without one of its own: a department named by an employee
        // would give 此部门已被员工使用，不能删除！
        return QStringLiteral("此") + rowNoun(table) + QStringLiteral("已被") + rowNoun(r.table)
               + QStringLiteral("使用，不能删除！");
    }
    return {};
}

bool mayDelete(QSqlQuery& q, const QString& table, const QString& keyColumn, const QString& key, EditResult& out)
{
    // The row lock taken in here lasts until the transaction ends, so the delete must follow in
    // the same transaction; in a later one a new naming row could have come in between. The answer
    // is also true for a row that no longer exists.
    const QString use = stillNamed(q, table, keyColumn, key);
    if (use.isEmpty()) return true;
    out = EditResult::refused(use);
    return false;
}

namespace {

// The hold statement of one naming table: one column per naming column,
// true on a row whose name no longer finds its row; the subqueries that find
// them hold them for key share.
struct HoldStatement {
    // Stays empty when the table has no column to check; firstGone then passes without asking the
    // server.
    QString sql;
    // Entry i describes a pair of output columns: 2*i says whether the name is gone, 2*i+1 is the
    // name itself. The two must be filled in step.
    QList<Reference> columns;   // one per output column
};

// `oneRow`: the statement names its row by one value. The server then
// settles on one plan for the session after its first few runs; a list of
// rows, its length unknown to the plan, would have it planned anew at every
// run, and the rows the save holds stay held while it is.
HoldStatement holdStatement(const QString& table, const QString& rowColumn, bool oneRow)
{
    // For cpxl found by cpxl_bh, whose only entry is cpxl_dl, the statement selects a flag g0 and
    // r.cpxl_dl from cpxl r where r.cpxl_bh=:a1. The flag is true when cpxl_dl is set, is none of
    // the exempt values and has no row in cpdl; when it has one, the subquery leaves that row
    // locked for the rest of the transaction.
    HoldStatement h;
    QStringList gone;
    QSet<QString> seen;
    const QList<Reference> from = referencesFrom(table);
    for (const Reference& r : from) {
        // Owned entries are kept on purpose: a detail row must not be saved under a parent that is
        // being deleted.
        if (r.holds == Holds::Never || r.lockedFirst) continue;
        // Entries of one column naming one of two tables are held once, as either.
        const QString id = r.column.toLower() + u'|' + r.when;
        // The first entry of such a pair is the one kept, and its target supplies the noun of the
        // refusal. A stay's billing plan is entered for qtjf first, so a vanished plan is called
        // 计费方式. The condition is part of the identity, so dzfamx_dzxm keeps its separate tests for
        // the three tables it can name.
        if (seen.contains(id)) continue;
        seen.insert(id);
        const QString none = noRowNames(r);
        // `for key share` blocks a deletion of the row found but neither other saves that name it
        // nor updates that leave its key alone. In the plain form the target's key stands bare, so
        // an ordinary index on it can serve; only the naming side is trimmed. The caseless form
        // wraps both sides.
        const auto exists = [&r](const QString& target, const QString& key) {
            return r.caseless ? QStringLiteral("exists(select 1 from %1 t where upper(trim(t.%2))=upper(trim(r.%3)) for key share)")
                                    .arg(target, key, r.column)
                              : QStringLiteral("exists(select 1 from %1 t where t.%2=trim(r.%3) for key share)").arg(target, key, r.column);
        };
        QString found = exists(r.target, r.key);
        // The parentheses are needed because `not` is put in front: without them it would apply to
        // the first table alone, and a plan found in the second would count as gone.
        if (!r.orTarget.isEmpty()) found = u'(' + found + QStringLiteral(" or ") + exists(r.orTarget, r.orKey) + u')';
        // A free text holds the row it names and is never gone: the
        // subquery locks the row when there is one, and counts as found either way.
        if (r.freeText)
            found = QStringLiteral("coalesce((select true from %1 t where t.%2=trim(r.%3) limit 1 for key share),true)")
                        .arg(r.target, r.key, r.column);
        // The first arg call fills %1 to %4 in one pass, and the second then replaces the lowest
        // marker left, %5. That second call runs over the inserted texts too, so a condition
        // holding a percent sign followed by a digit would be altered. The condition is part of
        // the flag: a row that does not meet it is not refused for this column.
        gone << QStringLiteral("(r.%1 is not null and trim(r.%1) not in (%2)%3 and not %4) as g%5, r.%1")
                    .arg(r.column, none, condition(r), found)
                    .arg(h.columns.size());
        // Added after its flag was numbered, so the flag's number and the entry's index are the
        // same.
        h.columns << r;
    }
    if (!h.columns.isEmpty())
        h.sql = QStringLiteral("select %1 from %2 r where r.%3").arg(gone.join(u','), table, rowColumn)
                + (oneRow ? QStringLiteral("=:a1") : QStringLiteral("=any(cast(:a1 as text[]))"));
    // `sql` is still empty here when the table has no entries, or only Never and lockedFirst ones.
    return h;
}

const HoldStatement& cachedHoldStatement(const QString& table, const QString& rowColumn, bool oneRow)
{
    static QHash<QString, HoldStatement> cache;
    static QMutex guard;
    // The one-row and the list form differ in their last comparison, so they are kept apart; with
    // only the table and column as key, the form asked for first would be used for both. Lowered
    // names let different spellings share one statement.
    const QString id = table.toLower() + u'|' + rowColumn.toLower() + (oneRow ? QStringLiteral("|1") : QString());
    // Held while a statement is built as well, so two threads asking for the same one do not both
    // insert it.
    QMutexLocker lock(&guard);
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.insert(id, holdStatement(table, rowColumn, oneRow));
    return *it;
}

} // namespace

namespace {

// The first name of the rows whose row is gone: its refusal and its field.
EditResult firstGone(QSqlQuery& q, const QString& table, const QString& rowColumn, const QStringList& rowValues,
                     const QList<NamedField>& fields)
{
    // The single value is bound as it is; several, and also none, select the list form, which
    // expects an array literal.
    const bool oneRow = rowValues.size() == 1;
    const HoldStatement& h = cachedHoldStatement(table, rowColumn, oneRow);
    // Nothing to check or no rows to check both pass. An empty list has to end here, before a
    // statement is run for it.
    if (h.sql.isEmpty() || rowValues.isEmpty()) return EditResult::passed();
    // kept: the statement is long and every save runs it, so it is prepared once per connection
    mustOpenKept(q, h.sql, {oneRow ? rowValues.first() : textArrayLiteral(rowValues)});
    // The names are read from the stored rows, so the save must have written them before this
    // runs, in the same transaction; a row that is not there yet gives no result and passes. The
    // statement has no order by, so with several rows it is not settled which one is reported
    // first.
    while (q.next()) {
        for (int i = 0; i < h.columns.size(); ++i) {
            // False also covers a NULL name, an exempt value, a row outside the entry's condition,
            // and a free text.
            if (!q.value(2 * i).toBool()) continue;
            const Reference& r = h.columns.at(i);
            const QString value = q.value(2 * i + 1).toString().trimmed();
            // The general text, used unless the matching field brings its own.
            const QString told = goneMessage(r.target, value);
            // Ties the column to the editor's field, so the user is sent back to the right place.
            // A field's own text gets %1 replaced by what the user saw for the stored value, or by
            // the value itself when `shown` has nothing for it. The text is copied first because
            // replace changes the string it is called on.
            for (const NamedField& f : fields)
                if (sameName(f.column, r.column))
                    return EditResult::refused(
                        f.gone.isEmpty() ? told : QString(f.gone).replace(QLatin1String("%1"), f.shown.value(value, value)),
                        f.field);
            // A column the caller did not list is still refused, only without a field to go back
            // to.
            return EditResult::refused(told);
        }
    }
    return EditResult::passed();
}

} // namespace

QString goneMessage(const QString& table, const QString& name)
{
    // With table cpzl and name A12 this reads 商品“A12”已被删除，请重新选择！
    return rowNoun(table) + QStringLiteral("“") + name + QStringLiteral("”已被删除，请重新选择！");
}

QString namedRowGone(QSqlQuery& q, const QString& table, const QString& rowColumn, const QString& rowValue,
                     const QList<NamedField>& fields)
{
    // For callers that need only the text; the field is dropped, and an empty answer means that no
    // name was found to be gone. The names that were found stay locked until the transaction ends.
    return firstGone(q, table, rowColumn, {rowValue}, fields).message;
}

QString namedRowsGone(QSqlQuery& q, const QString& table, const QString& rowColumn, const QStringList& rowValues,
                      const QList<NamedField>& fields)
{
    // One statement checks all the rows; a list with a single value takes the one-row form, as in
    // namedRowGone.
    return firstGone(q, table, rowColumn, rowValues, fields).message;
}

bool holdNamedRows(QSqlQuery& q, const QString& table, const QString& rowColumn, const QString& rowValue,
                   EditResult& out, const QList<NamedField>& fields)
{
    // Fits the work of runEdit: on a refusal `out` is set and false returned, which is what a work
    // must do to have its changes refused. On success `out` is left untouched, so a key already
    // put there is kept.
    const EditResult gone = firstGone(q, table, rowColumn, {rowValue}, fields);
    if (gone.ok()) return true;
    out = gone;
    return false;
}

} // namespace lume::hotel::edits

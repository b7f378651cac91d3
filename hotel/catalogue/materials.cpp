// Units, material types and materials.
#include "hotel/catalogue/materials.h"

#include "hotel/catalogue/editsupport.h"
#include "hotel/numbering/numbers.h"

namespace lume::hotel::catalogue {

using namespace editsupport;

// ---- Units of measure ----------------------------------------------------------

const QStringList& unitScopes()
{
    static const QStringList scopes = {QStringLiteral("全部适用"), QStringLiteral("仅用于物料"),
                                       QStringLiteral("仅用于菜品(商品)")};
    return scopes;
}

// Input is checked before runEdit, so bad texts return before the edit starts; the duplicate test
// runs inside it, after the table lock. On a change the serial picks the row and the name must
// still match it.
EditResult saveUnit(const QSqlDatabase& db, bool adding, const QString& serial, const QString& name, int scope,
                    const QString& order)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return refused(QStringLiteral("单位名称不能为空"), QStringLiteral("emc"));
    if (EditResult bad = checkTexts({{QStringLiteral("单位名称"), n, 20, QStringLiteral("emc")}}); !bad.ok()) return bad;
    // A blank order gives 0 and 007 is stored as 7; a sign, a letter or a seventh digit refuses
    // the save.
    int sortOrder = 0;
    if (!wholeOf(order, &sortOrder)) return refused(QStringLiteral("显示顺序有误！"), QStringLiteral("esx"));
    // The scope also indexes unitScopes() below, so a value outside the list has to be replaced
    // first: with three entries, 3 or -1 becomes 0.
    if (scope < 0 || scope >= unitScopes().size()) scope = 0;
    return runEdit(db, "unit save", QStringLiteral("操作失败！"), n, [&](QSqlQuery& q, EditResult& r) {
        // This lock mode conflicts with itself and with writers but lets plain reads through. Two
        // saves therefore take turns, and no other writer can add the same name between the test
        // and the write.
        mustExec(q, QStringLiteral("lock table jjdw in share row exclusive mode"));
        // On a change the unit's own row is left out by its serial, otherwise its unchanged name
        // would count as a duplicate.
        if (found(q, adding ? QStringLiteral("select 1 from jjdw where jjdw_mc=:a1")
                            : QStringLiteral("select 1 from jjdw where jjdw_mc=:a1 and jjdw_xh<>cast(:a2 as integer)"),
                  adding ? QStringList{n} : QStringList{n, serial})) {
            r = refused(QStringLiteral("单位名称已存在！"), QStringLiteral("emc"));
            return false;
        }
        // Both statements share these placeholders: :a1 order, :a2 name, :a3 scope index, :a4
        // scope text. The update appends the serial as :a5 and uses :a2 only to find the row.
        const QStringList v = {QString::number(sortOrder), n, QString::number(scope), unitScopes()[scope]};
        if (adding) {
            mustExec(q, QStringLiteral("insert into jjdw(jjdw_sx,jjdw_mc,jjdw_fw,jjdw_fwmc) values(:a1,:a2,:a3,:a4)"), v);
            return true;
        }
        // The name is what items and materials store: it never changes.
        mustExec(q, QStringLiteral("update jjdw set jjdw_sx=:a1,jjdw_fw=:a3,jjdw_fwmc=:a4 where jjdw_xh=cast(:a5 as integer) "
                                   "and jjdw_mc=:a2"),
                 v + QStringList{serial});
        // No row matches when the serial is gone or carries another name; without this test the
        // save would report success having changed nothing.
        if (q.numRowsAffected() != 1) {
            r = refused(QStringLiteral("此计价单位已被删除，请重新打开！"));
            return false;
        }
        return true;
    });
}

// Deletes by name, since that is what items and materials store. A false from mayDelete ends the
// edit before anything is removed, and the log entry is written inside the same edit as the
// delete.
EditResult deleteUnit(const QSqlDatabase& db, const QString& name, const Editor& by)
{
    return runEdit(db, "unit delete", QStringLiteral("操作失败！"), QString(), [&](QSqlQuery& q, EditResult& r) {
        if (!mayDelete(q, QStringLiteral("jjdw"), QStringLiteral("jjdw_mc"), name, r)) return false;
        mustExec(q, QStringLiteral("delete from jjdw where jjdw_mc=:a1"), {name});
        logDeletion(q, by, QStringLiteral("删除名称为") + name + QStringLiteral("的计价单位."));
        return true;
    });
}

// ---- Material types ------------------------------------------------------------

EditResult saveMaterialType(const QSqlDatabase& db, bool adding, const QString& code, const QString& name,
                            const QString& remark)
{
    const QString c = code.trimmed(), n = name.trimmed();
    if (c.isEmpty()) return refused(QStringLiteral("类型编号不能为空"), QStringLiteral("ebh"));
    if (n.isEmpty()) return refused(QStringLiteral("类型名称不能为空"), QStringLiteral("emc"));
    if (EditResult bad = checkTexts({{QStringLiteral("类型编号"), c, 20, QStringLiteral("ebh")},
                                     {QStringLiteral("类型名称"), n, 100, QStringLiteral("emc")},
                                     {QStringLiteral("备注信息"), remark.trimmed(), 255, QStringLiteral("ebz")}}); !bad.ok())
        return bad;
    return runEdit(db, "material type save",
                   adding ? QStringLiteral("增加原材料类型失败！") : QStringLiteral("修改操作失败！"), c, [&](QSqlQuery& q, EditResult& r) {
        mustExec(q, QStringLiteral("lock table wllx in share row exclusive mode"));
        if (adding) {
            // Codes clash regardless of case, so ab1 is refused beside AB1, while names clash only
            // when exactly equal.
            if (found(q, QStringLiteral("select 1 from wllx where upper(wllx_bh)=upper(:a1) or wllx_mc=:a2"), {c, n})) {
                r = refused(QStringLiteral("此物料类型已存在,编号和名称均不能重复！"), QStringLiteral("ebh"));
                return false;
            }
            mustExec(q, QStringLiteral("insert into wllx(wllx_bh,wllx_mc,wllx_bz) values(:a1,:a2,:a3)"), {c, n, remark.trimmed()});
            return true;
        }
        // The code is the row's key and is not changed here. Leaving that row out lets a save that
        // keeps the name, say to edit only the remark, go through.
        if (found(q, QStringLiteral("select 1 from wllx where wllx_bh<>:a1 and wllx_mc=:a2"), {c, n})) {
            r = refused(QStringLiteral("此物料类型名称已存在！"), QStringLiteral("emc"));
            return false;
        }
        mustExec(q, QStringLiteral("update wllx set wllx_mc=:a1,wllx_bz=:a2 where wllx_bh=:a3"), {n, remark.trimmed(), c});
        return true;
    });
}

// Finds the row by code; the name serves only the log text.
EditResult deleteMaterialType(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by)
{
    return runEdit(db, "material type delete", QStringLiteral("操作失败！"), QString(), [&](QSqlQuery& q, EditResult& r) {
        if (!mayDelete(q, QStringLiteral("wllx"), QStringLiteral("wllx_bh"), code, r)) return false;
        mustExec(q, QStringLiteral("delete from wllx where wllx_bh=:a1"), {code});
        logDeletion(q, by, QStringLiteral("删除名称为") + name + QStringLiteral("的物料类型."));
        return true;
    });
}

// ---- Materials -------------------------------------------------------------------

EditResult saveMaterial(const QSqlDatabase& db, bool adding, const MaterialRecord& m)
{
    const QString code = m.code.trimmed(), name = m.name.trimmed();
    if (code.isEmpty()) return refused(QStringLiteral("物料编号不能为空"), QStringLiteral("EtYlbh"));
    if (name.isEmpty()) return refused(QStringLiteral("物料名称不能为空"), QStringLiteral("EtYlmc"));
    if (m.type.trimmed().isEmpty()) return refused(QStringLiteral("物料类型不能为空！"), QStringLiteral("ComboBoxYllx"));
    if (m.unit.trimmed().isEmpty()) return refused(QStringLiteral("基本单位不能为空！"), QStringLiteral("ComboBoxDw"));
    const QString itemCode = m.itemCode.trimmed();
    if (m.withItem && itemCode.isEmpty()) return refused(QStringLiteral("菜品编号不能为空"), QStringLiteral("EtCpbh"));
    if (m.withItem && m.itemCategory.trimmed().isEmpty())
        return refused(QStringLiteral("菜品类型不能为空！"), QStringLiteral("ComboBoxCplx"));
    // Without an item its code is passed as an empty text, so a leftover entry in that field
    // cannot block the save.
    if (EditResult bad = checkTexts({{QStringLiteral("物料编号"), code, 20, QStringLiteral("EtYlbh")},
                                     {QStringLiteral("物料名称"), name, 100, QStringLiteral("EtYlmc")},
                                     {QStringLiteral("物料条码"), m.barcode.trimmed(), 50, QStringLiteral("EtYltm")},
                                     {QStringLiteral("拼音简码"), m.pinyin.trimmed(), 50, QStringLiteral("EtPyjm")},
                                     {QStringLiteral("基本单位"), m.unit.trimmed(), 20, QStringLiteral("ComboBoxDw")},
                                     {QStringLiteral("备注信息"), m.remark.trimmed(), 255, QStringLiteral("MemoBz")},
                                     {QStringLiteral("菜品编号"), m.withItem ? itemCode : QString(), 20,
                                      QStringLiteral("EtCpbh")}}); !bad.ok())
        return bad;
    Money cost, price, member;
    int shelf = 0;
    // Counted in thousandths: a typed 2.5 becomes 2500, and formatScaledDecimal puts the point
    // back for the statement.
    int64_t alarm = 0;
    // A set optional is the refusal to hand back. The true lets a blank cost count as 0, as it
    // does for the stock and prices below.
    if (const auto bad = badAmount(QStringLiteral("单位成本"), m.unitCost, QStringLiteral("EtDwcb"), true, &cost)) return *bad;
    if (!wholeOf(m.shelfDays, &shelf)) return refused(QStringLiteral("保质期限有误！"), QStringLiteral("EtBzqx"));
    // a quantity column (numeric(18,3)) keeps three places
    if (const auto bad = badNumber(QStringLiteral("报警库存"), m.alarmStock, QStringLiteral("EtBjkc"), true, 3,
                                   kAmountIntegerDigits, &alarm))
        return *bad;
    if (m.withItem) {
        if (const auto bad = badAmount(QStringLiteral("标准价格"), m.itemPrice, QStringLiteral("EtBzj"), true, &price))
            return *bad;
        if (const auto bad = badAmount(QStringLiteral("会员价格"), m.itemMemberPrice, QStringLiteral("EtHyj"), true, &member))
            return *bad;
    }
    return runEdit(db, "material save", adding ? QStringLiteral("增加原材料失败！") : QStringLiteral("修改原材料失败！"),
                   code, [&](QSqlQuery& q, EditResult& r) {
        if (m.withItem) {
            // Menus before items, as every change of a menu's lines locks them.
            mustOpen(q, QStringLiteral("select 1 from cpxx where Cpxx_bh=:a1 for update"), {kDefaultMenu});
            mustExec(q, QStringLiteral("lock table cpzl in share row exclusive mode"));
            // The item is inserted whether the material is new or changed, so an existing item
            // with this code or with the material's name refuses both. The name is tested because
            // the item takes it over.
            if (found(q, QStringLiteral("select 1 from cpzl where upper(cpzl_Bm)=upper(:a1) or cpzl_mc=:a2"), {itemCode, name})) {
                r = refused(QStringLiteral("此菜品编号或名称已存在！"), QStringLiteral("EtCpbh"));
                return false;
            }
        }
        // Taken after the menu row and cpzl. A path that locked wl first and cpzl second could
        // deadlock with this one.
        mustExec(q, QStringLiteral("lock table wl in share row exclusive mode"));
        // The insert and the update both refer to these by position as :a1 to :a15, so a new entry
        // in the middle shifts those after it. The code is :a13, a plain value in the insert and
        // the row's key in the update. Wl_stop, :a14, gets Y for an available material. Without an
        // item, :a9 is N and :a10 blank, on a change as well.
        const QStringList values = {name,
                                    m.barcode.trimmed(),
                                    QString::number(shelf),
                                    m.pinyin.trimmed(),
                                    m.type.trimmed(),
                                    m.unit.trimmed(),
                                    cost.toString(),
                                    formatScaledDecimal(alarm, 3),
                                    yn(m.withItem),
                                    m.withItem ? itemCode : QString(),
                                    QString(),
                                    m.remark.trimmed(),
                                    code,
                                    yn(m.available),
                                    QStringLiteral("0")};
        if (adding) {
            if (found(q, QStringLiteral("select 1 from wl where upper(Wl_bh)=upper(:a1) or wl_mc=:a2"), {code, name})) {
                r = refused(QStringLiteral("此物料已存在,物料编号和名称均不能重复！"), QStringLiteral("EtYlbh"));
                return false;
            }
            mustExec(q,
                     QStringLiteral("insert into wl(Wl_mc,Wl_tm,Wl_bzq,Wl_jp,Wl_lb,Wl_jjdw,Wl_dwjg,Wl_bjkc,Wl_xs,Wl_spbm,"
                                    "Wl_gys,Wl_bz,Wl_bh,Wl_stop,wl_jhcgsl) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,"
                                    ":a11,:a12,:a13,:a14,:a15)"),
                     values);
        } else {
            if (found(q, QStringLiteral("select 1 from wl where Wl_bh<>:a1 and wl_mc=:a2"), {code, name})) {
                r = refused(QStringLiteral("此物料名称已存在！"), QStringLiteral("EtYlmc"));
                return false;
            }
            mustExec(q,
                     QStringLiteral("update wl set Wl_mc=:a1,Wl_tm=:a2,Wl_bzq=:a3,Wl_jp=:a4,Wl_lb=:a5,Wl_jjdw=:a6,"
                                    "Wl_dwjg=:a7,Wl_bjkc=:a8,Wl_xs=:a9,Wl_spbm=:a10,Wl_gys=:a11,Wl_bz=:a12,Wl_stop=:a14,"
                                    "wl_jhcgsl=:a15 where Wl_bh=:a13"),
                     values);
            // Zero rows means no material has this code any more; stopping here keeps the item and
            // menu lines below from being written for it.
            if (q.numRowsAffected() != 1) {
                r = refused(QStringLiteral("此物料已被删除，请重新打开！"));
                return false;
            }
        }
        // The type and the item's category are held by the rows naming them, once written.
        const QList<NamedField> materialFields = {
            {QStringLiteral("wl_lb"), QStringLiteral("ComboBoxYllx"), QStringLiteral("此物料类型已被删除，请重新选择！")},
            {QStringLiteral("wl_jjdw"), QStringLiteral("ComboBoxDw"), QString()}};
        if (!m.withItem) return holdNamedRows(q, QStringLiteral("wl"), QStringLiteral("wl_bh"), code, r, materialFields);
        // Name, pinyin, barcode, unit and cost come from the material; the code, category, prices
        // and two flags are the item's own. The no-minimum flag goes into Cpzl_zdxfN, and
        // owedExtraCharges leaves items marked Y out of the spend that counts toward the minimum.
        mustExec(q,
                 QStringLiteral("insert into cpzl(Cpzl_bh,Cpzl_bm,cpzl_mc,Cpzl_mc1,Cpzl_mc2,Cpzl_jp,Cpzl_lx,Cpzl_tm,Cpzl_jjdw,"
                                "Cpzl_jjfs,Cpzl_dwjg,Cpzl_hyjg,Cpzl_jffa,Cpzl_sc,Cpzl_cb,Cpzl_bzsl,Cpzl_tcbj,Cpzl_sjcp,"
                                "Cpzl_zdxfN,cpzl_jfN,Cpzl_CZ,Cpzl_gqzt,Cpzl_tzgy,Cpzl_cfbj,Cpzl_yclbj,Cpzl_jsts) "
                                "values(:a1,:a2,:a3,'','',:a4,:a5,:a6,:a7,'0',:a8,:a9,'','0',:a10,'0','N','N',:a11,:a12,"
                                "'N','N','N','Y','N','0')"),
                 {NewId(db), itemCode, name, m.pinyin.trimmed(), m.itemCategory.trimmed(), m.barcode.trimmed(),
                  m.unit.trimmed(), price.toString(), member.toString(), cost.toString(), yn(m.itemNoMinimum),
                  yn(m.itemNoPoints)});
        // One component line with quantity 1: one sold item stands for one basic unit of the
        // material, which agrees with the item's cost being the unit cost unchanged.
        mustExec(q, QStringLiteral("insert into cpcf(cpcf_bh,cpcf_cpbh,cpcf_cfbh,cpcf_sl) values(:a1,:a2,:a3,:a4)"),
                 {NewId(db), itemCode, code, QStringLiteral("1")});
        // cpzl had no such code, but the menu may still hold a line for it; removing that first
        // leaves a single line for the item.
        mustExec(q, QStringLiteral("delete from cpxxmx where cpxxmx_bh=:a1 and cpxxmx_cpbh=:a2"), {kDefaultMenu, itemCode});
        // No column list is given, so the five values must follow the table's own column order. A
        // blank member price is stored as 0, which applyMemberPrices skips because it takes only
        // menu prices above 0.
        mustExec(q, QStringLiteral("insert into cpxxmx values(:a1,:a2,:a3,:a4,:a5)"),
                 {NewId(db), kDefaultMenu, itemCode, price.toString(), member.toString()});
        // the material names the item written with it: held once both are
        // there, the item's names (its category) told first
        return holdNamedRows(q, QStringLiteral("cpzl"), QStringLiteral("cpzl_bm"), itemCode, r,
                             {{QStringLiteral("cpzl_lx"), QStringLiteral("ComboBoxCplx"), QStringLiteral("此菜品类型已被删除，请重新选择！")},
                              {QStringLiteral("cpzl_jjdw"), QStringLiteral("ComboBoxDw"), QString()}})
               && holdNamedRows(q, QStringLiteral("wl"), QStringLiteral("wl_bh"), code, r, materialFields);
    });
}

// The material is found by code alone and the name goes only into the log text. The test must come
// before the delete, as its refusal is what protects rows still in use.
EditResult deleteMaterial(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by)
{
    return runEdit(db, "material delete", QStringLiteral("操作失败！"), QString(), [&](QSqlQuery& q, EditResult& r) {
        if (!mayDelete(q, QStringLiteral("wl"), QStringLiteral("wl_bh"), code, r)) return false;
        mustExec(q, QStringLiteral("delete from wl where wl_bh=:a1"), {code});
        logDeletion(q, by, QStringLiteral("删除名称为") + name + QStringLiteral("的物料."));
        return true;
    });
}

} // namespace lume::hotel::catalogue

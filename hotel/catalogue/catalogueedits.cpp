// Catalogue changes of the settings program's editors.
#include "hotel/catalogue/catalogueedits.h"

#include <QSqlQuery>
#include <algorithm>
#include <QVariant>

#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/catalogue/editsupport.h"
#include "hotel/numbering/numbers.h"

namespace lume::hotel::catalogue {

namespace {

using namespace editsupport;

// Checks and writes what the settings editors change: categories, items, menus, special prices and
// discount plans. A save validates its input first, then gives runEdit a callback that locks,
// checks again against the stored rows and writes; a refusal goes into the callback's result and
// the callback returns false. Items, menus and plans own lines that are deleted and written anew,
// so the editor loads them through an AsLoaded function and hands them back for comparison before
// an existing record's lines are replaced. Deleting a category, item, menu or plan first asks
// whether it is still in use, and logs the deletion at the end.
QString menuUse(QSqlQuery& q, const QString& code)
{
    // The default menu is turned down by its code alone, before the database is asked. saveItem()
    // writes every item's line into that menu.
    if (code.trimmed() == kDefaultMenu) return QStringLiteral("此菜单是系统默认的，不能删除！");
    return stillNamed(q, QStringLiteral("cpxx"), QStringLiteral("cpxx_bh"), code);
}

} // namespace

// A text that is not empty is the reason the row cannot go, as deleteMenu() reads it. Menus take
// the way through menuUse() so that the default menu is covered too.
QString inUse(const QSqlDatabase& db, Named what, const QString& code)
{
    QSqlQuery q = newQuery(db);
    switch (what) {
    case Named::MajorCategory: return stillNamed(q, QStringLiteral("cpdl"), QStringLiteral("cpdl_bh"), code);
    case Named::MinorCategory: return stillNamed(q, QStringLiteral("cpxl"), QStringLiteral("cpxl_bh"), code);
    case Named::Item: return stillNamed(q, QStringLiteral("cpzl"), QStringLiteral("cpzl_bm"), code);
    case Named::Menu: return menuUse(q, code);
    case Named::DiscountPlan: return stillNamed(q, QStringLiteral("dzfa"), QStringLiteral("dzfa_bh"), code);
    }
    return {};
}

// ---- Categories ----------------------------------------------------------------

EditResult saveMajorCategory(const QSqlDatabase& db, bool adding, const QString& code, const QString& name)
{
    // The trimmed copies are what is checked and stored, so " 01 " and "01" are the same code.
    const QString c = code.trimmed(), n = name.trimmed();
    if (c.isEmpty()) return refused(QStringLiteral("大类编号不能为空"), QStringLiteral("Etbh"));
    if (n.isEmpty()) return refused(QStringLiteral("大类名称不能为空"), QStringLiteral("Etmc"));
    if (EditResult bad = checkTexts({{QStringLiteral("大类编号"), c, 20, QStringLiteral("Etbh")},
                                     {QStringLiteral("大类名称"), n, 100, QStringLiteral("Etmc")}}); !bad.ok())
        return bad;
    return runEdit(db, "major category save", adding ? QStringLiteral("增加大类失败！") : QStringLiteral("修改大类失败！"),
                   c, [&](QSqlQuery& q, EditResult& r) {
        // This mode conflicts with itself and with ordinary writes but lets plain reads through.
        // Without it two stations could both pass the duplicate check and then both insert.
        mustExec(q, QStringLiteral("lock table cpdl in share row exclusive mode"));
        if (adding) {
            // Codes clash without regard to case, so "a1" is refused when "A1" exists; names are
            // compared as stored.
            if (found(q, QStringLiteral("select 1 from cpdl where upper(cpdl_bh)=upper(:a1) or cpdl_mc=:a2"), {c, n})) {
                r = refused(QStringLiteral("此大类已存在，大类编号和名称均不能重复！"), QStringLiteral("Etbh"));
                return false;
            }
            mustExec(q, QStringLiteral("insert into cpdl(Cpdl_bh,Cpdl_mc) values(:a1,:a2)"), {c, n});
            return true;
        }
        // The row's own code is excluded, otherwise saving a category under its unchanged name
        // would be refused as a duplicate.
        if (found(q, QStringLiteral("select 1 from cpdl where cpdl_bh<>:a1 and cpdl_mc=:a2"), {c, n})) {
            r = refused(QStringLiteral("此大类名称已存在！"), QStringLiteral("Etmc"));
            return false;
        }
        mustExec(q, QStringLiteral("update cpdl set cpdl_mc=:a1 where cpdl_bh=:a2"), {n, c});
        // No row changed means that no category has this code any more, for instance because
        // another station deleted it while the editor was open.
        if (q.numRowsAffected() != 1) {
            r = refused(QStringLiteral("修改大类失败！"));
            return false;
        }
        return true;
    });
}

namespace {

// The major category must still be there.
const QList<NamedField> kMinorFields = {
    {QStringLiteral("cpxl_dl"), QStringLiteral("CBcpdl"), QStringLiteral("当前小类没有选择所属的大类!")}};

} // namespace

// Takes the same steps as saveMajorCategory(), and also stores the major category the row belongs
// to. That reference is what the closing hold is for.
EditResult saveMinorCategory(const QSqlDatabase& db, bool adding, const QString& code, const QString& name,
                             const QString& majorCode)
{
    const QString c = code.trimmed(), n = name.trimmed(), m = majorCode.trimmed();
    if (c.isEmpty()) return refused(QStringLiteral("小类编号不能为空"), QStringLiteral("Etbh"));
    if (n.isEmpty()) return refused(QStringLiteral("小类名称不能为空"), QStringLiteral("Etmc"));
    // An unselected major category gets the same message here as kMinorFields gives for one that
    // is gone by the time of the save.
    if (m.isEmpty()) return refused(QStringLiteral("当前小类没有选择所属的大类!"), QStringLiteral("CBcpdl"));
    if (EditResult bad = checkTexts({{QStringLiteral("小类编号"), c, 20, QStringLiteral("Etbh")},
                                     {QStringLiteral("小类名称"), n, 100, QStringLiteral("Etmc")}}); !bad.ok())
        return bad;
    return runEdit(db, "minor category save",
                   adding ? QStringLiteral("增加菜品小类失败！") : QStringLiteral("修改小类失败！"), c, [&](QSqlQuery& q, EditResult& r) {
        // Held for both adding and changing, so the duplicate checks below stay true until the
        // edit ends.
        mustExec(q, QStringLiteral("lock table cpxl in share row exclusive mode"));
        if (adding) {
            if (found(q, QStringLiteral("select 1 from cpxl where upper(cpxl_bh)=upper(:a1) or cpxl_mc=:a2"), {c, n})) {
                r = refused(QStringLiteral("此小类已存在，小类编号和名称均不能重复！"), QStringLiteral("Etbh"));
                return false;
            }
            mustExec(q, QStringLiteral("insert into cpxl(Cpxl_bh,Cpxl_mc,Cpxl_dl) values(:a1,:a2,:a3)"), {c, n, m});
            // The hold finds the row by its code, so it has to come after the insert. Its result
            // becomes the callback's, with any refusal placed in r.
            return holdNamedRows(q, QStringLiteral("cpxl"), QStringLiteral("cpxl_bh"), c, r, kMinorFields);
        }
        if (found(q, QStringLiteral("select 1 from cpxl where cpxl_bh<>:a1 and cpxl_mc=:a2"), {c, n})) {
            r = refused(QStringLiteral("此小类名称已存在！"), QStringLiteral("Etmc"));
            return false;
        }
        mustExec(q, QStringLiteral("update cpxl set cpxl_mc=:a1,cpxl_dl=:a2 where cpxl_bh=:a3"), {n, m, c});
        if (q.numRowsAffected() != 1) {
            r = refused(QStringLiteral("修改小类失败！"));
            return false;
        }
        // The major category may have been changed by this update, so the hold is needed here just
        // as after an insert.
        return holdNamedRows(q, QStringLiteral("cpxl"), QStringLiteral("cpxl_bh"), c, r, kMinorFields);
    });
}

// `name` serves the log entry alone; the row is found by `code`, which is used as passed, without
// trimming.
EditResult deleteMajorCategory(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by)
{
    return runEdit(db, "major category delete", QStringLiteral("操作失败！"), code, [&](QSqlQuery& q, EditResult& r) {
        // On false the reason is already in r, so the callback just stops before anything is
        // deleted.
        if (!mayDelete(q, QStringLiteral("cpdl"), QStringLiteral("cpdl_bh"), code, r)) return false;
        mustExec(q, QStringLiteral("delete from cpdl where cpdl_bh=:a1"), {code});
        logDeletion(q, by, QStringLiteral("删除名称为") + name + QStringLiteral("的菜品大类."));
        return true;
    });
}

EditResult deleteMinorCategory(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by)
{
    return runEdit(db, "minor category delete", QStringLiteral("操作失败！"), code, [&](QSqlQuery& q, EditResult& r) {
        // Checked inside the edit rather than relying on an earlier inUse() call, whose answer may
        // be out of date by now.
        if (!mayDelete(q, QStringLiteral("cpxl"), QStringLiteral("cpxl_bh"), code, r)) return false;
        mustExec(q, QStringLiteral("delete from cpxl where cpxl_bh=:a1"), {code});
        logDeletion(q, by, QStringLiteral("删除名称为") + name + QStringLiteral("的菜品小类."));
        return true;
    });
}

// ---- Items -----------------------------------------------------------------------

QList<ItemComponent> itemComponents(const QSqlDatabase& db, const QString& item, bool setMenu)
{
    // A set menu is made of other items, so its components are looked up in cpzl; otherwise they
    // are materials from wl. Both statements return code, name, unit, cost and quantity in that
    // order, which lets the loop below serve either. The inner join leaves out a component whose
    // own row is gone.
    const QString sql =
        setMenu ? QStringLiteral("select Cpcf_cfbh,cpzl_mc,cpzl_jjdw,cpzl_cb,Cpcf_sl from cpcf join cpzl on "
                                 "cpzl_bm=Cpcf_cfbh where Cpcf_cpbh=:a1 order by Cpcf_bh")
                : QStringLiteral("select Cpcf_cfbh,wl_mc,wl_jjdw,Wl_dwjg,Cpcf_sl from cpcf join wl on "
                                 "wl_bh=Cpcf_cfbh where Cpcf_cpbh=:a1 order by Cpcf_bh");
    const ResultRows rows = readRows(db, sql, {item});
    QList<ItemComponent> out;
    for (int i = 0; i < rows.size(); ++i) {
        ItemComponent c;
        c.code = rows.text(i, QStringLiteral("Cpcf_cfbh"));
        c.name = rows.rows[i][1].toString();
        c.unit = rows.rows[i][2].toString();
        // A null cost stays an empty text, so the editor can tell "no cost" from a cost of zero.
        c.cost = rows.rows[i][3].isNull() ? QString() : Money::fromVariant(rows.rows[i][3]).toString();
        int64_t qty = 0;
        // Quantities are whole thousandths: a stored 1.5 becomes 1500. saveItem() turns them back
        // with the same scale of 3.
        parseScaledDecimal(rows.text(i, QStringLiteral("Cpcf_sl")), 3, &qty);
        c.quantity = qty;
        out << c;
    }
    return out;
}

namespace {

// The item's fields that name rows, for the hold's refusals.
const QList<NamedField> kItemFields = {
    {QStringLiteral("cpzl_lx"), QStringLiteral("elx"), QStringLiteral("此菜品类型已被删除，请重新选择！")},
    {QStringLiteral("cpzl_jffa"), QStringLiteral("CBjffa"), QStringLiteral("此计时方案已被删除，请重新选择！")},
    {QStringLiteral("cpzl_jjdw"), QStringLiteral("edw"), QString()}};

// A component line as compared: every column it stores.
const QString kComponentLinesSql =
    QStringLiteral("select Cpcf_cfbh,Cpcf_sl,Cpcf_bh from cpcf where Cpcf_cpbh=:a1 order by Cpcf_cfbh,Cpcf_sl");

} // namespace

// Uses the very statement saveItem() compares with. A different column list or order here would
// make unchanged components look changed.
LineRows componentLinesAsLoaded(const QSqlDatabase& db, const QString& item)
{
    return readLineRows(db, kComponentLinesSql, {item});
}

// Validates the fields, collects the values both statements share, then in one edit writes the
// item, its components and its line in the default menu. The caller must pass in loadedComponents
// what componentLinesAsLoaded() returned, or changing an existing item is refused.
EditResult saveItem(const QSqlDatabase& db, bool adding, const ItemRecord& it)
{
    const QString code = it.code.trimmed(), name = it.name.trimmed();
    if (it.category.trimmed().isEmpty()) return refused(QStringLiteral("菜品类型不能为空！"), QStringLiteral("elx"));
    if (code.isEmpty()) return refused(QStringLiteral("菜品编号不能为空"), QStringLiteral("EBh"));
    if (name.isEmpty()) return refused(QStringLiteral("菜品名称不能为空"), QStringLiteral("emc"));
    if (it.unit.trimmed().isEmpty()) return refused(QStringLiteral("计量单位不能为空！"), QStringLiteral("edw"));
    if (EditResult bad = checkTexts({{QStringLiteral("项目编号"), code, 20, QStringLiteral("EBh")},
                                     {QStringLiteral("项目条码"), it.barcode.trimmed(), 50, QStringLiteral("etm")},
                                     {QStringLiteral("项目名称"), name, 100, QStringLiteral("emc")},
                                     {QStringLiteral("第一别名"), it.alias1.trimmed(), 100, QStringLiteral("ebm1")},
                                     {QStringLiteral("第二别名"), it.alias2.trimmed(), 100, QStringLiteral("ebm2")},
                                     {QStringLiteral("拼音简码"), it.pinyin.trimmed(), 50, QStringLiteral("ejp")},
                                     {QStringLiteral("计量单位"), it.unit.trimmed(), 20, QStringLiteral("edw")}}); !bad.ok())
        return bad;
    int minutes = 0, reminder = 0;
    if (!wholeOf(it.processMinutes, &minutes)) return refused(QStringLiteral("加工时长有误！"), QStringLiteral("esc"));
    Money cost, price, member;
    // The typed texts are turned into Money here, and it is these parsed values that are stored,
    // not the texts.
    if (const auto bad = badAmount(QStringLiteral("成本价格"), it.cost, QStringLiteral("ecb"), true, &cost)) return *bad;
    if (const auto bad = badAmount(QStringLiteral("标准价格"), it.price, QStringLiteral("ebzj"), true, &price)) return *bad;
    if (const auto bad = badAmount(QStringLiteral("会员价格"), it.memberPrice, QStringLiteral("ehyj"), true, &member))
        return *bad;
    if (!wholeOf(it.reminderMinutes, &reminder)) return refused(QStringLiteral("计时提醒有误！"), QStringLiteral("etssj"));
    // A timed item is charged by its plan, so it cannot be saved without one. For other items a
    // blank plan is stored as a single space further down.
    if (it.timed && it.plan.trimmed().isEmpty()) return refused(QStringLiteral("请选择计时方案！"), QStringLiteral("CBjffa"));

    // Components only count while the item is marked as having them.
    const QList<ItemComponent> components = it.hasComponents ? it.components : QList<ItemComponent>{};
    // Quantities are in thousandths and must lie between 0 and the largest value the column can
    // take. Components of an item not marked as having them were dropped above and are not
    // checked.
    for (const ItemComponent& c : components)
        if (c.quantity < 0 || c.quantity > kMaxStoredThousandths)
            return refused(QStringLiteral("成份") + c.name + QStringLiteral("的数量有误！"), QStringLiteral("cxGrid1"));
    // The order is that of the placeholders in both statements below. The 21 values are :a3 to
    // :a23 in the insert, after the id and the code, and :a1 to :a21 in the update, where the code
    // follows as :a22. A new field has to be added at the same place in all three.
    const QStringList shared = {name,
                                it.alias1.trimmed(),
                                it.alias2.trimmed(),
                                it.pinyin.trimmed(),
                                it.category.trimmed(),
                                it.barcode.trimmed(),
                                it.unit.trimmed(),
                                it.timed ? QStringLiteral("1") : QStringLiteral("0"),
                                price.toString(),
                                member.toString(),
                                it.plan.trimmed().isEmpty() ? QStringLiteral(" ") : it.plan.trimmed(),
                                QString::number(minutes),
                                cost.toString(),
                                yn(it.setMenu),
                                yn(it.marketPrice),
                                yn(it.noMinimum),
                                yn(it.stopSupply),
                                yn(it.hasComponents),
                                QString::number(reminder),
                                yn(it.printComponents),
                                yn(it.waiter)};
    return runEdit(db, "item save", adding ? QStringLiteral("增加菜品资料失败！") : QStringLiteral("修改菜品资料失败！"),
                   code, [&](QSqlQuery& q, EditResult& r) {
        // Menus before items, as every change of a menu's lines locks them.
        mustOpen(q, QStringLiteral("select 1 from cpxx where Cpxx_bh=:a1 for update"), {kDefaultMenu});
        if (adding) {
            // Two stations adding one code queue up here; the second finds the first's row.
            mustExec(q, QStringLiteral("lock table cpzl in share row exclusive mode"));
            // A new item may match no existing one by code, ignoring case, or by name.
            if (found(q, QStringLiteral("select 1 from cpzl where upper(cpzl_Bm)=upper(:a1) or cpzl_mc=:a2"), {code, name})) {
                r = refused(QStringLiteral("此菜品已存在,菜品编号和名称均不能重复！"), QStringLiteral("EBh"));
                return false;
            }
            // Two different keys: Cpzl_bh is a generated id, Cpzl_bm the code the user typed. The
            // lines of menus and components refer to the item by the code.
            QStringList values = {NewId(db), code};
            values += shared;
            mustExec(q,
                     QStringLiteral("insert into cpzl(Cpzl_bh,Cpzl_bm,cpzl_mc,Cpzl_mc1,Cpzl_mc2,Cpzl_jp,Cpzl_lx,Cpzl_tm,"
                                    "Cpzl_jjdw,Cpzl_jjfs,Cpzl_dwjg,Cpzl_hyjg,Cpzl_jffa,Cpzl_sc,Cpzl_cb,Cpzl_tcbj,Cpzl_sjcp,"
                                    "Cpzl_zdxfN,Cpzl_tzgy,Cpzl_cfbj,Cpzl_jsts,cpzl_DyTc,cpzl_fws,Cpzl_bzsl,cpzl_jfN,"
                                    "Cpzl_CZ,Cpzl_gqzt,Cpzl_yclbj) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,"
                                    ":a12,:a13,:a14,:a15,:a16,:a17,:a18,:a19,:a20,:a21,:a22,:a23,'0','N','N','N','N')"),
                     values);
        } else {
            // The item's row is the lock of its component lines; the desk's
            // orders hold it for key share only, which this leaves them.
            if (!found(q, QStringLiteral("select 1 from cpzl where Cpzl_bm=:a1 for no key update"), {code})) {
                r = refused(QStringLiteral("此菜品已被删除，请重新打开！"));
                return false;
            }
            // Compared after the row lock is taken and before the lines are deleted. Otherwise
            // components saved by another station since the editor opened would be overwritten
            // unnoticed.
            if (!linesAsLoaded(q, kComponentLinesSql, {code}, it.loadedComponents, QStringLiteral("菜品的组合成份"), r))
                return false;
            // The item itself is excluded by its code, so an unchanged name passes.
            if (found(q, QStringLiteral("select 1 from cpzl where cpzl_Bm<>:a1 and cpzl_mc=:a2"), {code, name})) {
                r = refused(QStringLiteral("此菜品名称存在！"), QStringLiteral("emc"));
                return false;
            }
            QStringList values = shared;
            values << code;
            // The sold-out mark is the desk's; the hidden flags keep their values.
            mustExec(q,
                     QStringLiteral("update cpzl set cpzl_mc=:a1,Cpzl_mc1=:a2,Cpzl_mc2=:a3,Cpzl_jp=:a4,Cpzl_lx=:a5,"
                                    "Cpzl_tm=:a6,Cpzl_jjdw=:a7,Cpzl_jjfs=:a8,Cpzl_dwjg=:a9,Cpzl_hyjg=:a10,Cpzl_jffa=:a11,"
                                    "Cpzl_sc=:a12,Cpzl_cb=:a13,Cpzl_tcbj=:a14,Cpzl_sjcp=:a15,Cpzl_zdxfN=:a16,"
                                    "Cpzl_tzgy=:a17,Cpzl_cfbj=:a18,cpzl_jsts=:a19,cpzl_DyTc=:a20,cpzl_fws=:a21 "
                                    "where Cpzl_bm=:a22"),
                     values);
            // The components are replaced as a whole. When the item is no longer marked as having
            // any, this delete runs and the loop below inserts nothing. A new item has no lines to
            // remove.
            mustExec(q, QStringLiteral("delete from cpcf where Cpcf_cpbh=:a1"), {code});
        }
        // The refusal text has a %1 for the component; the map filled in the loop links each code
        // to the name the editor showed, so the user reads a name and not a code.
        NamedField componentField{QStringLiteral("cpcf_cfbh"), QString(), QStringLiteral("成份%1已被删除，请重新添加！")};
        for (const ItemComponent& c : components) {
            componentField.shown.insert(c.code.trimmed(), c.name);
            // Each line gets a new id on every save. The compared statement selects that id too,
            // so an editor opened before this save holds lines that no longer match.
            mustExec(q, QStringLiteral("insert into cpcf(cpcf_bh,cpcf_cpbh,cpcf_cfbh,cpcf_sl) values(:a1,:a2,:a3,:a4)"),
                     {NewId(db), code, c.code, formatScaledDecimal(c.quantity, 3)});
        }
        // The default menu's line is deleted and inserted anew, which serves a new item, a changed
        // one and one missing from that menu alike. It also means that the item's standard prices
        // replace whatever prices the default menu had for it.
        mustExec(q, QStringLiteral("delete from cpxxmx where cpxxmx_bh=:a1 and cpxxmx_cpbh=:a2"), {kDefaultMenu, code});
        // No columns are named, so the values must follow the table's own order: line key, menu,
        // item, price, member price.
        mustExec(q, QStringLiteral("insert into cpxxmx values(:a1,:a2,:a3,:a4,:a5)"),
                 {NewId(db), kDefaultMenu, code, price.toString(), member.toString()});
        // The component rows are held only when the item's own references passed, so r carries the
        // first refusal.
        return holdNamedRows(q, QStringLiteral("cpzl"), QStringLiteral("cpzl_bm"), code, r, kItemFields)
               && holdNamedRows(q, QStringLiteral("cpcf"), QStringLiteral("cpcf_cpbh"), code, r, {componentField});
    });
}

EditResult deleteItem(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by)
{
    return runEdit(db, "item delete", QStringLiteral("删除操作失败！"), code, [&](QSqlQuery& q, EditResult& r) {
        // The menus holding it first, in code order, then the item: the order every menu save takes.
        mustOpen(q, QStringLiteral("select 1 from cpxx where Cpxx_bh in (select Cpxxmx_bh from cpxxmx where "
                                   "Cpxxmx_cpbh=:a1) order by Cpxx_bh for update"),
                 {code});
        // The item is already gone, which is what the user wanted: the edit succeeds and no
        // deletion is logged. When the row exists, this lock keeps other edits off it during the
        // check below.
        if (!found(q, QStringLiteral("select 1 from cpzl where Cpzl_bm=:a1 for update"), {code})) return true;
        if (!mayDelete(q, QStringLiteral("cpzl"), QStringLiteral("cpzl_bm"), code, r)) return false;
        // The item's component lines and its lines in every menu go with it in the same edit.
        mustExec(q, QStringLiteral("delete from cpzl where Cpzl_bm=:a1"), {code});
        mustExec(q, QStringLiteral("delete from Cpcf where Cpcf_cpbh=:a1"), {code});
        mustExec(q, QStringLiteral("delete from cpxxmx where Cpxxmx_cpbh=:a1"), {code});
        logDeletion(q, by, QStringLiteral("删除名称为") + name + QStringLiteral("的商品."));
        return true;
    });
}

// ---- Item picker ---------------------------------------------------------------

PagedRows pagedItems(const QSqlDatabase& db, const QString& columns, const QString& condition, const QStringList& values)
{
    // `condition` must be empty or start with " and ", because it is joined straight to the where
    // clause. Page and total are built from this one text, so they count the same rows.
    const QString from = QStringLiteral(" from cpzl,cpxl where cpxl_bh=cpzl_lx") + condition;
    PagedQuery q;
    // the code is unique: it orders the pages and marks where the next begins
    q.sql = QStringLiteral("select ") + columns + from + QStringLiteral(" and {after} order by cpzl_bm {limit}");
    q.values = values;
    q.keys = {{QStringLiteral("cpzl_bm"), QStringLiteral("cpzl_bm")}};
    q.totalsSql = QStringLiteral("select count(*) as n") + from;
    // The total repeats the condition and its placeholders, so it needs the same values as the
    // page.
    q.totalsValues = values;
    return PagedRows(db, std::move(q));
}

PagedRows pickerItems(const QSqlDatabase& db, const QString& search)
{
    const QString t = search.trimmed();
    QString condition;
    QStringList values;
    // A blank search adds no condition and no values, which lists all items that have a category.
    if (!t.isEmpty()) {
        // Finds the text anywhere in the code, the barcode or the name, without regard to case:
        // "ab" is sent as "%ab%". There are three placeholders, so the value is given three times.
        condition = QStringLiteral(" and (cpzl_bm ilike :a1 or cpzl_tm ilike :a2 or cpzl_mc ilike :a3)");
        const QString like = u'%' + t + u'%';
        values = {like, like, like};
    }
    // the columns the pickers show and take, not the item's every column
    return pagedItems(db, QStringLiteral("cpzl_bm,cpzl_mc,cpzl_lx,cpzl_jjdw,cpzl_dwjg,cpzl_tm,cpxl_mc"), condition, values);
}

// ---- Menus -----------------------------------------------------------------------

namespace {

// Read once when the editor opens and again inside saveMenu() for the comparison. Ordering by item
// and then by key gives unchanged lines the same sequence both times. menuLines() takes the
// columns by position.
const QString kMenuLinesSql = QStringLiteral("select Cpxxmx_xh,Cpxxmx_cpbh,Cpxxmx_dwjg,Cpxxmx_hyjg from cpxxmx "
                                             "where Cpxxmx_bh=:a1 order by Cpxxmx_cpbh,Cpxxmx_xh");

} // namespace

// The result has two uses: menuLines() turns it into what the grid shows, and the untouched rows
// go back to saveMenu() as `loaded`.
LineRows menuLinesAsLoaded(const QSqlDatabase& db, const QString& menu)
{
    return readLineRows(db, kMenuLinesSql, {menu});
}

// Decodes without asking the database again, so the lines shown and the lines compared later come
// from one reading.
QList<MenuLine> menuLines(const LineRows& loaded)
{
    QList<MenuLine> out;
    for (const QStringList& row : loaded)
        out << MenuLine{row.value(0), row.value(1), Money::parse(row.value(2)), Money::parse(row.value(3))};
    return out;
}

// Writes the menu's row and replaces its lines. For an existing menu `loaded` must be what
// menuLinesAsLoaded() gave when the editor opened; when adding it is not looked at.
EditResult saveMenu(const QSqlDatabase& db, bool adding, const MenuRecord& menu, const LineRows& loaded)
{
    const QString code = menu.code.trimmed(), name = menu.name.trimmed();
    // Tested before code and name, so an empty menu is refused whatever else is filled in.
    if (menu.lines.isEmpty()) return refused(QStringLiteral("当前菜单中还没有设置消费项目！"));
    if (code.isEmpty()) return refused(QStringLiteral("菜单编号不能为空"), QStringLiteral("EtCpbh"));
    if (name.isEmpty()) return refused(QStringLiteral("菜单名称不能为空"), QStringLiteral("EtCpmc"));
    if (EditResult bad = checkTexts({{QStringLiteral("菜单编号"), code, 20, QStringLiteral("EtCpbh")},
                                     {QStringLiteral("菜单名称"), name, 100, QStringLiteral("EtCpmc")},
                                     {QStringLiteral("菜单描述"), menu.description.trimmed(), 255, QStringLiteral("EtMS")}}); !bad.ok())
        return bad;
    // The window parses the prices typed in the grid; the columns' range is checked here.
    const auto inRange = [](Money m) { return m >= Money() && m.fen() <= kMaxStoredFen; };
    // Stops at the first line with a price below zero or above the column's limit. If its standard
    // price is in range, the member price must be the wrong one, and the message says so.
    for (const MenuLine& l : menu.lines)
        if (!inRange(l.price) || !inRange(l.memberPrice))
            return refused(QStringLiteral("项目") + l.item
                           + (inRange(l.price) ? QStringLiteral("的会员价格有误！") : QStringLiteral("的标准价格有误！")));
    return runEdit(db, "menu save", adding ? QStringLiteral("增加菜单失败！") : QStringLiteral("修改菜单失败！"),
                   code, [&](QSqlQuery& q, EditResult& r) {
        if (adding) {
            // Keeps two stations from adding the same code at once: the second waits here and then
            // finds the first one's row.
            mustExec(q, QStringLiteral("lock table cpxx in share row exclusive mode"));
            // Only the code has to be unique; two menus may carry the same name.
            if (found(q, QStringLiteral("select 1 from cpxx where upper(Cpxx_bh)=upper(:a1)"), {code})) {
                r = refused(QStringLiteral("此菜单编号已存在！"), QStringLiteral("EtCpbh"));
                return false;
            }
            // The values follow the table's column order. The third is the fixed text that the
            // update below writes to Cpxx_dzfa.
            mustExec(q, QStringLiteral("insert into cpxx values(:a1,:a2,:a3,:a4)"),
                     {code, name, QStringLiteral("无"), menu.description.trimmed()});
        } else {
            // The menu's row is the lock of its lines: whoever holds it rewrites them.
            if (!found(q, QStringLiteral("select 1 from cpxx where Cpxx_bh=:a1 for update"), {code})) {
                r = refused(QStringLiteral("此菜单已被删除，请重新打开！"));
                return false;
            }
            // Must run under the row lock and before the delete, while the stored lines are still
            // there to compare with.
            if (!linesAsLoaded(q, kMenuLinesSql, {code}, loaded, QStringLiteral("菜单"), r)) return false;
            mustExec(q, QStringLiteral("update cpxx set Cpxx_mc=:a1,Cpxx_dzfa=:a2,Cpxx_bz=:a3 where Cpxx_bh=:a4"),
                     {name, QStringLiteral("无"), menu.description.trimmed(), code});
            mustExec(q, QStringLiteral("delete from cpxxmx where Cpxxmx_bh=:a1"), {code});
        }
        // A line that came from the database keeps its key, and one added in the editor, whose key
        // is empty, gets a new one.
        for (const MenuLine& l : menu.lines)
            mustExec(q, QStringLiteral("insert into cpxxmx values(:a1,:a2,:a3,:a4,:a5)"),
                     {l.key.isEmpty() ? NewId(db) : l.key, code, l.item, l.price.toString(), l.memberPrice.toString()});
        // First the menu's own row, then its lines. An item deleted while the editor was open is
        // refused here with its code or name in place of %1.
        return holdNamedRows(q, QStringLiteral("cpxx"), QStringLiteral("cpxx_bh"), code, r)
               && holdNamedRows(q, QStringLiteral("cpxxmx"), QStringLiteral("cpxxmx_bh"), code, r,
                                {{QStringLiteral("cpxxmx_cpbh"), QString(), QStringLiteral("项目%1已被删除，请重新打开！")}});
    });
}

EditResult deleteMenu(const QSqlDatabase& db, const QString& code, const QString& name, const Editor& by)
{
    return runEdit(db, "menu delete", QStringLiteral("删除菜谱失败！"), code, [&](QSqlQuery& q, EditResult& r) {
        // Goes through menuUse() and not mayDelete(), because the default menu has to be refused
        // here as well.
        const QString use = menuUse(q, code);
        if (!use.isEmpty()) {
            r = refused(use);
            return false;
        }
        mustExec(q, QStringLiteral("delete from cpxxmx where Cpxxmx_bh=:a1"), {code});
        // The special prices set for this menu go too; Tjsp_cpbh holds the menu's code, while
        // Tjsp_bh holds the item's.
        mustExec(q, QStringLiteral("delete from tjsp where Tjsp_cpbh=:a1"), {code});
        mustExec(q, QStringLiteral("delete from Cpxx where Cpxx_bh=:a1"), {code});
        logDeletion(q, by, QStringLiteral("删除名称为") + name + QStringLiteral("的菜谱."));
        return true;
    });
}

// ---- Special prices ------------------------------------------------------------

EditResult addSpecialPrice(const QSqlDatabase& db, const QString& item, const QString& menu,
                           const QString& standardText, const QString& memberText)
{
    Money standard, member;
    // Both prices are checked before the edit starts, so a typing mistake takes no lock.
    if (const auto bad = badAmount(QStringLiteral("标准特价"), standardText, QStringLiteral("ebzj"), false, &standard))
        return *bad;
    if (const auto bad = badAmount(QStringLiteral("会员特价"), memberText, QStringLiteral("ehyj"), false, &member))
        return *bad;
    return runEdit(db, "special price add", QStringLiteral("操作失败！"), QString(), [&](QSqlQuery& q, EditResult& r) {
        // The menu's row is locked first, then its line is looked for; the || keeps that order.
        // Since saveMenu() and deleteItem() lock the same row before they touch lines, the item
        // cannot drop out of the menu through them between this check and the insert.
        if (!found(q, QStringLiteral("select 1 from cpxx where Cpxx_bh=:a1 for update"), {menu})
            || !found(q, QStringLiteral("select 1 from cpxxmx where Cpxxmx_bh=:a1 and Cpxxmx_cpbh=:a2"), {menu, item})) {
            r = refused(QStringLiteral("此商品已不在当前菜单中！"));
            return false;
        }
        // An item has at most one special price per menu. The menu's lock also makes a second
        // station adding the same one wait, and it then finds this row.
        if (found(q, QStringLiteral("select 1 from tjsp where Tjsp_bh=:a1 and Tjsp_cpbh=:a2"), {item, menu})) {
            r = refused(QStringLiteral("此项商品已经设置过特价菜！"));
            return false;
        }
        // The caller gets the new key through the result, since none exists when runEdit is
        // called; deleteSpecialPrice() takes that key later.
        r.key = NewId(db);
        mustExec(q,
                 QStringLiteral("insert into tjsp (tjsp_xh,Tjsp_bh,Tjsp_dwjg,Tjsp_hyjg,Tjsp_cpbh)values(:a1,:a2,:a3,:a4,:a5)"),
                 {r.key, item, standard.toString(), member.toString(), menu});
        return holdNamedRows(q, QStringLiteral("tjsp"), QStringLiteral("tjsp_xh"), r.key, r);
    });
}

// A key that no longer exists counts as success, as the price is gone either way. Unlike the other
// deletions this one asks for no use check and writes no log entry.
EditResult deleteSpecialPrice(const QSqlDatabase& db, const QString& key)
{
    return runEdit(db, "special price delete", QStringLiteral("删除失败！"), key, [&](QSqlQuery& q, EditResult& r) {
        mustExec(q, QStringLiteral("delete from tjsp where tjsp_xh=:a1"), {key});
        return true;
    });
}

// ---- Discount plans ------------------------------------------------------------

bool parseRate(const QString& text, int* tenThousandths)
{
    // Rates are whole ten-thousandths: "0.85" gives 8500. Values from 0 to 100 (1000000) are
    // accepted; the limit of 1 for a discount is set by the callers that save. On failure the
    // output keeps its old value.
    int64_t v = 0;
    if (!parseScaledDecimal(text.trimmed(), 4, &v) || v < 0 || v > 1000000) return false;
    *tenThousandths = int(v);
    return true;
}

// The way back from parseRate(), with the same four places: 8500 stands for 0.85.
QString rateText(int tenThousandths) { return formatScaledDecimal(tenThousandths, 4); }

// The position is the kind number stored with a plan line: 0 for a major category, 1 for a minor
// one, 2 for a single item. Changing the order would give stored lines another meaning, and
// checkPlanLine() tests for 2 directly.
const QStringList& planLineKinds()
{
    static const QStringList kinds = {QStringLiteral("对菜品大类打折"), QStringLiteral("对菜品小类打折"),
                                      QStringLiteral("对单个菜品打折")};
    return kinds;
}

namespace {

// planLines() reads the first nine columns by position. The last two serve only the comparison in
// saveDiscountPlan(), so new columns belong at the end.
const QString kPlanLinesSql =
    QStringLiteral("select Dzfamx_bh,Dzfamx_dzlxbh,Dzfamx_dzxm,Dzfamx_dzxmmc,Dzfamx_dzbl,Dzfamx_checkje,Dzfamx_xfje,"
                   "Dzfamx_checkxm,Dzfamx_xfxm,Dzfamx_dzlx,Dzfamx_bj from Dzfamx where Dzfamx_dzfa=:a1 order by Dzfamx_bh");

} // namespace

LineRows planLinesAsLoaded(const QSqlDatabase& db, const QString& plan)
{
    return readLineRows(db, kPlanLinesSql, {plan});
}

QList<PlanLine> planLines(const QSqlDatabase& db, const LineRows& loaded)
{
    QList<PlanLine> out;
    for (const QStringList& row : loaded) {
        PlanLine l;
        l.key = row.value(0);
        l.kind = row.value(1).toInt();
        l.target = row.value(2);
        l.targetName = row.value(3);
        // A stored rate that cannot be read leaves the line at 0, since parseRate() does not touch
        // its output then.
        int rate = 0;
        parseRate(row.value(4), &rate);
        l.rate = rate;
        // The two conditions are stored as "-1" for set and "0" for not set, as saveDiscountPlan()
        // writes them.
        l.spendCondition = row.value(5) == u"-1";
        l.spend = Money::parse(row.value(6));
        l.itemCondition = row.value(7) == u"-1";
        l.requiredItem = row.value(8);
        if (!l.requiredItem.trimmed().isEmpty()) {
            // The line stores just the item's code, so the name to show is fetched with one query
            // for each line that has a required item. If the item is gone the name stays empty and
            // the code remains.
            const ResultRows name = readRows(db, QStringLiteral("select cpzl_mc from cpzl where cpzl_bm=:a1"), {l.requiredItem});
            if (!name.isEmpty()) l.requiredItemName = name.text(0, QStringLiteral("cpzl_mc"));
        }
        out << l;
    }
    return out;
}

// Checks one line as the editor confirms it. `line` is changed only after every test has passed,
// so a refused line keeps its former values.
EditResult checkPlanLine(PlanLine& line, const QString& rateText_, const QString& spendText,
                         const QList<PlanLine>& others, bool adding)
{
    // A single item is picked in another field than a category, and refusals about the target have
    // to point at the right one.
    const QString targetField = line.kind == 2 ? QStringLiteral("ecp") : QStringLiteral("exm");
    if (line.target.trimmed().isEmpty()) return refused(QStringLiteral("打折项目不能为空！"), targetField);
    int rate = 0;
    int64_t raw = 0;
    // a rate column (numeric(18,4)) keeps four places
    if (const auto bad = badNumber(QStringLiteral("折扣比例"), rateText_, QStringLiteral("ebl"), false, 4,
                                   kAmountIntegerDigits, &raw))
        return *bad;
    // `raw` is in ten-thousandths, so 10000 is a factor of 1: "0.85" gives 8500 and passes, "1.2"
    // gives 12000 and is refused. This bound also makes the cast to int below lossless.
    if (raw > 10000) return refused(QStringLiteral("折扣比例不能大于1！"), QStringLiteral("ebl"));
    rate = int(raw);
    Money spend;
    // The amount is read only when the condition is ticked. Otherwise spend stays zero and text
    // left in the field is ignored.
    if (line.spendCondition) {
        if (spendText.trimmed().isEmpty()) return refused(QStringLiteral("请填写要达到的消费金额！"), QStringLiteral("exfje"));
        if (const auto bad = badAmount(QStringLiteral("消费金额"), spendText, QStringLiteral("exfje"), false, &spend))
            return *bad;
    }
    if (line.itemCondition && line.requiredItem.trimmed().isEmpty())
        return refused(QStringLiteral("请填写要消费的项目！"), QStringLiteral("exfxm"));
    // A target may occur once in a plan. When changing, the line with the same key is the line
    // itself and is skipped. An unsaved line has an empty key and cannot be recognised that way,
    // so `others` must not contain it.
    for (const PlanLine& o : others)
        if (o.target == line.target && (adding || o.key != line.key || o.key.isEmpty()))
            return refused(adding ? QStringLiteral("此打折项目的特殊打折已经设置！")
                                  : QStringLiteral("此打折项目的特殊折扣已经设置！"),
                           targetField);
    line.rate = rate;
    line.spend = spend;
    // Drops an item chosen before the condition was unticked, so that it is not stored with the
    // line.
    if (!line.itemCondition) {
        line.requiredItem.clear();
        line.requiredItemName.clear();
    }
    return EditResult::passed();
}

namespace {

// The plan's lines as their holds' refusals name them: the discounted row
// and the item a line requires, by the names the editor showed.
QList<NamedField> planLineFields(const PlanRecord& plan)
{
    // Both fields share one text, whose %1 stands for the row that is gone. The maps filled below
    // link the codes in the lines to the names to show there.
    const QString gone = QStringLiteral("打折项目%1已被删除，请重新打开！");
    NamedField target{QStringLiteral("dzfamx_dzxm"), QString(), gone}, required{QStringLiteral("dzfamx_xfxm"), QString(), gone};
    for (const PlanLine& l : plan.lines) {
        target.shown.insert(l.target.trimmed(), l.targetName);
        required.shown.insert(l.requiredItem.trimmed(), l.requiredItemName);
    }
    return {target, required};
}

} // namespace

// Writes the plan's row and replaces its lines. The caller supplies plan.key even for a new plan,
// because the lines refer to it; `loaded` comes from planLinesAsLoaded() and is compared only when
// changing.
EditResult saveDiscountPlan(const QSqlDatabase& db, bool adding, const PlanRecord& plan, const LineRows& loaded)
{
    const QString name = plan.name.trimmed();
    if (name.isEmpty()) return refused(QStringLiteral("优惠方案不能为空！"), QStringLiteral("emc"));
    int64_t rate = 0;
    if (const auto bad = badNumber(QStringLiteral("整单打折比例"), plan.rateText, QStringLiteral("edzbl"), false, 4,
                                   kAmountIntegerDigits, &rate))
        return *bad;
    // The rate for the whole bill has the same scale as a line's, so 10000 is 1 and the highest
    // value allowed.
    if (rate > 10000) return refused(QStringLiteral("打折比例不能大于1！"), QStringLiteral("edzbl"));
    if (plan.mealPeriod.trimmed().isEmpty()) return refused(QStringLiteral("指定餐段不能为空！"), QStringLiteral("ecd"));
    if (EditResult bad = checkTexts({{QStringLiteral("优惠方案名称"), name, 100, QStringLiteral("emc")}}); !bad.ok()) return bad;
    return runEdit(db, "discount plan save", QStringLiteral("操作失败！"), plan.key, [&](QSqlQuery& q, EditResult& r) {
        // Taken for changes too, so that the name checks below hold against another station saving
        // a plan at the same time.
        mustExec(q, QStringLiteral("lock table dzfa in share row exclusive mode"));
        if (adding) {
            if (found(q, QStringLiteral("select 1 from dzfa where Dzfa_mc=:a1"), {name})) {
                r = refused(QStringLiteral("此优惠方案已存在！"), QStringLiteral("emc"));
                return false;
            }
        } else {
            // Confirms that the plan still exists and locks its row before its lines are compared
            // and replaced.
            if (!found(q, QStringLiteral("select 1 from dzfa where Dzfa_bh=:a1 for update"), {plan.key})) {
                r = refused(QStringLiteral("此优惠方案已被删除，请重新打开！"));
                return false;
            }
            // The plan's own row is left out, so it may keep its name.
            if (found(q, QStringLiteral("select 1 from Dzfa where Dzfa_bh<>:a1 and Dzfa_mc=:a2"), {plan.key, name})) {
                r = refused(QStringLiteral("此优惠方案已存在！"), QStringLiteral("emc"));
                return false;
            }
            // Lines changed by another station since loading stop the save here, before the delete
            // below removes them.
            if (!linesAsLoaded(q, kPlanLinesSql, {plan.key}, loaded, QStringLiteral("优惠方案"), r)) return false;
        }
        // Dzfa_ts records whether the plan has lines of its own, so it has to be worked out again
        // on each save.
        const QString ts = plan.lines.isEmpty() ? kFlagNo : kFlagYes;
        const QString state = plan.enabled ? kFlagYes : kFlagNo;
        if (adding)
            mustExec(q,
                     QStringLiteral("insert into dzfa (Dzfa_bh,Dzfa_mc,Dzfa_dzbl,Dzfa_zt,Dzfa_cd,Dzfa_ts) "
                                    "values(:a1,:a2,:a3,:a4,:a5,:a6)"),
                     {plan.key, name, rateText(int(rate)), state, plan.mealPeriod, ts});
        else
            mustExec(q,
                     QStringLiteral("update Dzfa set Dzfa_mc=:a1,Dzfa_dzbl=:a2,Dzfa_zt=:a3,Dzfa_cd=:a4, Dzfa_ts=:a5 "
                                    "where Dzfa_bh=:a6"),
                     {name, rateText(int(rate)), state, plan.mealPeriod, ts, plan.key});
        // Runs for a new plan as well, where it normally finds nothing to remove.
        mustExec(q, QStringLiteral("delete from Dzfamx where Dzfamx_dzfa=:a1"), {plan.key});
        // The kind is stored twice, as its text and as its number; the number is what planLines()
        // reads back. A spend amount is written as "0" when its condition is off. Lines with a key
        // keep it, new ones get one here.
        for (const PlanLine& l : plan.lines)
            mustExec(q,
                     QStringLiteral("insert into Dzfamx (Dzfamx_bh,Dzfamx_dzfa,Dzfamx_dzlx,Dzfamx_dzlxbh,Dzfamx_dzxm,"
                                    "Dzfamx_dzxmmc,Dzfamx_dzbl,Dzfamx_checkje,Dzfamx_xfje,Dzfamx_checkxm,Dzfamx_xfxm,"
                                    "Dzfamx_bj) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12)"),
                     {l.key.isEmpty() ? NewId(db) : l.key, plan.key, planLineKinds().value(l.kind),
                      QString::number(l.kind), l.target, l.targetName, rateText(l.rate),
                      l.spendCondition ? QStringLiteral("-1") : QStringLiteral("0"),
                      l.spendCondition ? l.spend.toString() : QStringLiteral("0"),
                      l.itemCondition ? QStringLiteral("-1") : QStringLiteral("0"), l.requiredItem, kFlagYes});
        // First checks the meal period the plan names, then the discounted rows and required items
        // of its lines. It runs after the inserts because the hold looks the rows up by the plan's
        // key.
        return holdNamedRows(q, QStringLiteral("dzfa"), QStringLiteral("dzfa_bh"), plan.key, r,
                             {{QStringLiteral("dzfa_cd"), QStringLiteral("ecd"), QStringLiteral("此餐段已被删除，请重新选择！")}})
               && holdNamedRows(q, QStringLiteral("dzfamx"), QStringLiteral("dzfamx_dzfa"), plan.key, r,
                                planLineFields(plan));
    });
}

// `name` appears in the log entry only; the plan and its lines are found by `key`.
EditResult deleteDiscountPlan(const QSqlDatabase& db, const QString& key, const QString& name, const Editor& by)
{
    return runEdit(db, "discount plan delete", QStringLiteral("删除优惠方案失败！"), key, [&](QSqlQuery& q, EditResult& r) {
        if (!mayDelete(q, QStringLiteral("dzfa"), QStringLiteral("dzfa_bh"), key, r)) return false;
        // The lines refer to the plan by its key, so they are removed before the plan's own row.
        mustExec(q, QStringLiteral("delete from dzfamx where Dzfamx_dzfa=:a1"), {key});
        mustExec(q, QStringLiteral("delete from dzfa where Dzfa_bh=:a1"), {key});
        logDeletion(q, by, QStringLiteral("删除名称为") + name + QStringLiteral("的优惠方案."));
        return true;
    });
}

} // namespace lume::hotel::catalogue

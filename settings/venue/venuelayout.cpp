// Reads and writes of the venue layout pages of the three departments.
#include "settings/venue/venuelayout.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <limits>

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/textarray.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/numbering/numbers.h"
#include "hotel/rooms/roomstates.h"
#include "hotel/venue/venue.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Reads and edits the areas, units and unit types of three departments through one set of
// functions: the department picks the tables and wordings, and flags in LayoutVariant switch the
// columns and rules that differ. A save or delete tests the right to edit first, and a save then
// tests the typed fields. Only after that does runEdit start, and its callback locks, tests the
// stored rows and writes. A save ends by checking that the rows its record names still exist.
// Loading a type also keeps its items as read, and the later save compares them before rewriting
// them.
const LayoutVariant& layoutVariant(Department department)
{
    // The values are matched to the fields of LayoutVariant by position, so a field added or moved
    // there has to be added or moved in all three variants. Each variant is built on the first
    // call and lives until the program ends, so callers may keep the reference.
    static const LayoutVariant rooms{
        Department::Rooms, QStringLiteral("Tfkfsz"), QStringLiteral("客房"), QStringLiteral("区域"),
        QStringLiteral("客房区域"), QStringLiteral("客房类型"), QStringLiteral("客房类型"),
        QStringLiteral("若删除此客房类型，请先删除此客房类型下的客房！"),
        QStringLiteral("此客房类型已有入住或预订记录，不能删除！"),
        QStringLiteral("此客房已有入住、预订或账单记录，不能删除！"), QStringLiteral("适用菜单不能为空！"),
        QStringLiteral("床位数"), QStringLiteral("CT"), true, true, true, false};
    static const LayoutVariant dining{
        Department::Dining, QStringLiteral("Tfctsz"), QStringLiteral("餐台"), QStringLiteral("餐区"),
        QStringLiteral("餐区"), QStringLiteral("餐台类型"), QStringLiteral("餐台类型"),
        QStringLiteral("若删除此餐台类型，请先删除此餐台类型下的餐台！"),
        QStringLiteral("此餐台类型已有开台记录，不能删除！"), QStringLiteral("此餐台已有开台或账单记录，不能删除！"),
        QStringLiteral("适用菜谱不能为空！"), QStringLiteral("容纳人数"), QStringLiteral("CT"), false, false, false, false};
    static const LayoutVariant recreation{
        Department::Recreation, QStringLiteral("Tfspsz"), QStringLiteral("手牌"), QStringLiteral("浴区"),
        QStringLiteral("浴区"), QStringLiteral("手牌类型"), QStringLiteral("类型"),
        QStringLiteral("若删除此类型，请先删除此类型下的手牌或房间！"),
        QStringLiteral("此手牌类型已有开牌记录，不能删除！"), QStringLiteral("此手牌已有开牌或账单记录，不能删除！"),
        QStringLiteral("适用菜单不能为空！"), QStringLiteral("容纳人数"), QStringLiteral("SP"), false, false, false, true};
    switch (department) {
    case Department::Rooms: return rooms;
    case Department::Dining: return dining;
    case Department::Recreation: return recreation;
    }
    // Reached only by a value outside the three cases; a function returning a reference has to
    // return something.
    return rooms;
}

bool mayEditLayout(const SettingsSession& session, Department department)
{
    // The right to edit is the grant of the department's own page link: its window name is looked
    // up among the page links, and the first match decides. A page with no link there cannot be
    // edited by any account.
    const QString& page = layoutVariant(department).page;
    for (const PageLink& l : pageLinks())
        if (l.window == page) return linkGranted(l, session.account);
    return false;
}

namespace {

EditResult noRight()
{
    return EditResult::refused(kLayoutNoRight);
}

bool isWholeNumber(const QString& text)
{
    // Takes an optional minus sign and the digits 0 to 9, so "-5" passes while "1.0", "+5" and an
    // empty text do not. The length is not limited, so a text that passes may still be too large
    // for a 64-bit number; callers test the range themselves.
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    return digits.match(text.trimmed()).hasMatch();
}

} // namespace

ResultRows areaRows(const QSqlDatabase& db, Department department)
{
    return readRows(db, QStringLiteral("select * from %1 order by ctqy_bh").arg(layoutTables(department).areas));
}

ResultRows typeRows(const QSqlDatabase& db, Department department)
{
    // The two pricing plan tables are joined only for a department with room pricing, so their
    // columns are missing from the other departments' rows. The joins are outer ones: a type whose
    // menu, fee or plan code matches nothing is still listed, with those columns null.
    const QString plans = layoutVariant(department).roomPricing
                              ? QStringLiteral(" left outer join jsfa e on a.ctlx_zdjf=e.jsfa_bh left outer join qtjf f "
                                               "on a.ctlx_qtjf=f.qtjf_bh")
                              : QString();
    return readRows(db, QStringLiteral(
        "select * from %1 a left outer join cpxx b on a.Ctlx_cp=b.Cpxx_bh left outer join fwfy c on "
        "a.Ctlx_fwffs=c.fwfy_bh left outer join Dzfa d on a.ctlx_yhfa=d.Dzfa_bh %2 order by a.ctlx_bh")
                            .arg(layoutTables(department).types, plans));
}

PagedRows unitRows(const QSqlDatabase& db, Department department, const QString& type, const QString& search)
{
    // One `from` text with its values serves both the page query and the count, so a filter added
    // to it reaches both. For type "03" and search "A1" the values are "03", "%A1%" and "%A1%",
    // bound as :a1 to :a3.
    const LayoutTables& t = layoutTables(department);
    // the columns the page shows and its dialogs take, not the unit's every column
    const QString phoneAndLock = layoutVariant(department).phoneAndLock ? QStringLiteral(",ctxx_dh,ctxx_lock") : QString();
    // These are inner joins: a unit whose type or area has no row is neither listed nor counted.
    QString from = QStringLiteral(" from %1,%2,%3 where Ctxx_lx=Ctlx_bh and Ctxx_qy=Ctqy_bh").arg(t.units, t.areas, t.types);
    QStringList values;
    // An empty type and "*" both stand for all types and add no condition.
    if (!type.isEmpty() && type != u"*") {
        from += QStringLiteral(" and ctlx_bh=:a1");
        values << type;
    }
    const QString s = search.trimmed();
    if (!s.isEmpty()) {
        // The search placeholders continue after the values already present: with a type chosen n
        // is 1 and they are :a2 and :a3, without one they are :a1 and :a2.
        const int n = int(values.size());
        from += QStringLiteral(" and(Ctxx_bh like :a%1 or ctxx_mc like :a%2)").arg(n + 1).arg(n + 2);
        // The same pattern is added twice because the number and the name each have their own
        // placeholder. LIKE is case-sensitive in PostgreSQL, unlike the duplicate tests further
        // down, which compare in upper case.
        values << u'%' + s + u'%' << u'%' + s + u'%';
    }
    // a page at a time by type and code (the code alone is unique), counted apart
    PagedQuery q;
    q.sql = QStringLiteral("select ctxx_bh,ctxx_mc,ctxx_lx,ctxx_qy,ctxx_zt,ctlx_mc,ctqy_mc") + phoneAndLock + from
            + QStringLiteral(" and {after} order by Ctxx_lx,Ctxx_bh {limit}");
    q.values = values;
    // The keys name the columns of the order by, in the same order. Change the two together, or a
    // page that continues after the last row shown would skip or repeat units.
    q.keys = {{QStringLiteral("Ctxx_lx"), QStringLiteral("ctxx_lx")}, {QStringLiteral("Ctxx_bh"), QStringLiteral("ctxx_bh")}};
    // The count takes `from` without the {after} condition, so it covers all matching units and
    // not just the rest of the list.
    q.totalsSql = QStringLiteral("select count(*) as n") + from;
    q.totalsValues = values;
    return PagedRows(db, std::move(q));
}

// Columns are taken by position: the first is the name shown, the second the code. A select passed
// in has to list them in that order, as typeChoices and areaChoices do.
Choices readChoices(const QSqlDatabase& db, const QString& sql)
{
    Choices out;
    const ResultRows rows = readRows(db, sql);
    for (int i = 0; i < rows.size(); ++i) out << qMakePair(rows.rows[i].value(0).toString(), rows.rows[i].value(1).toString());
    return out;
}

Choices typeChoices(const QSqlDatabase& db, Department department)
{
    return readChoices(db, QStringLiteral("select ctlx_mc,ctlx_bh from %1 order by ctlx_bh").arg(layoutTables(department).types));
}

Choices areaChoices(const QSqlDatabase& db, Department department)
{
    return readChoices(db, QStringLiteral("select ctqy_mc,ctqy_bh from %1 order by ctqy_bh").arg(layoutTables(department).areas));
}

// ---- Areas -------------------------------------------------------------------

EditOutcome saveArea(const SettingsSession& session, Department department, EditMode mode, const QString& code,
                     const QString& name)
{
    // Adds an area under the typed code, or renames the area that has this code. In Edit mode the
    // code only finds the row and is not itself changed.
    const LayoutVariant& v = layoutVariant(department);
    const LayoutTables& t = layoutTables(department);
    if (!mayEditLayout(session, department)) return noRight();
    const QString c = code.trimmed();
    const QString n = name.trimmed();
    // The second argument of a refusal names the input field it concerns; a refusal that concerns
    // no single field leaves it out.
    if (c.isEmpty()) return EditResult::refused(v.area + QStringLiteral("编号不能为空！"), QStringLiteral("ebh"));
    if (n.isEmpty()) return EditResult::refused(v.area + QStringLiteral("名称不能为空！"), QStringLiteral("emc"));
    if (EditResult typed = checkTexts({{v.area + QStringLiteral("编号"), c, 20, QStringLiteral("ebh")},
                                       {v.area + QStringLiteral("名称"), n, 100, QStringLiteral("emc")}});
        !typed.ok())
        return typed;
    return runEdit(session.db, "area save", QStringLiteral("操作失败"), c, [&](QSqlQuery& q, EditResult& out) {
        // Taken before the test, so two stations adding one code queue up.
        mustExec(q, QStringLiteral("lock table %1 in share row exclusive mode").arg(t.areas));
        // Sets the refusal and returns false in one step, so a failed test can end the callback
        // with a single return.
        auto refuse = [&](const QString& what) {
            out = EditResult::refused(QStringLiteral("此") + v.area + what, QStringLiteral("ebh"));
            return false;
        };
        if (mode == EditMode::Add) {
            // Codes and names are both unique in every department (the
            // boards show areas by name), the rooms' page says so at once.
            mustOpen(q, QStringLiteral("select upper(Ctqy_bh)=upper(cast(:a1 as varchar)) from %1 where upper(Ctqy_bh)=upper(:a2) or "
                                       "upper(ctqy_mc)=upper(:a3) order by 1 desc").arg(t.areas),
                     {c, c, n});
            // Each row found tells whether its code matched, and descending order puts true first.
            // If the code typed belongs to one area and the name typed to another, the first row
            // is true and the notice speaks of the code.
            if (q.next()) {
                if (v.areaNamesUnique) return refuse(QStringLiteral("编号或名称已存在！"));
                return refuse(q.value(0).toBool() ? QStringLiteral("编号已存在！") : QStringLiteral("名称已存在！"));
            }
            mustExec(q, QStringLiteral("insert into %1 (ctqy_bh,ctqy_mc) values(:a1,:a2)").arg(t.areas), {c, n});
            // Gives the new area to the first business point. The "not exists" skips a pair that
            // is already stored instead of doubling it.
            mustExec(q, QStringLiteral("insert into %1 (yydqy_yydbh,yydqy_qybh) select :a1,:a2 where not exists "
                                       "(select 1 from %1 where yydqy_yydbh=:a3 and yydqy_qybh=:a4)")
                            .arg(t.pointAreas),
                     {kFirstBusinessPoint, c, kFirstBusinessPoint, c});
            // Comes after the inserts because it goes by the rows of the point table that carry
            // this area's code.
            return holdNamedRows(q, t.pointAreas, QStringLiteral("yydqy_qybh"), c, out);
        }
        // The area's own row is left out of the search, so saving an unchanged name, or one
        // changed only in upper and lower case, is not taken for a duplicate.
        mustOpen(q, QStringLiteral("select * from %1 where Ctqy_bh<>:a1 and upper(ctqy_mc)=upper(:a2)").arg(t.areas),
                 {c, n});
        if (q.next()) return refuse(QStringLiteral("名称已存在！"));
        mustExec(q, QStringLiteral("update %1 set ctqy_mc=:a1 where ctqy_bh=:a2").arg(t.areas), {n, c});
        // PostgreSQL counts the rows matched, even if the name stays the same, so a count other
        // than 1 means that the area is gone, for example deleted at another station while the
        // dialog was open.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此") + v.area + QStringLiteral("已不存在！"));
            return false;
        }
        return holdNamedRows(q, t.pointAreas, QStringLiteral("yydqy_qybh"), c, out);
    });
}

QString areaInUseNotice(Department department)
{
    const LayoutVariant& v = layoutVariant(department);
    return QStringLiteral("已有") + v.unit + QStringLiteral("指定了此") + v.areaTitle + QStringLiteral("，不能删除！");
}

bool areaHasUnits(const QSqlDatabase& db, Department department, const QString& code)
{
    // Any use other than None counts. This runs outside an edit, so the answer can be out of date
    // when a delete follows; deleteArea does not build on it and asks mayDelete within its own
    // edit.
    QSqlQuery q = newQuery(db);
    return areaInUse(q, department, code) != LayoutUse::None;
}

EditOutcome deleteArea(const SettingsSession& session, Department department, const QString& code,
                       const QString& name)
{
    // The area is found by `code` alone; `name` goes only into the deletion log.
    const LayoutVariant& v = layoutVariant(department);
    const LayoutTables& t = layoutTables(department);
    if (!mayEditLayout(session, department)) return noRight();
    return runEdit(session.db, "area delete", QStringLiteral("删除") + v.areaTitle + QStringLiteral("失败！"), code,
                   [&](QSqlQuery& q, EditResult& out) {
        // Every unit written into an area, and every business point that sees
        // it, holds the area's row until its commit; the first point's row,
        // which every new area is given, goes with the area.
        if (!mayDelete(q, t.areas, QStringLiteral("ctqy_bh"), code, out)) return false;
        // The point rows go before the area they name, so that none is left naming an area that no
        // longer exists.
        mustExec(q, QStringLiteral("delete from %1 where yydqy_qybh=:a1").arg(t.pointAreas), {code});
        mustExec(q, QStringLiteral("delete from %1 where ctqy_bh=:a1").arg(t.areas), {code});
        // Written through the same query object as the deletes and after them, so a refused or
        // failed delete does not get this far.
        logDeletion(q, session.editor(), QStringLiteral("删除名称为") + name + QStringLiteral("的") + v.areaTitle + u'.');
        return true;
    });
}


// ---- Units ---------------------------------------------------------------------

namespace {

// A unit's number is one line: the board, the lists and the bills show it
// as one, so it holds no tab or line break.
EditResult checkUnitNumber(const LayoutVariant& v, const QString& number)
{
    return checkTexts({{v.unit + QStringLiteral("编号"), number, 20, QStringLiteral("ebh")}});
}

EditResult checkUnitFields(const LayoutVariant& v, const UnitFields& f, bool nameRequired)
{
    // The order of the tests decides which refusal is shown when several fields are wrong: first
    // the missing ones, then the text of the number, then the other texts. A batch passes
    // nameRequired as false, because its units take their numbers as names.
    if (f.number.trimmed().isEmpty())
        return EditResult::refused(v.unit + QStringLiteral("编号不能为空！"), QStringLiteral("ebh"));
    if (nameRequired && f.name.trimmed().isEmpty())
        return EditResult::refused(v.unit + QStringLiteral("名称不能为空！"), QStringLiteral("emc"));
    if (f.type.isEmpty()) return EditResult::refused(v.unit + QStringLiteral("类型不能为空！"), QStringLiteral("elx"));
    if (f.area.isEmpty()) return EditResult::refused(QStringLiteral("所属区域不能为空！"), QStringLiteral("eqy"));
    if (EditResult number = checkUnitNumber(v, f.number.trimmed()); !number.ok()) return number;
    // Phone and lock are tested for every department, although insertUnit and saveUnit store them
    // only where phoneAndLock is set.
    return checkTexts({{v.unit + QStringLiteral("名称"), f.name.trimmed(), 100, QStringLiteral("emc")},
                       {QStringLiteral("房间电话"), f.phone.trimmed(), 30, QStringLiteral("edh")},
                       {QStringLiteral("门锁编码"), f.lock.trimmed(), 50, QStringLiteral("ems")}});
}

// The numbers and names of a department's units are unique: the editors that
// add or rename units queue on this lock rather than on the units' table,
// which the desk writes while it holds a unit's row (a table lock taken
// after a unit's row would close a circle with a check-in).
void holdUnitNumbers(QSqlQuery& q, const LayoutVariant& v)
{
    // The lock's key is a hash of the units table's name with " numbers" added, so all editors of
    // one department must build the same text. PostgreSQL releases it by itself at the end of the
    // transaction. It guards nothing on its own: code that adds or renames units has to take it
    // before searching for duplicates.
    mustOpen(q, QStringLiteral("select pg_advisory_xact_lock(hashtext(:a1))"),
             {layoutTables(v.department).units + QStringLiteral(" numbers")});
}

// The unit written holds its type and area; the refusal when one is gone.
bool unitHolds(QSqlQuery& q, const LayoutVariant& v, const QString& number, EditResult& out)
{
    // Call this after the unit is written, since it goes by the type and area stored in the row of
    // this number. A type or area that is gone is refused with the same words as an empty one, at
    // the same field.
    return holdNamedRows(q, layoutTables(v.department).units, QStringLiteral("ctxx_bh"), number, out,
                         {{QStringLiteral("ctxx_lx"), QStringLiteral("elx"), v.unit + QStringLiteral("类型不能为空！")},
                          {QStringLiteral("ctxx_qy"), QStringLiteral("eqy"), QStringLiteral("所属区域不能为空！")}});
}

QString unitTaken(const LayoutVariant& v)
{
    return QStringLiteral("此") + v.unit + QStringLiteral("编号或名称已存在，不能重复！");
}

// Inserts one unit in the state available; rooms with phone and lock.
void insertUnit(QSqlQuery& q, const LayoutVariant& v, const QString& number, const QString& name, const UnitFields& f)
{
    // Makes no duplicate test: the caller must hold the number lock and have searched already.
    // Number and name are stored as they come and must be trimmed beforehand, while phone and lock
    // are trimmed here.
    const QString& units = layoutTables(v.department).units;
    if (v.phoneAndLock)
        mustExec(q, QStringLiteral("insert into %1 (ctxx_bh,Ctxx_mc,Ctxx_lx,Ctxx_qy,Ctxx_zt,ctxx_dh,ctxx_lock)"
                                   "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)").arg(units),
                 {number, name, f.type, f.area, kNewUnitState, f.phone.trimmed(), f.lock.trimmed()});
    else
        mustExec(q, QStringLiteral("insert into %1 (ctxx_bh,Ctxx_mc,Ctxx_lx,Ctxx_qy,Ctxx_zt)values(:a1,:a2,:a3,:a4,:a5)")
                        .arg(units),
                 {number, name, f.type, f.area, kNewUnitState});
}

} // namespace

EditOutcome saveUnit(const SettingsSession& session, Department department, EditMode mode, const UnitFields& fields)
{
    // The number is the key of a unit. Add writes it; Edit only finds the row by it and changes
    // name, type and area, plus phone and lock where the department has them.
    const LayoutVariant& v = layoutVariant(department);
    const QString& units = layoutTables(department).units;
    if (!mayEditLayout(session, department)) return noRight();
    if (EditResult c = checkUnitFields(v, fields, true); !c.ok()) return c;
    const QString number = fields.number.trimmed();
    const QString name = fields.name.trimmed();
    return runEdit(session.db, "unit save", QStringLiteral("操作失败"), number, [&](QSqlQuery& q, EditResult& out) {
        if (mode == EditMode::Add) {
            holdUnitNumbers(q, v);
            // Numbers are compared with numbers and names with names, both without regard to case:
            // with "a101" stored as a number, "A101" is refused.
            mustOpen(q, QStringLiteral("select * from %1 where upper(ctxx_bh)=upper(:a1) or upper(ctxx_mc)=upper(:a2)")
                            .arg(units),
                     {number, name});
            if (q.next()) {
                out = EditResult::refused(unitTaken(v), QStringLiteral("ebh"));
                return false;
            }
            insertUnit(q, v, number, name, fields);
            // The type and area were picked when the dialog was filled and may have been deleted
            // since; in that case the refusal is in `out` and the false is passed on.
            return unitHolds(q, v, number, out);
        }
        // The unit first, as every change of a unit locks it, then the
        // names: the desk locks units and nothing after them that this holds.
        mustOpen(q, QStringLiteral("select ctxx_bh from %1 where ctxx_bh=:a1 for update").arg(units), {number});
        // The "for update" waits for a change of this unit that is under way, so finding no row
        // here means that the unit does not exist, not that it is busy.
        if (!q.next()) {
            out = EditResult::refused(QStringLiteral("此") + v.unit + QStringLiteral("已不存在！"));
            return false;
        }
        holdUnitNumbers(q, v);
        // Only the name can clash, because an edit does not change the number. The unit itself is
        // left out, so it may keep its name.
        mustOpen(q, QStringLiteral("select * from %1 where ctxx_bh<>:a1 and upper(ctxx_mc)=upper(:a2)").arg(units),
                 {number, name});
        if (q.next()) {
            out = EditResult::refused(unitTaken(v), QStringLiteral("ebh"));
            return false;
        }
        // Only the description: the state and the stay columns are the desk's.
        if (v.phoneAndLock)
            mustExec(q, QStringLiteral("update %1 set Ctxx_mc=:a1,Ctxx_lx=:a2,Ctxx_qy=:a3,ctxx_dh=:a4,ctxx_lock=:a5 "
                                       "where Ctxx_bh=:a6").arg(units),
                     {name, fields.type, fields.area, fields.phone.trimmed(), fields.lock.trimmed(), number});
        else
            mustExec(q, QStringLiteral("update %1 set Ctxx_mc=:a1,Ctxx_lx=:a2,Ctxx_qy=:a3 where Ctxx_bh=:a4").arg(units),
                     {name, fields.type, fields.area, number});
        return unitHolds(q, v, number, out);
    });
}

// Works out the numbers of a run without touching the database. Prefix "A", start 8, count 3 and
// skip "9" give A8, A10 and A11: n goes from 8 to 11 and 9 is left out. On a refusal the list is
// empty and `message` and `focus` are set, so callers test `message`; an empty list without a
// message is a valid result.
BatchNumbers batchNumbers(Department department, const UnitBatch& batch)
{
    const QString& unit = layoutVariant(department).unit;
    const QString batchOf = QStringLiteral("批量添加") + unit + QStringLiteral("时，");
    const QString startNotice = batchOf + unit + QStringLiteral("编号必段为整数数字！");
    const QString countNotice = batchOf + QStringLiteral("自动生成的") + unit + QStringLiteral("个数必段为整数数字！");
    const QString skipNotice = batchOf + QStringLiteral("跳过的数字必段为整数数字！");
    BatchNumbers out;
    auto refuse = [&](const QString& message, const char* focus) {
        out.numbers.clear();
        out.message = message;
        out.focus = QLatin1String(focus);
        return out;
    };
    // The form of all three texts is tested before any size, so a skip text with letters is
    // reported ahead of a count that is too large.
    if (!isWholeNumber(batch.start)) return refuse(startNotice, "ebh");
    if (!isWholeNumber(batch.count)) return refuse(countNotice, "esl");
    const QString skip = batch.skip.trimmed();
    if (!skip.isEmpty() && !isWholeNumber(skip)) return refuse(skipNotice, "etgsz");
    bool okStart = false, okCount = false;
    // The conversion fails for a number beyond 64 bits, which the form test lets through; okStart
    // catches that. Start is also kept at least kLargestBatch below the largest value, so start +
    // count cannot overflow in the loop. Leading zeros are lost here: a start of "008" counts from
    // 8.
    const qlonglong start = batch.start.trimmed().toLongLong(&okStart);
    const qlonglong count = batch.count.trimmed().toLongLong(&okCount);
    // A run covers start..start+count, both ends included; a negative count
    // makes none. The count stops at a floor's worth rather than a typing slip.
    if (!okStart || start < 0 || start > std::numeric_limits<qlonglong>::max() - kLargestBatch)
        return refuse(startNotice, "ebh");
    // Only the upper end is tested: a count equal to kLargestBatch still passes, and a count of 0
    // gives the start number alone.
    if (!okCount || count > kLargestBatch) return refuse(countNotice, "esl");
    const QString prefix = batch.prefix.trimmed();
    // Numbers holding the skip text, compared as text, are left out.
    for (qlonglong n = start; n <= start + count; ++n) {
        const QString digits = QString::number(n);
        // The skip text is looked for in the digits before the prefix is added. Skip "4" leaves
        // out 4, 14 and 40 to 49, while a 4 in the prefix has no effect.
        if (!skip.isEmpty() && digits.contains(skip)) continue;
        out.numbers << prefix + digits;
    }
    return out;
}

EditOutcome addUnitBatch(const SettingsSession& session, Department department, const UnitBatch& batch,
                         const UnitFields& fields)
{
    // Adds the whole run or none of it: one number already taken, as a number or as a name,
    // refuses the batch before the first insert.
    const LayoutVariant& v = layoutVariant(department);
    const QString& units = layoutTables(department).units;
    if (!mayEditLayout(session, department)) return noRight();
    UnitFields checked = fields;
    // The batch has no single number, so the start is put in its place to let checkUnitFields run
    // its test for an empty number. A wrong start is then refused by batchNumbers.
    checked.number = batch.start;
    if (EditResult c = checkUnitFields(v, checked, false); !c.ok()) return c;
    const BatchNumbers numbers = batchNumbers(department, batch);
    // The message alone marks a refusal. Testing the list instead would refuse a run that is
    // merely empty.
    if (!numbers.message.isEmpty()) return EditResult::refused(numbers.message, numbers.focus);
    // A run of no numbers writes nothing and is done.
    if (numbers.numbers.isEmpty()) return EditResult::passed();
    // The longest number of the run is the last; each is also its unit's name.
    if (EditResult typed = checkUnitNumber(v, numbers.numbers.last()); !typed.ok()) return typed;
    return runEdit(session.db, "unit batch add", QStringLiteral("操作失败"), batch.start.trimmed(),
                   [&](QSqlQuery& q, EditResult& out) {
        // Taken before the search and held through the inserts, so that saveUnit or another batch
        // cannot add one of these numbers in between.
        holdUnitNumbers(q, v);
        QStringList upper;
        for (const QString& n : numbers.numbers) upper << n.toUpper();
        // The numbers are put in upper case here because the query compares them with upper(...)
        // of the stored columns; a prefix "a" therefore clashes with a stored "A8".
        const QString list = textArrayLiteral(upper);
        mustOpen(q, QStringLiteral("select ctxx_bh from %1 where upper(ctxx_bh) = any(cast(:a1 as text[])) "
                                   "or upper(ctxx_mc) = any(cast(:a2 as text[])) limit 1").arg(units),
                 {list, list});
        // One hit is enough to refuse, hence the limit of 1 in the query. The notice is the
        // general one and does not say which number is taken.
        if (q.next()) {
            out = EditResult::refused(unitTaken(v), QStringLiteral("ebh"));
            return false;
        }
        for (const QString& n : numbers.numbers) insertUnit(q, v, n, n, fields);
        // the run's units name one type and one area: the first unit's hold holds them for all
        return unitHolds(q, v, numbers.numbers.first(), out);
    });
}

EditOutcome deleteUnit(const SettingsSession& session, Department department, const QString& number)
{
    // A unit has to pass three tests before it goes: it still exists, its state allows it, and
    // mayDelete agrees.
    const LayoutVariant& v = layoutVariant(department);
    const QString& units = layoutTables(department).units;
    if (!mayEditLayout(session, department)) return noRight();
    return runEdit(session.db, "unit delete", QStringLiteral("删除") + v.unit + QStringLiteral("失败！"), number,
                   [&](QSqlQuery& q, EditResult& out) {
        // The unit's row lock orders this after any opening of it.
        mustOpen(q, QStringLiteral("select Ctxx_zt from %1 where ctxx_bh=:a1 for update").arg(units), {number});
        if (!q.next()) {
            out = EditResult::refused(QStringLiteral("此") + v.unit + QStringLiteral("已不存在！"));
            return false;
        }
        // The state comes from the row just locked, so it cannot change before the delete.
        // Available and out of service are the two states that let a unit go; any other counts as
        // in use.
        const RoomState state = roomStateFromCode(q.value(0).toString());
        if (state != RoomState::Available && state != RoomState::OutOfService) {
            out = EditResult::refused(QStringLiteral("此") + v.unit + QStringLiteral("正在使用中，不能删除！"));
            return false;
        }
        // The state speaks only for the present, so a free unit can still be refused here;
        // mayDelete then leaves its refusal in `out`.
        if (!mayDelete(q, units, QStringLiteral("ctxx_bh"), number, out)) return false;
        mustExec(q, QStringLiteral("delete from %1 where ctxx_bh=:a1").arg(units), {number});
        logDeletion(q, session.editor(), QStringLiteral("删除编号为") + number + QStringLiteral("的") + v.unit + u'.');
        return true;
    });
}

// ---- Unit types ------------------------------------------------------------------

namespace {

// The stored items of a type, as loaded and as compared at a save.
QString typeItemsSql(Department department)
{
    // Both reads must use this one text, because the save compares the rows with those loaded. A
    // column added here takes part in that comparison, and the fixed order keeps an unchanged set
    // of items from looking changed.
    return QStringLiteral("select Zdjdsp_bh,Zdjdsp_mc,Zdjdsp_sl,Zdjdsp_dw,zdjdsp_cplx,Zdjdsp_mrjd from %1 "
                          "where Zdjdsp_ctlx=:a1 order by Zdjdsp_bh")
        .arg(layoutTables(department).autoItems);
}

// The type written holds its menu, plans and items; the refusal names the
// first one another station deleted, at its field.
bool typeHolds(QSqlQuery& q, Department department, const QString& code, EditResult& out)
{
    // The row of the type is checked first, for its menu and plans, then its item rows, for their
    // products. The && skips the second check once the first has refused, so `out` keeps the first
    // refusal. Both go by stored rows and therefore belong after the writes.
    const QString again = QStringLiteral("已被删除，请重新选择！");
    const LayoutTables& t = layoutTables(department);
    return holdNamedRows(q, t.types, QStringLiteral("ctlx_bh"), code, out,
                         {{QStringLiteral("ctlx_cp"), QStringLiteral("ecp"), QStringLiteral("适用菜单") + again},
                          {QStringLiteral("ctlx_fwffs"), QStringLiteral("efwf"), QStringLiteral("服务费方案") + again},
                          {QStringLiteral("ctlx_yhfa"), QStringLiteral("eyhfa"), QStringLiteral("优惠方案") + again},
                          {QStringLiteral("ctlx_qtjf"), QStringLiteral("eqtjf"), QStringLiteral("全天计费") + again},
                          {QStringLiteral("ctlx_zdjf"), QStringLiteral("ezdjf"), QStringLiteral("钟点计费") + again}})
        && holdNamedRows(q, t.autoItems, QStringLiteral("zdjdsp_ctlx"), code, out,
                         {{QStringLiteral("zdjdsp_bh"), QStringLiteral("DBGrid1"), QStringLiteral("商品%1") + again}});
}

} // namespace

// Reads one type with its items for the dialog. An unknown code comes back with `found` false and
// the fields at their defaults, so callers test `found` first.
LoadedUnitType loadUnitType(const QSqlDatabase& db, Department department, const QString& code)
{
    const LayoutVariant& v = layoutVariant(department);
    LoadedUnitType out;
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from %1 where ctlx_bh=:a1").arg(layoutTables(department).types), {code});
    if (!q.next()) return out;
    out.found = true;
    UnitTypeFields& f = out.fields;
    auto text = [&](const char* c) { return fieldText(q, QString::fromLatin1(c)).trimmed(); };
    // Drops the places of a whole amount: 268.00 is given as 268, while 268.50 keeps its places.
    // An empty column gives "0".
    auto amount = [&](const char* c) {
        const QString t = text(c);
        return t.isEmpty() ? QStringLiteral("0") : Money::parse(t).toString().remove(QStringLiteral(".00"));
    };
    f.code = text("ctlx_bh");
    f.name = text("ctlx_mc");
    f.menu = text("ctlx_cp");
    f.capacity = text("Ctlx_rs");
    // Goes through Money without the shortening above, so a whole minimum charge keeps its ".00".
    f.minimumCharge = Money::parse(text("Ctlx_zdxf")).toString();
    f.minimumBasis = text("Ctlx_zdxffs");
    f.serviceFee = text("Ctlx_fwffs");
    // Only the letter R means per guest; Z, an empty column and anything else read as per table.
    // saveUnitType writes the same two letters.
    f.perGuest = text("Ctlx_zdjdfs") == u"R";
    f.discount = text("ctlx_yhfa");
    // For a department without room pricing these fields keep their defaults, and saveUnitType
    // neither tests nor writes them there.
    if (v.roomPricing) {
        f.price = amount("ctlx_fj");
        f.deposit = amount("ctlx_yj");
        f.hourlyStays = text("ctlx_zdf");
        f.wholeDayPlan = text("ctlx_qtjf");
        f.hourlyPlan = text("ctlx_zdjf");
        f.midnightStays = text("ctlx_wyf");
        f.midnightPrice = amount("ctlx_wyfj");
    }
    if (v.typeKind) f.kind = text("ctlx_xz");
    // as loaded first: a change between the two reads is then refused at the save
    f.loadedItems = readLineRows(q, typeItemsSql(department), {code});
    f.items = typeAutoItems(q, department, code);
    return out;
}

EditOutcome saveUnitType(const SettingsSession& session, Department department, EditMode mode,
                         const UnitTypeFields& input)
{
    // Works in three stages: it tests the typed fields, turns them into parallel lists of columns
    // and values, and then writes the type and its items in one edit. The first test that fails
    // ends the save before the database is changed.
    const LayoutVariant& v = layoutVariant(department);
    const QString& types = layoutTables(department).types;
    if (!mayEditLayout(session, department)) return noRight();
    // Works on a copy because an empty discount or service fee may be replaced further down.
    UnitTypeFields f = input;
    const QString name = f.name.trimmed();
    if (name.isEmpty()) return EditResult::refused(v.type + QStringLiteral("不能为空！"), QStringLiteral("emc"));
    if (f.menu.isEmpty()) return EditResult::refused(v.menuNotice, QStringLiteral("ecp"));
    if (!isWholeNumber(f.capacity)) return EditResult::refused(v.capacity + QStringLiteral("有误！"), QStringLiteral("ers"));
    // A number too long for 64 bits converts to 0, so it is refused here as less than 1. With the
    // next test, 1 to 999999 are the capacities accepted.
    if (f.capacity.trimmed().toLongLong() < 1)
        return EditResult::refused(v.capacity + QStringLiteral("不能小于1！"), QStringLiteral("ers"));
    if (f.capacity.trimmed().toLongLong() > 999999)
        return EditResult::refused(v.capacity + QStringLiteral("有误！"), QStringLiteral("ers"));
    if (EditResult typed = checkTexts({{v.type, name, 100, QStringLiteral("emc")}}); !typed.ok()) return typed;
    // The last three are filled and written only where roomPricing is set; the minimum charge
    // belongs to every department.
    Money minimum, price, deposit, midnightPrice;
    if (EditResult c = checkAmount({QStringLiteral("最低消费"), f.minimumCharge, QStringLiteral("ezdxf")}, &minimum);
        !c.ok())
        return c;
    if (v.roomPricing) {
        if (EditResult c = checkAmount({QStringLiteral("预设押金"), f.deposit, QStringLiteral("eyj")}, &deposit); !c.ok())
            return c;
        if (EditResult c = checkAmount({QStringLiteral("全天房价"), f.price, QStringLiteral("efj")}, &price); !c.ok())
            return c;
        if (EditResult c = checkAmount({QStringLiteral("午夜房价"), f.midnightPrice, QStringLiteral("ewyfj")},
                                       &midnightPrice);
            !c.ok())
            return c;
    }
    for (const TypeAutoItem& i : f.items) {
        int64_t thousandths = 0;
        // Quantities are tested as whole thousandths, so "1.5" becomes 1500 and no rounding comes
        // in. Unreadable texts, zero and negative quantities are refused, and so is a quantity of
        // 1000000000000 or more, which is where the limit in thousandths lies.
        if (!parseScaledDecimal(i.quantity, 3, &thousandths) || thousandths <= 0
            || thousandths >= int64_t(1000000000000000))
            return EditResult::refused(QStringLiteral("加单数量必须大于0！"), QStringLiteral("DBGrid1"));
    }
    if (v.roomPricing) {
        // With room pricing, the whole-day plan, discount, service fee and hourly plan must all be
        // chosen. The refusals come in this order, each naming its own field.
        if (f.wholeDayPlan.isEmpty())
            return EditResult::refused(QStringLiteral("全天计费方式不能为空！"), QStringLiteral("eqtjf"));
        if (f.discount.isEmpty()) return EditResult::refused(QStringLiteral("优惠方案不能为空！"), QStringLiteral("eyhfa"));
        if (f.serviceFee.isEmpty())
            return EditResult::refused(QStringLiteral("服务费收取方案有误！"), QStringLiteral("efwf"));
        if (f.hourlyPlan.isEmpty())
            return EditResult::refused(QStringLiteral("钟点计费不能为空！"), QStringLiteral("ezdjf"));
    } else {
        // No plan is required of tables and hand tags: none stands for none.
        if (f.discount.isEmpty()) f.discount = kNoPlan;
        if (f.serviceFee.isEmpty()) f.serviceFee = kNoPlan;
    }
    // Any basis other than 每人 (per guest) becomes 每桌 (per table), so the column receives one of
    // these two words whatever the dialog sent.
    const QString basis = f.minimumBasis == u"每人" ? QStringLiteral("每人") : QStringLiteral("每桌");
    // Columns and values run in parallel: the nth value goes into the nth column. A new column
    // needs its value at the same place in the other list, and both must be complete before the
    // placeholders are built below.
    QStringList columns = {QStringLiteral("ctlx_mc"), QStringLiteral("ctlx_cp"), QStringLiteral("Ctlx_rs"),
                           QStringLiteral("Ctlx_zdxf"), QStringLiteral("Ctlx_zdxffs"), QStringLiteral("Ctlx_zdxfbj"),
                           QStringLiteral("Ctlx_fwffs"), QStringLiteral("Ctlx_zdjd"), QStringLiteral("Ctlx_zdjdfs"),
                           QStringLiteral("Ctlx_zdjdbj"), QStringLiteral("ctlx_yhfa")};
    // Two choices are stored twice, as a word and as a letter: 每人 or 按人 with R, 每桌 or 按桌 with Z.
    // loadUnitType reads the word of the first and the letter of the second, so word and letter
    // must be kept in step. The Y or N tells whether the type has items and must agree with the
    // rows that replaceTypeAutoItems writes.
    QStringList values = {
        name, f.menu, f.capacity.trimmed(), minimum.toString(), basis,
        basis == u"每人" ? QStringLiteral("R") : QStringLiteral("Z"), f.serviceFee,
        f.perGuest ? QStringLiteral("按人") : QStringLiteral("按桌"), f.perGuest ? QStringLiteral("R") : QStringLiteral("Z"),
        f.items.isEmpty() ? QStringLiteral("N") : QStringLiteral("Y"), f.discount};
    if (v.roomPricing) {
        // Adds seven columns, and the next statement adds their seven values in the same order,
        // which brings the lists from 11 to 18.
        columns << QStringLiteral("ctlx_fj") << QStringLiteral("ctlx_yj") << QStringLiteral("ctlx_zdf")
                << QStringLiteral("ctlx_qtjf") << QStringLiteral("ctlx_zdjf") << QStringLiteral("ctlx_wyf")
                << QStringLiteral("ctlx_wyfj");
        values << price.toString() << deposit.toString() << f.hourlyStays << f.wholeDayPlan << f.hourlyPlan
               << f.midnightStays << midnightPrice.toString();
    }
    if (v.typeKind) {
        columns << QStringLiteral("ctlx_xz");
        // An empty kind is stored as 男 (men), so the column is not left blank.
        values << (f.kind.trimmed().isEmpty() ? QStringLiteral("男") : f.kind.trimmed());
    }
    // Add takes a new code and ignores any code in the input; Edit uses the code the type was
    // loaded with.
    const QString code = mode == EditMode::Add ? NewId(session.db) : f.code;
    QStringList params, sets;
    for (int i = 0; i < columns.size(); ++i) {
        // The insert has the code as :a1, so its columns start at :a2; the update starts its
        // columns at :a1 and puts the code last. With 11 columns the insert runs to :a12, and in
        // the update :a12 is the code.
        params << QStringLiteral(":a%1").arg(i + 2);
        sets << QStringLiteral("%1=:a%2").arg(columns[i]).arg(i + 1);
    }
    const QString duplicate = QStringLiteral("此") + v.type + QStringLiteral("已存在！");
    return runEdit(session.db, "unit type save", QStringLiteral("保存失败！"), code, [&](QSqlQuery& q, EditResult& out) {
        // Keeps other writers out of the types table until the transaction ends, so two stations
        // cannot both pass the name test and then store the same name. Plain reads are not held
        // up.
        mustExec(q, QStringLiteral("lock table %1 in share row exclusive mode").arg(types));
        if (mode == EditMode::Add)
            mustOpen(q, QStringLiteral("select * from %1 where upper(ctlx_mc)=upper(:a1)").arg(types), {name});
        else
            mustOpen(q, QStringLiteral("select * from %1 where upper(ctlx_mc)=upper(:a1) and ctlx_bh<>:a2").arg(types),
                     {name, code});
        // For an edit the query above leaves out the type's own row, so a type may keep its name
        // or change only its upper and lower case.
        if (q.next()) {
            out = EditResult::refused(duplicate, QStringLiteral("emc"));
            return false;
        }
        if (mode == EditMode::Edit) {
            // The type's row is the lock of its items: whoever holds it rewrites them.
            mustOpen(q, QStringLiteral("select 1 from %1 where ctlx_bh=:a1 for update").arg(types), {code});
            if (!q.next()) {
                out = EditResult::refused(QStringLiteral("此") + v.type + QStringLiteral("已不存在！"));
                return false;
            }
            // Compares the items stored now with those read when the dialog opened. If they
            // differ, the save is refused, because the rewrite below would wipe out another
            // station's change. It has to run after the row is locked and before the items are
            // replaced.
            if (!linesAsLoaded(q, typeItemsSql(department), {code}, f.loadedItems, v.type, out)) return false;
        }
        if (mode == EditMode::Add) {
            // The code goes in front of the values because it is :a1 in the insert.
            mustExec(q, QStringLiteral("insert into %1 (ctlx_Bh,%2) values(:a1,%3)")
                            .arg(types, columns.join(u','), params.join(u',')),
                     QStringList{code} + values);
        } else {
            // The code goes behind the values here, to match its placeholder number of
            // columns.size() + 1.
            mustExec(q, QStringLiteral("update %1 set %2 where ctlx_bh=:a%3")
                            .arg(types, sets.join(u','))
                            .arg(columns.size() + 1),
                     values + QStringList{code});
            if (q.numRowsAffected() != 1) {
                out = EditResult::refused(QStringLiteral("此") + v.type + QStringLiteral("已不存在！"));
                return false;
            }
        }
        // Replaces the items as a set, in both modes. It follows the write of the type, so the
        // items have a type to belong to, and comes before typeHolds, which checks the items now
        // stored.
        replaceTypeAutoItems(q, department, code, f.items);
        return typeHolds(q, department, code, out);
    });
}

EditOutcome deleteUnitType(const SettingsSession& session, Department department, const QString& code,
                           const QString& name)
{
    const LayoutVariant& v = layoutVariant(department);
    const LayoutTables& t = layoutTables(department);
    if (!mayEditLayout(session, department)) return noRight();
    return runEdit(session.db, "unit type delete", QStringLiteral("删除") + v.type + QStringLiteral("失败！"), code,
                   [&](QSqlQuery& q, EditResult& out) {
        // As with an area, the type's row keeps units out of it while it goes.
        if (!mayDelete(q, t.types, QStringLiteral("ctlx_bh"), code, out)) return false;
        // An empty list clears the type's items. They go before the type itself, so that no item
        // row is left naming a type that is gone.
        replaceTypeAutoItems(q, department, code, {});
        mustExec(q, QStringLiteral("delete from %1 where Ctlx_bh=:a1").arg(t.types), {code});
        // The log has a wording of its own for the type, apart from the one used in notices. As
        // with an area, `name` serves this line only.
        logDeletion(q, session.editor(), QStringLiteral("删除名称为") + name + QStringLiteral("的") + v.typeInLog + u'.');
        return true;
    });
}

// Looks up a product to add to a type's items, ignoring case and outer blanks in the code. An
// unknown code gives an item with its fields at their defaults. A known one carries the code as
// stored, not as typed, and starts with a quantity of 1, which passes the quantity test in
// saveUnitType.
TypeAutoItem catalogueItem(const QSqlDatabase& db, const QString& code)
{
    TypeAutoItem i;
    const ResultRows r = readRows(db, QStringLiteral("select Cpzl_bm,cpzl_mc,Cpzl_jjdw,Cpzl_lx from cpzl "
                                                     "where upper(Cpzl_bm)=upper(:a1)"),
                                  {code.trimmed()});
    if (r.isEmpty()) return i;
    i.code = r.text(0, QStringLiteral("Cpzl_bm"));
    i.name = r.text(0, QStringLiteral("cpzl_mc"));
    i.unit = r.text(0, QStringLiteral("Cpzl_jjdw"));
    i.category = r.text(0, QStringLiteral("Cpzl_lx"));
    i.quantity = QStringLiteral("1");
    return i;
}

} // namespace lume::settings

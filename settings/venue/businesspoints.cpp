// Reads and writes of the business points.
#include "settings/venue/businesspoints.h"

#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Reads, saves and deletes the business points of one department. A point is a head row in the
// department's outlet table, with its area rows and its card-swipe item kept in two further
// tables; the Department value picks the tables, so the same SQL serves each of them. Loading also
// keeps a plain-text snapshot of the area and item rows, and a later edit runs the same query
// again and is refused when the two differ. Saving and deleting test the operator's page first and
// then do their work inside runEdit, where a step that returns false after filling the result ends
// the change as a refusal.
QString pointTable(Department d) { return venue(d).outletTable; }

// The stored areas and card-swipe item of a point, as loaded and as compared at a save.
QString pointLinesSql(Department d)
{
    const LayoutTables& t = layoutTables(d);
    // Both halves give three text columns, the area half with an empty third one, so that they can
    // be joined into one list. The fixed order matters because the rows are compared position by
    // position: areas 01 and 02 with item 88 read as area/01, area/02, item/88 each time. The
    // query has two placeholders, so callers pass the point's code twice.
    return QStringLiteral("select 'area',yydqy_qybh,'' from %1 where yydqy_yydbh=:a1 union all "
                          "select 'item',zdjd_xmbm,zdjd_xmmc from %2 where zdjd_yyd=:a2 order by 1,2")
        .arg(t.pointAreas, t.pointItem);
}

} // namespace

QString businessPointsPage(Department department)
{
    switch (department) {
    case Department::Rooms: return QStringLiteral("Tfyydkf");
    case Department::Dining: return QStringLiteral("Tfyyd");
    case Department::Recreation: return QStringLiteral("Tfyydxy");
    }
    // Reached only by a value outside the three enumerators; it then falls back to the page of the
    // rooms department.
    return QStringLiteral("Tfyydkf");
}

ResultRows businessPointRows(const QSqlDatabase& db, Department department)
{
    // Left joins keep a point in the list when its plan or department row is missing; the joined
    // columns are then null.
    return readRows(db, QStringLiteral("select * from %1 a left outer join cpfa b on a.yyd_cpbh=b.cpfa_bh left outer join "
                                       "bm c on a.yyd_bmbh=c.bm_bh order by a.yyd_bh")
                            .arg(pointTable(department)));
}

Choices departmentAreas(const QSqlDatabase& db, Department department)
{
    return readChoices(db, QStringLiteral("select ctqy_mc,ctqy_bh from %1 order by ctqy_bh").arg(layoutTables(department).areas));
}

BusinessPoint loadBusinessPoint(const QSqlDatabase& db, Department department, const QString& code)
{
    BusinessPoint p;
    const LayoutTables& t = layoutTables(department);
    const ResultRows r = readRows(db, QStringLiteral("select * from %1 where yyd_bh=:a1").arg(pointTable(department)), {code});
    if (r.isEmpty()) return p;
    p.code = r.text(0, QStringLiteral("yyd_bh")).trimmed();
    p.name = r.text(0, QStringLiteral("yyd_mc")).trimmed();
    p.department = r.text(0, QStringLiteral("yyd_bmbh")).trimmed();
    p.plan = r.text(0, QStringLiteral("yyd_cpbh")).trimmed();
    p.description = r.text(0, QStringLiteral("yyd_sm")).trimmed();
    // as loaded first: a change between the reads is then refused at the save
    p.loadedLines = readLineRows(db, pointLinesSql(department), {code, code});
    const ResultRows areas = readRows(db, QStringLiteral("select yydqy_qybh from %1 where yydqy_yydbh=:a1 order by yydqy_qybh")
                                              .arg(t.pointAreas),
                                      {code});
    for (int i = 0; i < areas.size(); ++i) p.areas << areas.text(i, QStringLiteral("yydqy_qybh"));
    const ResultRows item = readRows(db, QStringLiteral("select zdjd_xmbm,zdjd_xmmc from %1 where zdjd_yyd=:a1").arg(t.pointItem),
                                     {code});
    // Without an item row the code stays empty, which the save takes to mean that there is no item
    // to write.
    if (!item.isEmpty()) {
        p.itemCode = item.text(0, QStringLiteral("zdjd_xmbm"));
        p.itemName = item.text(0, QStringLiteral("zdjd_xmmc"));
    }
    return p;
}

// Checks that need no database come first and return at once with the field to go back to. The
// transaction then locks the table, looks for a duplicate, compares an edited point with its
// snapshot, writes the head row, replaces the lines, and last holds the rows that the point names.
// Each step relies on the lock or the writes before it, so keep the order.
EditOutcome saveBusinessPoint(const SettingsSession& session, Department department, EditMode mode, const BusinessPoint& p)
{
    if (const QString no = pageRefusal(businessPointsPage(department), session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    const QString code = p.code.trimmed(), name = p.name.trimmed();
    if (code.isEmpty()) return EditResult::refused(QStringLiteral("站点编码不能为空！"), QStringLiteral("ebh"));
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("站点名称不能为空！"), QStringLiteral("emc"));
    if (p.department.isEmpty()) return EditResult::refused(QStringLiteral("所属部门不能为空！"), QStringLiteral("exzb"));
    if (p.plan.isEmpty()) return EditResult::refused(QStringLiteral("出品方案不能为空！"), QStringLiteral("ecp"));
    // This refusal names no field, unlike the ones above.
    if (p.areas.isEmpty()) return EditResult::refused(QStringLiteral("您没有选择可操作的区域！"));
    if (EditResult typed = checkTexts({{QStringLiteral("站点编码"), code, 20, QStringLiteral("ebh")},
                                       {QStringLiteral("站点名称"), name, 100, QStringLiteral("emc")},
                                       {QStringLiteral("站点描述"), p.description.trimmed(), 255, QStringLiteral("ememo")}});
        !typed.ok())
        return typed;
    const QString table = pointTable(department);
    const LayoutTables& t = layoutTables(department);
    return runEdit(db, "business point save", QStringLiteral("操作失败!"), code, [&](QSqlQuery& q, EditResult& out) {
        // This lock mode conflicts with itself, so two saves in the same table run one after the
        // other until commit. Without it both could find a name free and then both write it. Plain
        // reads are not held up.
        mustExec(q, QStringLiteral("lock table %1 in share row exclusive mode").arg(table));
        // An add must be new in both code and name, ignoring case, so "ab1" meets a stored "AB1".
        // An edit cannot change the code, so it tests the name alone and leaves out its own row.
        if (mode == EditMode::Add)
            mustOpen(q, QStringLiteral("select * from %1 where upper(yyd_bh)=upper(:a1) or upper(Yyd_mc)=upper(:a2)").arg(table),
                     {code, name});
        else
            mustOpen(q, QStringLiteral("select * from %1 where yyd_bh<>:a1 and upper(Yyd_mc)=upper(:a2)").arg(table), {code, name});
        // The add's query does not tell which of the two matched, so its refusal goes to the code
        // box; an edit can only have met a name.
        if (q.next()) {
            out = EditResult::refused(QStringLiteral("此站点已存在，请重新输入！"),
                                      mode == EditMode::Add ? QStringLiteral("ebh") : QStringLiteral("emc"));
            return false;
        }
        if (mode == EditMode::Edit) {
            // The point's row is the lock of its areas and item.
            mustOpen(q, QStringLiteral("select 1 from %1 where yyd_bh=:a1 for update").arg(table), {code});
            if (!q.next()) {
                out = EditResult::refused(QStringLiteral("此营业点已不存在！"));
                return false;
            }
            // This has to come before the lines are deleted below, or another station's change
            // would be overwritten unseen. If areas 01 and 02 were loaded and 03 has been stored
            // since, the lists differ and the edit is refused.
            if (!linesAsLoaded(q, pointLinesSql(department), {code, code}, p.loadedLines, QStringLiteral("营业点"), out))
                return false;
        }
        if (mode == EditMode::Add) {
            mustExec(q, QStringLiteral("insert into %1 (yyd_bh,yyd_mc,yyd_bmbh,yyd_cpbh,yyd_sm)values(:a1,:a2,:a3,:a4,:a5)").arg(table),
                     {code, name, p.department, p.plan, p.description.trimmed()});
        } else {
            mustExec(q, QStringLiteral("update %1  set yyd_mc=:a1,yyd_bmbh=:a2,yyd_cpbh=:a3,yyd_sm=:a4 where yyd_bh=:a5").arg(table),
                     {name, p.department, p.plan, p.description.trimmed(), code});
            // The code is the key here, so anything but one changed row means that the point is
            // gone, and nothing may be written for it.
            if (q.numRowsAffected() != 1) {
                out = EditResult::refused(QStringLiteral("此营业点已不存在！"));
                return false;
            }
        }
        // The areas are replaced as a whole rather than compared one by one: going from 01, 02 to
        // 02, 03 deletes two rows and inserts two. On an add the delete clears rows left under the
        // same code.
        mustExec(q, QStringLiteral("delete from %1 where yydqy_yydbh=:a1").arg(t.pointAreas), {code});
        for (const QString& area : p.areas)
            mustExec(q, QStringLiteral("insert into %1 (yydqy_yydbh,yydqy_qybh) values(:a1,:a2)").arg(t.pointAreas),
                     {code, area});
        // The item is replaced the same way. An empty item code stops after the delete, which is
        // how a point loses its item.
        mustExec(q, QStringLiteral("delete  from %1 where zdjd_yyd=:a1").arg(t.pointItem), {code});
        if (!p.itemCode.isEmpty())
            mustExec(q, QStringLiteral("insert into %1 (zdjd_yyd,zdjd_xmbm,zdjd_xmmc)values(:a1,:a2,:a3)").arg(t.pointItem),
                     {code, p.itemCode, p.itemName});
        // An area gone meanwhile is refused rather than left out: a point
        // must keep every area the operator chose, and at least one.
        const QString again = QStringLiteral("已被删除，请重新选择！");
        // These calls get a table, a key column and the code instead of the typed values, so they
        // must follow the writes above. The chain stops at the first refusal, and its false result
        // takes back the whole save.
        return holdNamedRows(q, table, QStringLiteral("yyd_bh"), code, out,
                             {{QStringLiteral("yyd_bmbh"), QStringLiteral("exzb"), QStringLiteral("所属部门") + again},
                              {QStringLiteral("yyd_cpbh"), QStringLiteral("ecp"), QStringLiteral("出品方案") + again}})
               && holdNamedRows(q, t.pointAreas, QStringLiteral("yydqy_yydbh"), code, out,
                                {{QStringLiteral("yydqy_qybh"), QStringLiteral("DBGrid1"), QStringLiteral("所选区域") + again}})
               && holdNamedRows(q, t.pointItem, QStringLiteral("zdjd_yyd"), code, out,
                                {{QStringLiteral("zdjd_xmbm"), QStringLiteral("DBGrid2"), QStringLiteral("刷卡项目") + again}});
    });
}

EditOutcome deleteBusinessPoint(const SettingsSession& session, Department department, const QString& code, const QString& name)
{
    if (const QString no = pageRefusal(businessPointsPage(department), session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    // Compared without surrounding blanks, and before a transaction is opened.
    if (code.trimmed() == kBuiltInPoint) return EditResult::refused(QStringLiteral("此营业点是系统默认的，不能删除！"));
    const LayoutTables& t = layoutTables(department);
    return runEdit(db, "business point delete", QStringLiteral("操作失败！"), code, [&](QSqlQuery& q, EditResult& out) {
        // A handheld terminal routes its orders by the point: it stays while one names it.
        if (!mayDelete(q, pointTable(department), QStringLiteral("yyd_bh"), code, out)) return false;
        mustExec(q, QStringLiteral("delete from %1 where yydqy_yydbh=:a1").arg(t.pointAreas), {code});
        // Its card-swipe item goes with it rather than waiting for a point of the same code.
        mustExec(q, QStringLiteral("delete from %1 where zdjd_yyd=:a1").arg(t.pointItem), {code});
        // The point's own row goes last, after the rows that carry its code.
        mustExec(q, QStringLiteral("delete from %1 where yyd_bh=:a1").arg(pointTable(department)), {code});
        // The log entry is written in the same transaction, so it stands only if the deletion
        // does. The name in it is the one the caller passed, not one read from the row.
        logDeletion(q, session.editor(), QStringLiteral("删除名称为") + name + QStringLiteral("的营业站点."));
        return true;
    });
}

} // namespace lume::settings

// Reads and writes of the production plans.
#include "settings/venue/productionplans.h"

#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/numbering/numbers.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// The stored lines of a plan, as loaded and as compared at a save.
const QString kPlanLinesSql = QStringLiteral(
    "select Cpfamx_cpxl,Cpfamx_cphc,Cpfamx_ck,Cpfamx_xh,Cpfamx_cpxlmc,Cpfamx_cphcmc,Cpfamx_ckmc from cpfamx "
    "where Cpfamx_bh=:a1 order by Cpfamx_cpxl");

// The category, kitchen and warehouse of each routed line, as the hold of
// the written lines refuses them: the first one another station deleted,
// by the name the editor showed.
QList<NamedField> lineFields(const QList<PlanLine>& lines)
{
    // The %1 is left in the texts here and no name is filled in; the maps built below pair each
    // code with the name to show for it, and holdNamedRows gets both together. The first string of
    // each field is the cpfamx column whose codes it covers.
    const QString again = QStringLiteral("%1已被删除，请重新打开！");
    NamedField category{QStringLiteral("cpfamx_cpxl"), QStringLiteral("DBGrid1"), QStringLiteral("商品小类") + again},
        kitchen{QStringLiteral("cpfamx_cphc"), QStringLiteral("DBGrid1"), QStringLiteral("出品部") + again},
        warehouse{QStringLiteral("cpfamx_ck"), QStringLiteral("DBGrid1"), QStringLiteral("仓库") + again};
    // Lines without a kitchen are entered too, under an empty key, although the save stores no row
    // for them. Codes go in trimmed, so padding does not make two keys of one code.
    for (const PlanLine& l : lines) {
        category.shown.insert(l.category.trimmed(), l.categoryName);
        kitchen.shown.insert(l.kitchen.trimmed(), l.kitchenName);
        warehouse.shown.insert(l.warehouse.trimmed(), l.warehouseName);
    }
    return {category, kitchen, warehouse};
}

} // namespace

ResultRows productionPlanRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from cpfa order by Cpfa_bh"));
}

ResultRows productionPlanLineRows(const QSqlDatabase& db, const QString& plan)
{
    // The outer joins keep a line whose category, kitchen or warehouse row is gone. Its joined
    // name is then null, while a.* still brings the name copies that saveProductionPlan stored in
    // the line.
    return readRows(db, QStringLiteral("select a.*,b.cpxl_mc,c.cphc_mc,d.ck_mc from cpfamx a"
                                       " left outer join cpxl b on a.Cpfamx_cpxl=b.cpxl_bh"
                                       " left outer join cphc c on a.Cpfamx_cphc=c.cphc_bh"
                                       " left outer join ck d on a.Cpfamx_ck=d.ck_bh"
                                       " where a.Cpfamx_bh=:a1 order by a.Cpfamx_cpxl"),
                    {plan});
}

ProductionPlan loadProductionPlan(const QSqlDatabase& db, const QString& code)
{
    ProductionPlan p;
    if (!code.isEmpty()) {
        const ResultRows r = readRows(db, QStringLiteral("select * from cpfa where Cpfa_bh=:a1"), {code});
        // An unknown code gives back an empty plan without lines, unlike an empty code, which goes
        // on to build a line for the categories of the catalogue.
        if (r.isEmpty()) return p;
        p.code = r.text(0, QStringLiteral("Cpfa_bh"));
        p.name = r.text(0, QStringLiteral("Cpfa_mc"));
        p.isDefault = r.text(0, QStringLiteral("Cpfa_mr")).trimmed() == u"Y";
        p.description = r.text(0, QStringLiteral("Cpfa_bz"));
        // as loaded first: a change between the two reads is then refused at the save
        p.loadedLines = readLineRows(db, kPlanLinesSql, {code});
    }
    // The plan's code is tested in the join and not in a where clause, so a category without a
    // stored line still gives a row, with a null kitchen and warehouse. With five categories and
    // two stored lines, the editor gets five lines, three of them blank.
    const ResultRows lines = readRows(db, QStringLiteral(
        "select cpxl_bh,cpxl_mc,Cpfamx_cphc,cphc_mc,Cpfamx_ck,ck_mc from cpxl "
        "left join cpfamx on cpxl_bh=cpfamx_cpxl and Cpfamx_bh=:a1 "
        "left join cphc on cphc_bh=Cpfamx_cphc left join ck on ck_bh=Cpfamx_ck order by cpxl_bh"),
        {code});
    for (int i = 0; i < lines.size(); ++i) {
        PlanLine l;
        l.category = lines.text(i, QStringLiteral("cpxl_bh"));
        l.categoryName = lines.text(i, QStringLiteral("cpxl_mc"));
        // A kitchen or warehouse gone since reads as none chosen.
        const bool kitchen = !lines.value(i, QStringLiteral("cphc_mc")).isNull();
        // Kitchen and warehouse are judged apart, each by whether its own name was found. A line
        // that lost its kitchen but not its warehouse loads with the warehouse alone, and the next
        // save drops it, as lines without a kitchen are not stored.
        const bool warehouse = !lines.value(i, QStringLiteral("ck_mc")).isNull();
        l.kitchen = kitchen ? lines.text(i, QStringLiteral("Cpfamx_cphc")) : QString();
        l.kitchenName = kitchen ? lines.text(i, QStringLiteral("cphc_mc")) : QString();
        l.warehouse = warehouse ? lines.text(i, QStringLiteral("Cpfamx_ck")) : QString();
        l.warehouseName = warehouse ? lines.text(i, QStringLiteral("ck_mc")) : QString();
        p.lines << l;
    }
    return p;
}

EditOutcome saveProductionPlan(const SettingsSession& session, EditMode mode, const ProductionPlan& plan)
{
    // An empty text means the operator holds the page. The test comes first, so a refused operator
    // gets no field messages and no transaction is begun.
    if (const QString no = pageRefusal(kProductionPlansPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    const QString name = plan.name.trimmed();
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("方案名称不能为空！"), QStringLiteral("emc"));
    if (EditResult typed = checkTexts({{QStringLiteral("方案名称"), name, 100, QStringLiteral("emc")},
                                       {QStringLiteral("方案说明"), plan.description.trimmed(), 255, QStringLiteral("ememo"),
                                        TypedCharset::GbkLines}});
        !typed.ok())
        return typed;
    // The code is settled before the transaction because the name test, the lines and the returned
    // key all use it.
    const QString code = mode == EditMode::Add ? NewId(db) : plan.code;
    return runEdit(db, "production plan save", QStringLiteral("操作失败！"), code, [&](QSqlQuery& q, EditResult& out) {
        // This lock conflicts with itself and with any write to cpfa until the transaction ends,
        // so two stations cannot both pass the name test below with the same name. Plain reads go
        // on.
        mustExec(q, QStringLiteral("lock table cpfa in share row exclusive mode"));
        // The plan's own code is left out, so an edit may keep its name or change just its case.
        // Another plan called "bar" still refuses "BAR".
        mustOpen(q, QStringLiteral("select * from cpfa where upper(Cpfa_mc)=upper(:a1) and Cpfa_bh<>:a2"), {name, code});
        if (q.next()) {
            out = EditResult::refused(QStringLiteral("此方案名称已经存在！"), QStringLiteral("emc"));
            return false;
        }
        const QString isDefault = plan.isDefault ? QStringLiteral("Y") : QStringLiteral("N");
        if (mode == EditMode::Add) {
            mustExec(q, QStringLiteral("insert into cpfa (Cpfa_bh,Cpfa_mc,Cpfa_mr,Cpfa_bz)values(:a1,:a2,:a3,:a4)"),
                     {code, name, isDefault, plan.description.trimmed()});
        } else {
            // The plan's row is the lock of its lines: whoever holds it rewrites them.
            mustOpen(q, QStringLiteral("select 1 from cpfa where Cpfa_bh=:a1 for update"), {code});
            if (!q.next()) {
                out = EditResult::refused(QStringLiteral("此出品方案已不存在！"));
                return false;
            }
            // Has to run before the delete below, which removes the very rows it compares. It uses
            // the same query as loadProductionPlan, so columns and order match those in
            // loadedLines.
            if (!linesAsLoaded(q, kPlanLinesSql, {code}, plan.loadedLines, QStringLiteral("出品方案"), out)) return false;
            mustExec(q, QStringLiteral("update cpfa set Cpfa_mc=:a1,Cpfa_mr=:a2,Cpfa_bz=:a3 where Cpfa_bh=:a4"),
                     {name, isDefault, plan.description.trimmed(), code});
        }
        // The lines are replaced as a whole rather than matched one by one, so a category whose
        // kitchen was cleared loses its stored line here.
        mustExec(q, QStringLiteral("delete from cpfamx where Cpfamx_bh=:a1"), {code});
        for (const PlanLine& l : plan.lines) {
            // Only the kitchen decides whether a line is stored; one with a kitchen and no
            // warehouse is still written. Each code is bound twice, once as the value and once to
            // look up its name, so the stored names are those of the tables at this moment and not
            // those the editor showed.
            if (l.kitchen.isEmpty()) continue;
            // written as chosen: a row gone meanwhile is the hold's refusal, not a line left out
            mustExec(q, QStringLiteral("insert into cpfamx (Cpfamx_xh,Cpfamx_bh,Cpfamx_cpxl,Cpfamx_cphc,Cpfamx_ck,"
                                       "Cpfamx_cpxlmc,Cpfamx_cphcmc,Cpfamx_ckmc) select :a1,:a2,:a3,:a4,:a5,"
                                       "(select cpxl_mc from cpxl where cpxl_bh=:a6),(select cphc_mc from cphc where "
                                       "cphc_bh=:a7),(select ck_mc from ck where ck_bh=:a8)"),
                     {NewId(db), code, l.category, l.kitchen, l.warehouse, l.category, l.kitchen, l.warehouse});
        }
        // Checked last because it looks at the lines just written. Its answer is the answer of the
        // whole work, so a refusal also takes back the delete and the inserts above.
        return holdNamedRows(q, QStringLiteral("cpfamx"), QStringLiteral("cpfamx_bh"), code, out, lineFields(plan.lines));
    });
}

EditOutcome deleteProductionPlan(const SettingsSession& session, const QString& code, const QString& name)
{
    if (const QString no = pageRefusal(kProductionPlansPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    // Compared trimmed, so a code with padding is still recognised as the built-in plan.
    if (code.trimmed() == kBuiltInPlan) return EditResult::refused(QStringLiteral("系统出品方案不能删除！"));
    return runEdit(db, "production plan delete", QStringLiteral("删除出品方案失败！"), code,
                   [&](QSqlQuery& q, EditResult& out) {
        // Every department's points route their orders by their plan.
        if (!mayDelete(q, QStringLiteral("cpfa"), QStringLiteral("cpfa_bh"), code, out)) return false;
        // Lines and plan go in one transaction, so a failure at either leaves both in place.
        mustExec(q, QStringLiteral("delete from cpfamx where Cpfamx_bh=:a1"), {code});
        mustExec(q, QStringLiteral("delete from cpfa where Cpfa_bh=:a1"), {code});
        // Written through the transaction's own query, so the entry stands or falls with the
        // deletion. The name serves just this text; the rows are found by code.
        logDeletion(q, session.editor(), QStringLiteral("删除名称为") + name + QStringLiteral("的出品方案."));
        return true;
    });
}

} // namespace lume::settings

// Reads and writes of kitchens and warehouses.
#include "settings/venue/kitchens.h"

#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Lists, saves and deletes kitchens and warehouses with one set of functions. What differs between
// the two lists, such as table, columns, messages and page window, sits in one record of texts for
// each, and the functions pick the record first and build their SQL and refusals from it.
// Warehouses also carry a default flag, which the save keeps to one row at most when a default is
// chosen. A save copies the name into the plan lines in the same transaction.
struct SupplyTexts {
    QString table, key, name, note;
    QString emptyCode, emptyName, taken, builtIn, log, deleteFailed;
    QString page;   // the page window that keeps the list
    QString codeCaption, nameCaption, noteCaption;
};

const SupplyTexts& textsOf(SupplyList list)
{
    // The entries are matched to the fields by position alone, and all of them are strings, so two
    // in the wrong order would still compile. Keep them in the order in which the struct declares
    // its fields.
    static const SupplyTexts kitchens{
        QStringLiteral("cphc"), QStringLiteral("cphc_bh"), QStringLiteral("cphc_mc"), QStringLiteral("cphc_bz"),
        QStringLiteral("编号不能为空！"), QStringLiteral("名称不能为空！"), QStringLiteral("此出品部编号已存在！"),
        QStringLiteral("系统默认出品部，不能删除！"), QStringLiteral("删除名称为%1的出品后厨."), QStringLiteral("删除出品部失败！"),
        QStringLiteral("Tfcphc"), QStringLiteral("出品部编号"), QStringLiteral("出品部名称"), QStringLiteral("备注信息")};
    static const SupplyTexts warehouses{
        QStringLiteral("ck"), QStringLiteral("ck_bh"), QStringLiteral("ck_mc"), QStringLiteral("ck_bz"),
        QStringLiteral("仓库编号不能为空！"), QStringLiteral("仓库名称不能为空！"), QStringLiteral("仓库编号重复！"),
        QStringLiteral("系统内置仓库，不能删除！"), QStringLiteral("删除名称为%1的仓库."), QStringLiteral("删除仓库失败！"),
        QStringLiteral("Tfck"), QStringLiteral("仓库编号"), QStringLiteral("仓库名称"), QStringLiteral("仓库描述")};
    // Any value other than Kitchens gets the warehouse texts.
    return list == SupplyList::Kitchens ? kitchens : warehouses;
}

} // namespace

ResultRows supplyRows(const QSqlDatabase& db, SupplyList list)
{
    const SupplyTexts& t = textsOf(list);
    // Table and column names cannot be bound as values, so they are put into the text; they come
    // from the fixed records above, not from input.
    return readRows(db, QStringLiteral("select * from %1 order by %2").arg(t.table, t.key));
}

EditOutcome saveSupplyRow(const SettingsSession& session, SupplyList list, EditMode mode, const SupplyRow& row)
{
    const SupplyTexts& t = textsOf(list);
    if (const QString no = pageRefusal(t.page, session.account); !no.isEmpty()) return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    const QString code = row.code.trimmed(), name = row.name.trimmed(), note = row.note.trimmed();
    if (code.isEmpty()) return EditResult::refused(t.emptyCode, QStringLiteral("ebh"));
    if (name.isEmpty()) return EditResult::refused(t.emptyName, QStringLiteral("emc"));
    if (EditResult typed = checkTexts({{t.codeCaption, code, 20, QStringLiteral("ebh")},
                                       {t.nameCaption, name, 100, QStringLiteral("emc")},
                                       {t.noteCaption, note, 255, QStringLiteral("ememo"), TypedCharset::GbkLines}});
        !typed.ok())
        return typed;
    const bool warehouse = list == SupplyList::Warehouses;
    // Only the warehouse statements below write this flag; for a kitchen the choice is ignored.
    const QString flag = row.isDefault ? QStringLiteral("Y") : QStringLiteral("N");
    return runEdit(db, "supply row save", QStringLiteral("操作失败"), code, [&](QSqlQuery& q, EditResult& out) {
        // Saves of the same list wait for each other here. That keeps a code from being added
        // twice, and two warehouses from being made the default at the same moment.
        mustExec(q, QStringLiteral("lock table %1 in share row exclusive mode").arg(t.table));
        if (mode == EditMode::Add) {
            // Only an add needs this test, since an edit never changes the code. The name is not
            // tested, so two rows may share one.
            mustOpen(q, QStringLiteral("select * from %1 where upper(%2)=upper(:a1)").arg(t.table, t.key), {code});
            if (q.next()) {
                out = EditResult::refused(t.taken, QStringLiteral("ebh"));
                return false;
            }
            if (warehouse)
                mustExec(q, QStringLiteral("insert into ck (ck_bh,ck_mc,ck_bz,ck_mr)values(:a1,:a2,:a3,:a4)"),
                         {code, name, note, flag});
            else
                mustExec(q, QStringLiteral("insert into cphc (cphc_bh,cphc_mc,cphc_bz)values(:a1,:a2,:a3)"), {code, name, note});
        } else {
            if (warehouse)
                mustExec(q, QStringLiteral("update ck set ck_mc=:a1,ck_bz=:a2,ck_mr=:a3 where ck_bh=:a4"), {name, note, flag, code});
            else
                mustExec(q, QStringLiteral("update cphc set cphc_mc=:a1,cphc_bz=:a2 where cphc_bh=:a3"), {name, note, code});
            // The update matched no row, so the code has been deleted since the list was read.
            // Returning here also keeps the name from being copied into the plans.
            if (q.numRowsAffected() != 1) {
                out = EditResult::refused(QStringLiteral("此记录已不存在！"));
                return false;
            }
        }
        // The row's own flag is already written, so only the others are cleared: saving 02 as the
        // default while 01 holds the flag leaves 01 at N and 02 at Y. Saving a row that is not the
        // default leaves the other flags alone.
        if (warehouse && row.isDefault)
            mustExec(q, QStringLiteral("update ck set ck_mr=:a1 where ck_bh<>:a2"), {QStringLiteral("N"), code});
        // The plans' copies of the name follow it.
        mustExec(q, warehouse ? QStringLiteral("update cpfamx set Cpfamx_ckmc=:a1 where Cpfamx_ck=:a2")
                              : QStringLiteral("update cpfamx set Cpfamx_cphcmc=:a1 where Cpfamx_cphc=:a2"),
                 {name, code});
        return true;
    });
}

EditOutcome deleteSupplyRow(const SettingsSession& session, SupplyList list, const QString& code, const QString& name)
{
    const SupplyTexts& t = textsOf(list);
    if (const QString no = pageRefusal(t.page, session.account); !no.isEmpty()) return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    // The built-in row is refused before any transaction starts, with the message of its own list.
    if (code.trimmed() == kBuiltInSupply) return EditResult::refused(t.builtIn);
    return runEdit(db, "supply row delete", t.deleteFailed, code, [&](QSqlQuery& q, EditResult& out) {
        // The test for remaining uses must come before the delete and in the same transaction; its
        // refusal is already in the result when it returns false.
        if (!mayDelete(q, t.table, t.key, code, out)) return false;
        mustExec(q, QStringLiteral("delete from %1 where %2=:a1").arg(t.table, t.key), {code});
        // The list's log text has a %1 that takes the name given by the caller. The entry commits
        // together with the deletion or not at all.
        logDeletion(q, session.editor(), t.log.arg(name));
        return true;
    });
}

} // namespace lume::settings

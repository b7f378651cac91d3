// Reads and writes of the cooking requests.
#include "settings/venue/cookingrequests.h"

#include <QSqlQuery>

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Lists, saves and deletes cooking requests, which are single rows of zfyq. Adding and editing
// share one save: it checks the typed values, locks the table, tests code and text for duplicates,
// writes the row and then holds the category it names. An edit finds its row by the code it was
// stored under, so the typed code may move it to a new one. Both changes test the operator's page
// before they open their transaction.
ResultRows cookingRequestRows(const QSqlDatabase& db)
{
    // A request whose type has no row in cpxl is still listed: the left join leaves the category
    // name null and the case shows 基本类型 in its place.
    return readRows(db, QStringLiteral("select Zfyq_bh,Zfyq_mc,Zfyq_je,zfyq_lx,(case when cpxl_mc is null then'基本类型'"
                                       " else cpxl_mc end) as cpxl_mc from zfyq left join cpxl on cpxl_bh=zfyq_lx  "
                                       "order by zfyq_bh"));
}

namespace {

// The category is held until the commit, so its deletion waits and then sees this request.
const QList<NamedField> kRequestFields = {
    {QStringLiteral("zfyq_lx"), QStringLiteral("elx"), QStringLiteral("做法类型已被删除，请重新选择！")}};

} // namespace

EditOutcome saveCookingRequest(const SettingsSession& session, EditMode mode, const CookingRequest& r)
{
    if (const QString no = pageRefusal(kCookingRequestsPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    const QString code = r.code.trimmed(), text = r.text.trimmed();
    if (code.isEmpty()) return EditResult::refused(QStringLiteral("助记编码不能为空！"), QStringLiteral("ebh"));
    if (text.isEmpty()) return EditResult::refused(QStringLiteral("做法要求不能为空！"), QStringLiteral("emc"));
    if (r.type.isEmpty()) return EditResult::refused(QStringLiteral("做法类型不能为空！"), QStringLiteral("elx"));
    if (EditResult typed = checkTexts({{QStringLiteral("顺序号"), code, 20, QStringLiteral("ebh")},
                                       {QStringLiteral("做法要求"), text, 100, QStringLiteral("emc")}});
        !typed.ok())
        return typed;
    Money charge;
    // The typed charge is parsed into a Money, and that value's text is what gets stored, not the
    // characters as typed. The empty field name means that a refusal points to no box.
    if (EditResult c = checkAmount({QStringLiteral("加价金额"), r.extraCharge, QString()}, &charge); !c.ok()) return c;
    // The row's own code when editing, so its own code is not counted as taken.
    const QString own = mode == EditMode::Add ? QString() : r.storedCode;
    return runEdit(db, "cooking request save", QStringLiteral("操作失败"), code, [&](QSqlQuery& q, EditResult& out) {
        // Held until the transaction ends, so no other save can take the code or the text between
        // the two tests and the write.
        mustExec(q, QStringLiteral("lock table zfyq in share row exclusive mode"));
        // The first condition ignores case and the second does not. Changing a stored "a1" to "A1"
        // finds only the request's own row, which is left out, so it passes; typing "B2" while
        // another request holds "b2" is refused.
        mustOpen(q, QStringLiteral("select * from zfyq where upper(zfyq_bh)=upper(:a1) and zfyq_bh<>:a2"), {code, own});
        if (q.next()) {
            out = EditResult::refused(QStringLiteral("此助记编码已存在！"), QStringLiteral("ebh"));
            return false;
        }
        // The text is the request's own only under the code as typed: a
        // change of code alone meets its own row and is refused.
        mustOpen(q, QStringLiteral("select * from zfyq where upper(zfyq_mc)=upper(:a1) and upper(zfyq_bh)<>upper(:a2)"),
                 {text, mode == EditMode::Add ? QString() : code});
        if (q.next()) {
            out = EditResult::refused(QStringLiteral("此做法要求已存在！"), QStringLiteral("emc"));
            return false;
        }
        if (mode == EditMode::Add) {
            mustExec(q, QStringLiteral("insert into zfyq (zfyq_bh,zfyq_mc,zfyq_lx,zfyq_je)values(:a1,:a2,:a3,:a4)"),
                     {code, text, r.type, charge.toString()});
            return holdNamedRows(q, QStringLiteral("zfyq"), QStringLiteral("zfyq_bh"), code, out, kRequestFields);
        }
        // The new code is set by :a4 while the row is found by :a5, the code it had when loaded.
        mustExec(q, QStringLiteral("update zfyq set zfyq_mc=:a1,zfyq_lx=:a2,zfyq_je=:a3,zfyq_bh=:a4 where zfyq_bh=:a5 "),
                 {text, r.type, charge.toString(), code, own});
        // No changed row means that the stored code is gone, deleted or moved to another code
        // since it was loaded.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此做法要求已不存在！"));
            return false;
        }
        // The row is looked up by the new code, because the update above has already moved it
        // there.
        return holdNamedRows(q, QStringLiteral("zfyq"), QStringLiteral("zfyq_bh"), code, out, kRequestFields);
    });
}

EditOutcome deleteCookingRequest(const SettingsSession& session, const QString& code, const QString& text)
{
    if (const QString no = pageRefusal(kCookingRequestsPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "cooking request delete", QStringLiteral("删除做法要求失败！"), code, [&](QSqlQuery& q, EditResult& out) {
        // Asked inside the transaction and before the delete, so a refusal leaves both the row and
        // the log untouched.
        if (!mayDelete(q, QStringLiteral("zfyq"), QStringLiteral("zfyq_bh"), code, out)) return false;
        mustExec(q, QStringLiteral("delete from Zfyq where Zfyq_bh=:a1"), {code});
        logDeletion(q, session.editor(), QStringLiteral("删除名称为") + text + QStringLiteral("的做法要求."));
        return true;
    });
}

} // namespace lume::settings

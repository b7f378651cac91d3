// Reads and writes of the service-fee plans.
#include "settings/venue/servicefees.h"

#include <QSqlQuery>

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/numbering/numbers.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Keeps the service-fee plans in table fwfy: lists them, adds or changes one, deletes one. Both
// changes first ask pageRefusal about the operator's account, then run their SQL inside runEdit,
// whose callback returns false with the outcome filled in when it refuses. A save checks and
// converts the typed fields before it enters runEdit, so the table lock covers just the name check
// and the write. The position of a kind in this list is what fwfy_jsfs stores, and the captions
// and amount rules go by the same number, so the order must not change.
const QStringList& serviceFeeKinds()
{
    static const QStringList kinds = {QStringLiteral("按房台"), QStringLiteral("按宾客人数"), QStringLiteral("按消费金额"),
                                      QStringLiteral("按消费小时"), QStringLiteral("按固定金额")};
    return kinds;
}

// Captions stand in the order of serviceFeeKinds. A kind outside the list, such as -1 for none
// chosen, gets the general caption instead of an index out of range.
QString serviceFeeAmountCaption(int kind)
{
    static const QStringList captions = {QStringLiteral("每台金额"), QStringLiteral("每人金额"), QStringLiteral("计取比例"),
                                         QStringLiteral("小时金额"), QStringLiteral("计取金额")};
    return kind >= 0 && kind < captions.size() ? captions[kind] : QStringLiteral("计取金额");
}

ResultRows serviceFeeRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from fwfy order by fwfy_bh"));
}

EditOutcome saveServiceFeePlan(const SettingsSession& session, EditMode mode, const ServiceFeePlan& p)
{
    if (const QString no = pageRefusal(kServiceFeesPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    const QString name = p.name.trimmed();
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("方案名称不能为空！"), QStringLiteral("emc"));
    // Besides catching -1, this keeps the lookup serviceFeeKinds()[p.kind] further down within the
    // list.
    if (p.kind < 0 || p.kind >= serviceFeeKinds().size())
        return EditResult::refused(QStringLiteral("计费方式不能为空！"), QStringLiteral("ejffs"));
    if (EditResult typed = checkTexts({{QStringLiteral("方案名称"), name, 100, QStringLiteral("emc")}}); !typed.ok())
        return typed;
    // Amounts and ratios to four places, as the column keeps them.
    int64_t amount = 0;
    // The kind's own rules speak of a text that is no number and of the
    // sign; a number beyond what a bill holds is named by its field. A blank
    // is nothing for the kinds priced per unit, else a zero.
    const TypedTextProblem amountProblem = checkTypedAmount(
        {QStringLiteral("计取金额"), p.amount, QStringLiteral("eje"), p.kind <= 2, true, 4}, &amount);
    if (amountProblem.tooLarge) return EditResult::refused(amountProblem.message, amountProblem.field);
    const bool parsed = amountProblem.ok();
    if ((p.kind == 0 || p.kind == 1) && (!parsed || amount <= 0))
        return EditResult::refused(QStringLiteral("计取金额必须为大于0的数！"), QStringLiteral("eje"));
    // The amount is scaled by 10000: 0.15 arrives as 1500 and passes, while 1 arrives as 10000 and
    // is refused, so a ratio stays strictly between 0 and 1.
    if (p.kind == 2 && (!parsed || amount <= 0 || amount >= 10000))
        return EditResult::refused(QStringLiteral("计取比例应设置为0-1之间的数！"), QStringLiteral("eje"));
    // Kinds 0 to 2 have already returned if unparsed or not positive, so this is the rule for
    // kinds 3 and 4, which may be zero.
    if (!parsed || amount < 0) return EditResult::refused(QStringLiteral("计取金额有误！"), QStringLiteral("eje"));
    Money cap;
    if (EditResult c = checkAmount({QStringLiteral("封顶金额"), p.cap, QStringLiteral("efd"), true, false, 2,
                                     QStringLiteral("封顶金额有误！")},
                                    &cap);
        !c.ok())
        return c;
    const QString key = mode == EditMode::Add ? NewId(db) : p.key;
    // In the column order of both statements below: the insert puts the key in front, the update
    // appends it for its where clause.
    const QStringList values = {name, QString::number(p.kind), serviceFeeKinds()[p.kind], formatScaledDecimal(amount, 4),
                                cap.toString()};
    return runEdit(db, "service fee plan save", QStringLiteral("操作失败"), key, [&](QSqlQuery& q, EditResult& out) {
        // This lock mode conflicts with itself and with other writers, so no second save can slip
        // the same name in between the check and the write. Plain reads go on.
        mustExec(q, QStringLiteral("lock table fwfy in share row exclusive mode"));
        // Names are compared without regard to case, and the plan's own row is left out so that it
        // can be saved under its present name.
        mustOpen(q, QStringLiteral("select * from fwfy where fwfy_bh<>:a1 and upper(fwfy_mc)=upper(:a2)"), {key, name});
        if (q.next()) {
            out = EditResult::refused(QStringLiteral("此服务费收取方式已经存在！"), QStringLiteral("emc"));
            return false;
        }
        if (mode == EditMode::Add) {
            mustExec(q, QStringLiteral("insert into fwfy (fwfy_bh,fwfy_mc,fwfy_jsfs,Fwfy_jsfsmc,fwfy_je,fwfy_fdje)"
                                       "values(:a1,:a2,:a3,:a4,:a5,:a6)"),
                     QStringList{key} + values);
            return true;
        }
        mustExec(q, QStringLiteral("update fwfy set fwfy_mc=:a1,fwfy_jsfs=:a2,Fwfy_jsfsmc=:a3,fwfy_je=:a4,fwfy_fdje=:a5 "
                                   "where fwfy_bh=:a6"),
                 values + QStringList{key});
        // No row matched: the plan was deleted after the operator opened it.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此服务费收取方式已不存在！"));
            return false;
        }
        return true;
    });
}

EditOutcome deleteServiceFeePlan(const SettingsSession& session, const QString& key, const QString& name)
{
    if (const QString no = pageRefusal(kServiceFeesPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "service fee plan delete", QStringLiteral("删除服务费失败！"), key, [&](QSqlQuery& q, EditResult& out) {
        // Must come before the delete; when it says no, out already holds the refusal.
        if (!mayDelete(q, QStringLiteral("fwfy"), QStringLiteral("fwfy_bh"), key, out)) return false;
        mustExec(q, QStringLiteral("delete from fwfy where fwfy_bh=:a1"), {key});
        logDeletion(q, session.editor(), QStringLiteral("删除名称为") + name + QStringLiteral("的服务费信息."));
        return true;
    });
}

} // namespace lume::settings

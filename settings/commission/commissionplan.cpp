// Reading and writing the commission plan.
#include "settings/commission/commissionplan.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/edits/references.h"
#include "hotel/numbering/numbers.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Builds the negative result used throughout: done is false, the message is for the user, and
// control names the input at fault, or stays empty when no single input is to blame.
CommissionChange refused(const QString& message, const QString& control = {})
{
    return CommissionChange{false, message, control};
}

const QString kFailed = QStringLiteral("操作失败！");

// The value in ten-thousandths (numeric(18,4)); -1 when it is not a number.
qint64 tenThousandths(const QString& text)
{
    // Accepts up to 13 whole digits with up to 4 decimals, or a bare fraction such as ".5". Signs,
    // empty text and a lone "." don't match. Thirteen digits times 10000 still fits in a qint64.
    static const QRegularExpression number(QStringLiteral("^([0-9]{1,13})(?:\\.([0-9]{0,4}))?$|^\\.([0-9]{1,4})$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return -1;
    const QString whole = m.captured(1);
    // Only one of the two fraction groups can be filled, so joining them picks the right one.
    // Padding on the right gives the digits their place value: "0.15" becomes 0 and "1500", so
    // 1500, while ".5" has an empty whole part, which converts to 0, and gives 5000.
    const QString fraction = (m.captured(2) + m.captured(3)).leftJustified(4, u'0');
    return whole.toLongLong() * 10000 + fraction.toLongLong();
}

// The tests both rule dialogs share; empty when the entry passes.
CommissionChange checkRule(const RuleEntry& e)
{
    // Tests run in a fixed order and the first failure is returned, so the user sees one message
    // at a time. The mode must pass before it is used as a list index by the callers.
    if (e.staffType.trimmed().isEmpty()) return refused(QStringLiteral("员工类型不能为空！"), QStringLiteral("eyglx"));
    if (e.mode < 0 || e.mode > 1) return refused(QStringLiteral("提成方式不能为空！"), QStringLiteral("etc"));
    const qint64 v = tenThousandths(e.value.trimmed());
    // A per-use rule holds an amount with no upper limit here beyond the 13 digits; the other mode
    // holds a share of the bill or item. Zero is refused for both.
    if (e.mode == int(CommissionMode::PerUse)) {
        if (v < 0) return refused(QStringLiteral("提成金额有误！"), QStringLiteral("eje"));
        if (v == 0) return refused(QStringLiteral("提成金额必须大于0！"), QStringLiteral("eje"));
    } else {
        if (v < 0) return refused(QStringLiteral("提成比例有误！"), QStringLiteral("eje"));
        // In ten-thousandths, 10000 is exactly 1. So "1" and "0.15" (1500) pass, while "1.5"
        // (15000) and "15" (150000) are refused: a share is typed as a fraction, not as a
        // percentage.
        if (v == 0 || v > 10000) return refused(QStringLiteral("提成比例必须大于0且小于等于1！"), QStringLiteral("eje"));
    }
    return CommissionChange{true, {}, {}};
}

// Every mode other than PerUse maps to J, so the range test in checkRule has to come first.
QString modeCode(int mode) { return mode == int(CommissionMode::PerUse) ? QStringLiteral("C") : QStringLiteral("J"); }

// Turns a transaction's result into what the dialog shows. A database failure gets its own text;
// any other unsuccessful result returns the refusal the caller's lambda filled in before returning
// false.
CommissionChange outcome(const WriteOutcome& w, const CommissionChange& refusal, const QString& failed = kFailed)
{
    if (w.ok()) return CommissionChange{true, {}, {}};
    if (w.result == WriteOutcome::Failed) return refused(shownFailure(w.error, failed));
    return refusal;
}

} // namespace

// The position is the mode number in RuleEntry, and the text itself is stored with each rule. A
// changed wording therefore reaches new rules only.
const QStringList& commissionModeNames()
{
    static const QStringList names = {QStringLiteral("按消费次数"), QStringLiteral("按消费金额")};
    return names;
}

const QStringList& bookingNames()
{
    static const QStringList names = {QStringLiteral("轮钟"), QStringLiteral("点钟"), QStringLiteral("加钟"),
                                      QStringLiteral("叫钟")};
    return names;
}

// Runs parallel to bookingNames(): entry.booking indexes both, so position 1 is 点钟 and "dz". Both
// lists must keep the same order and length, since only this one's size is checked.
const QStringList& bookingCodes()
{
    static const QStringList codes = {QStringLiteral("lz"), QStringLiteral("dz"), QStringLiteral("gz"),
                                      QStringLiteral("jz")};
    return codes;
}

// Takes the plan with the lowest tcfa_bh. When the table is empty it hands out a fresh key without
// writing a row, so rules can be stored under that key before saveCommissionPlan inserts the plan
// itself.
CommissionPlan openCommissionPlan(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select tcfa_bh,tcfa_mc from tcfa order by tcfa_bh"));
    if (q.next()) return CommissionPlan{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), false};
    return CommissionPlan{NewId(db), QString(), true};
}

// The join drops a rule whose staff type no longer exists in yglb, so such a rule isn't listed.
ResultRows billRules(const QSqlDatabase& db, const QString& planKey)
{
    return readRows(db,
                    QStringLiteral("select * from billtc,yglb where Yglb_bh=billtc_yglx and billtc_tcfabh=:a1 "
                                   "order by billtc_bh"),
                    {planKey});
}

// Joins staff type and item alike, so a rule missing either one is left out of the list.
ResultRows itemRules(const QSqlDatabase& db, const QString& planKey)
{
    return readRows(db,
                    QStringLiteral("select * from foodtc,yglb,cpzl where Yglb_bh=foodtc_yglx and "
                                   "foodtc_foodbh=Cpzl_bm and foodtc_tcfabh=:a1 order by foodtc_bh"),
                    {planKey});
}

QList<StaffType> staffTypes(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select Yglb_bh,Yglb_mc from yglb order by yglb_bh"));
    QList<StaffType> out;
    while (q.next()) out << StaffType{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
    return out;
}

namespace {

// Every row a rule names (its plan, staff type and item) held until the
// commit once the rule is written; refused in `refusal` when one is not
// there (deleted meanwhile, or never chosen from the list).
bool ruleNamesHeld(QSqlQuery& q, const QString& table, const QString& keyColumn, const QString& key,
                   CommissionChange& refusal)
{
    const QString noType = QStringLiteral("员工类型不能为空！");
    hotel::edits::EditResult gone;
    // One list serves both rule tables: the foodtc_ and billtc_ columns are told apart by prefix.
    // Each entry gives the column, the input to point at and the message.
    if (hotel::edits::holdNamedRows(q, table, keyColumn, key, gone,
                                    {{QStringLiteral("foodtc_foodbh"), QStringLiteral("ebh"), QStringLiteral("此菜品不存在！")},
                                     {QStringLiteral("foodtc_yglx"), QStringLiteral("eyglx"), noType},
                                     {QStringLiteral("billtc_yglx"), QStringLiteral("eyglx"), noType}}))
        return true;
    refusal = refused(gone.message, gone.field);
    return false;
}

} // namespace

// Permission and entry are checked before the transaction opens. Inside it, the duplicate test and
// the insert run under one table lock.
CommissionChange addBillRule(const SettingsSession& session, const QString& planKey, const RuleEntry& entry,
                             const BeforeCommit& beforeCommit)
{
    if (!pageGranted(kCommissionWindow, session.account)) return refused(kNoPageRight);
    if (const CommissionChange c = checkRule(entry); !c.done) return c;
    CommissionChange refusal;
    const WriteOutcome w = runInOneTransaction(
        session.db, "adding a bill commission rule",
        [&](QSqlQuery& q) {
            // In PostgreSQL this mode conflicts with itself and with writers, while plain reads go
            // on. Without it, two stations could both find no duplicate and both insert. It lasts
            // until the transaction ends.
            mustExec(q, QStringLiteral("lock table billtc in share row exclusive mode"));
            // Mode and value play no part in the test, so a staff type has one bill rule per plan,
            // whether per use or by amount.
            mustOpen(q, QStringLiteral("select 1 from billtc where billtc_tcfabh=:a1 and billtc_yglx=:a2"),
                     {planKey, entry.staffType});
            if (q.next()) {
                refusal = refused(QStringLiteral("此员工类型的提成已添加！"), QStringLiteral("eyglx"));
                return false;
            }
            const QString key = NewId(session.db);
            mustExec(q,
                     QStringLiteral("insert into billtc (billtc_bh,billtc_tcfabh,billtc_yglx,billtc_fsmc,billtc_fsbh,"
                                    "billtc_je,billtc_bcbs)values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
                     {key, planKey, entry.staffType, commissionModeNames().at(entry.mode),
                      modeCode(entry.mode), entry.value.trimmed(), QStringLiteral("N")});
            // Runs after the insert because it works from the stored row, found by its key. Its
            // result is the lambda's own, so a missing staff type ends in a refusal.
            return ruleNamesHeld(q, QStringLiteral("billtc"), QStringLiteral("billtc_bh"), key, refusal);
        },
        beforeCommit);
    return outcome(w, refusal);
}

CommissionChange addItemRule(const SettingsSession& session, const QString& planKey, const RuleEntry& entry,
                             const BeforeCommit& beforeCommit)
{
    if (!pageGranted(kCommissionWindow, session.account)) return refused(kNoPageRight);
    const QString item = entry.item.trimmed();
    if (item.isEmpty()) return refused(QStringLiteral("菜品编码不能为空！"), QStringLiteral("ebh"));
    if (const CommissionChange c = checkRule(entry); !c.done) return c;
    // Checked against the size of bookingCodes() because the index is later passed to at(), which
    // requires a valid position.
    if (entry.booking < 0 || entry.booking >= bookingCodes().size())
        return refused(QStringLiteral("提成方式不能为空！"), QStringLiteral("etc"));
    CommissionChange refusal;
    const WriteOutcome w = runInOneTransaction(
        session.db, "adding an item commission rule",
        [&](QSqlQuery& q) {
            mustExec(q, QStringLiteral("lock table foodtc in share row exclusive mode"));
            const QString booking = bookingCodes().at(entry.booking);
            // An item rule is unique by plan, staff type, booking and item together. The same item
            // may thus have one rule for "lz" and another for "dz", but not two for "lz".
            mustOpen(q,
                     QStringLiteral("select 1 from foodtc where foodtc_tcfabh=:a1 and foodtc_yglx=:a2 and "
                                    "foodtc_ldfs=:a3 and foodtc_foodbh=:a4"),
                     {planKey, entry.staffType, booking, item});
            if (q.next()) {
                // No input is named, since the clash lies in the combination and not in one field.
                refusal = refused(QStringLiteral("此菜品相应的员工提成已添加！"));
                return false;
            }
            const QString key = NewId(session.db);
            mustExec(q,
                     QStringLiteral("insert into foodtc (foodtc_bh,foodtc_tcfabh,foodtc_yglx,foodtc_fsmc,foodtc_fsbh,"
                                    "foodtc_je,foodtc_foodbh,foodtc_bcbs,foodtc_ldfs,foodtc_ldfsmc)"
                                    "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10)"),
                     {key, planKey, entry.staffType, commissionModeNames().at(entry.mode),
                      modeCode(entry.mode), entry.value.trimmed(), item, QStringLiteral("N"), booking,
                      bookingNames().at(entry.booking)});
            return ruleNamesHeld(q, QStringLiteral("foodtc"), QStringLiteral("foodtc_bh"), key, refusal);
        },
        beforeCommit);
    return outcome(w, refusal);
}

// Deleting a rule that is already gone counts as success and writes no log entry, so repeating a
// delete does no harm.
CommissionChange deleteBillRule(const SettingsSession& session, const QString& ruleKey,
                                const BeforeCommit& beforeCommit)
{
    if (!pageGranted(kCommissionWindow, session.account)) return refused(kNoPageRight);
    const WriteOutcome w = runInOneTransaction(
        session.db, "deleting a bill commission rule",
        [&](QSqlQuery& q) {
            // the log names what was deleted, as stored
            mustOpen(q, QStringLiteral("select coalesce(Yglb_mc,'') from billtc left join yglb on Yglb_bh=billtc_yglx "
                                       "where billtc_bh=:a1 for update of billtc"),
                     {ruleKey});
            if (!q.next()) return true;   // gone already
            const QString staff = q.value(0).toString().trimmed();
            mustExec(q, QStringLiteral("delete from billtc where billtc_bh=:a1"), {ruleKey});
            // Written in the same transaction as the delete, so a logging error thrown here fails
            // the whole operation. The name was read earlier because the deleted row can no longer
            // supply it.
            WriteLogOrThrow(q, session.operatorCode(), QStringLiteral("删除"), session.siteCode(), kLogProgram,
                            QStringLiteral("删除员工") + staff + QStringLiteral("的整单提成方式."), QStringLiteral("N"));
            return true;
        },
        beforeCommit);
    // The lambda never returns false itself, so there is no refusal text to pass on.
    return outcome(w, {});
}

CommissionChange deleteItemRule(const SettingsSession& session, const QString& ruleKey,
                                const BeforeCommit& beforeCommit)
{
    if (!pageGranted(kCommissionWindow, session.account)) return refused(kNoPageRight);
    const WriteOutcome w = runInOneTransaction(
        session.db, "deleting an item commission rule",
        [&](QSqlQuery& q) {
            // Both joins are outer joins, so a rule that itemRules() leaves out for a missing
            // staff type or item can still be deleted by key.
            mustOpen(q, QStringLiteral("select coalesce(Yglb_mc,''),coalesce(cpzl_mc,'') from foodtc "
                                       "left join yglb on Yglb_bh=foodtc_yglx left join cpzl on Cpzl_bm=foodtc_foodbh "
                                       "where foodtc_bh=:a1 for update of foodtc"),
                     {ruleKey});
            if (!q.next()) return true;
            const QString staff = q.value(0).toString().trimmed();
            const QString item = q.value(1).toString().trimmed();
            mustExec(q, QStringLiteral("delete from foodtc where foodtc_bh=:a1"), {ruleKey});
            WriteLogOrThrow(q, session.operatorCode(), QStringLiteral("删除"), session.siteCode(), kLogProgram,
                            QStringLiteral("删除员工") + staff + QStringLiteral(",菜品为") + item
                                + QStringLiteral("提成方式."),
                            QStringLiteral("N"));
            return true;
        },
        beforeCommit);
    return outcome(w, {});
}

// Saves the plan's name and its two rule flags; the rules themselves were stored earlier by the
// add functions. The caller's plan changes only on success.
CommissionChange saveCommissionPlan(const SettingsSession& session, CommissionPlan& plan, const QString& name,
                                    const BeforeCommit& beforeCommit)
{
    if (!pageGranted(kCommissionWindow, session.account)) return refused(kNoPageRight);
    const QString n = name.trimmed();
    if (n.isEmpty()) return refused(QStringLiteral("方案名称不能为空！"), QStringLiteral("emc"));
    if (const TypedTextProblem p = checkTypedTexts({{QStringLiteral("方案名称"), n, 100, QStringLiteral("emc")}});
        !p.ok())
        return refused(p.message, p.field);
    CommissionChange refusal;
    const WriteOutcome w = runInOneTransaction(
        session.db, "saving the commission plan",
        [&](QSqlQuery& q) {
            // Keeps other stations from writing a plan between the name test and the update or
            // insert below.
            mustExec(q, QStringLiteral("lock table tcfa in share row exclusive mode"));
            mustOpen(q, QStringLiteral("select (select count(*) from billtc where billtc_tcfabh=:a1),"
                                       "(select count(*) from foodtc where foodtc_tcfabh=:a2)"),
                     {plan.key, plan.key});
            q.next();
            // Both counts are copied out now because q is reused by the next statement. The select
            // has no from clause, so it yields exactly one row, and next() needs no test.
            const bool hasBill = q.value(0).toInt() > 0;
            const bool hasItem = q.value(1).toInt() > 0;
            if (!hasBill && !hasItem) {
                refusal = refused(QStringLiteral("请设置提成方式！"), QStringLiteral("BtnAddBill"));
                return false;
            }
            // Compares without regard to case or surrounding spaces, so "Plan A" clashes with
            // "plan a". The plan's own key is excluded, which lets it be saved again under its
            // present name.
            mustOpen(q, QStringLiteral("select 1 from tcfa where tcfa_bh<>:a1 and upper(trim(tcfa_mc))=upper(:a2)"),
                     {plan.key, n});
            if (q.next()) {
                refusal = refused(QStringLiteral("方案名称重复！"), QStringLiteral("emc"));
                return false;
            }
            const QString bill = hasBill ? QStringLiteral("Y") : QStringLiteral("N");
            const QString food = hasItem ? QStringLiteral("Y") : QStringLiteral("N");
            mustExec(q, QStringLiteral("update tcfa set tcfa_mc=:a1,tcfa_mr=:a2,Tcfa_bill=:a3,Tcfa_food=:a4 where tcfa_bh=:a5"),
                     {n, QStringLiteral("N"), bill, food, plan.key});
            // PostgreSQL counts matched rows even when no value changes, so 0 means the plan's row
            // doesn't exist. For a new plan that is expected and leads to the insert.
            if (q.numRowsAffected() == 0) {
                if (!plan.isNew) {
                    // deleted at another station since the page opened
                    refusal = refused(kFailed);
                    return false;
                }
                mustExec(q, QStringLiteral("insert into tcfa (tcfa_bh,tcfa_mc,tcfa_mr,Tcfa_bill,Tcfa_food)"
                                           "values(:a1,:a2,:a3,:a4,:a5)"),
                         {plan.key, n, QStringLiteral("N"), bill, food});
            }
            return true;
        },
        beforeCommit);
    const CommissionChange c = outcome(w, refusal);
    // Clearing isNew only after success matters: after a failed first save the flag is still true,
    // so the next attempt may insert instead of being refused as deleted.
    if (c.done) {
        plan.isNew = false;
        plan.name = n;
    }
    return c;
}

} // namespace lume::settings

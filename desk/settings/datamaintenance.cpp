// Clearing business and master data.
#include "desk/settings/datamaintenance.h"

#include <QSqlQuery>

#include "desk/domain/rightstable.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::settings {

namespace {

// Top-up and renewal payments built member balances that stay: their lines
// go with the member, never with the desk's business data.
const QString kNotMemberMoney = QStringLiteral(" and coalesce(zdfkmx_lx,'') not in ('会员充值','次卡续费')");

// The end is typed to the second and includes it: everything before the
// next second goes (stamps keep whole seconds, the clock's may not).
QStringList bounds(const Period& p)
{
    // Milliseconds are cut before the second is added. An end of 23:59:59.500 becomes 23:59:59 and
    // then 00:00:00 of the next day, which the strict comparison in within() leaves out. Without
    // the cut, the limit would carry a fraction into the next second.
    const QDateTime to(p.to.date(), QTime(p.to.time().hour(), p.to.time().minute(), p.to.time().second()));
    return {dateTimeText(p.from), dateTimeText(to.addSecs(1))};
}
// Takes :a1 and :a2, in the order bounds() returns them, so a statement with a further value must
// number it from :a3. A row whose column is null matches no period and stays.
QString within(const QString& column) { return column + QStringLiteral(">=:a1 and ") + column + QStringLiteral("<:a2"); }

} // namespace

// Looks at the choice flags alone: a blank bill number or a period that ends before it starts
// still counts as a choice.
bool BusinessDataChoice::any() const
{
    return everything || allGuests || guestsIn || oneBill || billsIn || allHousekeeping || housekeepingIn
           || allReservations || reservationsIn || allHandovers || handoversIn;
}

bool MasterDataChoice::any() const
{
    return catalogue || staff || units || charging || serviceFees || sources || reasons || rooms;
}

// Builds the statements without running them; runAll executes them in list order inside one
// transaction. Choices may overlap, since a later delete simply finds fewer rows. The order
// matters where a delete looks up its rows through another table, because that table must still
// hold them.
QList<Statement> businessDataStatements(const BusinessDataChoice& c)
{
    QList<Statement> s;
    auto add = [&](const QString& sql, const QStringList& values = {}) { s << Statement{sql, values}; };
    // Open stays go as well here, since no statement in this branch tests a stay's state, unlike
    // the billsIn branch. The rows of ctxxkf are reset rather than deleted; removing them belongs
    // to masterDataStatements.
    if (c.everything) {
        add(QStringLiteral("update ctxxkf set ctxx_zt=:a1,ctxx_ktdate=NULL,ctxx_xfje=:a2,ctxx_xfsc=:a3,ctxx_lbrs=:a4,"
                           "ctxx_bz=:a5,ctxx_ktcd=:a6,ctxx_bkxm=:a7,ctxx_bkxb=:a8"),
            {"1", "0", "0", "0", "", "", "", ""});
        add(QStringLiteral("delete from kfdjxx"));
        add(QStringLiteral("delete from Xfxxkf"));
        add(QStringLiteral("delete from Xfxxedkf"));
        add(QStringLiteral("delete from Gzdhkmxkf"));
        add(QStringLiteral("delete from zdjlkf"));
        add(QStringLiteral("delete from XfxxCfkf"));
        add(QStringLiteral("delete from XfxxCfedkf"));
        // The condition for member money starts with "and", so "where true" gives it something to
        // attach to.
        add(QStringLiteral("delete from zdfkmxkf where true") + kNotMemberMoney);
        add(QStringLiteral("delete from kfzl"));
    }
    if (c.allGuests) add(QStringLiteral("delete from cust"));
    if (c.guestsIn) add(QStringLiteral("delete from cust where ") + within("cust_djnow"), bounds(c.guests));
    if (c.oneBill) {
        // A blank number would match stays and lines whose bill number is an empty string, so it
        // is replaced by a star before any statement uses it.
        const QStringList b{c.bill.trimmed().isEmpty() ? QStringLiteral("*") : c.bill.trimmed()};
        // A payment line without a type counts as an empty one and is deleted. Without the
        // coalesce in the condition, null "not in" a list would give null and the line would be
        // kept.
        add(QStringLiteral("delete from zdfkmxkf where zdfkmx_zdh=:a1") + kNotMemberMoney, b);
        // the deposits of the bill's stays, unless a stay that stays shares their number
        add(QStringLiteral("delete from zdfkmxkf where zdfkmx_zdh in(select Ktdjxx_bh from kfdjxx where Ktdjxx_jzdh=:a1) "
                           "and not exists(select 1 from kfdjxx k where k.Ktdjxx_bh=zdfkmx_zdh and "
                           "coalesce(k.Ktdjxx_jzdh,'')<>:a1)")
                + kNotMemberMoney,
            b);
        add(QStringLiteral("delete from Gzdhkmxkf where Gzdhkmx_gzdh=:a1"), b);
        add(QStringLiteral("delete from Xfxxedkf where Xfxx_jzdh=:a1"), b);
        add(QStringLiteral("delete from XfxxCfedkf where XfxxCf_ktlsh in(select ktdjxx_xh from kfdjxx where "
                           "Ktdjxx_jzdh=:a1)"),
            b);
        // a registration's rooms go with its last stay
        add(QStringLiteral("delete from kfzl where kfzl_khbh in(select Ktdjxx_detailbh from kfdjxx where "
                           "Ktdjxx_jzdh=:a1) and not exists(select 1 from kfdjxx k where "
                           "k.Ktdjxx_detailbh=kfzl_khbh and coalesce(k.Ktdjxx_jzdh,'')<>:a1)"),
            b);
        add(QStringLiteral("delete from zdjlkf where zdjl_zdh=:a1"), b);
        // The stays go last because the deletes above find deposits, rooms and other rows through
        // Ktdjxx_jzdh in this table. Moved up, this delete would leave them nothing to match and
        // those rows would remain.
        add(QStringLiteral("delete from kfdjxx where Ktdjxx_jzdh=:a1"), b);
    }
    if (c.billsIn) {
        // The period's settled stays are chosen once and locked: a completion
        // or a settlement committing meanwhile either waits or stays out of
        // every delete below, so no bill is deleted in part.
        add(QStringLiteral("create temporary table maintenance_stays (ktdjxx_xh text,Ktdjxx_jzdh text,"
                           "Ktdjxx_bh text,Ktdjxx_detailbh text) on commit drop"));
        // A stay with no Ktdjxx_ldsj falls outside the range and is left alone, and one with no
        // state counts as not open. Locking in ktdjxx_xh order makes two clearings running at once
        // take shared rows in the same sequence, so they wait instead of deadlocking. The state is
        // bound as :a3, after the two bounds.
        add(QStringLiteral("insert into maintenance_stays select ktdjxx_xh,Ktdjxx_jzdh,Ktdjxx_bh,Ktdjxx_detailbh "
                           "from kfdjxx where ")
                + within("Ktdjxx_ldsj")
                + QStringLiteral(" and coalesce(Ktdjxx_xfzt_e,'')<>:a3 order by ktdjxx_xh for update"),
            bounds(c.bills) << hotel::kStayOpen);
        // The four keys are read from the temporary table, not from kfdjxx, so each delete below
        // works on the same set of stays. The table is dropped at commit, so the connection can
        // create it again for the next clearing.
        const auto chosen = [](const char* column) {
            return QStringLiteral("(select %1 from maintenance_stays)").arg(QLatin1String(column));
        };
        // another stay sharing the number, not chosen, keeps what it names
        const auto notChosen = QStringLiteral(" and k.ktdjxx_xh not in (select ktdjxx_xh from maintenance_stays))");
        add(QStringLiteral("delete from zdfkmxkf where zdfkmx_zdh in ") + chosen("Ktdjxx_jzdh") + kNotMemberMoney);
        // Deposits are filed under the stay's own number, which several stays can share. If stays
        // 1 and 2 share a number and only stay 1 was chosen, stay 2 still names the deposits and
        // they remain. The notChosen text also closes the bracket of "not exists(", so the member
        // condition has to follow it.
        add(QStringLiteral("delete from zdfkmxkf where zdfkmx_zdh in ") + chosen("Ktdjxx_bh")
            + QStringLiteral(" and not exists(select 1 from kfdjxx k where k.Ktdjxx_bh=zdfkmx_zdh") + notChosen
            + kNotMemberMoney);
        add(QStringLiteral("delete from Gzdhkmxkf where Gzdhkmx_gzdh in ") + chosen("Ktdjxx_jzdh"));
        add(QStringLiteral("delete from Xfxxedkf where Xfxx_jzdh in ") + chosen("Ktdjxx_jzdh"));
        add(QStringLiteral("delete from Xfxxkf where Xfxx_ktlsh in ") + chosen("ktdjxx_xh"));
        add(QStringLiteral("delete from XfxxCfedkf where XfxxCf_ktlsh in ") + chosen("ktdjxx_xh"));
        // Same rule as for the deposits: a registration of three rooms with two chosen stays keeps
        // its kfzl rows until the third stay is cleared too.
        add(QStringLiteral("delete from kfzl where kfzl_khbh in ") + chosen("Ktdjxx_detailbh")
            + QStringLiteral(" and not exists(select 1 from kfdjxx k where k.Ktdjxx_detailbh=kfzl_khbh") + notChosen);
        add(QStringLiteral("delete from zdjlkf where zdjl_zdh in ") + chosen("Ktdjxx_jzdh"));
        add(QStringLiteral("delete from kfdjxx where ktdjxx_xh in ") + chosen("ktdjxx_xh"));
    }
    // Each table is paired with the column its period is measured on. A row whose column is still
    // null is left by the period choice and goes only with allHousekeeping.
    const QList<QPair<QString, QString>> housekeeping = {{"loan", "loan_ghnow"},   {"lostxx", "lostxx_lqnow"},
                                                         {"fjql", "fjql_now"},     {"sxgl", "sxgl_datetime"},
                                                         {"zydj", "zydj_end"},     {"wxdj", "wxdj_end"}};
    for (const auto& [table, column] : housekeeping) {
        if (c.allHousekeeping) add(QStringLiteral("delete from ") + table);
        if (c.housekeepingIn) add(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + within(column),
                                  bounds(c.housekeeping));
    }
    // a reservation a remaining stay was opened from stays with it
    const QString unreferenced = QStringLiteral("not exists(select 1 from kfdjxx where Ktdjxx_ydbh=Ydjl_Bh)");
    // Has to follow the stay deletes above: a reservation whose stays were cleared in this run is
    // no longer referenced and can go. With everything chosen no stay is left, so no reservation
    // is held back.
    if (c.allReservations) add(QStringLiteral("delete from Ydjlkf where ") + unreferenced);
    if (c.reservationsIn)
        add(QStringLiteral("delete from Ydjlkf where ") + within("Ydjl_djrq") + QStringLiteral(" and ") + unreferenced,
            bounds(c.reservations));
    if (c.allHandovers) add(QStringLiteral("delete from jbmxkf"));
    // The lines of jbmxkf carry no date of their own here; their period comes from kfjb. They are
    // therefore deleted while the kfjb rows still exist, and those rows follow below.
    if (c.handoversIn)
        add(QStringLiteral("delete from jbmxkf where jbmx_bh in (select kcjb_bh from kfjb where ") + within("kcjb_date")
                + u')',
            bounds(c.handovers));
    if (c.allHandovers) add(QStringLiteral("delete from kfjb"));
    if (c.handoversIn) add(QStringLiteral("delete from kfjb where ") + within("kcjb_date"), bounds(c.handovers));
    return s;
}

QList<Statement> masterDataStatements(const MasterDataChoice& c)
{
    // The database refuses a row deleted while another row names it (the map
    // of references), so a table goes after the tables that name its rows:
    // rooms and types before the plans, menus and items they name, lines
    // before their records, items before their categories. A row still named
    // by what is not cleared (a discount plan's line, a bill's room) refuses
    // the clearing with the map's message, and nothing is cleared.
    QList<Statement> s;
    auto add = [&](const char* sql, const QStringList& values = {}) { s << Statement{QString::fromUtf8(sql), values}; };
    // Rows numbered 1001 survive in the four deletes that take this value.
    const QStringList keep{QStringLiteral("1001")};
    if (c.rooms) {
        for (const char* t : {"delete from ctxxkf", "delete from zdjdspkf", "delete from ctlxkf", "delete from ctqykf"})
            add(t);
        // The rows kept here belong to the yydkf row 1001 kept by the next statement. Both must
        // use the same number, or a kept row would name a deleted one.
        add("delete from yydqykf where yydqy_yydbh<>:a1", keep);
        add("delete from yydkf where yyd_bh<>:a1", keep);
    }
    // The order of these blocks follows the rule above just as the order inside them does, so a
    // block cannot be moved without checking which tables name its rows.
    if (c.charging) {
        add("delete from jsfa");
        add("delete from qtjf");
    }
    if (c.serviceFees) add("delete from fwfy");
    if (c.staff)
        for (const char* t : {"delete from billtc", "delete from foodtc", "delete from ygxx", "delete from yglb",
                              "delete from tcfa"})
            add(t);
    if (c.catalogue) {
        for (const char* t : {"delete from Cpcf", "delete from cpxxmx", "delete from tjsp", "delete from cpfamx",
                              "delete from wl", "delete from wllx", "delete from cpzl", "delete from cpxl",
                              "delete from cpdl"})
            add(t);
        add("delete from Cpxx where cpxx_bh<>:a1", keep);
        add("delete from cpfa where Cpfa_bh<>:a1", keep);
    }
    if (c.units) {
        add("delete from dwzh");
        add("delete from jjdw");
    }
    if (c.sources) add("delete from krly");
    if (c.reasons) add("delete from fhf");
    return s;
}

namespace {

// Writes through the caller's query, so the log line belongs to the same transaction as the
// deletes: it is committed with them or not at all.
void writeMaintenanceLog(QSqlQuery& q, const MaintenanceActor& actor, const QString& text)
{
    mustExec(q,
             QStringLiteral("insert into log (log_time,log_czy,log_lx,log_czd,log_soft,log_nr,log_xtbj) "
                            "values (:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
             {dateTimeText(Clock::now()), actor.operatorCode, QStringLiteral("删除操作"), actor.station,
              QStringLiteral("前台系统"), text, QStringLiteral("N")});
}

// Shows the end as it was typed, not the following second that bounds() puts in the statement.
QString periodText(const Period& p) { return dateTimeText(p.from) + QStringLiteral("至") + dateTimeText(p.to); }

// Builds the log text from the same flags that choose the statements, so a new choice needs an
// entry here as well as in businessDataStatements. Choosing allGuests and allHandovers gives
// 营业数据维护：删除所有客人信息、所有交班记录.
QString describe(const BusinessDataChoice& c)
{
    QStringList parts;
    if (c.everything) parts << QStringLiteral("所有前台营业数据");
    if (c.allGuests) parts << QStringLiteral("所有客人信息");
    if (c.guestsIn) parts << QStringLiteral("客人信息(") + periodText(c.guests) + u')';
    if (c.oneBill) parts << QStringLiteral("账单") + c.bill.trimmed();
    if (c.billsIn) parts << QStringLiteral("已结客账(") + periodText(c.bills) + u')';
    if (c.allHousekeeping) parts << QStringLiteral("所有房务中心信息");
    if (c.housekeepingIn) parts << QStringLiteral("房务中心信息(") + periodText(c.housekeeping) + u')';
    if (c.allReservations) parts << QStringLiteral("所有客房预定信息");
    if (c.reservationsIn) parts << QStringLiteral("客房预定信息(") + periodText(c.reservations) + u')';
    if (c.allHandovers) parts << QStringLiteral("所有交班记录");
    if (c.handoversIn) parts << QStringLiteral("交班记录(") + periodText(c.handovers) + u')';
    return QStringLiteral("营业数据维护：删除") + parts.join(QStringLiteral("、"));
}

// The rooms flag has one entry naming two things because its block clears both the room tables and
// the yydkf tables.
QString describe(const MasterDataChoice& c)
{
    QStringList parts;
    if (c.catalogue) parts << QStringLiteral("商品信息");
    if (c.staff) parts << QStringLiteral("员工信息");
    if (c.units) parts << QStringLiteral("计价单位");
    if (c.charging) parts << QStringLiteral("计时设置");
    if (c.serviceFees) parts << QStringLiteral("服务费设置");
    if (c.sources) parts << QStringLiteral("客人来源");
    if (c.reasons) parts << QStringLiteral("换房理由");
    if (c.rooms) parts << QStringLiteral("客房设置、营业点设置");
    return QStringLiteral("营业数据维护：清空") + parts.join(QStringLiteral("、"));
}

// Shared by both clearings. The precheck runs first, in the same transaction as the deletes, so
// what it locks stays locked while they run. If it returns false, no statement has been executed
// and no log line written. An empty precheck is skipped.
WriteOutcome runAll(const QSqlDatabase& db, const char* what, const QList<Statement>& statements,
                    const MaintenanceActor& actor, const QString& logText, const BeforeCommit& beforeCommit,
                    const std::function<bool(QSqlQuery&)>& precheck = {})
{
    return runInOneTransaction(
        db, what,
        [&](QSqlQuery& q) {
            if (precheck && !precheck(q)) return false;
            for (const Statement& st : statements) mustExec(q, st.sql, st.values);
            writeMaintenanceLog(q, actor, logText);
            return true;
        },
        beforeCommit);
}

} // namespace

WriteOutcome clearBusinessData(const QSqlDatabase& db, const BusinessDataChoice& c, const MaintenanceActor& actor,
                               const BeforeCommit& beforeCommit)
{
    // An empty text from rightRefusal means the account may go on. Otherwise the text goes back in
    // the outcome and no transaction is started.
    if (QString right = rightRefusal(actor.account, GuardedAction::DataInitialisation); !right.isEmpty())
        return WriteOutcome{WriteOutcome::Refused, QString(), right};
    return runAll(db, "clearing business data", businessDataStatements(c), actor, describe(c), beforeCommit);
}

// The refusal text is optional and may be null. The precheck can only answer true or false, so its
// message reaches the caller through this pointer alone, while a missing right is reported both
// here and in the outcome.
WriteOutcome clearMasterData(const QSqlDatabase& db, const MasterDataChoice& c, const MaintenanceActor& actor,
                             const BeforeCommit& beforeCommit, QString* refusal)
{
    if (QString right = rightRefusal(actor.account, GuardedAction::DataInitialisation); !right.isEmpty()) {
        if (refusal) *refusal = right;
        return WriteOutcome{WriteOutcome::Refused, QString(), right};
    }
    const auto precheck = [&](QSqlQuery& q) {
        // The other choices do not ask about open stays: clearing only the reasons, for example,
        // goes ahead with guests in house.
        if (!c.rooms && !c.catalogue && !c.charging) return true;
        // the rooms, items and plans of a stay still open are what it bills by
        mustOpen(q, QStringLiteral("select 1 from kfdjxx where ") + hotel::openStayCondition(QStringLiteral(":a1"))
                        + QStringLiteral(" limit 1 for update"),
                 {hotel::kStayOpen});
        // One open stay is enough to refuse, hence the limit of 1.
        if (!q.next()) return true;
        if (refusal) *refusal = QStringLiteral("还有在住的客人，不能清空客房、商品或计费设置！");
        return false;
    };
    return runAll(db, "clearing master data", masterDataStatements(c), actor, describe(c), beforeCommit, precheck);
}

} // namespace lume::desk::settings

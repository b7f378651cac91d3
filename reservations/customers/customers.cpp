// The customer register of the reservations program.
#include "reservations/customers/customers.h"

#include <QSqlQuery>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/numbering/numbers.h"

namespace lume::reservations {

ResultRows searchCustomers(const RunValues& run, const CustomerSearch& s)
{
    QString sql = s.blacklist ? QStringLiteral("select cust_bh,cust_xm,cust_xb,cust_zj,cust_zjbh,cust_dwmc,cust_lxdh,cust_dz,"
                                               "cust_lx,cust_djnow from cust where cust_hmd='Y' ")
                              : QStringLiteral("select * from cust where (cust_hmd<>'Y' or cust_hmd is null) ");
    sql += QStringLiteral("and cust_djnow between cast(:a1 as timestamp) and cast(:a2 as timestamp) ");
    QStringList values = {dateTimeText(s.from), dateTimeText(s.to)};
    if (s.sex == u"男" || s.sex == u"女") {
        values << s.sex;
        sql += QStringLiteral("and cust_xb=:a3 ");
    }
    const QString t = s.text.trimmed();
    if (!t.isEmpty()) {
        const int n = int(values.size());
        sql += QStringLiteral("and (cust_xm like :a%1 or cust_zjbh like :a%2 or cust_dwmc like :a%3 or cust_lxdh like :a%4 "
                              "or cust_dz like :a%5) ")
                   .arg(n + 1).arg(n + 2).arg(n + 3).arg(n + 4).arg(n + 5);
        for (int i = 0; i < 5; ++i) values << u'%' + t + u'%';
    }
    sql += QStringLiteral("order by cust_djnow desc, cust_bh");
    return readRows(run.db, sql, values);
}

bool phoneTaken(const RunValues& run, const QString& phone, const QString& ownNumber)
{
    try {
        return !readRows(run.db, QStringLiteral("select cust_bh from cust where cust_lxdh=:a1 and cust_bh<>:a2 limit 1"),
                         {phone.trimmed(), ownNumber})
                    .isEmpty();
    } catch (const DbError&) {
        return true;
    }
}

CustomerOutcome saveCustomer(const RunValues& run, const CustomerFields& f)
{
    CustomerOutcome out;
    const QString phone = f.phone.trimmed();
    const QString name = f.name.trimmed();
    if (phone.isEmpty()) return {false, QStringLiteral("请输入联系电话"), CustomerOutcome::Phone};
    if (phoneTaken(run, phone, f.number))
        return {false, QStringLiteral("联系电话已存在,请更换其它联系电话"), CustomerOutcome::Phone};
    if (name.isEmpty()) return {false, QStringLiteral("请输入客户姓名"), CustomerOutcome::Name};
    const bool adding = f.number.isEmpty();
    const WriteOutcome w = runInOneTransaction(run.db, adding ? "adding a customer" : "changing a customer", [&](QSqlQuery& q) {
        if (adding) {
            mustExec(q,
                     QStringLiteral("insert into cust (cust_khbh,cust_bh,cust_xm,cust_xb,cust_zj,cust_zjbh,cust_dwmc,cust_lxdh,"
                                    "cust_dz,cust_zp,cust_lx,cust_user,cust_djnow,cust_hmd,cust_bz) values "
                                    "('',:a1,:a2,:a3,'','',:a4,:a5,'',null,'Y',:a6,:a7,'N',:a8)"),
                     {NewId(run.db), name, f.sex, f.company.trimmed(), phone, run.operatorCode, dateTimeText(Clock::now()),
                      f.remark.trimmed()});
            return true;
        }
        mustExec(q,
                 QStringLiteral("update cust set cust_xm=:a1,cust_lxdh=:a2,cust_xb=:a3,cust_dwmc=:a4,cust_bz=:a5 where cust_bh=:a6"),
                 {name, phone, f.sex, f.company.trimmed(), f.remark.trimmed(), f.number});
        return q.numRowsAffected() == 1;
    });
    if (w.ok()) return {true, {}, CustomerOutcome::None};
    if (w.result == WriteOutcome::Refused) return {false, QStringLiteral("此宾客信息已被删除，请刷新后再操作"), CustomerOutcome::None};
    return {false, adding ? QStringLiteral("增加客户信息失败！") : QStringLiteral("修改客户信息失败！"), CustomerOutcome::None};
}

CustomerOutcome deleteCustomer(const RunValues& run, const QString& number, const BeforeCommit& beforeCommit)
{
    if (!run.granted(BookingRight::DeleteCustomer)) return {false, kNoRight, CustomerOutcome::None};
    QString refusal;
    const WriteOutcome w = runInOneTransaction(
        run.db, "deleting a customer",
        [&](QSqlQuery& q) {
            mustOpen(q, QStringLiteral("select cust_xm,cust_lxdh,cust_khbh from cust where cust_bh=:a1 for update"), {number});
            if (!q.next()) {
                refusal = QStringLiteral("此宾客信息已被删除，请刷新后再操作");
                return false;
            }
            const QString name = q.value(0).toString();
            const QString phone = q.value(1).toString();
            const QString registration = q.value(2).toString().trimmed();
            // A guest of a stay carries the registration's key; a booking names the customer.
            mustOpen(q,
                     QStringLiteral("select 1 where exists (select 1 from Ydjlkf where Ydjl_khbh=:a1) "
                                    "or (cast(:a2 as varchar) <> '' and exists (select 1 from kfdjxx where Ktdjxx_detailbh=:a3))"),
                     {number, registration, registration});
            if (q.next()) {
                refusal = kCustomerInUse;
                return false;
            }
            mustExec(q, QStringLiteral("delete from cust where cust_bh=:a1"), {number});
            WriteLog(q, run.operatorCode, QStringLiteral("删除客户"), run.siteCode, QStringLiteral("预订管理系统"),
                     QStringLiteral("删除宾客信息:") + name + u' ' + phone, QStringLiteral("1"));
            return true;
        },
        beforeCommit);
    if (w.ok()) return {true, {}, CustomerOutcome::None};
    if (w.result == WriteOutcome::Refused) return {false, refusal, CustomerOutcome::None};
    return {false, QStringLiteral("删除宾客信息失败！"), CustomerOutcome::None};
}

bool setBlacklisted(const RunValues& run, const QString& number, bool on)
{
    QSqlQuery q = newQuery(run.db);
    return ExecWithParams(q, QStringLiteral("update cust set cust_hmd=:a1 where cust_bh=:a2"),
                          {on ? QStringLiteral("Y") : QStringLiteral("N"), number});
}

QByteArray customerPhoto(const RunValues& run, const QString& number)
{
    QSqlQuery q = newQuery(run.db);
    if (!OpenWithParams(q, QStringLiteral("select cust_zp from cust where cust_bh=:a1"), {number}) || !q.next()) return {};
    return q.value(0).toByteArray();
}

} // namespace lume::reservations

// The customer register of the reservations program.
#include "reservations/customers/customers.h"

#include <QSqlQuery>

#include "foundation/base/clock.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/routines.h"
#include "hotel/customers/customers.h"
#include "hotel/numbering/numbers.h"

namespace lume::reservations {

// Checks and writes customers in cust, turning every result into a CustomerOutcome that carries
// the message to show and, for faulty input, the field to return to. The writes run in
// transactions, where a callback returning false means the customer's row was not there, which
// callers see as kCustomerGone, while a database error becomes a failure text. phoneTaken()
// answers a plain yes or no and so has to count an error as yes; saveCustomer() runs the same
// query itself in order to report the error as such.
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

// The first problem found is the one reported, in this order: phone empty, a text unfit for its
// column, phone in use, name empty. A form with a used phone and no name is therefore told about
// the phone first.
CustomerOutcome saveCustomer(const RunValues& run, const CustomerFields& f)
{
    CustomerOutcome out;
    // Checks and writes both use the trimmed text, so a phone of one space counts as empty and
    // surrounding spaces are never stored.
    const QString phone = f.phone.trimmed();
    const QString name = f.name.trimmed();
    if (phone.isEmpty()) return {false, QStringLiteral("请输入联系电话"), CustomerOutcome::Phone};
    // held to the columns of cust before any lookup: a NUL would fail the lookup as a duplicate
    const TypedTextProblem typed = checkTypedTexts({{QStringLiteral("联系电话"), phone, 30, QStringLiteral("Phone")},
                                                    {QStringLiteral("客户姓名"), name, 50, QStringLiteral("Name"),
                                                     TypedCharset::PersonName},
                                                    {QStringLiteral("单位名称"), f.company.trimmed(), 100,
                                                     QStringLiteral("Company")},
                                                    {QStringLiteral("备注信息"), f.remark.trimmed(), 255,
                                                     QStringLiteral("Remark")}});
    if (!typed.ok()) {
        // Translates the tag given in the list above back into the enum. Remark is the
        // fallthrough, so a fifth text would need an arm of its own or its errors would point at
        // the remark.
        const CustomerOutcome::Field field = typed.field == u"Phone"     ? CustomerOutcome::Phone
                                             : typed.field == u"Name"    ? CustomerOutcome::Name
                                             : typed.field == u"Company" ? CustomerOutcome::Company
                                                                         : CustomerOutcome::Remark;
        return {false, typed.message, field};
    }
    // The missing number alone decides between insert and update, and with it the wording of a
    // failure.
    const bool adding = f.number.isEmpty();
    const QString failed = adding ? QStringLiteral("增加客户信息失败！") : QStringLiteral("修改客户信息失败！");
    try {
        // a phone that cannot be looked up is not taken: the failure is told as what it is
        if (!readRows(run.db, QStringLiteral("select cust_bh from cust where cust_lxdh=:a1 and cust_bh<>:a2 limit 1"),
                      {phone, f.number})
                 .isEmpty())
            return {false, QStringLiteral("联系电话已存在,请更换其它联系电话"), CustomerOutcome::Phone};
    } catch (const DbError& e) {
        // No field is at fault when the database fails, so the focus is None.
        return {false, failureMessage(e, failed), CustomerOutcome::None};
    }
    if (name.isEmpty()) return {false, QStringLiteral("请输入客户姓名"), CustomerOutcome::Name};
    const WriteOutcome w = runInOneTransaction(run.db, adding ? "adding a customer" : "changing a customer", [&](QSqlQuery& q) {
        if (adding) {
            // The values are bound by position and must follow the placeholders, not the order of
            // CustomerFields: the phone is fifth, for cust_lxdh, after the company in fourth
            // place.
            mustExec(q,
                     QStringLiteral("insert into cust (cust_khbh,cust_bh,cust_xm,cust_xb,cust_zj,cust_zjbh,cust_dwmc,cust_lxdh,"
                                    "cust_dz,cust_zp,cust_lx,cust_user,cust_djnow,cust_hmd,cust_bz) values "
                                    "('',:a1,:a2,:a3,'','',:a4,:a5,'',null,'Y',:a6,:a7,'N',:a8)"),
                     {NewId(run.db), name, f.sex, f.company.trimmed(), phone, run.operatorCode, dateTimeText(Clock::now()),
                      f.remark.trimmed()});
            return true;
        }
        // Leaves cust_user and cust_djnow alone, so a changed customer keeps the operator and time
        // of the insert.
        mustExec(q,
                 QStringLiteral("update cust set cust_xm=:a1,cust_lxdh=:a2,cust_xb=:a3,cust_dwmc=:a4,cust_bz=:a5 where cust_bh=:a6"),
                 {name, phone, f.sex, f.company.trimmed(), f.remark.trimmed(), f.number});
        // No affected row means the customer was deleted since the form was opened. Returning
        // false makes the outcome Refused, which is reported below as kCustomerGone rather than as
        // a failure.
        return q.numRowsAffected() == 1;
    });
    if (w.ok()) return {true, {}, CustomerOutcome::None};
    if (w.result == WriteOutcome::Refused) return {false, kCustomerGone, CustomerOutcome::None};
    return {false, shownFailure(w.error, failed), CustomerOutcome::None};
}

CustomerOutcome deleteCustomer(const RunValues& run, const QString& number, const BeforeCommit& beforeCommit)
{
    using hotel::customers::DeletionOutcome;
    using hotel::customers::Reference;
    // The right is tested before the database is touched, so an operator without it learns nothing
    // about whether the customer exists.
    if (!run.granted(BookingRight::DeleteCustomer)) return {false, kNoRight, CustomerOutcome::None};
    // A registration or a booking naming the customer blocks the deletion. The callback receives
    // the deleted customer's name and phone, which the log text needs because the row can no
    // longer be read afterwards.
    const DeletionOutcome d = hotel::customers::deleteCustomer(
        run.db, number, Reference::Registration | Reference::Booking,
        [&](QSqlQuery& q, const hotel::customers::DeletedCustomer& c) {
            WriteLog(q, run.operatorCode, QStringLiteral("删除客户"), run.siteCode, QStringLiteral("预订管理系统"),
                     QStringLiteral("删除宾客信息:") + c.name + u' ' + c.phone, QStringLiteral("1"));
        },
        beforeCommit);
    switch (d.result) {
    case DeletionOutcome::Deleted: return {true, {}, CustomerOutcome::None};
    case DeletionOutcome::StillReferred: return {false, kCustomerInUse, CustomerOutcome::None};
    case DeletionOutcome::Gone: return {false, kCustomerGone, CustomerOutcome::None};
    // Failed leaves the switch for the common return below; with no default label, a compiler can
    // warn about a result added later.
    case DeletionOutcome::Failed: break;
    }
    return {false, shownFailure(d.error, QStringLiteral("删除宾客信息失败！")), CustomerOutcome::None};
}

// The inner call works on run.db, the connection the transaction was opened on, so its statement
// belongs to that transaction although the query object goes unused. Its false result is told as
// kCustomerGone.
CustomerOutcome setBlacklisted(const RunValues& run, const QString& number, bool on)
{
    const WriteOutcome w = runInOneTransaction(run.db, "blacklisting a customer", [&](QSqlQuery&) {
        return hotel::customers::setBlacklisted(run.db, number, on);
    });
    if (w.ok()) return {true, {}, CustomerOutcome::None};
    if (w.result == WriteOutcome::Refused) return {false, kCustomerGone, CustomerOutcome::None};
    return {false, shownFailure(w.error, kChangeFailed), CustomerOutcome::None};
}

} // namespace lume::reservations

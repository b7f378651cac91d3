// The register of guests and customers.
#include "hotel/customers/customers.h"

#include "foundation/db/datacontrol.h"
#include "hotel/edits/references.h"
#include "hotel/stays/openstays.h"

namespace lume::hotel::customers {

// Each optional condition adds its value and its placeholder together, so a placeholder's number
// is its value's position in `values`. With everyone listed, sex 男 and text 王, the sex is :a3 and
// the text :a4 to :a8; with a blacklist choice they move to :a4 and :a5 to :a9.
ResultRows findCustomers(const QSqlDatabase& db, const CustomerFilter& f)
{
    QStringList values = {f.range.fromText(), f.range.untilText()};
    QString sql = QStringLiteral("select cust_khbh,cust_bh,cust_xm,cust_xb,cust_zj,cust_zjbh,cust_dwmc,cust_lxdh,cust_dz,"
                                 "cust_lx,cust_user,cust_djnow,cust_hmd,cust_main,cust_bz from cust "
                                 "where cust_djnow>=:a1 and cust_djnow<:a2");
    // The number :a3 can be written out here because only the two dates stand before it; a
    // condition added earlier would shift it.
    if (f.listed != Listed::Everyone) {
        values << QStringLiteral("Y");
        // a guest without a flag is not on the blacklist
        sql += f.listed == Listed::OnBlacklist ? QStringLiteral(" and cust_hmd=:a3")
                                               : QStringLiteral(" and coalesce(cust_hmd,'')<>:a3");
    }
    if (f.sex == u"男" || f.sex == u"女") {
        values << f.sex;
        sql += QStringLiteral(" and cust_xb=:a%1").arg(values.size());
    }
    const QString text = f.text.trimmed();
    if (!text.isEmpty()) {
        QStringList marks;
        // One pattern is bound five times, since each column's comparison has its own placeholder.
        for (int i = 0; i < 5; ++i) {
            values << u'%' + text + u'%';
            marks << QStringLiteral(":a%1").arg(values.size());
        }
        // the register was searched without regard to case
        sql += QStringLiteral(" and (cust_xm ilike %1 or cust_zjbh ilike %2 or cust_dwmc ilike %3 or cust_lxdh ilike %4 "
                              "or cust_dz ilike %5)")
                   .arg(marks[0], marks[1], marks[2], marks[3], marks[4]);
    }
    // The number settles ties, so guests registered at the same moment keep one order from read to
    // read.
    sql += QStringLiteral(" order by cust_djnow desc,cust_bh");
    return readRows(db, sql, values);
}

QByteArray customerPhoto(const QSqlDatabase& db, const QString& number)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select cust_zp from cust where cust_bh=:a1"), {number});
    // A row that is gone and a NULL column both give the empty array.
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

bool setBlacklisted(const QSqlDatabase& db, const QString& number, bool on)
{
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("update cust set cust_hmd=:a1 where cust_bh=:a2"),
             {on ? QStringLiteral("Y") : QStringLiteral("N"), number});
    // PostgreSQL counts the matched row even when the flag already had this value, so false means
    // only that no row has the number.
    return q.numRowsAffected() > 0;
}

namespace {

// Whether one of `counted` still names the guest.
bool stillReferred(QSqlQuery& q, const QString& number, const QString& registration, References counted)
{
    // a guest of a stay carries its registration's number; one entered
    // elsewhere has none, and an empty number ties it to nothing
    if (counted.testFlag(Reference::Registration) && !registration.isEmpty()) {
        mustOpen(q, QStringLiteral("select 1 from kfdjxx where Ktdjxx_detailbh=:a1 limit 1"), {registration});
        if (q.next()) return true;
    }
    // When Registration is counted too, this is reached only after no stay at all was found.
    if (counted.testFlag(Reference::OpenStay) && !registration.isEmpty()) {
        mustOpen(q,
                 QStringLiteral("select 1 from kfdjxx where Ktdjxx_detailbh=:a1 and ") + openStayCondition(QStringLiteral(":a2"))
                     + QStringLiteral(" limit 1"),
                 {registration, kStayOpen});
        if (q.next()) return true;
    }
    // A booking names the guest by number, so it is checked even without a registration.
    if (counted.testFlag(Reference::Booking)) {
        mustOpen(q, QStringLiteral("select 1 from Ydjlkf where Ydjl_khbh=:a1 limit 1"), {number});
        if (q.next()) return true;
    }
    return false;
}

} // namespace

DeletionOutcome deleteCustomer(const QSqlDatabase& db, const QString& number, References counted,
                               const AlongWithDeletion& along, const BeforeCommit& beforeCommit)
{
    DeletionOutcome out;
    const WriteOutcome w = runInOneTransaction(
        db, "deleting a guest",
        [&](QSqlQuery& q) {
            mustOpen(q, QStringLiteral("select cust_khbh,cust_xm,cust_lxdh from cust where cust_bh=:a1 for update"), {number});
            if (!q.next()) {
                out.result = DeletionOutcome::Gone;
                return false;
            }
            // Copied now: the checks below run on the same query and replace this row, and after
            // the delete there is nothing left to read.
            const QString registration = q.value(0).toString().trimmed();
            const DeletedCustomer gone{number, q.value(1).toString(), q.value(2).toString()};
            // the stays of its registration, then every row the map says names a guest
            if (stillReferred(q, number, registration, counted)
                || !edits::stillNamed(q, QStringLiteral("cust"), QStringLiteral("cust_bh"), number).isEmpty()) {
                out.result = DeletionOutcome::StillReferred;
                return false;
            }
            mustExec(q, QStringLiteral("delete from cust where cust_bh=:a1"), {number});
            // Empty by default, and calling an empty std::function would throw.
            if (along) along(q, gone);
            out.result = DeletionOutcome::Deleted;
            return true;
        },
        beforeCommit);
    // `out` may already say Deleted, set before the commit, so a failure must replace it.
    if (w.result == WriteOutcome::Failed) return {DeletionOutcome::Failed, w.error};
    return out;
}

// The share lock lets several bookings name one guest at once, yet makes deleteCustomer's `for
// update` wait; it lasts until the caller's transaction ends.
bool lockForNaming(QSqlQuery& q, const QString& number)
{
    mustOpen(q, QStringLiteral("select cust_bh from cust where cust_bh=:a1 for share"), {number});
    return q.next();
}

} // namespace lume::hotel::customers

// The register of guests.
#include "desk/queries/guestrecords.h"

#include <QSqlQuery>

#include "foundation/db/onetransaction.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::queries {

ResultRows guestRecords(const QSqlDatabase& db, const GuestFilter& f)
{
    QStringList values = {QStringLiteral("Y"), f.range.fromText(), f.range.untilText()};
    // a guest without a flag is not on the blacklist
    QString sql = QStringLiteral("select cust_bh,cust_xm,cust_xb,cust_zj,cust_zjbh,cust_dwmc,cust_lxdh,cust_dz,cust_lx,"
                                 "cust_djnow from cust where ")
                  + (f.blacklist ? QStringLiteral("cust_hmd=:a1") : QStringLiteral("coalesce(cust_hmd,'')<>:a1"))
                  + QStringLiteral(" and cust_djnow>=:a2 and cust_djnow<:a3");
    if (!f.sex.isEmpty()) {
        values << f.sex;
        sql += QStringLiteral(" and cust_xb=:a4");
    }
    if (!f.text.trimmed().isEmpty()) {
        QStringList marks;
        for (int i = 0; i < 5; ++i) {
            values << u'%' + f.text.trimmed() + u'%';
            marks << QStringLiteral(":a%1").arg(values.size());
        }
        sql += QStringLiteral(" and (cust_xm ilike %1 or cust_zjbh ilike %2 or cust_dwmc ilike %3 or cust_lxdh ilike %4 "
                              "or cust_dz ilike %5)")
                   .arg(marks[0], marks[1], marks[2], marks[3], marks[4]);
    }
    sql += QStringLiteral(" order by cust_djnow desc,cust_bh");
    return readRows(db, sql, values);
}

QByteArray guestPhoto(const QSqlDatabase& db, const QString& key)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select cust_zp from cust where cust_bh=:a1"), {key});
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

bool setBlacklisted(const QSqlDatabase& db, const QString& key, bool on)
{
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("update cust set cust_hmd=:a1 where cust_bh=:a2"),
             {on ? QStringLiteral("Y") : QStringLiteral("N"), key});
    return q.numRowsAffected() > 0;
}

GuestDeletion deleteGuest(const QSqlDatabase& db, const QString& key, const BeforeCommit& beforeCommit)
{
    GuestDeletion out = GuestDeletion::Gone;
    const WriteOutcome w = runInOneTransaction(db, "guest deletion", [&](QSqlQuery& q) {
        mustOpen(q, QStringLiteral("select cust_khbh from cust where cust_bh=:a1 for update"), {key});
        if (!q.next()) {
            out = GuestDeletion::Gone;
            return false;
        }
        const QString registration = q.value(0).toString();
        mustOpen(q, QStringLiteral("select 1 from kfdjxx where Ktdjxx_detailbh=:a1 limit 1"), {registration});
        if (q.next()) {
            out = GuestDeletion::StillRegistered;
            return false;
        }
        mustExec(q, QStringLiteral("delete from cust where cust_bh=:a1"), {key});
        out = GuestDeletion::Deleted;
        return true;
    }, beforeCommit);
    if (w.result == WriteOutcome::Failed) throw DbError(w.error);
    return out;
}

} // namespace lume::desk::queries

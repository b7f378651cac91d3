// The member top-up's three writes and the payment line of member money.
#include "hotel/members/topups.h"

#include <QStringList>

#include "foundation/db/datacontrol.h"
#include "hotel/numbering/numbers.h"

namespace lume::hotel::members {

// Writes a member top-up as rows tied together by one id. Unless the chain is on, recordTopUp
// changes the balance first; it then inserts the hycz record, passes the record's id to
// writeMemberPaymentLine as the bill number, and hands it to the upload queue last. Neither
// function begins or commits a transaction, so after a DbError half way the earlier writes are
// undone only by the caller's rollback.
void writeMemberPaymentLine(QSqlQuery& q, const QSqlDatabase& db, const MemberPaymentLine& l)
{
    static const QStringList paymentTables = {QStringLiteral("zdfkmx"), QStringLiteral("zdfkmxkf"),
                                              QStringLiteral("zdfkmxxy")};
    // The table name is joined into the SQL text, where a bound parameter cannot stand, so only
    // these three exact names may get past this check.
    if (!paymentTables.contains(l.paymentTable))
        throw DbError(QStringLiteral("no payment table for the business line: ") + l.paymentTable);
    mustExec(q,
             QStringLiteral("insert into ") + l.paymentTable
                 + QStringLiteral("(zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,zdfkmx_fksm,"
                                  "zdfkmx_fksj,zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,zdfkmx_lx) "
                                  "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13)"),
             {NewId(db), l.recordId, l.method, l.paid.toString(), l.member, QStringLiteral(" "), l.kind,
              l.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), l.operatorCode, QStringLiteral(" "), l.method,
              l.memberName, l.kind});
}

QString recordTopUp(const QSqlDatabase& db, const TopUp& t)
{
    const QString at = t.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString id = NewId(db) + t.chain.settings.keySuffix();
    QSqlQuery q = newQuery(db);
    if (!t.chain.on()) {
        // The member first: its row lock comes before the counters' and a member
        // deleted meanwhile writes nothing. A negative top-up never takes the
        // balance below zero.
        mustExec(q, QStringLiteral("update hy set hy_kye=coalesce(hy_kye,0)+cast(:a1 as numeric),"
                                   "hy_ljcz=coalesce(hy_ljcz,0)+cast(:a2 as numeric) where hy_bh=:a3 and "
                                   "coalesce(hy_kye,0)+cast(:a1 as numeric)>=0"),
                 {t.credited.toString(), t.paid.toString(), t.member});
        // With 50 on the card, a credit of -80 would give -30: no row matches, and the throw comes
        // before any record is inserted. A null balance counts as 0.
        if (q.numRowsAffected() != 1)
            throw DbError(QStringLiteral("member to top up is gone or its balance too low: ") + t.member);
    }
    // A top-up of 500 paid and 600 credited stores 600 in hycz_czje, 500 in hycz_ssje and the
    // difference, 100, in hycz_yhje.
    mustExec(q,
             QStringLiteral("insert into hycz(hycz_id,hycz_bh,hycz_xm,hycz_jb,hycz_jbbh,hycz_date,hycz_czje,hycz_ssje,"
                            "hycz_yhje,hycz_name,hycz_fkfs)"
                            "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11)"),
             {id, t.member, t.memberName, t.level, t.levelCode, at, t.credited.toString(), t.paid.toString(),
              (t.credited - t.paid).toString(), t.operatorCode, t.method});
    writeMemberPaymentLine(q, db,
                           MemberPaymentLine{t.paymentTable, id, t.method, t.paid, t.member, t.memberName, kTopUpKind,
                                             t.operatorCode, t.at});
    chain::queueUpload(q, t.chain, id, t.operatorCode, chain::UploadKind::TopUp, t.at);
    return id;
}

} // namespace lume::hotel::members

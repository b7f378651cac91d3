// The debt-bill list's queries.
#include "desk/accounts/debtlist.h"

#include <QSqlQuery>
#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::accounts {

// Builds one query from four fixed conditions and at most one more for the search mode. The text
// added to the condition and the value added to the parameters must stay paired, since :a5 exists
// only when a mode adds it.
QList<DebtBillRow> searchDebtBills(const QSqlDatabase& db, const DebtSearch& s)
{
    QString condition;
    // The order is that of :a1 to :a4: both ends of the departure time, the bill type and
    // zdjl_yjzd.
    QStringList params{dateTimeText(s.from), dateTimeText(s.to), QStringLiteral("gz"), QStringLiteral("0")};
    const QString text = s.text.trimmed();
    {
        switch (s.mode) {
        case DebtSearchMode::BillNumber:
            condition = QStringLiteral("and zdjl_zdh like :a5 ");
            // The text may stand anywhere in the number: "12" becomes "%12%" and finds "A123". A
            // blank text becomes "%%", which matches every number that is not null.
            params << u'%' + text + u'%';
            break;
        case DebtSearchMode::Customer:
            condition = QStringLiteral("and zdjl_hybh=:a5 ");
            // Unlike the other two modes this compares the whole code, so part of a code finds
            // nothing.
            params << text;
            break;
        case DebtSearchMode::Remark:
            condition = QStringLiteral("and zdjl_jzbz like :a5 ");
            params << u'%' + text + u'%';
            break;
        case DebtSearchMode::None:
            break;
        }
    }
    QSqlQuery q = newQuery(db);
    // Repayments are summed per bill before the join, so a bill repaid twice still gives one row:
    // 30 and 20 paid with 5 waived give hkje 55. The left join keeps bills without repayments. A
    // bill repaid in full drops out, because repayDebts changes its type from "gz" to "yjz".
    mustOpen(q,
             QStringLiteral("select zdjl_zdh,zdjl_hybh,zdjl_hyxm,zdjl_xfje,zdjl_ssje,zdjl_Allyhje,zdjl_qkje,hkje,"
                            "zdjl_czy,zdjl_ldsj,zdjl_jzbz from zdjlkf left join (select Gzdhkmx_gzdh,"
                            "sum(Gzdhkmx_hkje+Gzdhkmx_yhdhk) as hkje from Gzdhkmxkf group by Gzdhkmx_gzdh) tmp "
                            "on zdjl_zdh=Gzdhkmx_gzdh where zdjl_ldsj>=:a1 and zdjl_ldsj<=:a2 and zdjl_zdlx_E=:a3 "
                            "and zdjl_yjzd=:a4 ")
                 + condition + QStringLiteral("order by zdjl_ldrq desc,zdjl_zdh desc"),
             params);
    QList<DebtBillRow> rows;
    while (q.next()) {
        DebtBillRow r;
        r.number = q.value(0).toString();
        r.customerCode = q.value(1).toString();
        r.customerName = q.value(2).toString();
        r.consumption = Money::fromVariant(q.value(3));
        r.due = Money::fromVariant(q.value(4));
        r.discounts = Money::fromVariant(q.value(5));
        r.owed = Money::fromVariant(q.value(6));
        // Null means the left join found no repayment for the bill; keeping it as empty text sets
        // it apart from an amount of zero.
        r.repaid = q.isNull(7) ? QString() : Money::fromVariant(q.value(7)).toString();
        r.cashier = q.value(8).toString();
        r.departedAt = q.value(9).toDateTime();
        r.remark = q.value(10).toString();
        rows << r;
    }
    return rows;
}

QList<SettledLine> settledLinesOf(const QSqlDatabase& db, const QString& billNumber)
{
    QSqlQuery q = newQuery(db);
    // The inner join leaves out a line whose Xfxx_ctbh has no row in ctxxkf. An unknown bill
    // number gives an empty list.
    mustOpen(q,
             QStringLiteral("select Ctxx_mc,Xfxx_xmmc,Xfxx_dw,Xfxx_xmdj,Xfxx_dzbl,Xfxx_xfsl,Xfxx_xfje,Xfxx_xmlxmc "
                            "from Xfxxedkf,ctxxkf where Xfxx_ctbh=Ctxx_bh and Xfxx_jzdh=:a1 order by Xfxx_xh"),
             {billNumber});
    QList<SettledLine> lines;
    // Filled by position, so the select's columns must keep the order of SettledLine's fields.
    while (q.next())
        lines << SettledLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             Money::fromVariant(q.value(3)), q.value(4).toString(), q.value(5).toString(),
                             Money::fromVariant(q.value(6)), q.value(7).toString()};
    return lines;
}

} // namespace lume::desk::accounts

// The payment queries.
#include "desk/queries/paymentqueries.h"

#include "desk/queries/pivot.h"

namespace lume::desk::queries {

QStringList paymentKindItems()
{
    return {QStringLiteral("所有收款信息"), QStringLiteral("开房收取押金"), QStringLiteral("续住收取押金"),
            QStringLiteral("退回宾客押金"), QStringLiteral("结账收取款项")};
}

QStringList storedKindsOf(int item)
{
    // A deposit line does not tell a check-in from an extension: both items
    // select every deposit taken.
    switch (item) {
    case 1:
    case 2: return {QStringLiteral("收取押金")};
    case 3: return {QStringLiteral("退还押金")};
    case 4: return {QStringLiteral("结账收款")};
    default: return {};
    }
}

HeldRows heldPaymentLines(const QSqlDatabase& db, const PaymentLineFilter& f)
{
    // only what the list shows: a year's lines carry every column otherwise
    QString sql = QStringLiteral("select ") + kPaymentLineFields
                  + QStringLiteral(" from zdfkmxkf where zdfkmx_fksj>=:a1 and zdfkmx_fksj<:a2");
    QStringList values = {f.range.fromText(), f.range.untilText()};
    auto next = [&values] { return QStringLiteral(":a%1").arg(values.size() + 1); };
    const QStringList kinds = storedKindsOf(f.kindItem);
    if (!kinds.isEmpty()) {
        QStringList marks;
        for (const QString& k : kinds) {
            marks << next();
            values << k;
        }
        sql += QStringLiteral(" and zdfkmx_lx in (") + marks.join(u',') + u')';
    }
    if (!f.operatorCode.trimmed().isEmpty()) {
        sql += QStringLiteral(" and zdfkmx_czy=") + next();
        values << f.operatorCode.trimmed();
    }
    if (!f.guestOrRoom.trimmed().isEmpty()) {
        const QString like = u'%' + f.guestOrRoom.trimmed() + u'%';
        const QString a = next();
        values << like;
        const QString b = next();
        values << like;
        sql += QStringLiteral(" and (zdfkmx_bkmx ilike %1 or zdfkmx_fjh ilike %2)").arg(a, b);
    }
    sql += QStringLiteral(" order by zdfkmx_fksj desc");
    return HeldRows(db, sql, values);
}

ResultRows paymentLines(const QSqlDatabase& db, const PaymentLineFilter& f) { return heldPaymentLines(db, f).all(); }

namespace {

ResultRows totals(const QSqlDatabase& db, const DayRange& range, const QString& first, const QString& second)
{
    return readRows(db,
                    QStringLiteral("select zdfkmx_fkfs,zdfkmx_lx,count(*) as sl,sum(zdfkmx_fkje) as je,"
                                   "sum(sum(zdfkmx_fkje)) over (partition by %1) as sumje "
                                   "from zdfkmxkf where zdfkmx_fksj>=:a1 and zdfkmx_fksj<:a2 "
                                   "group by zdfkmx_fkfs,zdfkmx_lx order by %1,%2")
                        .arg(first, second),
                    {range.fromText(), range.untilText()});
}

QStringList firstColumn(const ResultRows& rows)
{
    QStringList out;
    for (const QVariantList& r : rows.rows) out << r.value(0).toString();
    return out;
}

} // namespace

ResultRows paymentMethodTotals(const QSqlDatabase& db, const DayRange& range)
{
    return totals(db, range, QStringLiteral("zdfkmx_fkfs"), QStringLiteral("zdfkmx_lx"));
}

ResultRows paymentKindTotals(const QSqlDatabase& db, const DayRange& range)
{
    return totals(db, range, QStringLiteral("zdfkmx_lx"), QStringLiteral("zdfkmx_fkfs"));
}

QStringList settledCategories(const QSqlDatabase& db)
{
    return firstColumn(readRows(db, QStringLiteral("select distinct Xfxx_xmlxmc from xfxxedkf where Xfxx_xmlxmc is not null "
                                                   "order by Xfxx_xmlxmc")));
}

QStringList openCategories(const QSqlDatabase& db)
{
    return firstColumn(readRows(db, QStringLiteral("select distinct Xfxx_xmlxmc from xfxxkf where Xfxx_xmlxmc is not null "
                                                   "order by Xfxx_xmlxmc")));
}

HeldRows heldDepartedBills(const QSqlDatabase& db, const DayRange& range, const QStringList& categories)
{
    // One statement with the pivot in the server: the join keeps only bills
    // with settled lines, and grouping by the bill's key lets its columns stand.
    QStringList values = {range.fromText(), range.untilText()};
    const QString columns = categorySumColumns(QStringLiteral("x.Xfxx_xfje"), QStringLiteral("x.Xfxx_xmlxmc"), categories, values);
    return HeldRows(db,
                    QStringLiteral("select b.zdjl_zdh,b.zdjl_ctbh,b.zdjl_jdsj,b.zdjl_ldsj,b.zdjl_xfje,b.zdjl_yhje,b.zdjl_ssje")
                        + columns
                        + QStringLiteral(" from zdjlkf b join xfxxedkf x on x.Xfxx_jzdh=b.zdjl_zdh "
                                         "where b.zdjl_ldsj>=:a1 and b.zdjl_ldsj<:a2 "
                                         "group by b.zdjl_zdh order by b.zdjl_ldsj,b.zdjl_zdh"),
                    values);
}

HeldRows heldStayingGuests(const QSqlDatabase& db, const DayRange& range, const QStringList& categories)
{
    QStringList values = {range.fromText(), range.untilText()};
    const QString columns = categorySumColumns(QStringLiteral("x.Xfxx_xfje"), QStringLiteral("x.Xfxx_xmlxmc"), categories, values);
    return HeldRows(db,
                    QStringLiteral("select s.ktdjxx_xh,s.ktdjxx_ctbh,s.Ktdjxx_xfzt,s.Ktdjxx_xfje,s.Ktdjxx_yfk,s.Ktdjxx_jdsj,"
                                   "(s.Ktdjxx_yfk-s.Ktdjxx_xfje) as ce")
                        + columns
                        + QStringLiteral(" from kfdjxx s join xfxxkf x on x.Xfxx_ktlsh=s.ktdjxx_xh "
                                         "where s.Ktdjxx_xfzt_e='true' and s.Ktdjxx_jdsj>=:a1 and s.Ktdjxx_jdsj<:a2 "
                                         "group by s.ktdjxx_xh order by s.ktdjxx_ctbh,s.ktdjxx_xh"),
                    values);
}

ResultRows departedBills(const QSqlDatabase& db, const DayRange& range, const QStringList& categories)
{
    return heldDepartedBills(db, range, categories).all();
}

ResultRows stayingGuests(const QSqlDatabase& db, const DayRange& range, const QStringList& categories)
{
    return heldStayingGuests(db, range, categories).all();
}

} // namespace lume::desk::queries

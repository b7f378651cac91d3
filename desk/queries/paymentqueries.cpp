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

ResultRows paymentLines(const QSqlDatabase& db, const PaymentLineFilter& f)
{
    QString sql = QStringLiteral("select * from zdfkmxkf where zdfkmx_fksj>=:a1 and zdfkmx_fksj<:a2");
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
    return readRows(db, sql, values);
}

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

ResultRows departedBills(const QSqlDatabase& db, const DayRange& range, const QStringList& categories)
{
    const QStringList values = {range.fromText(), range.untilText()};
    ResultRows bills = readRows(db,
                                QStringLiteral("select zdjl_zdh,zdjl_ctbh,zdjl_jdsj,zdjl_ldsj,zdjl_xfje,zdjl_yhje,zdjl_ssje "
                                               "from zdjlkf where zdjl_ldsj>=:a1 and zdjl_ldsj<:a2 and exists "
                                               "(select 1 from xfxxedkf where Xfxx_jzdh=zdjl_zdh) order by zdjl_ldsj,zdjl_zdh"),
                                values);
    const ResultRows sums = readRows(db,
                                     QStringLiteral("select Xfxx_jzdh,Xfxx_xmlxmc,sum(Xfxx_xfje) from zdjlkf join xfxxedkf "
                                                    "on Xfxx_jzdh=zdjl_zdh where zdjl_ldsj>=:a1 and zdjl_ldsj<:a2 "
                                                    "group by Xfxx_jzdh,Xfxx_xmlxmc"),
                                     values);
    addCategoryColumns(bills, QStringLiteral("zdjl_zdh"), sums, categories);
    return bills;
}

ResultRows stayingGuests(const QSqlDatabase& db, const DayRange& range, const QStringList& categories)
{
    const QStringList values = {range.fromText(), range.untilText()};
    const QString open = QStringLiteral("Ktdjxx_xfzt_e='true' and Ktdjxx_jdsj>=:a1 and Ktdjxx_jdsj<:a2");
    ResultRows stays = readRows(db,
                                QStringLiteral("select ktdjxx_xh,ktdjxx_ctbh,Ktdjxx_xfzt,Ktdjxx_xfje,Ktdjxx_yfk,Ktdjxx_jdsj,"
                                               "(Ktdjxx_yfk-Ktdjxx_xfje) as ce from kfdjxx where ")
                                    + open
                                    + QStringLiteral(" and exists (select 1 from xfxxkf where Xfxx_ktlsh=ktdjxx_xh) "
                                                     "order by ktdjxx_ctbh,ktdjxx_xh"),
                                values);
    const ResultRows sums = readRows(db,
                                     QStringLiteral("select Xfxx_ktlsh,Xfxx_xmlxmc,sum(Xfxx_xfje) from kfdjxx join xfxxkf "
                                                    "on Xfxx_ktlsh=ktdjxx_xh where ")
                                         + open + QStringLiteral(" group by Xfxx_ktlsh,Xfxx_xmlxmc"),
                                     values);
    addCategoryColumns(stays, QStringLiteral("ktdjxx_xh"), sums, categories);
    return stays;
}

} // namespace lume::desk::queries

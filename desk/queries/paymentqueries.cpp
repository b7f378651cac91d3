// The payment queries.
#include "desk/queries/paymentqueries.h"

#include "desk/queries/pivot.h"

namespace lume::desk::queries {

// Builds and runs the reads over payment lines, departed bills and stays in the house. A drop-down
// index is turned into stored kinds, which become a condition on the payment lines. Category
// names, read from the settled or open lines, are passed to the bill and stay queries, which make
// one sum column for each. The held and paged functions own the SQL, and their plain counterparts
// read everything through them, so both return the same rows. Values are bound by position as :a1,
// :a2 and so on, so SQL text and value list must grow in step.
QStringList paymentKindItems()
{
    return {QStringLiteral("所有收款信息"), QStringLiteral("开房收取押金"), QStringLiteral("续住收取押金"),
            QStringLiteral("退回宾客押金"), QStringLiteral("结账收取款项")};
}

// The index is the position in paymentKindItems, so reordering that list means changing these
// cases too. An empty result means no condition on the kind, for 0 as well as for an index outside
// the list.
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
    // Names the placeholder of the value about to be added, so it must be called before the value
    // is appended: with two values held it gives :a3.
    auto next = [&values] { return QStringLiteral(":a%1").arg(values.size() + 1); };
    const QStringList kinds = storedKindsOf(f.kindItem);
    // Skipped for an empty list, since "in ()" is not valid SQL.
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
        // Each name is taken just before its own value is added; taking both first would give the
        // same number twice.
        const QString a = next();
        values << like;
        const QString b = next();
        values << like;
        sql += QStringLiteral(" and (zdfkmx_bkmx ilike %1 or zdfkmx_fjh ilike %2)").arg(a, b);
    }
    sql += QStringLiteral(" order by zdfkmx_fksj desc,zdfkmx_bh");
    return HeldRows(db, sql, values);
}

ResultRows paymentLines(const QSqlDatabase& db, const PaymentLineFilter& f) { return heldPaymentLines(db, f).all(); }

namespace {

// Groups by method and kind either way; `first` decides which of them sumje totals and which leads
// the order. With methods first, one method with kinds of 300 and 200 gives two rows, each with
// sumje 500. Both names go into the SQL as text, so they must be fixed column names, as the two
// callers pass.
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

// A null would turn into an empty string here, which is why the category queries filter nulls out.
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
    // Each next name from the index on it, as a year's lines hold only a few
    // hundred names among a million lines. A database made before that index
    // reads them the plain way: the walk would read every line per name.
    const ResultRows indexed =
        readRows(db, QStringLiteral("select to_regclass('ix_xfxxedkf_xmlxmc') is not null"));
    // to_regclass gives null for a name that does not exist, so this tests for the index without
    // raising an error.
    if (indexed.isEmpty() || !indexed.rows.first().value(0).toBool())
        return firstColumn(readRows(db, QStringLiteral("select distinct Xfxx_xmlxmc from xfxxedkf where Xfxx_xmlxmc is not "
                                                       "null order by Xfxx_xmlxmc")));
    // Starts at the smallest name and steps to the next larger one. After the last name min finds
    // nothing and yields null, which stops the recursion and is filtered out at the end: names A
    // and B walk as A, B, null. An empty table gives null at once and so no names.
    return firstColumn(readRows(db, QStringLiteral("with recursive c(n) as (select min(Xfxx_xmlxmc) from xfxxedkf union all "
                                                   "select (select min(Xfxx_xmlxmc) from xfxxedkf where Xfxx_xmlxmc>c.n) "
                                                   "from c where c.n is not null) "
                                                   "select n from c where n is not null order by n")));
}

QStringList openCategories(const QSqlDatabase& db)
{
    return firstColumn(readRows(db, QStringLiteral("select distinct Xfxx_xmlxmc from xfxxkf where Xfxx_xmlxmc is not null "
                                                   "order by Xfxx_xmlxmc")));
}

PagedQuery departedBillsQuery(const DayRange& range, const QStringList& categories)
{
    // A page of bills first (those with settled lines, by the index on the
    // settle time), then each bill's lines summed per category: the server
    // reads only the bills shown.
    PagedQuery q;
    q.values = {range.fromText(), range.untilText()};
    // Shared by the page and the footer's count, so both select the same bills.
    const QString bills = QStringLiteral("zdjlkf b where b.zdjl_ldsj>=:a1 and b.zdjl_ldsj<:a2 "
                                         "and exists (select 1 from xfxxedkf e where e.Xfxx_jzdh=b.zdjl_zdh)");
    const QString columns = categorySumColumns(QStringLiteral("x.Xfxx_xfje"), QStringLiteral("x.Xfxx_xmlxmc"), categories, q.values);
    // The limit sits in the inner select, so the category sums run only for the bills of the page.
    // The lateral select has no group by and returns exactly one row per bill, so it neither drops
    // nor repeats any. mid(1) removes the leading comma of the columns, and the outer order by is
    // needed because a join does not promise to keep the inner order.
    q.sql = QStringLiteral("select b.*") + (columns.isEmpty() ? QString() : QStringLiteral(",c.*"))
            + QStringLiteral(" from (select b.zdjl_zdh,b.zdjl_ctbh,b.zdjl_jdsj,b.zdjl_ldsj,b.zdjl_xfje,b.zdjl_yhje,b.zdjl_ssje from ")
            + bills + QStringLiteral(" and {after} order by b.zdjl_ldsj,b.zdjl_zdh {limit}) b")
            + (columns.isEmpty() ? QString()
                                 : QStringLiteral(" cross join lateral (select ") + columns.mid(1)
                                       + QStringLiteral(" from xfxxedkf x where x.Xfxx_jzdh=b.zdjl_zdh) c"))
            + QStringLiteral(" order by b.zdjl_ldsj,b.zdjl_zdh");
    // The keys follow the order by, each with its SQL expression and its result field. The bill
    // number separates bills settled at the same moment.
    q.keys = {{QStringLiteral("b.zdjl_ldsj"), QStringLiteral("zdjl_ldsj")}, {QStringLiteral("b.zdjl_zdh"), QStringLiteral("zdjl_zdh")}};
    // The footer: the bills' count and amounts, and the lines of the same
    // bills summed per category before they become columns.
    q.totalsValues = {range.fromText(), range.untilText()};
    // The footer is a statement of its own with its own value list, so its category columns are
    // built anew against that list.
    const QString sums = categorySumColumns(QStringLiteral("g.s"), QStringLiteral("g.k"), categories, q.totalsValues);
    // Both sides of the cross join are aggregates without group by, one row each, so the footer is
    // always a single row, even with no bills.
    q.totalsSql = QStringLiteral("select t.*") + (sums.isEmpty() ? QString() : QStringLiteral(",c.*"))
                  + QStringLiteral(" from (select count(*) as n,sum(b.zdjl_xfje) as zdjl_xfje,sum(b.zdjl_yhje) as zdjl_yhje,"
                                   "sum(b.zdjl_ssje) as zdjl_ssje from ")
                  + bills + QStringLiteral(") t")
                  + (sums.isEmpty() ? QString()
                                    : QStringLiteral(" cross join (select ") + sums.mid(1)
                                          + QStringLiteral(" from (select x.Xfxx_xmlxmc as k,sum(x.Xfxx_xfje) as s from zdjlkf b "
                                                           "join xfxxedkf x on x.Xfxx_jzdh=b.zdjl_zdh where b.zdjl_ldsj>=:a1 "
                                                           "and b.zdjl_ldsj<:a2 group by x.Xfxx_xmlxmc) g) c"));
    return q;
}

PagedRows pagedDepartedBills(const QSqlDatabase& db, const DayRange& range, const QStringList& categories)
{
    return PagedRows(db, departedBillsQuery(range, categories));
}

HeldRows heldStayingGuests(const QSqlDatabase& db, const DayRange& range, const QStringList& categories)
{
    QStringList values = {range.fromText(), range.untilText()};
    const QString columns = categorySumColumns(QStringLiteral("x.Xfxx_xfje"), QStringLiteral("x.Xfxx_xmlxmc"), categories, values);
    // The join leaves out stays without open lines, and grouping by ktdjxx_xh folds the lines back
    // into one row per stay. The stay's other columns may be selected ungrouped only because
    // ktdjxx_xh determines them, which PostgreSQL accepts for a primary key. A deposit of 500
    // against a spend of 380 gives ce 120; a larger spend makes it negative.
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
    return pagedDepartedBills(db, range, categories).all();
}

ResultRows stayingGuests(const QSqlDatabase& db, const DayRange& range, const QStringList& categories)
{
    return heldStayingGuests(db, range, categories).all();
}

} // namespace lume::desk::queries

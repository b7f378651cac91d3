// The consumption queries.
#include "desk/queries/consumptionqueries.h"

#include <optional>

namespace lume::desk::queries {

namespace {

// Chosen from two fixed names, never from outside text.
QString table(LineBook book) { return book == LineBook::Open ? QStringLiteral("Xfxxkf") : QStringLiteral("xfxxedkf"); }

} // namespace

// Builds the condition piece by piece, and each piece appends its values in the order of its
// placeholders. The range takes in its start and leaves out its end, so adjoining ranges never
// share a line.
ResultRows consumptionLines(const QSqlDatabase& db, const ConsumptionFilter& f)
{
    QString sql = QStringLiteral("select * from ") + table(f.book)
                  + QStringLiteral(" where Xfxx_dctime>=:a1 and Xfxx_dctime<:a2");
    QStringList values = {f.range.fromText(), f.range.untilText()};
    if (!f.roomOrBill.trimmed().isEmpty()) {
        // Fixed numbers work here because exactly two values are in the list at this point.
        sql += QStringLiteral(" and (Xfxx_ctbh ilike :a3 or Xfxx_jzdh ilike :a4)");
        values << u'%' + f.roomOrBill.trimmed() + u'%' << u'%' + f.roomOrBill.trimmed() + u'%';
    }
    if (!f.item.trimmed().isEmpty()) {
        // The numbers follow from the values already held: :a3 and :a4 without a room search, :a5
        // and :a6 after one.
        const int n = int(values.size());
        sql += QStringLiteral(" and (Xfxx_xmbh ilike :a%1 or Xfxx_xmmc ilike :a%2)").arg(n + 1).arg(n + 2);
        values << u'%' + f.item.trimmed() + u'%' << u'%' + f.item.trimmed() + u'%';
    }
    sql += QStringLiteral(" order by Xfxx_dctime desc,Xfxx_xh");
    return readRows(db, sql, values);
}

// ysje is the amount less the discount, worked out per line before summing. Leaving room charges
// out here keeps only lines whose xfxx_xflx is null or empty, a stricter test than the one in
// itemTotals.
ResultRows categoryTotals(const QSqlDatabase& db, const DayRange& range, LineBook book, bool withoutRoomCharges)
{
    return readRows(db,
                    QStringLiteral("select Xfxx_xmlxbh,Xfxx_xmlxmc,sum(Xfxx_xfje) as xfje,sum(Xfxx_xfje-Xfxx_yfje) as ysje,"
                                   "sum(Xfxx_yfje) as yfje from ")
                        + table(book) + QStringLiteral(" where xfxx_dctime>=:a1 and xfxx_dctime<:a2")
                        + (withoutRoomCharges ? QStringLiteral(" and coalesce(xfxx_xflx,'')=''") : QString())
                        + QStringLiteral(" group by Xfxx_xmlxbh,Xfxx_xmlxmc order by Xfxx_xmlxmc,Xfxx_xmlxbh"),
                    {range.fromText(), range.untilText()});
}

// The inner query groups the lines, and the outer one only sorts the result. The final order puts
// the items of a category next to each other, which categoriesOfItems depends on.
ResultRows itemTotals(const QSqlDatabase& db, const DayRange& range, LineBook book, bool withoutRoomCharges)
{
    QStringList values = {range.fromText(), range.untilText()};
    // dzdj averages over lines, not units: a line of 10 units at 8 and a line of 1 unit at 10 give
    // 9.00.
    QString sql = QStringLiteral("select Xfxx_xmlxbh,Xfxx_xmlxmc,xfxx_xmbh,Xfxx_xmmc,Xfxx_dw,round(avg(Xfxx_dzdj),2) as dzdj,"
                                 "sum(Xfxx_xfsl) as xfsl,sum(Xfxx_xfje) as xfje,sum(Xfxx_xfje-Xfxx_yfje) as ysje,"
                                 "sum(Xfxx_yfje) as yfje from ")
                  + table(book) + QStringLiteral(" where xfxx_dctime>=:a1 and xfxx_dctime<:a2");
    if (withoutRoomCharges) {
        // The null test is needed because null<>'F' is not true in SQL, so lines without a kind
        // would otherwise drop out.
        sql += QStringLiteral(" and (xfxx_xflx<>:a3 or xfxx_xflx is null)");
        values << QStringLiteral("F");
    }
    // Grouped with the item's code first, which tells most lines apart at the
    // first comparison, then shown in the list's order.
    sql += QStringLiteral(" group by xfxx_xmbh,Xfxx_dw,Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_xmmc) t "
                          "order by Xfxx_xmlxmc,Xfxx_xmlxbh,xfxx_xmbh,Xfxx_dw,Xfxx_xmmc");
    // Opens the subselect that the ") t" above closes; the two must change together.
    return readRows(db, QStringLiteral("select * from (") + sql, values);
}

namespace {

// The categories of item totals in their order (category name, then code),
// each category's items being together; nothing when a sum does not fit.
std::optional<ResultRows> categoriesOfItems(const ResultRows& items)
{
    const QStringList sums = {QStringLiteral("xfje"), QStringLiteral("ysje"), QStringLiteral("yfje")};
    ResultRows out;
    out.fields = QStringList{QStringLiteral("Xfxx_xmlxbh"), QStringLiteral("Xfxx_xmlxmc")} + sums;
    const int code = items.column(QStringLiteral("Xfxx_xmlxbh"));
    const int name = items.column(QStringLiteral("Xfxx_xmlxmc"));
    QList<int> columns;
    for (const QString& f : sums) columns << items.column(f);
    QList<int64_t> fen;
    QList<bool> summed;   // a sum of nothing but blanks stays blank, as in SQL
    for (const QVariantList& row : items.rows) {
        const QVariant c = row.value(code), n = row.value(name);
        // Compares with the last category only, which is enough while the items arrive sorted by
        // category name and code.
        const bool same = !out.rows.isEmpty() && out.rows.last().value(0) == c && out.rows.last().value(1) == n;
        if (!same) {
            out.rows << QVariantList{c, n};
            fen = QList<int64_t>(sums.size(), 0);
            summed = QList<bool>(sums.size(), false);
        }
        QVariantList& last = out.rows.last();
        // Cuts the row back to code and name so the new running sums replace the old ones. Items
        // of 10.00 and 5.50 first write 10.00, then 15.50.
        last.resize(2);
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = row.value(columns[i]);
            if (!v.isNull()) summed[i] = true;
            // An overflow gives up the whole result, and consumptionTotals then lets the database
            // do the sum.
            if (__builtin_add_overflow(fen[i], Money::fromVariant(v).fen(), &fen[i])) return {};
            last << (summed[i] ? QVariant(Money::fromFen(fen[i]).toString()) : QVariant());
        }
    }
    return out;
}

} // namespace

ConsumptionTotals consumptionTotals(const QSqlDatabase& db, const DayRange& range, LineBook book,
                                    bool withoutRoomCharges)
{
    ConsumptionTotals out;
    // The items are read first because the categories may be built from them without a second
    // query.
    out.items = itemTotals(db, range, book, withoutRoomCharges);
    // leaving room charges out, the categories leave out every line with a kind
    std::optional<ResultRows> summed;
    if (!withoutRoomCharges) summed = categoriesOfItems(out.items);
    // Runs the category query when room charges are left out or when adding up the items
    // overflowed.
    out.categories = summed ? *summed : categoryTotals(db, range, book, withoutRoomCharges);
    return out;
}

namespace {

// Both forms take the flag as :a1 and the range as :a2 and :a3, so callers bind in that order and
// number further values from :a4. The trailing space lets the next clause be appended directly.
QString specialCondition(SpecialLines kind)
{
    return kind == SpecialLines::Returns
               ? QStringLiteral(" where Xfxx_tcbs=:a1 and Xfxx_xfsl<0 and Xfxx_ldsj>=:a2 and Xfxx_ldsj<:a3 ")
               : QStringLiteral(" where Xfxx_zcbs=:a1 and Xfxx_ldsj>=:a2 and Xfxx_ldsj<:a3 ");
}

} // namespace

ResultRows specialLineSummary(const QSqlDatabase& db, SpecialLines kind, SpecialGrouping grouping, const DayRange& range)
{
    const bool point = grouping == SpecialGrouping::BusinessPoint;
    // The same column list goes into select, group by and order by, so every plain column selected
    // is also grouped.
    const QString groups = point ? QStringLiteral("Xfxx_gzzd,yyd_mc") : QStringLiteral("Xfxx_xzbm,bm_mc");
    const QString items = QStringLiteral(",Xfxx_xmlxbh,Xfxx_xmlxmc,Xfxx_xmbh,Xfxx_xmmc");
    QString sql = QStringLiteral("select ") + groups + items + QStringLiteral(",sum(Xfxx_xfsl) as sl");
    if (kind == SpecialLines::Gifts) sql += QStringLiteral(",sum(Xfxx_yfje) as yhje");
    // The left joins keep lines whose business point or department has no matching record; their
    // name is null.
    sql += QStringLiteral(" from xfxxedkf ")
           + (point ? QStringLiteral("left join yydkf on Yyd_bh=Xfxx_gzzd") : QStringLiteral("left join bm on bm_bh=xfxx_xzbm"))
           + specialCondition(kind) + QStringLiteral("group by ") + groups + items + QStringLiteral(" order by ") + groups
           + items;
    return readRows(db, sql, {QStringLiteral("Y"), range.fromText(), range.untilText()});
}

// Returns whole lines joined with both name tables, whatever the search, so the point and
// department conditions can refer to yyd_mc and bm_mc.
ResultRows specialLineDetail(const QSqlDatabase& db, SpecialLines kind, const DayRange& range, SpecialSearch search,
                             const QString& text)
{
    QString sql = QStringLiteral("select * from xfxxedkf left join yydkf on Yyd_bh=Xfxx_gzzd left join bm on "
                                 "bm_bh=xfxx_xzbm")
                  + specialCondition(kind);
    QStringList values = {QStringLiteral("Y"), range.fromText(), range.untilText()};
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        // Each case compares two placeholders, usually code and name. Bill has one column and
        // tests it twice, so that the two values added below fit every case.
        switch (search) {
        case SpecialSearch::Item: sql += QStringLiteral("and (Xfxx_xmbh=:a4 or Xfxx_xmmc=:a5) "); break;
        case SpecialSearch::BusinessPoint: sql += QStringLiteral("and (Xfxx_gzzd=:a4 or yyd_mc=:a5) "); break;
        case SpecialSearch::Department: sql += QStringLiteral("and (Xfxx_xzbm=:a4 or bm_mc=:a5) "); break;
        case SpecialSearch::Bill: sql += QStringLiteral("and (Xfxx_jzdh=:a4 or Xfxx_jzdh=:a5) "); break;
        }
        values << t << t;
    }
    // Xfxx_xh fixes the order of lines settled at the same time.
    sql += QStringLiteral("order by Xfxx_ldsj,Xfxx_xh");
    return readRows(db, sql, values);
}

} // namespace lume::desk::queries

// The bills area's lists.
#include "desk/bills/billqueries.h"

#include <QSqlQuery>
#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::bills {

namespace {

// Builds the selects behind the bill lists and turns their rows into structs. The lists of whole
// bills share one column list, one sort order and one reader, so kBillColumns and readBills must
// change together. Each search starts with fixed parameters and appends a value only along with
// the condition that uses it, which keeps the list in step with the numbered placeholders. The two
// unit statistics take their common conditions from unitBusinessFilter and then add their own.
const QString kBillColumns = QStringLiteral(
    "zdjl_zdh,zdjl_ctbh,coalesce(zdjl_rs,0),zdjl_yhfa,zdjl_xfje,zdjl_ssje,zdjl_yhje,zdjl_Allyhje,zdjl_qkje,"
    "zdjl_mdje,zdjl_hybh,zdjl_hyxm,zdjl_czy,zdjl_jdsj,zdjl_ldsj,zdjl_jzbz,zdjl_zdlx_E");

// Starts with a blank, so it can follow a condition that does not end in one. The bill number
// settles the order of rows with the same zdjl_ldrq.
const QString kLatestFirst = QStringLiteral(" order by zdjl_ldrq desc,zdjl_zdh desc");

// Reads by position, 0 to 16, in the order of kBillColumns. Takes a query that is already open and
// not yet advanced; no rows give an empty list.
QList<BillRow> readBills(QSqlQuery& q)
{
    QList<BillRow> rows;
    while (q.next()) {
        BillRow r;
        r.number = q.value(0).toString();
        r.room = q.value(1).toString();
        r.guests = q.value(2).toInt();
        r.plan = q.value(3).toString();
        r.consumption = Money::fromVariant(q.value(4));
        r.due = Money::fromVariant(q.value(5));
        r.lineDiscounts = Money::fromVariant(q.value(6));
        r.discounts = Money::fromVariant(q.value(7));
        r.owed = Money::fromVariant(q.value(8));
        r.waived = Money::fromVariant(q.value(9));
        r.customerCode = q.value(10).toString();
        r.customerName = q.value(11).toString();
        r.cashier = q.value(12).toString();
        r.arrivedAt = q.value(13).toDateTime();
        r.settledAt = q.value(14).toDateTime();
        r.remark = q.value(15).toString();
        r.type = q.value(16).toString();
        rows << r;
    }
    return rows;
}

// The text starts with "and" and ends with a blank, so it fits only after an existing condition
// that ends in a blank. The amount must be above zero: a bill with 0 owed is not an owing one.
QString kindCondition(BillKind kind)
{
    switch (kind) {
    case BillKind::Waived: return QStringLiteral("and zdjl_mdje>0 ");
    case BillKind::Owing: return QStringLiteral("and zdjl_qkje>0 ");
    case BillKind::All: break;
    }
    return {};
}

QString pattern(const QString& text) { return u'%' + text.trimmed() + u'%'; }

// The one filter of the unit statistics: range, customer named, and the
// text on the customer's code or name. Pre-settled bills count in both views,
// so the detail adds up to the summary.
QString unitBusinessFilter(const UnitBusinessSearch& s, QStringList& params)
{
    // Replaces whatever the caller's list held, so further values are appended only after this
    // call. The "*" stands for a bill without a named customer, which the third condition leaves
    // out.
    params = {dateTimeText(s.from), dateTimeText(s.to), QStringLiteral("*")};
    QString sql = QStringLiteral(" zdjl_ldsj>=:a1 and zdjl_ldsj<=:a2 and zdjl_hybh<>:a3 ");
    if (!s.text.trimmed().isEmpty()) {
        sql += QStringLiteral("and (zdjl_hybh like :a4 or zdjl_hyxm like :a4) ");
        params << pattern(s.text);
    }
    return sql;
}

} // namespace

// A bill must meet the range, the kind and the completed mark together, while the text may match
// any one of number, remark or room. The pattern is bound once as :a4 and used three times.
QList<BillRow> searchBills(const QSqlDatabase& db, const BillSearch& s)
{
    QStringList params{dateTimeText(s.from), dateTimeText(s.to), QStringLiteral("1")};
    QString sql = QStringLiteral("select ") + kBillColumns
                  + QStringLiteral(" from zdjlkf where zdjl_ldsj>=:a1 and zdjl_ldsj<=:a2 ") + kindCondition(s.kind)
                  + QStringLiteral("and zdjl_yjzd<>:a3 ");
    if (!s.text.trimmed().isEmpty()) {
        sql += QStringLiteral("and (zdjl_zdh like :a4 or zdjl_jzbz like :a4 or zdjl_ctbh like :a4)");
        params << pattern(s.text);
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql + kLatestFirst, params);
    return readBills(q);
}

QList<BillRow> searchRepayments(const QSqlDatabase& db, const RepaymentSearch& s)
{
    QStringList params{dateTimeText(s.from), dateTimeText(s.to), QStringLiteral("gzhk"), QStringLiteral("0")};
    QString sql = QStringLiteral("select ") + kBillColumns
                  + QStringLiteral(" from zdjlkf where zdjl_ldsj>=:a1 and zdjl_ldsj<=:a2 and zdjl_zdlx_E=:a3 "
                                   "and zdjl_yjzd=:a4 ");
    const QString text = s.text.trimmed();
    // Each mode adds one condition with :a5 and its value; None adds neither. The customer's code
    // must match in full, so a part of it finds nothing, while number and remark match on a part.
    switch (s.mode) {
    case RepaymentSearchMode::BillNumber:
        sql += QStringLiteral("and zdjl_zdh like :a5 ");
        params << pattern(text);
        break;
    case RepaymentSearchMode::Customer:
        sql += QStringLiteral("and zdjl_hybh=:a5 ");
        params << text;
        break;
    case RepaymentSearchMode::Remark:
        sql += QStringLiteral("and zdjl_jzbz like :a5 ");
        params << pattern(text);
        break;
    case RepaymentSearchMode::None: break;
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql + kLatestFirst, params);
    return readBills(q);
}

// Picks the repayment's detail rows first and joins each to its debt bill for the customer. A
// detail row whose bill is not in zdjlkf is dropped by the join, and a repayment without details
// gives an empty list. The amounts come from the detail row, not from the bill.
QList<RepaidDebt> debtsOfRepayment(const QSqlDatabase& db, const QString& repayment)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select zdjl_zdh,zdjl_hybh,zdjl_hyxm,tmp.Gzdhkmx_qkje,tmp.Gzdhkmx_hkje,tmp.Gzdhkmx_yhdhk "
                            "from zdjlkf,(select * from Gzdhkmxkf where Gzdhkmx_hkdh=:a1) tmp "
                            "where zdjlkf.zdjl_zdh=tmp.Gzdhkmx_gzdh")
                 + kLatestFirst,
             {repayment});
    QList<RepaidDebt> rows;
    while (q.next())
        rows << RepaidDebt{q.value(0).toString(),         q.value(1).toString(),         q.value(2).toString(),
                           Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5))};
    return rows;
}

// Ignores the search's unit type, as it does not read xydw, where the type is kept.
QList<BillRow> unitBusinessBills(const QSqlDatabase& db, const UnitBusinessSearch& s)
{
    QStringList params;
    const QString filter = unitBusinessFilter(s, params);
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select ") + kBillColumns + QStringLiteral(" from zdjlkf where") + filter
                    + kindCondition(s.kind) + kLatestFirst,
             params);
    return readBills(q);
}

// The join to xydw leaves out members, whose code is no unit's, and units without a bill in the
// range have no row. Grouping is by code, so two units of the same name stay apart; max() only
// picks the name for the group.
QList<UnitBusinessSum> unitBusinessSums(const QSqlDatabase& db, const UnitBusinessSearch& s)
{
    QStringList params;
    QString filter = unitBusinessFilter(s, params);
    if (!s.unitType.isEmpty()) {
        params << s.unitType;
        // The number depends on whether a text was given: without one the filter holds three
        // values and the type becomes :a4, with one it becomes :a5. The value must be appended
        // before the size is read.
        filter += QStringLiteral("and Xydw_dwlxbh=:a%1 ").arg(params.size());
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select Xydw_bh,max(Xydw_dwmc),sum(zdjl_xfje),sum(zdjl_ssje),sum(zdjl_yhje),"
                            "sum(zdjl_qkje),sum(zdjl_mdje) from zdjlkf join xydw on Xydw_bh=zdjl_hybh where")
                 + filter + QStringLiteral("group by Xydw_bh order by max(Xydw_dwmc),Xydw_bh"),
             params);
    QList<UnitBusinessSum> rows;
    while (q.next())
        rows << UnitBusinessSum{q.value(0).toString(),          q.value(1).toString(),
                                Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3)),
                                Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5)),
                                Money::fromVariant(q.value(6))};
    return rows;
}

} // namespace lume::desk::bills

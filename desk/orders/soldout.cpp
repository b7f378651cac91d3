// Sold-out items.
#include "desk/orders/soldout.h"

#include <QSqlQuery>
#include <QVariant>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::orders {

namespace {

// Values of the Cpzl_gqzt flag. availableItems lists what differs from "Y" and soldOutItems what
// equals it, so a null flag puts an item in neither list.
const QString kSoldOut = QStringLiteral("Y");
const QString kAvailable = QStringLiteral("N");

// Reads columns by position, so a query passed here must select code, name, unit and category name
// in that order. A failed query gives the same empty list as one without matches.
QList<SoldOutRow> readRows(QSqlQuery& q, const QString& sql, const QStringList& values)
{
    QList<SoldOutRow> out;
    if (!OpenWithParams(q, sql, values)) return out;
    while (q.next()) out << SoldOutRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                       q.value(3).toString()};
    return out;
}

// The pattern has the fixed name :a3, so callers must bind it as their third value.
QString searchClause(const QString& search)
{
    return search.isEmpty() ? QString()
                            : QStringLiteral("and (Cpzl_bm ilike :a3 or cpzl_mc ilike :a3 or Cpzl_jp ilike :a3) ");
}

// Shows `failure` when the statement fails; the number of rows changed is not looked at.
bool setFlag(const QSqlDatabase& db, const QString& sql, const QStringList& values,
             const QString& failure)
{
    QSqlQuery q = newQuery(db);
    if (ExecWithParams(q, sql, values)) return true;
    showError(failure);
    return false;
}

} // namespace

QList<SoldOutRow> availableItems(const QSqlDatabase& db, int level, const QString& code, const QString& search)
{
    QString sql = QStringLiteral("select Cpzl_bm,cpzl_mc,Cpzl_jjdw,Cpxl_mc from cpzl,cpxl "
                                 "where Cpzl_lx=Cpxl_bh and Cpzl_gqzt<>:a1 ");
    // Level 2 adds neither condition, so `code` is then bound without being used.
    if (level == 0) sql += QStringLiteral("and Cpxl_dl=:a2 ");
    if (level == 1) sql += QStringLiteral("and Cpxl_bh=:a2 ");
    sql += searchClause(search) + QStringLiteral("order by Cpzl_bh");
    QSqlQuery q = newQuery(db);
    return readRows(q, sql, {kSoldOut, code, u'%' + search.trimmed() + u'%'});
}

QList<SoldOutRow> soldOutItems(const QSqlDatabase& db, const QString& search)
{
    const QString sql = QStringLiteral("select Cpzl_bm,cpzl_mc,Cpzl_jjdw,Cpxl_mc from cpzl,cpxl "
                                       "where Cpzl_lx=Cpxl_bh and Cpzl_gqzt=:a1 ")
                        + searchClause(search) + QStringLiteral("order by Cpzl_bh");
    QSqlQuery q = newQuery(db);
    // The empty second value keeps the place of :a2, which this query lacks, so the pattern still
    // lands on :a3.
    return readRows(q, sql, {kSoldOut, QString(), u'%' + search.trimmed() + u'%'});
}

bool markSoldOut(const QSqlDatabase& db, const QString& itemCode)
{
    return setFlag(db, QStringLiteral("update cpzl set Cpzl_gqzt=:a1 where Cpzl_bm=:a2"), {kSoldOut, itemCode},
                   QStringLiteral("设置项目沽清失败"));
}

bool restoreSupply(const QSqlDatabase& db, const QString& itemCode)
{
    return setFlag(db, QStringLiteral("update cpzl set Cpzl_gqzt=:a1 where Cpzl_bm=:a2"),
                   {kAvailable, itemCode}, QStringLiteral("删除沽清项目失败,请重试"));
}

bool restoreAllSupply(const QSqlDatabase& db)
{
    // Without a where clause the update touches the whole catalogue, including items already
    // available.
    return setFlag(db, QStringLiteral("update cpzl set Cpzl_gqzt=:a1"), {kAvailable},
                   QStringLiteral("清空项目沽清单失败,请重试"));
}

} // namespace lume::desk::orders

// Deposit warning and room statistics.
#include "desk/housekeeping/reports.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "hotel/rooms/roomstatements.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::housekeeping {

// Builds the two housekeeping reports with read queries and parses the warning line typed for the
// first of them. The deposit report reads the matching stays in one query, hands their keys to the
// settlement in one call and filters by balance in memory, because the balance is computed there
// and is no column of the query. Both reports return a result whose ok turns true at the very end;
// a failed read leaves it false and fills error, so a caller tests ok before using rows.
DepositRows depositWarning(const QSqlDatabase& db, const DepositFilter& f)
{
    DepositRows out;
    QSqlQuery q = newQuery(db);
    QString sql = QStringLiteral("select ktdjxx_xh,ktdjxx_ctbh,Ktdjxx_bkxm,Ktdjxx_jdsj,Ktdjxx_czy from ctxxkf,kfdjxx "
                                 "where Ctxx_bh=ktdjxx_ctbh and ")
                  + hotel::openStayCondition(QStringLiteral(":a1")) + QStringLiteral(" and Ktdjxx_jdsj between :a2 and :a3");
    // The values stand in the order of :a1, :a2 and :a3; the optional room is appended as the
    // fourth to match :a4.
    QStringList values{hotel::kStayOpen, dateTimeText(f.begin), dateTimeText(f.end)};
    if (!f.room.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ctxx_bh=:a4");
        values << f.room.trimmed();
    }
    sql += QStringLiteral(" order by ktdjxx_ctbh,ktdjxx_xh");
    if (!OpenWithParams(q, sql, values)) {
        out.error = failureMessage(queryError(q), kReadFailed);
        return out;
    }
    QList<DepositRow> rows;
    QStringList keys;
    while (q.next()) {
        DepositRow r;
        r.stayKey = q.value(0).toString();
        r.room = q.value(1).toString();
        r.guest = q.value(2).toString();
        r.arrival = q.value(3).toDateTime();
        r.operatorCode = q.value(4).toString();
        rows << r;
        keys << r.stayKey;
    }
    try {
        const QMap<QString, settlement::StayBalance> balances = settlement::stayBalances(db, keys);
        for (DepositRow& r : rows) {
            const settlement::StayBalance b = balances.value(r.stayKey);
            r.deposit = b.deposit;
            r.due = b.due;
            r.balance = b.balance;
            // Both comparisons are strict, so a balance equal to the line appears in neither list:
            // with a line of 50.00, Below keeps 49.99 and drops 50.00.
            if (f.condition == DepositFilter::Above && !(r.balance > f.line)) continue;
            if (f.condition == DepositFilter::Below && !(r.balance < f.line)) continue;
            out.rows << r;
        }
    } catch (const DbError& e) {
        out.error = failureMessage(e, kReadFailed);
        return out;
    }
    out.ok = true;
    return out;
}

std::optional<Money> warningLine(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // A sign, a decimal point or an inner blank ends the parse here: " 50 " is trimmed and gives
    // 50.00, while "-5" and "5.5" give nothing.
    for (QChar c : t)
        if (!c.isDigit()) return std::nullopt;
    bool ok = false;
    const Money m = Money::parse(t, &ok);
    if (!ok) return std::nullopt;
    return m;
}

StatisticsRows roomStatistics(const QSqlDatabase& db)
{
    StatisticsRows out;
    QSqlQuery q = newQuery(db);
    // Grouping by the type code as well as the name keeps two types that share a name in separate
    // rows.
    if (!OpenSQL(q, QStringLiteral("select Ctxx_zt,Ctlx_mc,count(Ctlx_mc) as sl,f_strUnite(Ctxx_zt,Ctxx_lx) as value "
                                   "from ctxxkf,ctlxkf where ctlx_bh=Ctxx_lx group by Ctxx_zt,Ctlx_mc,Ctxx_lx "
                                   "order by Ctxx_zt,Ctlx_mc,Ctxx_lx"))) {
        out.error = failureMessage(queryError(q), kReadFailed);
        return out;
    }
    while (q.next())
        out.rows << StatisticsRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                                  q.value(3).toString()};
    out.ok = true;
    return out;
}

} // namespace lume::desk::housekeeping

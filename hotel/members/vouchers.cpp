// Voucher look-up, single use and release.
#include "hotel/members/vouchers.h"

#include <QVariant>

#include "foundation/db/datacontrol.h"

namespace lume::hotel::members {

namespace {

// Checks a voucher, marks vouchers used and makes them usable again, all through the state column
// Djqglzt and these two values. lookUpVoucher only reads and takes no lock, so its answer can be
// out of date by the time of payment; useVouchers tests the state again within its update, and
// that result decides. releaseVouchers sets back both columns that useVouchers wrote.
const QString kUsable = QStringLiteral("1");
const QString kUsed = QStringLiteral("2");

// The distinct non-blank numbers, trimmed.
QStringList distinctNumbers(const QStringList& numbers)
{
    QStringList out;
    for (const QString& n : numbers) {
        const QString t = n.trimmed();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

// "in (:a<first>,…)" over `numbers`, appended to `params`.
QString inList(const QStringList& numbers, QStringList* params)
{
    QStringList names;
    for (const QString& n : numbers) {
        *params << n;
        // Numbered by the list's size after the append, so the caller's own parameters must
        // already be in it: after three of them, two vouchers become :a4 and :a5.
        names << QStringLiteral(":a%1").arg(params->size());
    }
    return QStringLiteral(" in (") + names.join(u',') + u')';
}

} // namespace

VoucherCheck lookUpVoucher(const QSqlDatabase& db, const QString& numberText, const QDate& today)
{
    VoucherCheck c;
    const QString number = numberText.trimmed();
    if (number.isEmpty()) {
        c.message = voucherMsg::EnterVoucher;
        return c;
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select Djqglyxrq,coalesce(Djqglmz,0) from Djqgl where Djqglbh=:a1 and Djqglzt=:a2"),
             {number, kUsable});
    // An unknown number, one in another state and one held by several rows all end here as
    // unusable.
    if (q.size() != 1 || !q.next()) {
        c.verdict = VoucherVerdict::Unusable;
        c.message = voucherMsg::Unusable;
        return c;
    }
    const QDate lastDay = q.value(0).toDate();
    c.faceValue = Money::fromVariant(q.value(1));
    // The last day itself still counts, and a voucher without a valid date is treated as expired.
    if (!lastDay.isValid() || today > lastDay) {
        c.verdict = VoucherVerdict::Expired;
        c.message = voucherMsg::Expired;
        return c;
    }
    c.verdict = VoucherVerdict::Usable;
    return c;
}

bool useVouchers(QSqlQuery& q, const QStringList& numbers, const QDate& today, int* statements)
{
    const QStringList used = distinctNumbers(numbers);
    if (used.isEmpty()) return true;
    QStringList params{today.toString(QStringLiteral("yyyy-MM-dd")), kUsed, kUsable};
    const QString in = inList(used, &params);
    mustExec(q,
             QStringLiteral("update Djqgl set Djqglzt=:a2,Djqglsyrq=cast(:a1 as date) where Djqglzt=:a3 and Djqglbh")
                 + in,
             params);
    if (statements) ++*statements;
    // Compared with the distinct numbers: "A1", " A1 " and "B2" need two rows changed, not three.
    return q.numRowsAffected() == used.size();
}

// Asks neither the present state nor the row count, so a number that matches no voucher passes
// silently.
void releaseVouchers(QSqlQuery& q, const QStringList& numbers)
{
    const QStringList used = distinctNumbers(numbers);
    if (used.isEmpty()) return;
    QStringList params{kUsable};
    mustExec(q, QStringLiteral("update Djqgl set Djqglzt=:a1,Djqglsyrq=null where Djqglbh") + inList(used, &params),
             params);
}

} // namespace lume::hotel::members

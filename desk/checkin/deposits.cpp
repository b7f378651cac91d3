// Deposits taken and returned during a stay.
#include "desk/checkin/deposits.h"

#include <QVariant>

#include "hotel/catalogue/paymentmethods.h"
#include "hotel/numbering/numbers.h"
#include "hotel/numbering/paymentmoment.h"
#include "hotel/rooms/roomstatements.h"
#include "foundation/base/clock.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::checkin {

namespace {
// Whole days as typed: ASCII digits only.
bool daysValue(const QString& text, int64_t* days)
{
    // Blanks around the number are dropped, and six characters at most keep the value within
    // 999999. "007" gives 7 and "0" is accepted, while "-3", "1.5" and an empty text return false
    // and leave *days untouched.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 6) return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return false;
    *days = t.toLongLong();
    return true;
}
} // namespace

// Sorted by name, with the code deciding between equal names, so the order stays the same from
// call to call; duplicate names are kept.
QStringList depositPaymentMethods(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select Fkfs_mc from fkfs order by Fkfs_mc,fkfs_bh"));
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// A type deposit of 200.00 with "3" days offers 600.00. Unreadable days give a default Money
// instead of an error, since recordDeposit checks the days again itself.
Money depositForDays(Money typeDeposit, const QString& days)
{
    int64_t n = 0;
    return daysValue(days, &n) ? typeDeposit.multipliedBy(n) : Money();
}

// The right and the typed values are checked first, so a bad entry is refused before any row is
// locked. What depends on the stay is checked inside the transaction, where the lambda fills
// refusal and returns false to give up the whole change.
Outcome recordDeposit(const CheckInContext& ctx, const DepositEntry& e, const BeforeCommit& beforeCommit)
{
    if (Outcome right = rightOutcome(ctx, GuardedAction::TakeDeposit); !right.ok) return right;
    const QString info = QStringLiteral("info");
    int64_t days = 0;
    // The days are only checked here; neither the payment line nor the stay stores them.
    if (!daysValue(e.days, &days)) return Outcome::refuse(info, QStringLiteral("续住天数有误！"), QStringLiteral("EtXzts"));
    if (e.method.trimmed().isEmpty())
        return Outcome::refuse(info, QStringLiteral("请选择收款方式！"), QStringLiteral("CbFkfs"));
    // The typed amount must be positive because the direction comes from e.take alone.
    const std::optional<Money> typed = typedAmount(e.amount);
    if (!typed || typed->fen() <= 0)
        return Outcome::refuse(info, QStringLiteral("请输入正确的收款金额！"), QStringLiteral("EtSkje"));
    const Money amount = *typed;
    const TypedTextProblem text = checkTypedTexts({{QStringLiteral("收款说明"), e.remark.trimmed(), 100,
                                                     QStringLiteral("EtSksm")}});
    if (!text.ok()) return Outcome::refuse(info, text.message, text.field);
    const QString remark = e.remark.trimmed().isEmpty()
                               ? (e.take ? QStringLiteral("续住收取押金") : QStringLiteral("续住退还押金"))
                               : e.remark.trimmed();
    // One signed value feeds both the line and the stay's balance, so the two move together: with
    // 500.00 held, returning 200.00 writes -200.00 and leaves 300.00.
    const Money signedAmount = e.take ? amount : -amount;

    Outcome refusal;
    QSqlQuery q = newQuery(ctx.db);
    const TxEnd end = runTransaction(ctx.db, "deposit", [&] {
        // The stay's row stays locked to the commit, so two returns at two
        // stations cannot both take the same deposit.
        mustOpen(q,
                 QStringLiteral("select Ktdjxx_bh,Ktdjxx_yfk,Ktdjxx_bkxm,trim(coalesce(Ktdjxx_jzdh,'')) from kfdjxx "
                                "where ktdjxx_xh=:a1 and ")
                     + hotel::openStayCondition(QStringLiteral(":a2")) + QStringLiteral(" for update"),
                 {e.stayKey, hotel::kStayOpen});
        if (!q.next()) {
            refusal = Outcome::refuse(QStringLiteral("err"), QStringLiteral("开房信息丢失"));
            return false;
        }
        // The row is copied out before q is used again, because the next statement run on it
        // discards this result.
        const QString billNumber = q.value(0).toString();
        const Money held = Money::fromVariant(q.value(1));
        const QString guest = q.value(2).toString();
        // Once a settlement gave the stay its bill, its deposit is spent: a
        // deposit taken now would stay on a stay the completion closes. A
        // deposit left there may still be given back.
        if (e.take && !q.value(3).toString().isEmpty()) {
            refusal = Outcome::refuse(info, kSettledStay);
            return false;
        }
        // Returning exactly what is held passes: with 500.00 held, 500.00 is accepted and 500.01
        // refused.
        if (!e.take && amount > held) {
            refusal = Outcome::refuse(info,
                                      QStringLiteral("退还金额不能大于已收押金（") + held.toString()
                                          + QStringLiteral("）！"),
                                      QStringLiteral("EtSkje"));
            return false;
        }
        const QString method = e.method.trimmed();
        const QDateTime at = hotel::paymentMoment(q, ctx.operatorCode, Clock::now());
        const QString lineKey = NewId(ctx.db);
        // Eleven values fill thirteen columns: :a3 puts the method into both fkfs and fkfsmc, and
        // :a5 puts a single blank into both hybh and djqh.
        mustExec(q,
                 QStringLiteral("insert into zdfkmxkf(zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,"
                                "zdfkmx_djqh,zdfkmx_fksm,zdfkmx_fksj,zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,"
                                "zdfkmx_lx) values(:a1,:a2,:a3,:a4,:a5,:a5,:a6,:a7,:a8,:a9,:a3,:a10,:a11)"),
                 {lineKey, billNumber, method, signedAmount.toString(), QStringLiteral(" "), remark,
                  dateTimeText(at), ctx.operatorCode, e.room, guest,
                  e.take ? kDepositTaken : kDepositReturned});
        // the line holds its method: a deletion meanwhile refuses it
        if (const QString gone = hotel::catalogue::paymentLinesHold(q, QStringLiteral("zdfkmxkf"),
                                                                    QStringLiteral("zdfkmx_bh"), {lineKey});
            !gone.isEmpty()) {
            refusal = Outcome::refuse(info, gone, QStringLiteral("CbFkfs"));
            return false;
        }
        // The database adds to its own current value, and the amount travels as text cast to
        // numeric, so no floating-point rounding enters the balance.
        mustExec(q, QStringLiteral("update kfdjxx set Ktdjxx_yfk=Ktdjxx_yfk+cast(:a1 as numeric) where ktdjxx_xh=:a2"),
                 {signedAmount.toString(), e.stayKey});
        return true;
    }, beforeCommit);
    // A failure gets a general message to try again, while a refusal returns the reason set inside
    // the lambda.
    if (end == TxEnd::Failed) return Outcome::refuse(QStringLiteral("err"), QStringLiteral("续住收费失败，请重试！"));
    return end == TxEnd::Refused ? refusal : Outcome{};
}

} // namespace lume::desk::checkin

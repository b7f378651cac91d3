// Payment work rows and the stored-value and voucher effects of a settlement
// or repayment.
#include "desk/settlement/payments.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "desk/domain/session.h"
#include "hotel/members/storedvalue.h"
#include "hotel/numbering/numbers.h"

namespace lume::desk::settlement {

namespace {

// A text column the readers expect filled: empty is stored as one blank.
QString orBlank(const QString& text)
{
    // Trimming comes first, so a text of blanks only also ends as one blank, while " 88 " is
    // stored as "88".
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

} // namespace

namespace paymentMsg {
QString balanceTooLow(Money balance)
{
    return QStringLiteral("卡内余额不足（剩余储值：") + balance.toString() + QStringLiteral("）");
}
QString overpaid(Money stillDue)
{
    return QStringLiteral("付款金额超出，您只需要再付 ") + stillDue.toString() + QStringLiteral(" 元");
}
} // namespace paymentMsg

// The method text goes into both zdfkmx_fkfs and zdfkmx_fkfsmc by the one parameter :a3. The row's
// key is the newly drawn id with the target's suffix appended. Card, voucher and remark pass
// through orBlank, so later readings have to trim them before comparing.
void addPaymentLine(const QSqlDatabase& db, const PaymentTarget& t, const PaymentLine& line)
{
    QSqlQuery q = newQuery(db);
    // the key drawn by the insert itself
    mustOpenKept(q,
             QStringLiteral("insert into zdfkmxkftemp (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,"
                            "zdfkmx_djqh,zdfkmx_fksm,zdfkmx_fksj,zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,"
                            "zdfkmx_lx) values (")
                 + newIdSql(QStringLiteral(":a13"))
                 + QStringLiteral("||cast(:a1 as varchar),:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a3,:a11,:a12)"),
             {t.keySuffix, t.billKey, line.method, line.amount.toString(), orBlank(line.memberCard),
              orBlank(line.voucher), orBlank(line.remark), dateTimeText(Clock::now()), t.operatorCode,
              t.room.trimmed(), t.guest.trimmed(), t.kind, newIdMoment()});
}

// Bill key and operator together pick the rows, so what another operator has entered for the same
// bill is not counted. Without rows the sum is zero, not null.
Money paymentLinesTotal(const QSqlDatabase& db, const PaymentTarget& t)
{
    QSqlQuery q = newQuery(db);
    mustOpenKept(q,
             QStringLiteral("select coalesce(sum(zdfkmx_fkje),0) from zdfkmxkftemp where zdfkmx_zdh=:a1 and "
                            "zdfkmx_czy=:a2"),
             {t.billKey, t.operatorCode});
    return q.next() ? Money::fromVariant(q.value(0)) : Money();
}

// Both sides of the card comparison are trimmed, since a row without a card holds one blank. Only
// rows of the stored-value method count: 30 and 20 entered for a card give 50, whatever was paid
// in cash beside them.
Money storedValuePending(const QSqlDatabase& db, const PaymentTarget& t, const QString& memberNumber)
{
    QSqlQuery q = newQuery(db);
    mustOpenKept(q,
             QStringLiteral("select coalesce(sum(zdfkmx_fkje),0) from zdfkmxkftemp where zdfkmx_zdh=:a1 and "
                            "zdfkmx_czy=:a2 and zdfkmx_fkfs=:a3 and trim(zdfkmx_hybh)=:a4"),
             {t.billKey, t.operatorCode, kStoredValueMethod, memberNumber.trimmed()});
    return q.next() ? Money::fromVariant(q.value(0)) : Money();
}

// The target's own work rows are searched before the voucher rules are asked, because entering a
// voucher only adds a work row; it is marked used later, by markVouchersUsed.
VoucherCheck checkVoucher(const QSqlDatabase& db, const PaymentTarget& t, const QString& numberText,
                          const QDate& today)
{
    const QString number = numberText.trimmed();
    // An empty number must skip this search: rows without a voucher hold one blank, which trims to
    // an empty text and would match, giving InUse instead of the answer of lookUpVoucher.
    if (!number.isEmpty()) {
        QSqlQuery q = newQuery(db);
        mustOpenKept(q,
                 QStringLiteral("select 1 from zdfkmxkftemp where zdfkmx_zdh=:a1 and zdfkmx_czy=:a2 and "
                                "trim(zdfkmx_djqh)=:a3"),
                 {t.billKey, t.operatorCode, number});
        if (q.next()) return VoucherCheck{VoucherVerdict::InUse, Money(), paymentMsg::VoucherInUse};
    }
    return hotel::members::lookUpVoucher(db, number, today);
}

// Reads the amounts per card from the work rows and leaves the debit to the overload below.
// Grouping by the trimmed card makes one debit of several rows: 30 and 20 on a card are taken as
// 50.
bool debitStoredValue(QSqlQuery& q, const PaymentTarget& t, int* statements, QString* refusal,
                      const QString& billMember, const ChainSpend& chain)
{
    const QList<hotel::members::MemberAmount> paid = hotel::members::memberAmounts(
        q,
        QStringLiteral("select trim(zdfkmx_hybh),sum(zdfkmx_fkje) from zdfkmxkftemp where zdfkmx_zdh=:a1 and "
                       "zdfkmx_czy=:a2 and zdfkmx_fkfs=:a3 group by trim(zdfkmx_hybh) order by 1"),
        {t.billKey, t.operatorCode, kStoredValueMethod}, statements);
    return debitStoredValue(q, paid, statements, refusal, billMember, chain);
}

// The total takes in every method, while the two lists take only their own. The binary search
// relies on storedValue staying sorted by card, so a new card is inserted at its place and not
// appended: B 10, A 5, B 20 ends as A 5, B 30.
void PaymentWork::add(const QString& method, const QString& card, const QString& voucher, Money amount)
{
    total += amount;
    if (method == kStoredValueMethod) {
        const QString member = card.trimmed();
        auto at = std::lower_bound(storedValue.begin(), storedValue.end(), member,
                                   [](const hotel::members::MemberAmount& a, const QString& m) { return a.member < m; });
        if (at != storedValue.end() && at->member == member) at->amount += amount;
        else storedValue.insert(at, hotel::members::MemberAmount{member, amount});
    }
    // A voucher number counts only on a row of the voucher method, and a number met again is not
    // listed twice, so each voucher is marked used once.
    const QString number = voucher.trimmed();
    if (method == kVoucherMethod && !number.isEmpty() && !vouchers.contains(number)) vouchers << number;
}

// Outside a chain the whole debit is the members' own routine, with billMember passed along to be
// locked together with the paying cards. In a chain the cards are locked first and then spent one
// by one at the head office.
bool debitStoredValue(QSqlQuery& q, const QList<hotel::members::MemberAmount>& paid, int* statements,
                      QString* refusal, const QString& billMember, const ChainSpend& chain)
{
    const QStringList alsoLocked = billMember.isEmpty() ? QStringList() : QStringList{billMember};
    if (!chain.on()) return hotel::members::debitStoredValue(q, paid, statements, refusal, alsoLocked);
    // The member rows are the head office's, which decides on each card's
    // state and balance; the branch's own debits of a card take turns here,
    // whether the branch has a row of it or not.
    QStringList cards;
    // All the cards are collected so that one call locks them before the first is spent.
    for (const hotel::members::MemberAmount& a : paid) cards << a.member;
    hotel::members::lockCardNumbers(q, cards, statements);
    // Cleared so that a text left from an earlier call is not taken for this one's reason.
    if (refusal) refusal->clear();
    for (const hotel::members::MemberAmount& a : paid) {
        // The first card turned down ends the loop, and the cards after it are not asked; undoing
        // the transaction is left to the caller.
        if (!hotel::chain::spendFromHeadOffice(q, chain.queue, chain.headOfficeConnection, a.member, a.amount, refusal))
            return false;
        if (statements) *statements += 3;
    }
    return true;
}

// Whether the chain is on depends on the queue alone; the connection name is derived from the
// session's connection in either case.
ChainSpend chainSpend(const Session& session)
{
    return {chainQueue(session), hotel::chain::headOfficeConnectionName(session.db)};
}

// Distinct trimmed numbers let a voucher entered on two rows be used once, and the blank stored
// for a missing number drops out by the comparison with the empty text. The list is read to its
// end before useVouchers runs on the same query.
bool markVouchersUsed(QSqlQuery& q, const PaymentTarget& t, const QDate& today, int* statements)
{
    mustOpenKept(q,
             QStringLiteral("select distinct trim(zdfkmx_djqh) from zdfkmxkftemp where zdfkmx_zdh=:a1 and "
                            "zdfkmx_czy=:a2 and zdfkmx_fkfs=:a3 and trim(zdfkmx_djqh)<>''"),
             {t.billKey, t.operatorCode, kVoucherMethod});
    if (statements) ++*statements;
    QStringList used;
    while (q.next()) used << q.value(0).toString();
    return hotel::members::useVouchers(q, used, today, statements);
}

} // namespace lume::desk::settlement

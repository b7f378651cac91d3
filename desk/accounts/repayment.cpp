// The repayment window's opening and the repayment transaction.
#include "desk/accounts/repayment.h"

#include "hotel/catalogue/paymentmethods.h"
#include "hotel/edits/references.h"
#include "foundation/base/messageservice.h"

#include <QSet>
#include <QVariant>

#include "hotel/numbering/numbers.h"
#include "hotel/numbering/paymentmoment.h"
#include "foundation/db/onetransaction.h"
#include "desk/domain/rightstable.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/routines.h"

namespace lume::desk::accounts {

namespace {

const QString kPrefix = QStringLiteral("HK");
const QString kRepaymentKind = QStringLiteral("挂账回款");

const QString kPaymentColumns = QStringLiteral(
    "zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,zdfkmx_fksm,zdfkmx_fksj,zdfkmx_czy,"
    "zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,zdfkmx_lx");

// Joins the bill numbers bound as one text; never part of a number.
const QChar kListSeparator(0x1f);

// The work rows of one repayment and operator (:a1, :a2).
const QString kWorkRows = QStringLiteral(" from zdfkmxkftemp where zdfkmx_zdh=:a1 and zdfkmx_czy=:a2");

DebtCustomer customerOf(const QString& code, const QString& name)
{
    const QString c = code.trimmed();
    if (c.isEmpty() || c == u"*" || c == settlement::kOrdinaryGuest) return DebtCustomer{};
    return DebtCustomer{c, name.trimmed()};
}

// The ticked bills as stored, in bill-number order.
struct TickedBills {
    QList<DebtBill> bills;
    QList<DebtCustomer> customers;   // distinct, in the order met
    bool allOwing = true;            // each still an on-account bill with a debt
    Money owed() const
    {
        Money m;
        for (const DebtBill& b : bills) m += b.owed;
        return m;
    }
};

TickedBills readTickedBills(QSqlQuery& q, const QStringList& numbers, bool lock)
{
    mustOpen(q,
             QStringLiteral("select zdjl_zdh,coalesce(zdjl_qkje,0),coalesce(zdjl_zdlx_E,''),coalesce(zdjl_hybh,''),"
                            "coalesce(zdjl_hyxm,'') from zdjlkf where zdjl_zdh = any(string_to_array(cast(:a1 as text),chr(31))) "
                            "order by zdjl_zdh")
                 + (lock ? QStringLiteral(" for update") : QString()),
             {numbers.join(kListSeparator)});
    TickedBills t;
    while (q.next()) {
        const DebtBill b{q.value(0).toString(), Money::fromVariant(q.value(1))};
        t.bills << b;
        t.allOwing = t.allOwing && q.value(2).toString().trimmed() == u"gz" && b.owed > Money();
        const DebtCustomer c = customerOf(q.value(3).toString(), q.value(4).toString());
        bool known = false;
        for (const DebtCustomer& k : t.customers) known = known || k.code == c.code;
        if (!known) t.customers << c;
    }
    t.allOwing = t.allOwing && t.bills.size() == QSet<QString>(numbers.begin(), numbers.end()).size();
    return t;
}

} // namespace

settlement::PaymentTarget repaymentTarget(const Session& session, const QString& workKey, const DebtCustomer& customer)
{
    settlement::PaymentTarget t{workKey, session.account.code, hotel::edits::kNoRoomName, customer.name};
    t.keySuffix = branchSuffix(session);
    return t;
}

RepaymentOpening openRepayment(Session& session, const QStringList& bills)
{
    RepaymentOpening o;
    const QSqlDatabase db = session.db;
    try {
        QSqlQuery q = newQuery(db);
        const TickedBills ticked = readTickedBills(q, bills, false);
        if (ticked.customers.size() > 1) {
            o.message = repaymentMsg::MixedCustomers;
            return o;
        }
        o.owed = ticked.owed();
        if (!ticked.customers.isEmpty()) o.customer = ticked.customers.first();

        // The number is drawn for real only by the repayment; here the next
        // one is shown and the draw given back.
        const DailyNumber n = peekDailyNumber(db, kPrefix);
        o.number = n.number.isEmpty() ? QString() : n.number + branchSuffix(session);
        if (n.number.isEmpty()) o.message = dailyNumberMessage(n);
        o.workKey = o.number.isEmpty() ? kPrefix + session.siteCode() : o.number;

        // What an unfinished repayment under the same key left behind.
        mustExec(q, QStringLiteral("delete") + kWorkRows, {o.workKey, session.account.code});

        mustOpen(q,
                 QStringLiteral("select fkfs_bh,fkfs_mc from fkfs where Fkfs_mc<>:a1 and Fkfs_mc<>:a2 and Fkfs_mc<>:a3 "
                                "and Fkfs_mc<>:a4 and Fkfs_mc<>:a5 and Fkfs_mc<>:a6 order by Fkfs_sx,fkfs_bh limit 3"),
                 {settlement::kCashMethod, settlement::kStoredValueMethod, settlement::kVoucherMethod, settlement::kBankCardMethod, QStringLiteral("会员挂账"),
                  QStringLiteral("免单金额")});
        while (q.next()) o.otherMethods << PaymentMethod{q.value(0).toString(), q.value(1).toString()};
        o.ok = true;
    } catch (const DbError& e) {
        o.ok = false;
        o.message = failureMessage(e, kReadFailed);
    }
    return o;
}

namespace {

// One repayment inside its transaction: what its steps share. Each checking
// step returns a refusal ("" to go on); a failed statement throws DbError.
struct Repaying {
    Session& session;
    const RepaymentRequest& request;
    RepaymentResult& r;
    QSqlQuery& q;
    const QString& op;
    const QString& now;
    const QString& today;
    const QString& cashKey;
    TickedBills ticked{};
    DebtCustomer customer{};
    QString number{};

    // The bills under lock, read afresh: another station's repayment of them
    // waits here and then finds them changed.
    QString checkBills()
    {
        ticked = readTickedBills(q, request.bills, true);
        if (!ticked.allOwing || ticked.owed() != request.owedShown) return repaymentMsg::Changed;
        if (ticked.customers.size() != 1) return repaymentMsg::MixedCustomers;
        customer = ticked.customers.first().isMember() ? ticked.customers.first() : request.member;
        return QString();
    }

    QString checkTotals()
    {
        const RepaymentTotals t = repaymentTotals(ticked.owed(), request.waived,
                                                  settlement::otherPaymentsTotal(session.db, request.workKey, op),
                                                  request.cash.value_or(Money()));
        r.totals = t;
        if (t.waived > Money()) {
            if (!holdsRight(session.account, GuardedAction::Waiver)) return QStringLiteral("操作权限受限！");
            if (t.stillDue > Money()) return repaymentMsg::WaiverWhileOwing;
            if (t.waived > t.owed - t.paid) return repaymentMsg::WaiverTooLarge;
        }
        if (t.change > t.cash) return repaymentMsg::OtherPaymentsTooLarge;
        // a repayment bill of nothing, whatever the window let through
        if (t.received() <= Money() && t.waived <= Money()) return repaymentMsg::NothingPaid;
        return QString();
    }

    QString drawNumber()
    {
        const DailyNumber n = drawDailyNumber(q, kPrefix);
        if (n.number.isEmpty()) return dailyNumberMessage(n);
        number = n.number + branchSuffix(session);
        return QString();
    }

    void writeBill()
    {
        const RepaymentTotals& t = r.totals;
        mustExec(q,
                 QStringLiteral(
                     "insert into zdjlkf (zdjl_zdh,zdjl_ctbh,zdjl_jdsj,zdjl_ldsj,zdjl_jdrq,zdjl_ldrq,zdjl_xfje,"
                     "zdjl_yhje,zdjl_qkje,zdjl_ssje,zdjl_bkzf,zdjl_zlje,zdjl_mdje,zdjl_fkfs,zdjl_skr,zdjl_zdlx_E,"
                     "zdjl_zdlx,zdjl_hybh,zdjl_hyxm,zdjl_czye,zdjl_fpbs,zdjl_fpje,zdjl_fwf,zdjl_jzbz,zdjl_gzzd,"
                     "zdjl_czy,zdjl_yxyg,zdjl_yjzd,zdjl_Allyhje,zdjl_mlje,zdjl_DzCzy,zdjl_MdCzy) values "
                     "(:a1,:a2,:a3,:a3,:a4,:a4,0,0,0,:a5,:a6,:a7,:a8,:a9,:a10,'gzhk',:a11,:a12,:a13,0,'N',0,0,"
                     ":a14,:a15,:a10,' ',0,:a8,0,'','')"),
                 {number, hotel::edits::kNoRoomName, now, today, t.received().toString(), t.paid.toString(), t.change.toString(),
                  t.waived.toString(), settlement::kCashMethod, op, kRepaymentKind, customer.code, customer.name,
                  request.remark.trimmed(), session.siteCode()});
    }

    // The cash the hotel keeps, as the settlement records it, and the
    // payment work rows, as the bill's payment lines.
    void writePayments()
    {
        const RepaymentTotals& t = r.totals;
        const Money keptCash = t.cash - t.change;
        if (keptCash > Money())
            mustExec(q,
                     QStringLiteral("insert into zdfkmxkf (") + kPaymentColumns
                         + QStringLiteral(") values (:a1,:a2,:a3,:a4,' ',' ',' ',:a5,:a6,:a7,:a3,:a8,:a9)"),
                     {cashKey, number, settlement::kCashMethod, keptCash.toString(), now, op, hotel::edits::kNoRoomName, customer.name,
                      kRepaymentKind});
        mustExec(q,
                 QStringLiteral("insert into zdfkmxkf (") + kPaymentColumns
                     + QStringLiteral(") select zdfkmx_bh,cast(:a3 as varchar),zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,"
                                      "zdfkmx_djqh,zdfkmx_fksm,cast(:a4 as timestamp),zdfkmx_czy,zdfkmx_fjh,"
                                      "zdfkmx_fkfsmc,zdfkmx_bkmx,zdfkmx_lx")
                     + kWorkRows,
                 {request.workKey, op, number, now});
    }

    // Stored value only while it covers the payment and the card is usable,
    // vouchers only while still usable: otherwise another station took them
    // first. The members' locks come before the number's counter.
    QString chargeMemberPayments()
    {
        const settlement::PaymentTarget target = repaymentTarget(session, request.workKey, customer);
        QString unusable;
        if (!settlement::debitStoredValue(q, target, nullptr, &unusable, QString(), settlement::chainSpend(session)))
            return unusable.isEmpty() ? repaymentMsg::BalanceTaken : unusable;
        if (!settlement::markVouchersUsed(q, target, Clock::today())) return repaymentMsg::VoucherTaken;
        return QString();
    }

    // The payment lines written hold their methods until the commit.
    QString paymentsHold()
    {
        return hotel::catalogue::paymentLinesHold(q, QStringLiteral("zdfkmxkf"), QStringLiteral("zdfkmx_zdh"), {number});
    }

    // Whether a stored-value card paid part of it (its lines written).
    bool cardPaid()
    {
        if (!session.chain.on()) return false;
        mustOpen(q, QStringLiteral("select 1 from zdfkmxkf where zdfkmx_zdh=:a1 and zdfkmx_fkfs=:a2 limit 1"),
                 {number, settlement::kStoredValueMethod});
        return q.next();
    }

    // The work rows go once they are the bill's payment lines.
    void dropWorkRows() { mustExec(q, QStringLiteral("delete") + kWorkRows, {request.workKey, op}); }

    // Each bill's debt less its share, and the share recorded.
    void clearDebts()
    {
        const RepaymentTotals& t = r.totals;
        r.shares = spreadRepayment(ticked.bills, t.received(), t.waived);
        for (const DebtShare& s : r.shares) {
            mustExec(q,
                     QStringLiteral("update zdjlkf set zdjl_qkje=zdjl_qkje-cast(:a1 as numeric),"
                                    "zdjl_zdlx_E=case when zdjl_qkje-cast(:a1 as numeric)=0 then 'yjz' "
                                    "else zdjl_zdlx_E end,zdjl_zdlx=case when zdjl_qkje-cast(:a1 as numeric)=0 "
                                    "then :a3 else zdjl_zdlx end where zdjl_zdh=:a2"),
                     {s.cleared().toString(), s.number, QStringLiteral("已结账单")});
            mustExec(q,
                     QStringLiteral("insert into Gzdhkmxkf (Gzdhkmx_hkdh,Gzdhkmx_gzdh,Gzdhkmx_qkje,Gzdhkmx_hkje,"
                                    "Gzdhkmx_yhdhk) values (:a1,:a2,:a3,:a4,:a5)"),
                     {number, s.number, s.owedBefore.toString(), s.paid.toString(), s.waived.toString()});
        }
    }

    void writeLog()
    {
        const RepaymentTotals& t = r.totals;
        WriteLog(q, op, kRepaymentKind, session.siteCode(), QStringLiteral("前台营业"),
                 QStringLiteral("挂账单[") + request.bills.join(u',') + QStringLiteral("]回款，还款单号：") + number
                     + QStringLiteral("，回款金额：") + t.received().toString() + QStringLiteral("，免单金额：")
                     + t.waived.toString(),
                 QStringLiteral("N"));
    }
};

} // namespace

RepaymentResult repayDebts(Session& session, const RepaymentRequest& request)
{
    RepaymentResult r;
    r.message = rightRefusal(session.account, GuardedAction::DebtBills);
    if (!r.message.isEmpty()) return r;
    const QSqlDatabase db = session.db;
    const QString op = session.account.code;
    // taken under the operator's shift lock, once the counters are locked
    QString now;
    QString today;
    QString refusal;
    QString cashKey;
    try {
        cashKey = NewId(db) + branchSuffix(session);
    } catch (const DbError&) {
        r.message = repaymentMsg::Failed;
        return r;
    }

    QSqlQuery q = newQuery(db);
    QString error;
    const TxEnd end = runTransaction(
        db, "repayDebts",
        [&]() -> bool {
            Repaying run{session, request, r, q, op, now, today, cashKey};
            // each step in turn; the first refusal rolls the repayment back
            const auto refused = [&refusal](const QString& why) {
                refusal = why;
                return !why.isEmpty();
            };
            if (refused(run.checkBills()) || refused(run.checkTotals()) || refused(run.chargeMemberPayments())
                || refused(run.drawNumber()))
                return false;
            const QDateTime at = hotel::paymentMoment(q, op, Clock::now());
            now = dateTimeText(at);
            today = at.date().toString(QStringLiteral("yyyy-MM-dd"));
            run.writeBill();
            run.writePayments();
            if (refused(run.paymentsHold())) return false;
            run.dropWorkRows();
            run.clearDebts();
            run.writeLog();
            // a member's repayment, and any a card paid, goes to the head office with the upload
            if (run.customer.isMember() || run.cardPaid())
                hotel::chain::queueUpload(q, chainQueue(session), run.number, op, hotel::chain::UploadKind::Repayment,
                                          at, request.bills);
            if (request.beforeCommit) request.beforeCommit(q);
            r.number = run.number;
            return true;
        },
        {}, &error);

    switch (end) {
    case TxEnd::Committed:
        r.ok = true;
        break;
    case TxEnd::Refused:
        r.message = refusal;
        r.number.clear();
        r.shares.clear();
        break;
    case TxEnd::Failed:
        r.message = shownFailure(error, repaymentMsg::Failed);
        r.number.clear();
        r.shares.clear();
        break;
    }
    return r;
}

bool uploadRepayment(Session& session, const QString& number)
{
    if (!session.chain.on()) return true;
    if (hotel::chain::uploadChainAction(chainUpload(session), number) == hotel::chain::Uploaded) return true;
    showInfo(repaymentMsg::NotUploaded);
    return false;
}

} // namespace lume::desk::accounts

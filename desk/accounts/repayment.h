// Repaying debt bills: what the repayment window opens with (the ticked
// bills' debt and customer, a number to show, the other payment methods) and
// the repayment transaction that writes the repayment bill, its payment lines
// and each debt bill's share, all or nothing.
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "desk/accounts/repaymentwalk.h"
#include "desk/domain/session.h"
#include "desk/settlement/payments.h"
#include "foundation/base/money.h"

namespace lume::desk::accounts {

namespace repaymentMsg {
inline const QString NotUploaded = QStringLiteral(
    "回款成功,但因网络或其它原因此次回款未能上传到总店，\n建议到主界面菜单中，打开【连锁监控】进行手工上传!");
inline const QString Failed = QStringLiteral("挂账单结账操作失败！");
inline const QString AlreadyPaid = QStringLiteral("宾客已付款，可以直接结账!");
inline const QString WaiverWhileOwing = QStringLiteral("付款金额不足时，不允许进行免单优惠！");
inline const QString AskPartial = QStringLiteral("付款金额不足，是否继续对欠款金额进行部分回款？");
inline const QString AskRepay = QStringLiteral("确定要对当前欠款账单进行回款吗？");
inline const QString MixedCustomers = QStringLiteral("所选挂账单属于不同的客户，不能一起结账！");
inline const QString Changed = QStringLiteral("所选挂账单已被其它操作员结账或已变动，本次结账未执行！");
inline const QString WaiverTooLarge = QStringLiteral("免单金额不能大于未付的欠款金额！");
inline const QString OtherPaymentsTooLarge = QStringLiteral("其它方式的付款金额超出了欠款金额,不允许结帐！");
inline const QString BalanceTaken = QStringLiteral("储值卡余额不足，本次结账未执行！");
inline const QString VoucherTaken = QStringLiteral("代金券已被使用，本次结账未执行！");
inline const QString NothingPaid = QStringLiteral("回款金额为零，本次结账未执行！");
} // namespace repaymentMsg

// A bill's customer; "普通宾客" for a bill without a member.
struct DebtCustomer {
    QString code = settlement::kOrdinaryGuest;
    QString name = settlement::kOrdinaryGuest;
    bool isMember() const { return code != settlement::kOrdinaryGuest; }
};

// A payment method with a button of its own in the repayment window.
struct PaymentMethod {
    QString code;
    QString name;
};

struct RepaymentOpening {
    bool ok = false;
    QString message;               // why it cannot open, or the number rule's box
    QString number;                // the number shown; the day's next "HK" number
    QString workKey;               // the payment work rows' bill number
    Money owed;
    DebtCustomer customer;
    QList<PaymentMethod> otherMethods;   // at most three, in Fkfs_sx order
};

// Reads the ticked bills' debt and their one customer (bills of different
// customers are refused), shows the day's next repayment number without
// taking it, removes the payment work rows an unfinished repayment under it
// left and reads the methods other than the built-in ones.
RepaymentOpening openRepayment(Session& session, const QStringList& bills);

// Where the payment dialogs put the repayment's work rows and what they
// record of it: no room ("无") and the customer's name.
settlement::PaymentTarget repaymentTarget(const Session& session, const QString& workKey,
                                          const DebtCustomer& customer);

struct RepaymentRequest {
    QStringList bills{};           // the ticked debt bills
    QString workKey{};             // RepaymentOpening::workKey
    Money owedShown{};             // the debt the window showed
    std::optional<Money> cash{};   // nothing: the cash box is blank
    Money waived{};
    QString remark{};
    // The member read in the window (会员卡) for bills that name none: the
    // repayment's customer then.
    DebtCustomer member{};
    // Runs after every statement succeeded, just before the commit; tests
    // fail there to prove the rollback.
    std::function<void(QSqlQuery&)> beforeCommit{};
};

struct RepaymentResult {
    bool ok = false;
    QString message;               // the refusal or failure shown
    QString number;                // the repayment bill written
    RepaymentTotals totals;
    QList<DebtShare> shares;
};

// Repays the ticked bills in one transaction under their row locks: the
// repayment bill ("gzhk"), its payment lines (the work rows and the cash
// kept: tendered minus change), stored-value balances (only while they cover
// the payment) and vouchers used (only while usable), each
// reached bill's debt lowered (settled at zero) with its repayment line, and
// the operation log. The bills are walked in bill-number order. Refused, with
// nothing written, when the bills changed since the window opened, belong to
// different customers, a waiver is given while part of the debt is unpaid or
// without the right, or the other payments exceed the debt.
RepaymentResult repayDebts(Session& session, const RepaymentRequest& request);

// After a repayment's commit, in a chain: uploads it; when it could not,
// tells the operator to upload it from the chain monitor (false).
bool uploadRepayment(Session& session, const QString& number);

} // namespace lume::desk::accounts

// Payments other than cash that a settlement or a debt repayment takes: the
// work rows the payment dialogs add and the stored-value and voucher effects
// of those rows (the member and voucher rules themselves are hotel/members').
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "foundation/base/money.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/storedvalue.h"
#include "hotel/members/vouchers.h"

class QSqlQuery;

namespace lume::desk {
class Session;
}

namespace lume::desk::settlement {

inline const QString kCashMethod = QStringLiteral("现金");
inline const QString kStoredValueMethod = QStringLiteral("储值卡");
inline const QString kVoucherMethod = QStringLiteral("代金券");
inline const QString kBankCardMethod = QStringLiteral("银行卡");
// The guest text while no member is attached.
inline const QString kOrdinaryGuest = QStringLiteral("普通宾客");

namespace paymentMsg {
inline const QString EnterCard = QStringLiteral("请输入会员卡号");
inline const QString NoMember = QStringLiteral("没有找到可用的此会员信息！");
inline const QString WrongPassword = QStringLiteral("密码输入错误！");
inline const QString PaymentFailed = QStringLiteral("付款失败，请重试");
inline const QString EnterAmount = QStringLiteral("请输入付款金额！");
inline const QString BadAmount = QStringLiteral("输入付款金额有误，请重新输入！");
inline const QString VoucherInUse = QStringLiteral("此代金券已被使用！");
inline const QString OverLimit = QStringLiteral("优惠金额超出了您的权限！");
inline const QString RatioOverLimit = QStringLiteral("打折比例超出了您的权限！");
inline const QString LimitCaption = QStringLiteral("系统提示");
inline const QString AlreadyPaid = QStringLiteral("宾客已付款，可以直接结账!");
// "卡内余额不足（剩余储值：" + balance + "）"
QString balanceTooLow(Money balance);
// "付款金额超出，您只需要再付 " + still due + " 元"
QString overpaid(Money stillDue);
} // namespace paymentMsg

// Whose payment work rows a dialog adds to, and what each row records of
// its caller.
struct PaymentTarget {
    QString billKey;                                  // zdfkmx_zdh: the main stay, or the repayment number
    QString operatorCode;                             // zdfkmx_czy
    QString room;                                     // zdfkmx_fjh: the room, or "无" for a repayment
    QString guest;                                    // zdfkmx_bkmx: the caller's guest text
    QString kind = QStringLiteral("结账收款");         // zdfkmx_lx
    QString keySuffix{};                              // after each new zdfkmx_bh: the branch's, in a chain
};

// One payment a dialog takes.
struct PaymentLine {
    QString method{};      // zdfkmx_fkfs and zdfkmx_fkfsmc
    Money amount{};        // zdfkmx_fkje
    QString memberCard{};  // zdfkmx_hybh (stored value)
    QString voucher{};     // zdfkmx_djqh (voucher)
    QString remark{};      // zdfkmx_fksm (other methods)
};

// Adds `line` as a work row of `target` (texts left empty are stored as one
// blank, as every reader expects). Throws DbError.
void addPaymentLine(const QSqlDatabase& db, const PaymentTarget& target, const PaymentLine& line);

// The work rows' total of `target`. Throws DbError.
Money paymentLinesTotal(const QSqlDatabase& db, const PaymentTarget& target);

// What `target`'s work rows already take from `memberNumber`'s stored
// value. Throws DbError.
Money storedValuePending(const QSqlDatabase& db, const PaymentTarget& target, const QString& memberNumber);

using hotel::members::VoucherCheck;
using hotel::members::VoucherVerdict;

// Whether voucher `number` may pay for `target` on `today`: not yet among
// the target's work rows, and usable by the voucher rules. Throws DbError.
VoucherCheck checkVoucher(const QSqlDatabase& db, const PaymentTarget& target, const QString& number,
                          const QDate& today);

// Inside the caller's transaction: takes the stored-value work rows of
// `target` off their members' balances by the guarded debit, locking the
// paying cards and `billMember` (whose points the caller credits later; empty
// for none) once, in number order; false (the caller rolls back) when a card
// was reported lost or disabled (`refusal` says so) or when it did not lower
// every member's balance (`refusal` left empty). `statements` (when given)
// grows by the statements run. Throws DbError.
//
// In a chain (`chain` on) the member lies at the head office: the card
// numbers are locked in the branch (lockCardNumbers), and each card pays
// only what hotel/chain's spendFromHeadOffice decides there, its state
// included (`refusal` saying why when the card is gone or unusable there, or
// the head office could not be asked); the local rows stay as they are.
struct ChainSpend {
    hotel::chain::ChainQueue queue;
    QString headOfficeConnection;
    bool on() const { return queue.on(); }
};
bool debitStoredValue(QSqlQuery& query, const PaymentTarget& target, int* statements = nullptr,
                      QString* refusal = nullptr, const QString& billMember = QString(),
                      const ChainSpend& chain = {});

// A target's work rows as one reading inside the transaction gives them:
// what the functions here would each read again.
struct PaymentWork {
    Money total{};
    QList<hotel::members::MemberAmount> storedValue{};   // per card (trimmed), in card order
    QStringList vouchers{};                              // the vouchers paying, once each (trimmed)
    // Takes one row (method, card, voucher, amount) of the work rows.
    void add(const QString& method, const QString& card, const QString& voucher, Money amount);
};
// The same as debitStoredValue above, on the cards' amounts already read.
bool debitStoredValue(QSqlQuery& query, const QList<hotel::members::MemberAmount>& paid, int* statements,
                      QString* refusal, const QString& billMember, const ChainSpend& chain);
// The session's chain, on its own head-office connection; off outside a chain.
ChainSpend chainSpend(const Session& session);

// Inside the caller's transaction: marks the vouchers of `target`'s work
// rows used on `today`, once each; false (the caller rolls back) when one of them is no
// longer usable (another settlement took it). Throws DbError.
bool markVouchersUsed(QSqlQuery& query, const PaymentTarget& target, const QDate& today, int* statements = nullptr);

} // namespace lume::desk::settlement

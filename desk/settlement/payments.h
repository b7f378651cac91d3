// Payments other than cash that a settlement or a debt repayment takes: the
// work rows the payment dialogs add, the member and voucher look-ups behind
// them, and the stored-value and voucher effects their transactions apply.
#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "foundation/base/money.h"

class QSqlQuery;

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
inline const QString VoucherUnusable = QStringLiteral("代金券不可用");
inline const QString VoucherExpired = QStringLiteral("此代金券已过期作废");
inline const QString EnterVoucher = QStringLiteral("请输入代金券号！");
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
};

// One payment a dialog takes.
struct PaymentLine {
    QString method;        // zdfkmx_fkfs and zdfkmx_fkfsmc
    Money amount;          // zdfkmx_fkje
    QString memberCard;    // zdfkmx_hybh (stored value)
    QString voucher;       // zdfkmx_djqh (voucher)
    QString remark;        // zdfkmx_fksm (other methods)
};

// Adds `line` as a work row of `target` (texts left empty are stored as one
// blank, as every reader expects). Throws DbError.
void addPaymentLine(const QSqlDatabase& db, const PaymentTarget& target, const PaymentLine& line);

// The work rows' total of `target`. Throws DbError.
Money paymentLinesTotal(const QSqlDatabase& db, const PaymentTarget& target);

// A member as the member dialog reads it (hy).
struct Member {
    QString number;        // Hy_Bh
    QString name;          // hy_mc
    QString cardType;      // hy_lxbh: "cz" stored value, else a discount card
    QString level;         // hy_jb
    QString levelCode;     // hy_jbbh
    Money balance;         // hy_kye
    bool hasPassword = false;
    bool storedValue() const { return cardType.trimmed() == u"cz"; }
};

// The one usable ("正常") member whose number (or, with `cardIdMode`, card
// id) is `card`, trimmed; with `storedValueOnly` only a stored-value card.
// Nothing when none or several. Throws DbError.
std::optional<Member> findMember(const QSqlDatabase& db, const QString& card, bool storedValueOnly,
                                 bool cardIdMode);

// A member the find panel lists.
struct MemberListing {
    QString number, name, sex;
};
// Usable members whose number, name, pinyin initials or card id contain
// `text`; every member when `text` is blank. Throws DbError.
QList<MemberListing> searchMembers(const QSqlDatabase& db, const QString& text);

// What `target`'s work rows already take from `memberNumber`'s stored
// value. Throws DbError.
Money storedValuePending(const QSqlDatabase& db, const PaymentTarget& target, const QString& memberNumber);

// Whether `password` (trimmed) is the member's: its digest is compared in
// the database, never read back. A member without a password matches
// anything. Throws DbError.
bool memberPasswordMatches(const QSqlDatabase& db, const Member& member, const QString& password, bool cardIdMode);

// The level's discount plan (hyjb_Dzfa), empty when it has none; nothing
// when the level is unknown. Throws DbError.
std::optional<QString> levelPlan(const QSqlDatabase& db, const QString& levelCode);

enum class VoucherVerdict { Usable, Missing, InUse, Unusable, Expired };

struct VoucherCheck {
    VoucherVerdict verdict = VoucherVerdict::Missing;
    Money faceValue;
    QString message;   // empty when usable
};

// Whether voucher `number` may pay for `target` on `today`: it must be
// named, not yet among the target's work rows, usable in the register and
// not past its last valid day. Throws DbError.
VoucherCheck checkVoucher(const QSqlDatabase& db, const PaymentTarget& target, const QString& number,
                          const QDate& today);

// Inside the caller's transaction: takes the stored-value work rows of
// `target` off their members' balances in one conditional update that lowers
// no balance below zero; false (the caller rolls back) when it did not lower
// every member's balance (too low, or the member is gone).
// `statements` (when given) grows by the statements run. Throws DbError.
bool debitStoredValue(QSqlQuery& query, const PaymentTarget& target, int* statements = nullptr);

// Inside the caller's transaction: marks the vouchers of `target`'s work
// rows used on `today`; false (the caller rolls back) when one of them is no
// longer usable (another settlement took it). Throws DbError.
bool markVouchersUsed(QSqlQuery& query, const PaymentTarget& target, const QDate& today, int* statements = nullptr);

} // namespace lume::desk::settlement

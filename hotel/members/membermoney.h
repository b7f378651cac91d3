// The money a member card moves outside a bill: top-up, count-card renewal,
// balance transfer, and the card's own changes (new card number, new card
// password). The front desk and the membership program both run these, so a
// top-up counts once, on the card and in the cashier's takings, however it
// was taken. Each runs in one transaction of its own and re-reads the member
// under its row lock before it writes.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/base/money.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/onetransaction.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/rules/settingnumbers.h"

class QSqlQuery;

namespace lume::hotel::members {

namespace moneyMsg {
inline const QString NotFound = QStringLiteral("此会员不存在！");
inline const QString TopUpFailed = QStringLiteral("充值失败！");
inline const QString RenewalFailed = QStringLiteral("续费操作失败！");
inline const QString TransferFailed = QStringLiteral("转账失败！");
inline const QString CardChangeFailed = QStringLiteral("换卡失败！");
inline const QString DiscountCardTopUp = QStringLiteral("折扣卡不能充值！");
inline const QString DiscountCardTransfer = QStringLiteral("折扣卡不能转账！");
inline const QString CardNotUsable = QStringLiteral("此会员卡已挂失或停用，不能进行此操作！");
inline const QString BelowZero = QStringLiteral("冲减金额大于卡内余额，会员储值不能小于零！");
inline const QString NoCountItems = QStringLiteral("计次项目为空，不能进行计次续费！");
inline const QString RenewalMultiple = QStringLiteral("续费金额只允许是%1的倍数！");
inline const QString MinimumChanged = QStringLiteral("单次最低续费金额已被修改，请重新打开窗口！");
inline const QString BadPlan = QStringLiteral("计次卡的项目设置有误：%1");
inline const QString WrongTransferPassword = QStringLiteral("您输入的转账密码不正确,请重新输入！");
inline const QString TransferAmount = QStringLiteral("转账金额有误,转账金额不能为0或大于转账余额！");
inline const QString NoReceiver = QStringLiteral("请输入接收转账的编号！");
inline const QString ReceiverMissing = QStringLiteral("接收转账的会员编号不存在，请核对！");
inline const QString NewNumberTaken = QStringLiteral("换卡后的卡号已经存在，请重新编号！");
inline const QString OldPasswordMissing = QStringLiteral("请输入旧密码！");
inline const QString OldPasswordWrong = QStringLiteral("您输入的旧密码不正确,请重新输入！");
inline const QString NewPasswordsDiffer = QStringLiteral("新密码与确认新密码不一致,请重新输入！");
inline const QString NewPasswordLength = QStringLiteral("密码长度为6位,请重新输入！");
inline const QString PasswordChanged = QStringLiteral("密码修改成功！");
inline const QString BadBonus = QStringLiteral("会员充值折兑设置有误：%1");
inline const QString CreditTooLarge = QStringLiteral("折兑金额超出范围，请核对充值金额与折兑比例！");
inline const QString RenewalTooLarge = QStringLiteral("续费次数超出范围，请核对续费金额！");
inline const QString AmountTooLarge = QStringLiteral("%1超出范围，不能保存！");
inline const QString BadPaid = QStringLiteral("充值金额有误！");
inline const QString BadCredited = QStringLiteral("折兑金额有误！");
inline const QString BadRenewal = QStringLiteral("续费金额有误！");
// Count cards stay with each branch of a chain: there no renewal is taken.
inline const QString ChainCountCards = QStringLiteral("连锁会员暂不支持计次卡！");
// In a chain's head office a branch's debit of the card is held until its
// upload applies it to that card.
inline const QString BranchDebitWaiting =
    QStringLiteral("此会员卡还有门店的消费未上传到总店，请等该门店上传后再换卡或删除！");
} // namespace moneyMsg

// The amounts typed in a top-up or renewal window, read with the one amount
// parser: a blank, a text that is no amount or one with more places than fen
// gets the window's notice; more digits than any bill holds names the field
// ("充值金额不能大于9999999999.99！"). A negative amount takes money back, so
// it passes; the windows ask about it.
TypedTextProblem typedTopUpPaid(const QString& text, Money* paid);           // eje
TypedTextProblem typedTopUpCredited(const QString& text, Money* credited);   // ezd
TypedTextProblem typedRenewalPaid(const QString& text, const QString& field, Money* paid,
                                  const QString& notice = moneyMsg::BadRenewal);

// The payment-line kinds (zdfkmx_lx, zdfkmx_fksm) of a renewal; a top-up's is kTopUpKind.
inline const QString kRenewalKind = QStringLiteral("次卡续费");

// How a top-up's amount paid becomes the amount credited to the card, from
// the one-row parameters (param_zdff, param_zdbl, param_xg) and the top-up
// steps (zdff), read once and parsed into Money.
struct BonusRule {
    QString mode;            // "A" ratio, "B" steps, anything else none
    SettingRate ratio;       // mode A: the credited amount per 1.00 paid (1.10 → 10 % more), exact
    struct Step {
        Money paid, credited;
    };
    QList<Step> steps;       // mode B, by amount paid; a later step of one amount wins
    bool editable = false;   // param_xg "Y": the credited amount may be typed by hand

    // Mode A: paid × ratio, rounded once, half up, to the fen; mode B: the
    // step of exactly that amount, else the amount paid; otherwise the amount
    // paid. Nothing when the product does not fit an amount (CreditTooLarge).
    std::optional<Money> credited(Money paid) const;
};
// Reads the rule; a text that is no amount gives nothing and the message in
// `*problem`. No parameters row: no bonus. Throws DbError.
std::optional<BonusRule> readBonusRule(const QSqlDatabase& db, QString* problem);

// The amount credited a top-up window shows for the typed amount paid:
// empty where that is no amount, there is no rule, or the product is beyond
// any amount (the confirmation then says so).
QString creditedText(const std::optional<BonusRule>& rule, const QString& paidText);

// The payment methods a top-up or renewal may be paid with (fkfs_mc, by
// fkfs_sx): every method but the member's own money and credit (stored
// value, vouchers, member credit, free bill), which cannot buy stored value.
// Throws DbError.
QStringList topUpMethods(const QSqlDatabase& db);

// The member row as a money change reads it under its row lock.
struct LockedMember {
    QString number, name, level, levelCode, state, cardType, countCard, passwordDigest;
    Money balance, points;
    int visits = 0;
    bool usable = false;   // the card may move money (be topped up, renewed or pay out)
};
// Inside the caller's transaction: locks member `number` (exact) through
// lockUsableCards, the member tier's one lock, and reads it; nothing when no
// member has it. Throws DbError.
std::optional<LockedMember> lockMember(QSqlQuery& query, const QString& number);

// Inside the caller's transaction, after the member's lock: whether a
// branch of the chain holds a debit of card `number` here (the head
// office's pending debits; none elsewhere). Throws DbError.
bool branchDebitHeld(QSqlQuery& query, const QString& number);

// How a money change ended: done, or the refusal or failure to tell with the
// field to correct (`focus`, the window's component name; may be empty).
struct MoneyResult {
    bool done = false;
    QString message;
    QString focus;
    QString id;          // the top-up's or renewal's record id
    Money balance;       // the card's balance after a top-up (payer's after a transfer)
    qint64 units = 0;    // units a renewal added
};

struct TopUpRequest {
    QString member;
    Money paid;            // taken from the guest; negative takes money back
    Money credited;        // put on the card, as the window showed it
    QString method;        // payment method name
    QString operatorCode;
    QString paymentTable;  // zdfkmx, zdfkmxkf or zdfkmxxy
    QDateTime at;
    chain::ChainQueue chain{};   // on: the head office's balance is raised by the upload
    // Where the member is read when it is not a row of `db` (a chain
    // branch's members are the head office's): its card type, state, name
    // and balance come from there; the top-up is still written in `db`.
    std::optional<QSqlDatabase> members{};
    // The command's one time limit at the head office, begun when it first
    // asked there: its decision and its read of `members` keep to it too.
    // None: a limit begun at the decision.
    std::optional<QDeadlineTimer> deadline{};
};
// The top-up record, its payment line and the raised balance in one
// transaction; refused for an unknown member, a discount card, a lost or
// disabled card, and a negative top-up larger than the balance.
MoneyResult topUpMember(const QSqlDatabase& db, const TopUpRequest& request, const BeforeCommit& beforeCommit = {});
// The top-up a station takes at its window (the desk's or Cardlume's). In a
// chain the member is the head office's: the station's head-office
// connection (headOfficeConnectionName of `db`) is proved or made, the
// member read there and the top-up decided there, all within one time limit
// begun now; out of reach it stops with chainMsg::Disconnected, writing
// nothing. Without the chain, topUpMember.
MoneyResult topUpAtStation(const QSqlDatabase& db, TopUpRequest request, const BeforeCommit& beforeCommit = {});

struct RenewalRequest {
    QString member;
    Money paid;
    Money shownMinimum;    // the plan's minimum renewal amount the window showed
    QString method;
    QString operatorCode;
    QString paymentTable;
    QDateTime at;
};
// Sells the member's count-card plan again: units = paid ÷ the plan's
// minimum (one unit when the minimum is zero: a gift the window asked
// about); each counted item gains its quantity × units, each day-limited item
// is extended once; the renewal record and its payment line (none for a
// renewal of 0.00, which takes no money). Refused when the amount is no whole
// multiple, the minimum changed since it was shown, the card is not usable,
// it has no count items, or the units or uses would not fit their columns.
// With `chain` on (the station is a branch of a chain) it is refused
// (ChainCountCards) before anything is read, whatever the head office does.
MoneyResult renewCountCard(const QSqlDatabase& db, const chain::ChainSettings& chain, const RenewalRequest& request,
                           const BeforeCommit& beforeCommit = {});

struct TransferRequest {
    QString payer;
    QString receiver;      // as typed; trimmed
    Money amount;
    QString password;      // the payer's card password as typed
    QString operatorCode;
    QDateTime at;
    // Of the payer's balance, what is already spent where `db` does not see
    // it yet (a chain branch's waiting debits the head office holds nothing
    // for): not transferred, nor are the debits held where `db` is.
    Money reserved{};
};
// Moves `amount` from the payer's balance to the receiver's with the two
// transfer rows; the payer's password is checked against its digest under
// the row lock, and the balance (less what is reserved) never goes below zero.
MoneyResult transferBalance(const QSqlDatabase& db, const TransferRequest& request,
                            const BeforeCommit& beforeCommit = {});

struct CardChangeRequest {
    QString oldNumber;
    QString newNumber;     // as typed; trimmed
    QString password;      // the card password as typed
    QString operatorCode;
    QDateTime at;
};
// Gives the member a new card number: the change record, and the number moved
// in every row that refers to the member (its money, counts, photo, transfers,
// payment lines, bills and stays) and in the member row itself.
MoneyResult changeCard(const QSqlDatabase& db, const CardChangeRequest& request, const BeforeCommit& beforeCommit = {});

// Sets a new six-character card password after checking the old one against
// the stored digest under the row lock. `focus` names the field to correct.
MoneyResult changeCardPassword(const QSqlDatabase& db, const QString& number, const QString& oldPassword,
                               const QString& newPassword, const QString& confirmation);

} // namespace lume::hotel::members

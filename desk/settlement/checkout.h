// The checkout transaction: turns a loaded settlement (its work table and the
// payment work rows) into a bill, its payment lines, balances, settled lines,
// stays and pre-settled rooms, in one transaction that writes all or nothing.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "desk/domain/session.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/settlementtotals.h"
#include "foundation/base/money.h"

class QSqlQuery;

namespace lume::desk::settlement {

namespace checkoutMsg {
inline const QString HeldLines = QStringLiteral("存在挂起项目，不允许结账离店");
inline const QString NoBillNumber = QStringLiteral("无可用账单号，结账失败！");
inline const QString BadStays = QStringLiteral("待结账房间的开房信息有异常，暂停结账操作！");
inline const QString Overpaid = QStringLiteral("其它方式的付款金额超出了应付金额,不允许结帐！");
inline const QString Underpaid = QStringLiteral("付款金额不足！");
inline const QString Failed = QStringLiteral("结帐失败!");
inline const QString PointsFailed = QStringLiteral("会员积分更新异常！");
inline const QString BalanceTooLow = QStringLiteral("会员卡内余额不足，本次结账未执行！");
inline const QString VoucherTaken = QStringLiteral("代金券已被使用，本次结账未执行！");
inline const QString SettledElsewhere = QStringLiteral("此房间已被其它操作员结账或已变动，本次结账未执行！");
} // namespace checkoutMsg

// The other department's open tab a bill is carried over to.
struct BillTransfer {
    bool recreation = true;   // 洗浴部 (xydjxx/xfxxxy); else 餐饮部 (ktdjxx/xfxx)
    QString number;           // hand tag or table number, trimmed
    QString tabKey;           // ktdjxx_xh of the tab found by findOpenTab
};

// The latest open tab under `number` in the department; empty when none.
// Throws DbError.
struct OpenTab {
    QString key;
    Money deposit;
    QDateTime openedAt;
};
std::optional<OpenTab> findOpenTab(const QSqlDatabase& db, bool recreation, const QString& number);

struct CheckoutRequest {
    std::optional<Money> cash;       // nothing: the cash field is blank
    Money waived;                    // 免单
    Money onAccount;                 // 挂账
    QString remark;
    QString memberCard;              // empty: no member
    QString memberName;
    std::optional<BillTransfer> transfer;   // carried over instead of collected
    // Runs after every statement succeeded, just before the commit; tests
    // fail there to prove the rollback.
    std::function<void(QSqlQuery&)> beforeCommit;
};

// A stored-value card payment, for the text message after the commit.
struct CardUse {
    QString card;
    Money amount;
};

struct CheckoutResult {
    bool ok = false;
    QString message;                 // the refusal or failure shown
    QString billNumber;
    QStringList settledStays;        // the main stay first
    SettlementTotals totals;
    QList<CardUse> cardUses;         // when text messages at checkout are on
    int statements = 0;              // statements run inside the transaction
};

// The totals of `draft` with what the operator entered and the payment work
// rows. Throws DbError.
SettlementTotals currentTotals(Session& session, const SettlementDraft& draft, const CheckoutRequest& request);

// What a bill transfer carries over to the other department: what is left
// to collect when nothing is paid in cash. Throws DbError.
Money transferAmount(Session& session, const SettlementDraft& draft, const CheckoutRequest& request);

// Where the payment dialogs put a settlement's work rows: the main stay's
// key, the room and the guest's text; in a chain their keys carry the branch.
PaymentTarget settlementPaymentTarget(const Session& session, const SettlementDraft& draft, const QString& guest);

// The number the settlement will be billed under: the stays' existing bill,
// else the day's next "ZD" number (with the branch's suffix in a chain),
// shown without being taken; empty when no number can be drawn. Throws DbError.
QString upcomingBillNumber(const Session& session, const SettlementDraft& draft);

// Checks the payments, then settles in one transaction under a lock on the
// stay group. Refused when a stay of the group was settled, closed or moved
// on since the load (another station won), when a line is held, or when the
// payments do not cover the bill; then nothing is written. On success the
// work table's lines are written back by their keys (lines added meanwhile
// by another station stay open), and the caller sends the text messages,
// refreshes and completes.
CheckoutResult settle(Session& session, SettlementDraft& draft, const CheckoutRequest& request);

// Where a settlement of a member's bill queues its head-office upload, in the
// settlement's transaction: inactive while the chain is off. Throws DbError.
void queueHeadOfficeUpload(QSqlQuery& query, const Session& session, const QString& billNumber, int* statements);

} // namespace lume::desk::settlement

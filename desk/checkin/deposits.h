// Taking a further deposit from the guest of an occupied room, or returning
// part of it: one payment line and the stay's deposit, together.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "desk/checkin/checkincontext.h"
#include "foundation/db/onetransaction.h"
#include "desk/checkin/registration.h"
#include "foundation/base/money.h"

namespace lume::desk::checkin {

inline const QString kDepositTaken = QStringLiteral("收取押金");
inline const QString kDepositReturned = QStringLiteral("退还押金");
// A stay already settled takes no further deposit.
inline const QString kSettledStay = QStringLiteral("此房间已结账，不能再收取押金！");

// The payment methods by name. Throws DbError.
QStringList depositPaymentMethods(const QSqlDatabase& db);

// The amount offered for `days` further days: the room type's deposit a day.
// Days that are no number offer nothing.
Money depositForDays(Money typeDeposit, const QString& days);

struct DepositEntry {
    QString stayKey;
    QString room;
    bool take = true;          // 收押金; false: 退押金
    QString days;              // 续住天数, as typed
    QString method;            // 收款方式
    QString amount;            // 收款金额, as typed
    QString remark;            // 收款说明
};

// Checks the entry (days, method, an amount above zero), then in one
// transaction writes the payment line ("收取押金" positive or "退还押金"
// negative, with the stay's bill number and main guest) and moves the stay's
// deposit by the same amount. A return of more than the deposit held is
// refused, and so is a deposit taken on a stay a settlement has billed. A blank
// remark becomes "续住收取押金" or "续住退还押金".
Outcome recordDeposit(const CheckInContext& ctx, const DepositEntry& entry, const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::checkin

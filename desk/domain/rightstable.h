// Rights of the front desk's guarded actions: the rights column and position
// that must hold "2" for each action the order and settlement windows ask
// about before they go on.
#pragma once

#include <QString>

#include "foundation/auth/operatoraccount.h"

namespace lume::desk {

enum class GuardedAction {
    CancelCheckIn,     // 取消开房
    ReturnLine,        // 消费退单
    GiftLine,          // 消费赠送
    AdHocItem,         // 临时项目
    TransferLine,      // 消费转单
    PlanDiscount,      // 方案折
    FreeDiscount,      // 任意折
    Waiver,            // 免单 (also the waiver of a repayment)
    OpenCashDrawer,    // 打开钱箱
    ReverseCheckout,   // 反结账
    HurryTicket,       // 催单 / 漏单: no right of its own
    PrintList,         // 打印清单: no right of its own
};

struct RightPosition {
    QString column;    // empty: the action has no right of its own
    int position = 0;
};
RightPosition rightPositionOf(GuardedAction action);

// The front desk's command test: false, after "操作权限受限！", when the digit
// at `position` of the operator's rights column is "1" (or missing).
bool commandAllowed(const OperatorAccount& account, const QString& column, int position);

// True when the logged-in operator's group grants `action`; otherwise shows
// "操作权限受限！" and answers false.
bool CheckCzyQx(const OperatorAccount& account, GuardedAction action);

} // namespace lume::desk

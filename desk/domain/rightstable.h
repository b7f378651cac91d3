// The front desk's rights table: every guarded action with the rights column
// and the positions that grant it, and the one check every command, room
// action and window asks before it goes on.
#pragma once

#include <QList>
#include <QString>

#include "foundation/auth/operatoraccount.h"

namespace lume::desk {

enum class GuardedAction {
    // tool bar
    Reservations,        // 房间预订
    Membership,          // 会员管理
    AgreementUnits,      // 协议单位
    Queries,             // 营业查询
    Settings,            // 系统设置 (tool bar and menu)
    ShiftHandover,       // 交班管理 (tool bar, menu and F6)
    HousekeepingCentre,  // 房务中心 (tool bar and tile menu)
    PointOfSale,         // 超市POS
    Storage,             // 物品寄存
    // main menu
    HourlyToWholeDay,    // 钟点转全天
    HandInTakings,       // 上交营业款
    IssuePettyCash,      // 下放备用金
    NightAuditReport,    // 夜审报告
    Bills,               // 账单管理
    DebtBills,           // 挂账单管理
    UnsettledRefunds,    // 退未结管理
    Reminders,           // 提醒管理 (menu and the reminder grid's double-click)
    Notepad,             // 便签记录
    AddressBook,         // 通讯录
    DataInitialisation,  // 数据初始化
    OperationLog,        // 操作日志
    // room actions
    CheckIn,             // 宾客开房
    ModifyCheckIn,       // 修改开房
    RoomChange,          // 调换房间
    MergeBills,          // 合并账单
    SplitBills,          // 拆分账单
    CancelCheckIn,       // 取消开房
    Order,               // 消费入账
    TakeDeposit,         // 收退押金
    Checkout,            // 宾客结账
    Cleaning,            // 房间保洁
    // inside the order and settlement windows
    ReturnLine,          // 消费退单
    GiftLine,            // 消费赠送
    AdHocItem,           // 临时项目
    TransferLine,        // 消费转单
    ChangeQuantity,      // 修改数量: posting consumption's own right
    SoldOutItems,        // 沽清设置
    PlanDiscount,        // 方案折
    FreeDiscount,        // 任意折
    Waiver,              // 免单 (also the waiver of a repayment)
    OpenCashDrawer,      // 打开钱箱
    ReverseCheckout,     // 反结账
    HurryTicket,         // 催单 / 漏单: no right of its own
    PrintList,           // 打印清单: no right of its own
    NightAudit,          // 手动夜审 (the column of the night-audit report)
    OnAccount,           // 会员挂账 at settlement
    // agreement units
    AddAgreementUnit,    // 添加 a unit
    ChangeAgreementUnit, // 修改 a unit
    DeleteAgreementUnit, // 删除 a unit
};

// What an operator without the right of an action is told.
inline const QString kRightRefused = QStringLiteral("操作权限受限！");

// The module string (Czqx_fun) read as a rights column: one digit per program.
inline const QString kModuleRightsColumn = QStringLiteral("czqx_fun");

struct RightEntry {
    GuardedAction action;
    QString caption;
    QString column;          // empty: the action has no right of its own
    QList<int> positions;    // granted when any of them holds "2"
    // Shown in place of "操作权限受限！" when the column holds no "2" at all.
    QString refusalWithoutAnyGrant = {};
};

// Every guarded action, in the order of the enum.
const QList<RightEntry>& rightsTable();
const RightEntry& rightEntry(GuardedAction action);

// The operator's digits of one rights column (kModuleRightsColumn: the module
// string). The one place the rights are read from.
QString operatorRights(const OperatorAccount& account, const QString& column);

// Whether the operator holds `action`: "2" at one of its positions; any other
// character, or none, refuses. Actions without a right of their own are held.
bool holdsRight(const OperatorAccount& account, GuardedAction action);

// What a refusal of `action` tells the operator ("操作权限受限！", or the
// entry's own text when the column grants nothing at all); empty when he
// holds it. The logic that makes a change asks it first and writes nothing
// when it is not empty.
QString rightRefusal(const OperatorAccount& account, GuardedAction action);

// holdsRight, and a refusal shows "操作权限受限！" once.
bool checkRight(const OperatorAccount& account, GuardedAction action);

// The same check for a window whose functions each hold one position of a
// column (the query hub's): "2" at `position` grants, anything else refuses
// with "操作权限受限！".
bool holdsPosition(const OperatorAccount& account, const QString& column, int position);
bool checkPosition(const OperatorAccount& account, const QString& column, int position);

} // namespace lume::desk

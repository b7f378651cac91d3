// The messages of the actions on a room of the board, which the stay
// commands of other areas show too.
#pragma once

#include <QString>

namespace lume::desk {

namespace roomMsg {
inline const QString NoRoom = QStringLiteral("请选择要操作的房间!");
inline const QString NotAvailable = QStringLiteral("此房间不可供");
inline const QString OnlyOccupiedModify = QStringLiteral("只允许对占用状态的房间进行此项操作！");
inline const QString OnlyOccupiedDeposit = QStringLiteral("只允许对占用房间进行此项操作！");
inline const QString StayIncomplete = QStringLiteral("开房信息不完整，异常退出");
inline const QString TabLost = QStringLiteral("开台信息丢失");
inline const QString StayLost = QStringLiteral("开房信息丢失");
inline const QString NoMenu = QStringLiteral("没有找到可用的菜单,请重试或检查是否为此房间类型指定菜单");
inline const QString ReopenSettled = QStringLiteral("该房间已结账,是否要继续增加消费?");
inline const QString NeverConsumed = QStringLiteral("此房间尚未消费,确定要恢复到可供状态吗？");
inline const QString Aborted = QStringLiteral("操作异常终止,请重试");
inline const QString LinesAfterSettlement = QStringLiteral("此房间结账后又有新增消费，已恢复为在住状态，请继续结账！");
} // namespace roomMsg

} // namespace lume::desk

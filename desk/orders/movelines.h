// Moving chosen consumption lines of the open order's stay to the open stay
// of another room, and the occupied rooms the room picker offers as targets.
// No widgets: refusals go through the message service.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "desk/orders/addline.h"
#include "desk/orders/orderentry.h"

namespace lume::desk::orders {

namespace moveMsg {
inline const QString NoneMarked = QStringLiteral("请先选中要进行转单的项目!");
inline const QString NoTarget = QStringLiteral("请输入目标房间名称");
inline const QString NoOpenStay = QStringLiteral("项目转单失败，目标房间不存在或处于非消费状态！");
inline const QString NoRoom = QStringLiteral("项目转单失败，目标房间不存在！");
inline const QString OtherMenu = QStringLiteral("目标房间与当前房间使用的菜单不同，不允许项目转单！");
inline const QString Failed = QStringLiteral("项目转单失败！");
inline const QString Changed = QStringLiteral("项目转单失败，所选项目已被其它操作员结账或已变动，请刷新后重试！");
inline const QString PickRoom = QStringLiteral("请选择餐台");
} // namespace moveMsg

// The lines that may move: ordered before the window opened, quantity above
// 0, neither held, returned nor settled.
QList<OrderLine> movableLines(const OrderContext& ctx);

enum class MoveOutcome { Moved, NoneMarked, NoTarget, NoOpenStay, NoRoom, OtherMenu, Changed, Failed };

// Moves the lines `keys` of the order's stay to the open stay of the room
// typed as `target` (trimmed, in any case). In one transaction the lines and
// their recipe rows change stay, both rooms' running amounts are recomputed
// and the move is logged, under the locks of both rooms, both stays and the
// lines; a stay closed or a line no longer movable (settled, changed or
// moved at another station) refuses the whole move with Changed. Every
// refusal shows its message and writes nothing.
MoveOutcome moveLines(const OrderContext& ctx, const QStringList& keys, const QString& target,
                      const BeforeCommit& beforeCommit = {});

// An occupied room of the station's business point as the picker shows it.
struct PickerRoom {
    QString room;        // Ctxx_bh
    QString name;        // Ctxx_mc
    QString state;       // Ctxx_zt
    QString type;        // Ctxx_lx
    Money amount;        // Ctxx_xfje
    int guests = 0;      // Ctxx_lbrs
};
// The occupied rooms of the areas the station's point sees, by room number.
// Errors give none.
QList<PickerRoom> occupiedRooms(const QSqlDatabase& db, const QString& siteCode);

} // namespace lume::desk::orders

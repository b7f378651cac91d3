// Serving states of consumption lines (xfxx_xmzt): holding and releasing
// lines, the kitchen states of single lines and of chosen lines, and the
// lists of lines each of these commands offers. No widgets.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "desk/orders/orderentry.h"

namespace lume::desk::orders {

namespace serveState {
inline const QString None = QStringLiteral(" ");
inline const QString Held = QStringLiteral("挂起");
inline const QString AtOnce = QStringLiteral("即起");
inline const QString WhenCalled = QStringLiteral("叫起");
inline const QString Urgent = QStringLiteral("急起");
inline const QString StartCooking = QStringLiteral("起菜");
inline const QString Served = QStringLiteral("已上");
} // namespace serveState

// The kitchen states a line or a whole order can be given, in menu order.
inline const QStringList kKitchenStates = {serveState::AtOnce, serveState::WhenCalled, serveState::Urgent,
                                           serveState::StartCooking};

namespace stateMsg {
inline const QString NothingToHold = QStringLiteral("没有需要挂起的项目");
inline const QString NothingHeld = QStringLiteral("没有挂起的项目");
inline const QString MarkToHold = QStringLiteral("请先选中要进行挂起的项目!");
inline const QString MarkToRelease = QStringLiteral("请先选中要进行解挂的项目!");
inline const QString MarkToSet = QStringLiteral("请先选中要设置状态的项目!");
inline const QString Failed = QStringLiteral("操作失败!");
inline const QString HoldHelp = QStringLiteral(
    "挂起操作只针对新点单的项目，挂起项目相当于只是临时记录\r\n但实际还没确定是否消费，对于电脑系统相当于没有发生过此消费。");
inline const QString ReleaseHelp = QStringLiteral("解挂操作只针对处于挂起状态的项目");
inline const QString StatesHelpCaption = QStringLiteral("餐饮管理小常识");
inline const QString StatesHelp = QStringLiteral(
    "正规餐饮管理中,若客人已经点菜,但由于某种原因暂时不需要马上\r\n起菜,营业部会将该单先下到厨部以便于备料,但会在菜单之明显位\r\n"
    "置标明\"叫起\"二字,以说明该单的出品状况.而为了区分菜单的出品\r\n状况,若需要立即上菜的菜单会写上\"即起\"二字.更有甚者,对需要加\r\n"
    "快的菜单也会标明\"急起\"的说明.");
} // namespace stateMsg

// ---- The lines each command offers ---------------------------------------------

// The operator's lines since the window opened, quantity 0 or more, held
// ones included: what may be held, and the whole-order dialog's new lines.
QList<OrderLine> newLinesToHold(const OrderContext& ctx);
// Every held line of the stay, whoever ordered it.
QList<OrderLine> heldLines(const OrderContext& ctx);
// Lines of quantity 0 or more ordered before the window opened, by anyone.
QList<OrderLine> orderedLines(const OrderContext& ctx);

// ---- Chosen lines at once ---------------------------------------------------------

// Gives every line of `keys` `state` in one transaction. A kitchen state
// given to a held line releases it: its "zc" job is queued at once for the
// order's room. False on a database error.
bool setLinesState(const OrderContext& ctx, const QStringList& keys, const QString& state);
// Releases the lines of `keys` that are held: no state, the order time now,
// and their "zc" job queued at once, in one transaction, so they reach the
// kitchen whoever ordered them. False on a database error.
bool releaseLines(const OrderContext& ctx, const QStringList& keys);

// ---- The window's commands on one line or on the whole order -----------------------

// The kitchen state of one unsettled line; errors are ignored. True when written.
bool setLineState(const OrderContext& ctx, const OrderLine& line, const QString& state);
// Holds one unsettled line of this opening; others are left alone.
bool holdLine(const OrderContext& ctx, const OrderLine& line);
// Releases one unsettled held line.
bool releaseLine(const OrderContext& ctx, const OrderLine& line);
// Holds every line the operator ordered since the window opened.
bool holdAllNew(const OrderContext& ctx);
// Releases every held line of the stay.
bool releaseAllHeld(const OrderContext& ctx);

} // namespace lume::desk::orders

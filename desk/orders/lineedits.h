// What the order window does with a line already on the stay: take it back
// (a new or held line is deleted, an ordered one returned with a negative
// line, its stock given back from the recipe rows it recorded), give it
// away, change its quantity with its stock, and note its cooking remark or
// ordering staff. Every change is one transaction; refusals change nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "desk/orders/addline.h"
#include "desk/orders/orderentry.h"

namespace lume::desk::orders {

namespace lineMsg {
inline const QString OtherOperatorDelete = QStringLiteral("删除失败,此项目为其他操作员录入！");
inline const QString AskDelete = QStringLiteral("确定要删除此项目吗？");
inline const QString UngiftFirst = QStringLiteral("退单操作前,请先对此项目取消赠送!");
inline const QString AlreadyReturned = QStringLiteral("此商品已退！");
inline const QString TooMuch = QStringLiteral("退单数量超出了消费数量，可退数量为:");
inline const QString TakeBackFailed = QStringLiteral("操作失败，请重试！");
inline const QString GiftReturned = QStringLiteral("该商品已退！");
inline const QString GiftFailed = QStringLiteral("操作异常,请重试!");
inline const QString OtherOperatorStep = QStringLiteral("操作失败，此商品为其他操作员录入！");
inline const QString OtherOperatorDialog = QStringLiteral("操作失败，此项目为其他操作员录入！");
inline const QString BelowOne = QStringLiteral("消费数量小于1，不允许做减操作！");
inline const QString SoldOut = QStringLiteral("此商品已沽清,暂停销售");
inline const QString QuantityFailed = QStringLiteral("更新商品消费数量失败!");
inline const QString NoteReturned = QStringLiteral("此项目已退！");
inline const QString Changed = QStringLiteral("此项目已被其它操作员结账或已变动，本次操作未执行，请刷新后重试！");
} // namespace lineMsg

// ---- Return or delete ------------------------------------------------------------

enum class TakeBack { Delete, Return };

// The checks before anything is asked of the return dialog, in the window's
// order: nothing when the command stops here. `undoing`: the closing step's
// silent deletion (no question).
std::optional<TakeBack> takeBackMode(const OrderContext& ctx, const OrderLine& line, bool undoing = false);

// The return dialog's answer.
struct ReturnAnswer {
    int64_t quantity = 0;   // thousandths; 0: nothing to return
    QString reason;
    bool printTicket = false;
    bool wholeOrder = false;
};

// Takes the line back: a deletion takes its whole quantity; a return
// `answer.quantity` of it (compared exactly with what is left to return), or
// with `wholeOrder` every ordered line's rest. True when written; a failure
// shows `failureText`.
bool takeBack(const OrderContext& ctx, const OrderLine& line, TakeBack mode, const ReturnAnswer& answer = {},
              const BeforeCommit& beforeCommit = {}, const QString& failureText = lineMsg::TakeBackFailed);

// The return reasons in key order; errors give none.
QStringList loadReturnReasons(const QSqlDatabase& db);
// Adds a reason not yet known (trimmed); errors are ignored.
void rememberReturnReason(const QSqlDatabase& db, const QString& reason);

// ---- Gift --------------------------------------------------------------------------

// Gives the line away or undoes the gift, after the right and the question.
// True when it changed.
bool toggleGift(const OrderContext& ctx, const OrderLine& line);

// ---- Quantity ----------------------------------------------------------------------

enum class QuantityCommand { Plus, Minus, Dialog };
enum class QuantityNext { Stop, Change, TakeBackInstead };

// The silent checks and the operator's: whether the command goes on, and
// for minus on a line of quantity 1 the return-or-delete instead.
QuantityNext checkQuantityCommand(const OrderContext& ctx, const OrderLine& line, QuantityCommand command);

// Adds `delta` (thousandths) to the line's quantity with its recipe rows and
// stock; the new quantity must stay above 0. True when written.
bool changeQuantity(const OrderContext& ctx, const OrderLine& line, int64_t delta,
                    const BeforeCommit& beforeCommit = {});

// ---- Note and ordering staff --------------------------------------------------------

enum class LineField { Note, Staff };
// Whether the dialog may open for the line ("此项目已退！" / "此商品已退！").
bool mayAnnotate(const OrderLine& line, LineField field);
// Writes the field (trimmed) on the line, or with `wholeOrder` on every
// unsettled line of its stay. False after "更新项目做法失败" / "更新下单员工失败".
bool writeLineField(const QSqlDatabase& db, const OrderLine& line, const QString& stayKey, LineField field,
                    const QString& text, bool wholeOrder);

} // namespace lume::desk::orders

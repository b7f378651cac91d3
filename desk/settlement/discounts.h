// The discounts an operator gives at settlement: a chosen discount plan and
// the free discount of chosen lines, each within the operator's limits.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "desk/domain/session.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/money.h"
#include "hotel/catalogue/discountplans.h"

namespace lume::desk::settlement {

namespace discountMsg {
inline const QString ChoosePlan = QStringLiteral("请选择优惠方案！");
inline const QString EmptyRatio = QStringLiteral("打折比例不能为空");
inline const QString BadRatio = QStringLiteral("请输入合法的打折比例");
inline const QString RatioRange = QStringLiteral("打折比例请输入0~1之间的数字！");
inline const QString ChooseLines = QStringLiteral("请先选中要操作的项目!");
inline const QString Failed = QStringLiteral("选定项目打折异常");
inline const QString Done = QStringLiteral("打折操作成功！");
inline const QString FreeDiscountMarker = QStringLiteral("执行任意折");
} // namespace discountMsg

// The plans themselves are the hotel's; the settlement's names for them.
using hotel::catalogue::activePlans;
using hotel::catalogue::DiscountPlan;
using hotel::catalogue::PlanRule;
using hotel::catalogue::planRules;

// A line of the work table as the free-discount dialog lists it.
struct DiscountableLine {
    QString key;   // Xfxx_xh
    QString item, quantity, unit, price, ratio, amount, category, state;
    bool gift = false;
};
// The work table's lines by ordering time. Throws DbError.
QList<DiscountableLine> discountableLines(const QSqlDatabase& db);

enum class FreeDiscountOutcome {
    Done,
    EmptyRatio,
    BadRatio,
    OutOfRange,        // above 1 (or below 0)
    BelowOperatorRatio,
    OverLimit,         // the value given away would pass the operator's limit
    NothingChosen,
    Failed,
    WithoutRight,      // the operator lacks the free discount's right
};

// The message each refusal shows, with the caption "系统提示" for the two
// limits.
QString freeDiscountMessage(FreeDiscountOutcome outcome);

// Prices the chosen lines of the work table at `ratioText` (0 to 1, not
// below the operator's lowest ratio), for an operator holding the free
// discount's right (WithoutRight otherwise, nothing changed). Gift lines keep their price. What
// the chosen lines then give away, with what earlier free discounts gave on
// other lines and `waived`, must stay within the operator's limit (czy_qd).
// On success the draft's sums and free-discount marker follow; any failure
// changes nothing.
FreeDiscountOutcome applyFreeDiscount(Session& session, SettlementDraft& draft, const QStringList& lineKeys,
                                      const QString& ratioText, Money waived);

// The discount plan the operator chose, applied to every stay of the
// settlement (applyPlan); refused, changing nothing, without the plan
// discount's right. Empty when applied, else the refusal. Throws DbError.
QString applyChosenPlan(Session& session, SettlementDraft& draft, const QString& plan, const QString& ratio);

// The member prices of the settled room's menu on the work table's lines
// (hotel/catalogue/memberprices), then the sums. Throws DbError.
void applyMemberPrices(Session& session, SettlementDraft& draft);

} // namespace lume::desk::settlement

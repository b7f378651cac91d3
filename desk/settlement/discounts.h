// The discounts an operator gives at settlement: a chosen discount plan and
// the free discount of chosen lines, each within the operator's limits.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "desk/domain/session.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/money.h"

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

// An active discount plan (dzfa) as the plan dialog offers it.
struct DiscountPlan {
    QString code;    // Dzfa_bh
    QString name;    // Dzfa_mc
    QString ratio;   // Dzfa_dzbl as a general number ("0.9")
};
// The active plans by code. Throws DbError.
QList<DiscountPlan> activePlans(const QSqlDatabase& db);

// One rule of a plan (Dzfamx) as its page lists it.
struct PlanRule {
    QString item, ratio, minimumSpend, requiredItem;
};
// The rules of `plan` of kind `kind` ("0" major, "1" minor category, "2"
// single item) in their order. Throws DbError.
QList<PlanRule> planRules(const QSqlDatabase& db, const QString& plan, const QString& kind);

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
};

// The message each refusal shows, with the caption "系统提示" for the two
// limits.
QString freeDiscountMessage(FreeDiscountOutcome outcome);

// Prices the chosen lines of the work table at `ratioText` (0 to 1, not
// below the operator's lowest ratio). Gift lines keep their price. What
// the chosen lines then give away, with what earlier free discounts gave on
// other lines and `waived`, must stay within the operator's limit (czy_qd).
// On success the draft's sums and free-discount marker follow; any failure
// changes nothing.
FreeDiscountOutcome applyFreeDiscount(Session& session, SettlementDraft& draft, const QStringList& lineKeys,
                                      const QString& ratioText, Money waived);

// Member prices on the work table's lines by the menu of the settled room's
// type: an item with a member price above 0 (Cpxxmx_hyjg), and a special
// with its member special price (Tjsp_hyjg), takes it as list and net price,
// undiscounted. Gift lines keep their price. Nothing when the room's type
// has no menu. Then the sums. Throws DbError.
void applyMemberPrices(Session& session, SettlementDraft& draft);

} // namespace lume::desk::settlement

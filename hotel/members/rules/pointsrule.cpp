// The points a bill earns.
#include "hotel/members/rules/pointsrule.h"

#include <QVariant>

#include <algorithm>
#include <optional>

#include "foundation/db/datacontrol.h"
#include "hotel/members/memberlookup.h"
#include "hotel/members/rules/settingnumbers.h"

namespace lume::hotel::members {

// Works out a bill's points from its level's scheme and writes nothing itself. cardPointsEarned
// turns away unusable cards, loads the active scheme and hands it to pointsEarned, which does the
// arithmetic on the bill's lines and vouchers. Bad setting text throws DbError, whereas nullopt
// means that no scheme applies.
Money pointsEarned(QSqlQuery& q, const QString& bill, const PointsScheme& scheme, const QString& lines,
                   int* statements)
{
    const std::optional<Money> perStep = settingAmount(scheme.perStepText);
    if (!perStep) throw DbError(badSettingMessage(QStringLiteral("积分方式的积分分值"), scheme.perStepText));
    const QString mode = scheme.mode.trimmed();
    // A fixed number per bill needs neither lines nor vouchers, so no statement is run or counted;
    // a negative setting gives zero.
    if (mode != u"J" && mode != u"Z") return std::max(Money(), *perStep);
    const std::optional<Money> step = settingAmount(scheme.stepText);
    if (!step) throw DbError(badSettingMessage(QStringLiteral("积分方式的消费金额"), scheme.stepText));
    // Leaving here also keeps the division by step->fen() below from dividing by zero.
    if (!(*step > Money())) return Money();
    // A column name cannot be a bound value, so it is put into the SQL text; it is one of two
    // constants.
    const QString price = mode == u"J" ? QStringLiteral("Xfxx_xmdj") : QStringLiteral("Xfxx_dzdj");
    // left out: minor categories ("0") and items ("1") of the scheme
    mustOpen(q,
             QStringLiteral("select coalesce(sum(l.%1*l.Xfxx_xfsl),0) - (select coalesce(sum(zdfkmx_fkje),0) "
                            "from zdfkmxkf where zdfkmx_zdh=:a1 and zdfkmx_fkfs=:a3) from %2 l where "
                            "l.Xfxx_jzdh=:a1 and not exists (select 1 from bjfsp b where b.Bjfsp_bh=:a2 and "
                            "((b.Bjfsp_xmlx='0' and b.Bjfsp_xmbh=l.Xfxx_xmlxbh) or "
                            "(b.Bjfsp_xmlx='1' and b.Bjfsp_xmbh=l.Xfxx_xmbh)))")
                 .arg(price, lines),
             {bill, scheme.code, QStringLiteral("代金券")});
    if (statements) ++*statements;
    const Money counted = q.next() ? Money::fromVariant(q.value(0)) : Money();
    bool fits = false;
    // Integer division drops the unfinished step: 259.00 counted, a step of 100.00 and 10.00 per
    // step give 25900 / 10000 = 2 steps, so 20.00 points. Vouchers above the line total make the
    // count negative, which becomes 0 steps.
    const Money earned = perStep->multipliedBy(std::max<int64_t>(0, counted.fen() / step->fen()), &fits);
    if (!fits) throw DbError(QStringLiteral("会员设置有误：积分方式的积分分值“%1”使积分超出范围！").arg(scheme.perStepText.trimmed()));
    return earned;
}

std::optional<Money> cardPointsEarned(QSqlQuery& q, const QString& bill, const QString& level,
                                      const QString& cardState, const QString& lineTable, SchemeRead read,
                                      int* statements)
{
    if (cardState.trimmed() != kUsableState) return std::nullopt;
    if (statements) ++*statements;
    // The inner join gives no row for a level whose scheme is absent or not "Y"; the lock covers
    // only the scheme row f, not the level row h.
    mustOpen(q,
             QStringLiteral("select h.Hyjb_jffa,f.Hyjf_jffs,f.Hyjf_je,f.Hyjf_cs from hyjb h join hyjf f on "
                            "f.hyjf_bh=h.Hyjb_jffa and f.Hyjf_zt=:a2 where h.Hyjb_bh=:a1")
                 + (read == SchemeRead::Locked ? QStringLiteral(" for share of f") : QString()),
             {level.trimmed(), QStringLiteral("Y")});
    if (q.size() != 1 || !q.next()) return std::nullopt;
    // Copied out whole because pointsEarned runs its own select on the same q.
    const PointsScheme scheme{q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString(),
                              q.value(3).toString()};
    // a scheme whose numbers are no numbers throws: the caller says so
    return pointsEarned(q, bill, scheme, lineTable, statements);
}

} // namespace lume::hotel::members

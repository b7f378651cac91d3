// Rights of guarded actions.
#include "desk/domain/rightstable.h"

#include "foundation/base/messageservice.h"
#include "foundation/auth/rights.h"

namespace lume::desk {

RightPosition rightPositionOf(GuardedAction action)
{
    switch (action) {
    case GuardedAction::CancelCheckIn: return {QStringLiteral("kf_ctcz"), 6};
    case GuardedAction::ReturnLine: return {QStringLiteral("kf_xfcz"), 2};
    case GuardedAction::GiftLine: return {QStringLiteral("kf_xfcz"), 3};
    case GuardedAction::AdHocItem: return {QStringLiteral("kf_xfcz"), 4};
    case GuardedAction::TransferLine: return {QStringLiteral("kf_xfcz"), 5};
    case GuardedAction::PlanDiscount: return {QStringLiteral("kf_skcz"), 7};
    case GuardedAction::FreeDiscount: return {QStringLiteral("kf_skcz"), 8};
    case GuardedAction::Waiver: return {QStringLiteral("kf_skcz"), 9};
    case GuardedAction::OpenCashDrawer: return {QStringLiteral("kf_skcz"), 11};
    case GuardedAction::ReverseCheckout: return {QStringLiteral("kf_zwgl"), 8};
    case GuardedAction::HurryTicket:
    case GuardedAction::PrintList: return {};
    }
    return {};
}

bool commandAllowed(const OperatorAccount& account, const QString& column, int position)
{
    if (!rightRefusedAt(account.rights(column), position)) return true;
    showInfo(QStringLiteral("操作权限受限！"));
    return false;
}

bool CheckCzyQx(const OperatorAccount& account, GuardedAction action)
{
    const RightPosition p = rightPositionOf(action);
    if (p.column.isEmpty() || rightGranted(account.rights(p.column), p.position)) return true;
    showInfo(QStringLiteral("操作权限受限！"));
    return false;
}

} // namespace lume::desk

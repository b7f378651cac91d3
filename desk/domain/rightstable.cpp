// The rights table and its check; its columns and positions are those of
// the suite's rights map.
#include "desk/domain/rightstable.h"

#include "foundation/base/messageservice.h"
#include "foundation/auth/rights.h"
#include "hotel/rights/rightsmap.h"

namespace lume::desk {

namespace {
// Keeps one table of guarded actions and reduces every check on an operator to reading digits of a
// rights column. checkRight asks rightRefusal, which asks holdsRight, which tries the entry's
// positions through holdsPosition and operatorRights. Only checkRight and checkPosition show a
// message; the others just answer, so logic can ask them without disturbing the operator. The
// table is indexed by the enum's value, so its rows must follow the order of GuardedAction.
// Positions count from 1.
QList<int> range(int from, int to)
{
    QList<int> p;
    for (int i = from; i <= to; ++i) p << i;
    return p;
}

// Every position of `column`, as long as the rights map makes it.
QList<int> wholeColumn(const QString& column)
{
    // A column the map does not know gives length 0 and so an empty list. An entry that names a
    // column but has no positions is refused to everyone, since holdsRight finds nothing to try.
    const RightsColumn* c = rightsColumn(column);
    return range(1, c ? c->length() : 0);
}

// Every column the table names is one of the rights map's.
QList<RightEntry> mapped(QList<RightEntry> table)
{
    // Runs once, while the table is built, and only where Qt's asserts are compiled in. An empty
    // column passes because it marks an action without a right of its own.
    for (const RightEntry& e : table)
        Q_ASSERT_X(e.column.isEmpty() || rightsColumn(e.column), "rightsTable", qPrintable(e.column));
    return table;
}

} // namespace

const QList<RightEntry>& rightsTable()
{
    using A = GuardedAction;
    // Built at the first call and kept until the program ends, so the references rightEntry hands
    // out stay valid. A new action needs its row at the same place as its enum value. Where a row
    // lists several positions, any one of them grants the action. The fifth field is filled only
    // where an operator without any grant in the column gets a text of his own.
    static const QList<RightEntry> table = mapped({
        {A::Reservations, QStringLiteral("房间预订"), QStringLiteral("kf_ydgl"), wholeColumn(QStringLiteral("kf_ydgl"))},
        {A::Membership, QStringLiteral("会员管理"), QStringLiteral("kf_hygl"), wholeColumn(QStringLiteral("kf_hygl")), QStringLiteral("您无此操作权限！")},
        {A::AgreementUnits, QStringLiteral("协议单位"), QStringLiteral("kf_xydw"), wholeColumn(QStringLiteral("kf_xydw"))},
        // 25 positions as the main window has always tested, one beyond the 24 functions
        {A::Queries, QStringLiteral("营业查询"), QStringLiteral("kf_yycx"), range(1, 25)},
        {A::Settings, QStringLiteral("系统设置"), QStringLiteral("kf_xtwh"), {3}},
        {A::ShiftHandover, QStringLiteral("交班管理"), QStringLiteral("kf_zwgl"), {4}},
        // any of the centre's nine functions opens it, from the tool bar and the tile menu alike
        {A::HousekeepingCentre, QStringLiteral("房务中心"), QStringLiteral("kf_fwzx"), wholeColumn(QStringLiteral("kf_fwzx"))},
        {A::PointOfSale, QStringLiteral("超市POS"), kModuleRightsColumn, {6}},
        {A::Storage, QStringLiteral("物品寄存"), QStringLiteral("kf_jcgl"), wholeColumn(QStringLiteral("kf_jcgl"))},
        {A::HourlyToWholeDay, QStringLiteral("钟点转全天"), QStringLiteral("kf_ctcz"), {8}},
        {A::HandInTakings, QStringLiteral("上交营业款"), QStringLiteral("kf_zwgl"), {1}},
        {A::IssuePettyCash, QStringLiteral("下放备用金"), QStringLiteral("kf_zwgl"), {2}},
        {A::NightAuditReport, QStringLiteral("夜审报告"), QStringLiteral("kf_zwgl"), {3}},
        {A::Bills, QStringLiteral("账单管理"), QStringLiteral("kf_zwgl"), {5}},
        {A::DebtBills, QStringLiteral("挂账单管理"), QStringLiteral("kf_zwgl"), {6}},
        {A::UnsettledRefunds, QStringLiteral("退未结管理"), QStringLiteral("kf_zwgl"), {7}},
        {A::Reminders, QStringLiteral("提醒管理"), QStringLiteral("kf_fzgj"), {1}},
        {A::Notepad, QStringLiteral("便签记录"), QStringLiteral("kf_fzgj"), {2}},
        {A::AddressBook, QStringLiteral("通讯录"), QStringLiteral("kf_fzgj"), {3}},
        {A::DataInitialisation, QStringLiteral("数据初始化"), QStringLiteral("kf_xtwh"), {1}},
        {A::OperationLog, QStringLiteral("操作日志"), QStringLiteral("kf_xtwh"), {2}},
        {A::CheckIn, QStringLiteral("宾客开房"), QStringLiteral("kf_ctcz"), {1}},
        {A::ModifyCheckIn, QStringLiteral("修改开房"), QStringLiteral("kf_ctcz"), {2}},
        {A::RoomChange, QStringLiteral("调换房间"), QStringLiteral("kf_ctcz"), {3}},
        {A::MergeBills, QStringLiteral("合并账单"), QStringLiteral("kf_ctcz"), {4}},
        {A::SplitBills, QStringLiteral("拆分账单"), QStringLiteral("kf_ctcz"), {5}},
        {A::CancelCheckIn, QStringLiteral("取消开房"), QStringLiteral("kf_ctcz"), {6}},
        {A::Order, QStringLiteral("消费入账"), QStringLiteral("kf_xfcz"), {1}},
        {A::TakeDeposit, QStringLiteral("收退押金"), QStringLiteral("kf_skcz"), {1}},
        {A::Checkout, QStringLiteral("宾客结账"), QStringLiteral("kf_skcz"), {2}},
        // "保洁管理", the cleaning function of kf_fwzx (position 4 is the lost property's)
        {A::Cleaning, QStringLiteral("房间保洁"), QStringLiteral("kf_fwzx"), {5}},
        {A::ReturnLine, QStringLiteral("消费退单"), QStringLiteral("kf_xfcz"), {2}},
        {A::GiftLine, QStringLiteral("消费赠送"), QStringLiteral("kf_xfcz"), {3}},
        {A::AdHocItem, QStringLiteral("临时项目"), QStringLiteral("kf_xfcz"), {4}},
        {A::TransferLine, QStringLiteral("消费转单"), QStringLiteral("kf_xfcz"), {5}},
        // the room desk's rights have no position of their own for these: a
        // quantity change posts consumption; sold-out items are the catering one
        {A::ChangeQuantity, QStringLiteral("修改数量"), QStringLiteral("kf_xfcz"), {1}},
        {A::SoldOutItems, QStringLiteral("沽清设置"), QStringLiteral("cy_gqgl"), {1}},
        {A::PlanDiscount, QStringLiteral("方案折"), QStringLiteral("kf_skcz"), {7}},
        {A::FreeDiscount, QStringLiteral("任意折"), QStringLiteral("kf_skcz"), {8}},
        {A::Waiver, QStringLiteral("免单"), QStringLiteral("kf_skcz"), {9}},
        {A::OpenCashDrawer, QStringLiteral("打开钱箱"), QStringLiteral("kf_skcz"), {11}},
        {A::ReverseCheckout, QStringLiteral("反结账"), QStringLiteral("kf_zwgl"), {8}},
        {A::HurryTicket, QStringLiteral("催单"), QString(), {}},
        {A::PrintList, QStringLiteral("打印清单"), QString(), {}},
        {A::NightAudit, QStringLiteral("手动夜审"), QStringLiteral("kf_zwgl"), {3}},
        {A::OnAccount, QStringLiteral("会员挂账"), QStringLiteral("kf_skcz"), {5}},
        {A::AddAgreementUnit, QStringLiteral("添加协议单位"), QStringLiteral("kf_xydw"), {1}},
        {A::ChangeAgreementUnit, QStringLiteral("修改协议单位"), QStringLiteral("kf_xydw"), {2}},
        {A::DeleteAgreementUnit, QStringLiteral("删除协议单位"), QStringLiteral("kf_xydw"), {3}},
    });
    return table;
}

const RightEntry& rightEntry(GuardedAction action)
{
    const QList<RightEntry>& t = rightsTable();
    const int i = int(action);
    // The lookup is a plain index, so this catches a row out of order: Membership has the value 1
    // and must be t[1]. A shifted row would otherwise check one action against another's
    // positions.
    Q_ASSERT(i >= 0 && i < t.size() && t[i].action == action);
    return t[i];
}

QString operatorRights(const OperatorAccount& account, const QString& column)
{
    // The module string is a member of its own in the account, so it is picked out before the
    // account is asked for a column by name. The case of the name does not matter for this match.
    if (column.compare(kModuleColumn, Qt::CaseInsensitive) == 0) return account.modules;
    return account.rights(column);
}

bool holdsRight(const OperatorAccount& account, GuardedAction action)
{
    const RightEntry& e = rightEntry(action);
    // Must come before the loop: HurryTicket and PrintList have no positions either, so the loop
    // alone would refuse them to everyone.
    if (e.column.isEmpty()) return true;
    for (int p : e.positions)
        if (holdsPosition(account, e.column, p)) return true;
    return false;
}

bool holdsPosition(const OperatorAccount& account, const QString& column, int position)
{
    return rightGranted(operatorRights(account, column), position);
}

bool checkPosition(const OperatorAccount& account, const QString& column, int position)
{
    // No action is known here, only a column and a position, so a refusal always shows the general
    // text and never an entry's own one.
    if (holdsPosition(account, column, position)) return true;
    showInfo(kRightRefused);
    return false;
}

QString rightRefusal(const OperatorAccount& account, GuardedAction action)
{
    // The empty string means the right is held; callers test for just that, so a refusal text must
    // never be empty.
    if (holdsRight(account, action)) return QString();
    const RightEntry& e = rightEntry(action);
    // Looks for a "2" anywhere in the column, not only at the action's positions. For Membership,
    // a column of "000" gives the entry's own text; an entry without such a text falls back to the
    // general one.
    const bool noGrantAtAll = !operatorRights(account, e.column).contains(u'2');
    return noGrantAtAll && !e.refusalWithoutAnyGrant.isEmpty() ? e.refusalWithoutAnyGrant : kRightRefused;
}

bool checkRight(const OperatorAccount& account, GuardedAction action)
{
    // Taking the text from rightRefusal keeps the message the same as the one a caller gets when
    // it asks for the refusal directly.
    const QString refusal = rightRefusal(account, action);
    if (refusal.isEmpty()) return true;
    showInfo(refusal);
    return false;
}

} // namespace lume::desk

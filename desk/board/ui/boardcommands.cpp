// The board's commands.
#include "desk/board/ui/boardcommands.h"

#include <QApplication>
#include <QtGlobal>

#include "desk/board/roomactions.h"
#include "desk/domain/commandregistry.h"

namespace lume::desk {

namespace {

using A = GuardedAction;

// The rights the registry tests before a tile-menu item runs; 宾客结账 tests
// its right itself, only for an occupied room.
std::optional<GuardedAction> tileRight(RoomMenuItem item)
{
    switch (item) {
    case RoomMenuItem::CheckIn: return A::CheckIn;
    case RoomMenuItem::Order: return A::Order;
    case RoomMenuItem::ModifyCheckIn: return A::ModifyCheckIn;
    case RoomMenuItem::Deposit: return A::TakeDeposit;
    case RoomMenuItem::RoomChange: return A::RoomChange;
    case RoomMenuItem::CancelCheckIn: return A::CancelCheckIn;
    case RoomMenuItem::Cleaning: return A::Cleaning;
    case RoomMenuItem::Housekeeping: return A::HousekeepingCentre;
    case RoomMenuItem::MergeBills: return A::MergeBills;
    case RoomMenuItem::SplitBills: return A::SplitBills;
    case RoomMenuItem::PrintList: return A::PrintList;
    // An empty optional gives the registry no right to test. For Checkout the test sits in
    // tileRunner's closure instead, after the occupied check.
    case RoomMenuItem::Checkout:
    case RoomMenuItem::DoorCard:
    case RoomMenuItem::MakeAvailable: return std::nullopt;
    }
    // Reached only by a value without a case above; such an item would be registered with no
    // right.
    return std::nullopt;
}

// Builds the action without running it. The closures hold `a` by reference and are kept in the
// registry, so the RoomActions object must live as long as its commands can run. An item without a
// case yields an empty function.
std::function<void()> tileRunner(RoomActions& a, RoomMenuItem item)
{
    switch (item) {
    case RoomMenuItem::CheckIn: return [&a] { a.openCheckIn(); };
    case RoomMenuItem::Checkout:
        return [&a] {
            const auto sel = a.session().selectedRoom();
            // The order counts: `sel` is tested before it is dereferenced, and the right comes
            // last, so with no room selected or a room in another state checkRight is not called
            // at all.
            if (sel && sel->state() == RoomState::Occupied && checkRight(a.session().account, A::Checkout)) a.openCheckout();
        };
    case RoomMenuItem::Order: return [&a] { a.openOrder(); };
    case RoomMenuItem::ModifyCheckIn: return [&a] { a.modifyCheckIn(); };
    case RoomMenuItem::Deposit: return [&a] { a.openDeposit(); };
    case RoomMenuItem::RoomChange: return [&a] { a.openRoomChange(); };
    case RoomMenuItem::Housekeeping:
        return [&a] {
            // the housekeeping centre's own refresh puts the cursor back
            QApplication::setOverrideCursor(Qt::WaitCursor);
            a.openHousekeeping();
            // Qt stacks override cursors, so this pops the one pushed before the call; without it
            // the hourglass would stay.
            QApplication::restoreOverrideCursor();
        };
    case RoomMenuItem::Cleaning: return [&a] { a.openCleaning(); };
    case RoomMenuItem::DoorCard:
    case RoomMenuItem::CancelCheckIn:
    case RoomMenuItem::MergeBills:
    case RoomMenuItem::SplitBills:
    case RoomMenuItem::MakeAvailable:
    // `item` is captured by value because the closure runs long after this call has returned.
    case RoomMenuItem::PrintList: return [&a, item] { a.handOver(item); };
    }
    return nullptr;
}

} // namespace

// Order matters here: the Btn commands must be registered before the main menu entries, which are
// copied from them.
void registerBoardCommands(CommandRegistry& registry, RoomActions& a)
{
    // Every room action first makes sure the database can be reached.
    auto reachable = [&a](std::function<void()> run) -> std::function<void()> {
        // An empty runner stays empty. Wrapped, it would look callable and throw
        // std::bad_function_call when run.
        if (!run) return run;
        return [&a, run = std::move(run)] {
            // Tested at each run, not at registration; if the test fails, the action is dropped.
            if (a.databaseReachable()) run();
        };
    };
    auto ready = [&a](RoomMenuItem item) { return [&a, item] { return a.ready(item); }; };
    auto clearReady = [&a] { return a.clearReady(); };

    // The four actions on the numeric pad.
    auto action = [&](const char* key, const char* caption, std::optional<GuardedAction> right,
                      std::function<void()> run, std::function<bool()> isReady, QList<HotKey> keys) {
        Command c;
        c.key = QLatin1String(key);
        c.caption = QString::fromUtf8(caption);
        c.right = right;
        c.run = reachable(std::move(run));
        c.ready = std::move(isReady);
        c.hotKeys = std::move(keys);
        registry.add(c);
    };
    action("BtnKt", "开房【*】", A::CheckIn, [&a] { a.openCheckIn(); }, ready(RoomMenuItem::CheckIn),
           {{Qt::Key_Asterisk, true}});
    action("BtnDc", "消费【+】", A::Order, [&a] { a.openOrder(); }, ready(RoomMenuItem::Order), {{Qt::Key_Plus, true}});
    action("BtnJz", "结账【-】", A::Checkout, [&a] { a.openCheckout(); }, ready(RoomMenuItem::Checkout),
           {{Qt::Key_Minus, true}});
    // The pad's dot key arrives as Key_Period with Num Lock on and as Key_Delete with it off, so
    // both are bound.
    action("BtnClear", "撤台【·】", std::nullopt, [&a] { a.clearRoom(); }, clearReady,
           {{Qt::Key_Period, true}, {Qt::Key_Delete, true}});

    // The same three in the main menu "基本操作".
    auto menuItem = [&](const char* key, const char* caption, GuardedAction right, const char* sameAs, int slot) {
        // The result of find is dereferenced unchecked, so `sameAs` must already be registered.
        // The copy brings along `ready` and the `run` already wrapped in the database test, which
        // is why it isn't wrapped again.
        Command c = *registry.find(QLatin1String(sameAs));
        c.key = QLatin1String(key);
        c.caption = QString::fromUtf8(caption);
        c.right = right;
        // The copy would otherwise claim the same keys as its source; they stay with the Btn
        // command alone.
        c.hotKeys.clear();
        c.menu = DeskMenu::Basic;
        c.menuSlot = slot;
        registry.add(c);
    };
    menuItem("mKt", "宾客开房", A::CheckIn, "BtnKt", 1);
    menuItem("mDc", "消费入单", A::Order, "BtnDc", 2);
    menuItem("mJz", "宾客结账", A::Checkout, "BtnJz", 3);

    // The tile menu.
    const QList<RoomMenuEntry>& entries = roomMenuEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const RoomMenuEntry& e = entries[i];
        Command c;
        c.key = e.name;
        c.caption = e.caption;
        c.right = tileRight(e.item);
        // The database test comes first: for Checkout on an occupied room, an unreachable database
        // ends the run before the right is checked.
        c.run = reachable(tileRunner(a, e.item));
        c.ready = ready(e.item);
        // The position in roomMenuEntries is the slot, counted from 0, so reordering that list
        // reorders the slots.
        c.tileMenuSlot = i;
        c.separatorBefore = e.separatorBefore;
        const RoomMenuItem item = e.item;
        c.shownFor = [item](const QString& state) { return roomMenuItemVisible(item, state); };
        registry.add(c);
    }

    // The reminder panel: a double-click on its grid, and its menu item "进入提醒管理".
    Command grid;
    grid.key = QStringLiteral("reminderGrid");
    grid.caption = QStringLiteral("提醒管理");
    grid.right = A::Reminders;
    // Not wrapped in `reachable`, so openReminders is called without a database test here.
    grid.run = [&a] { a.openReminders(); };
    grid.ready = [&a] { return a.remindersReady(); };
    registry.add(grid);
    // Copied once `grid` is complete, so both commands share `run` and `ready`.
    Command manage = grid;
    manage.key = QStringLiteral("N15");
    manage.caption = QStringLiteral("进入提醒管理");
    // The copy carries A::Reminders from `grid`; after the reset the registry has that right to
    // test only for the grid's command.
    manage.right.reset();
    registry.add(manage);
}

} // namespace lume::desk

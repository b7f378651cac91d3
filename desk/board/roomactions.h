// What the operator does with the selected room of the board: the panel of the
// selected room and its consumption list, the tile menu's items, and the
// check-in, order, checkout and clear actions. No widgets: the windows these
// actions lead to are offered by their areas through the command registry.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "desk/checkin/checkinrequests.h"
#include "hotel/rooms/roomstates.h"
#include "desk/domain/roommessages.h"
#include "desk/domain/session.h"
#include "desk/domain/housekeepingrequests.h"
#include "desk/orders/orderrequests.h"
#include "desk/printing/printingrequests.h"
#include "desk/settlement/settlementrequests.h"

namespace lume {
class LanBus;
}

namespace lume::desk {

// The selected tile is the session's (SelectedRoom, desk/domain/session.h).

// ---- Selected-room panel and consumption list ----------------------------------

// A left click shows the planned departure and every line; a right press the
// days since opening and no returned lines.
enum class SelectHow { Click, RightPress };

// The state text of the panel by the tile's picture; nothing for a picture
// that leaves the field as it was.
std::optional<QString> panelStateText(int picture);

struct RoomPanelData {
    QString room;                      // Lblctmc
    std::optional<QString> stateText;  // LblCtzt; empty keeps what it showed
    QString typeName;                  // LblCtlx
    QString areaName;                  // LblCtqy
    bool occupied = false;             // the stay fields below are filled
    QString guestType;                 // lablx
    QString guestSource;               // lably
    QString deposit;                   // labyj, "0.00"
    QString manager;                   // LblFws
    QString openedAt;                  // LblJdsj, "MM-dd HH:mm"
    QString departure;                 // LblYysj, "yyyy-MM-dd" or "N天"
    QString message;                   // lbkly
    QString remark;                    // LblKtbz
};

// "N天": whole days (rounded) from `opened` to `now`; empty without an opening time.
QString daysSinceOpening(const QDateTime& opened, const QDateTime& now);

// Fills the panel's fields for `room` of type `typeCode`, whose tile now shows
// `picture`. Database errors are left to the caller (DbError).
RoomPanelData loadRoomPanel(const QSqlDatabase& db, const QString& room, const QString& typeCode, int picture,
                            SelectHow how, const QDateTime& now);

struct ConsumptionRow {
    QString name;      // Xfxx_xmmc
    QString price;     // Xfxx_dzdj, "0.00"
    QString quantity;  // Xfxx_xfsl, without trailing zeros
    QString amount;    // Xfxx_xfje, "0.00"
    bool settled = false;   // jzzt
};

// The lines of the room's only open stay in order time (none unless exactly
// one stay is open); a right press leaves out returned lines.
QList<ConsumptionRow> loadConsumption(const QSqlDatabase& db, const QString& room, SelectHow how);

// ---- Reminders --------------------------------------------------------------------

struct ReminderRow {
    QString whom;   // khtx_txdx
    QString text;   // khtx_txnr
};
// Today's reminders, newest first. False when the query failed.
bool loadTodaysReminders(const QSqlDatabase& db, const QDate& today, QList<ReminderRow>* rows);

// ---- The tile menu ----------------------------------------------------------------

enum class RoomMenuItem {
    CheckIn,        // 宾客开房
    Checkout,       // 宾客结账
    Order,          // 消费入账
    ModifyCheckIn,  // 修改开房
    Deposit,        // 收退押金
    DoorCard,       // 门锁发卡
    RoomChange,     // 调换房间
    CancelCheckIn,  // 取消开房
    Housekeeping,   // 房务中心
    Cleaning,       // 房间保洁
    MergeBills,     // 合并账单
    SplitBills,     // 拆分账单
    MakeAvailable,  // 变为可供
    PrintList,      // 打印清单
};

struct RoomMenuEntry {
    RoomMenuItem item;
    QString name;      // object name of the menu item
    QString caption;
    bool separatorBefore = false;
};
// The items in menu order.
const QList<RoomMenuEntry>& roomMenuEntries();

// Whether an item shows for a tile reading `stateText`.
bool roomMenuItemVisible(RoomMenuItem item, const QString& stateText);

// ---- Windows the actions lead to -------------------------------------------------

// The windows and routines of other areas that the actions go on to, each
// declared by the area that serves it. An area offers each through
// CommandRegistry::provideWindow; an action whose window is not offered is
// unavailable and does nothing at all.

// ---- The actions -------------------------------------------------------------------

class CommandRegistry;

// The work behind the board's room commands. Each runs as its command does
// once the registry has found it available and granted its right.
class RoomActions {
public:
    // Works on the session's connection, operator, time slot and selected
    // tile; `windows`: where the windows the actions go on to are offered.
    // Both must outlive the actions.
    RoomActions(Session& session, const CommandRegistry& windows);

    QSqlDatabase db() const { return m_db; }
    Session& session() const { return m_session; }

    // Writes the selected tile's state text (the picture follows at the next refresh).
    std::function<void(const QString& stateText)> setSelectedStateText;
    // The main window's board refresh.
    std::function<void()> refreshBoard;
    // Told when an action finds the database out of reach (the board then
    // marks itself not current).
    std::function<void()> connectionLostNotice;
    // True when the database can be reached, reconnecting a lost connection;
    // otherwise shows the one clear message and tells connectionLostNotice.
    bool databaseReachable();
    // The bus notices "2002" (a check-in starts) and "2003" (a checkout starts).
    std::function<void(const QString& room)> announceCheckIn;
    std::function<void(const QString& room)> announceCheckout;
    // Sends both notices through `bus`; send errors are ignored.
    void useBus(LanBus* bus);

    // Whether every window the item goes on to is there.
    bool ready(RoomMenuItem item) const;
    bool clearReady() const;        // 撤台
    bool remindersReady() const;    // 进入提醒管理 and the reminder grid

    // 宾客开房, 消费入账, 宾客结账, 撤台.
    void openCheckIn();
    void openOrder();
    void openCheckout();
    void clearRoom();
    // The tile menu's 宾客结账: the checkout of an occupied room only.
    void checkoutOccupiedRoom();
    void modifyCheckIn();
    void openDeposit();
    void openRoomChange();
    void openHousekeeping();
    void openCleaning();
    // The items whose work lies in another area.
    void handOver(RoomMenuItem item);
    // The reminders window for today.
    void openReminders();
    // A tile dragged onto another: an occupied room's stay onto an available
    // room moves there once the operator confirms; any other pair does nothing.
    void dropTile(const SelectedRoom& from, const SelectedRoom& onto);

private:
    std::optional<SelectedRoom> selected() const;
    // The selected room, or "请选择要操作的房间!".
    std::optional<SelectedRoom> selectedOrAsk() const;
    void setStateText(const QString& text);
    void refresh();

    Session& m_session;
    QSqlDatabase m_db;
    const CommandRegistry& m_windows;
};

} // namespace lume::desk

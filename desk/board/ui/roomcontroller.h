// Ties the room board's tile events to the selected-room panel, the
// consumption list, the tile menu and the room commands, and the main
// window's reminder timers to the reminder panel.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <functional>

#include "desk/board/roomactions.h"

class QAction;
class QPoint;
class QTimer;

namespace lume {
class LanBus;
class RoomTile;
}

namespace lume::desk {

class CommandRegistry;
class RoomBoard;
class SelectedRoomPanel;
class ConsumptionPanel;
class ReminderPanel;
struct BoardCounts;

class RoomController : public QObject {
    Q_OBJECT
public:
    // Creates the three left-bar groups as children of `leftBar` (added to
    // its box layout when it has one: selected room, consumption list
    // stretched, reminders) and listens to the board's tile events and
    // counts. Tile events and the reminder panel run their commands through
    // `commands`, where registerBoardCommands puts them. Reads the selected
    // tile into `session`; both must outlive the controller.
    RoomController(Session& session, RoomBoard* board, QWidget* leftBar, const CommandRegistry& commands,
                   QObject* parent = nullptr);
    ~RoomController() override;

    RoomActions& actions() { return m_actions; }

    // The main window's board refresh (the click of "刷新【F5】").
    void setRefresh(std::function<void()> refresh);
    // The LAN bus for the "2002" and "2003" notices.
    void setBus(LanBus* bus);
    // Timer1 runs the reminder check, timetx the blinking.
    void connectReminderTimers(QTimer* timer1, QTimer* timetx);

    // Tile events: a click, a right press (then the tile menu opens at
    // `globalPos`) and a double-click.
    void selectTile(RoomTile* tile);
    void pressTile(RoomTile* tile, const QPoint& globalPos);
    void doubleClickTile(RoomTile* tile);
    // A tile dragged onto another (a stay's move, when the actions take it).
    void dropTile(RoomTile* from, RoomTile* onto);
    // After the board is read again: the selected room's panel and
    // consumption list read again too, so a command that changed the room
    // (a check-in, a checkout, a deposit) never leaves them showing before.
    void reloadSelectedRoom();
    // Fills the tile menu with the registry's tile-menu commands in their
    // order; the first opening does it when it was not done.
    void buildTileMenu();
    // Before the tile menu opens: which items show and which can run.
    void prepareTileMenu();

    SelectedRoomPanel* selectedRoomPanel = nullptr;
    ConsumptionPanel* consumptionPanel = nullptr;
    ReminderPanel* reminderPanel = nullptr;

private:
    // Room actions need the database: while it cannot be reached they end
    // with kServerUnreachable and the board shows it is not current.
    bool databaseReachable();
    void select(RoomTile* tile, SelectHow how);
    void loadPanels(RoomTile* tile, SelectHow how);
    Session& m_session;
    QSqlDatabase m_db;
    QPointer<RoomBoard> m_board;
    const CommandRegistry& m_commands;
    RoomActions m_actions;
    QList<QPair<QString, QAction*>> m_items;   // tile-menu command key, its item
    bool m_menuBuilt = false;
    SelectHow m_lastHow = SelectHow::Click;   // how the panels were last loaded
};

} // namespace lume::desk

// Ties the room board's tile events to the selected-room panel, the
// consumption list, the tile menu and the room actions, and the main
// window's reminder timers to the reminder panel.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <functional>

#include "desk/board/roomactions.h"

class QAbstractButton;
class QAction;
class QPoint;
class QTimer;

namespace lume {
class LanBus;
class RoomTile;
}

namespace lume::desk {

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
    // stretched, reminders), fills the board's tile menu and listens to the
    // board's tile events and counts.
    // Reads the selected tile into `session`, which must outlive the controller.
    RoomController(Session& session, RoomBoard* board, QWidget* leftBar, QObject* parent = nullptr);
    ~RoomController() override;

    RoomActions& actions() { return m_actions; }
    RoomWindowHooks& hooks() { return m_actions.hooks; }

    // The main window's board refresh (the click of "刷新【F5】").
    void setRefresh(std::function<void()> refresh);
    // The LAN bus for the "2002" and "2003" notices.
    void setBus(LanBus* bus);
    // The hidden buttons BtnKt, BtnDc, BtnJz and BtnClear run the four actions.
    void connectButtons(QAbstractButton* kt, QAbstractButton* dc, QAbstractButton* jz, QAbstractButton* clear);
    // Timer1 runs the reminder check, timetx the blinking.
    void connectReminderTimers(QTimer* timer1, QTimer* timetx);

    // Tile events: a click, a right press (then the tile menu opens at
    // `globalPos`) and a double-click.
    void ctpanelclick(RoomTile* tile);
    void ctpanelMouseDown(RoomTile* tile, const QPoint& globalPos);
    void ctpanelDclick(RoomTile* tile);
    // Before the tile menu opens: which items show and which can run.
    void PopupMenuCtPopup();
    QAction* menuAction(RoomMenuItem item) const;

    SelectedRoomPanel* RzGroup1 = nullptr;
    ConsumptionPanel* RzGroup3 = nullptr;
    ReminderPanel* RzGroup2 = nullptr;

private:
    void select(RoomTile* tile, SelectHow how);
    void buildMenu();
    void runItem(RoomMenuItem item);

    Session& m_session;
    QSqlDatabase m_db;
    QPointer<RoomBoard> m_board;
    RoomActions m_actions;
    QList<QPair<RoomMenuItem, QAction*>> m_items;
};

} // namespace lume::desk

// The left bar's groups beside the room board: the selected room with the
// board's status counts, the selected room's consumption list, and today's
// reminders with their blinking icon.
#pragma once

#include <QGroupBox>
#include <QSqlDatabase>
#include <functional>

#include "desk/board/roomactions.h"
#include "desk/board/timeslots.h"
#include "foundation/ui/selectedrowgrid.h"

class QAction;
class QLabel;
class QMenu;
class QStandardItemModel;
class QTableView;
class QTimer;
class QToolButton;

namespace lume::desk {

struct BoardCounts;

// "当前所选房间|房间总状态": the status counts and the selected room's fields.
class SelectedRoomPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit SelectedRoomPanel(QWidget* parent = nullptr);

    void showRoom(const RoomPanelData& data);
    void showCounts(const BoardCounts& counts);

    QLabel* availableLabel = nullptr;   // 当前可供：
    QLabel* occupancyLabel = nullptr;    // 入 住 率：
    QLabel* roomLabel = nullptr;
    QLabel* stateLabel = nullptr;
    QLabel* typeLabel = nullptr;
    QLabel* areaLabel = nullptr;
    QLabel* guestTypeLabel = nullptr;
    QLabel* guestSourceLabel = nullptr;
    QLabel* depositLabel = nullptr;
    QLabel* managerLabel = nullptr;
    QLabel* openedLabel = nullptr;
    QLabel* departureLabel = nullptr;
    QLabel* messageLabel = nullptr;
    QLabel* remarkLabel = nullptr;
};

// "所选房间消费明细": the lines of the selected room's open stay.
class ConsumptionPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit ConsumptionPanel(QWidget* parent = nullptr);

    void showRows(const QList<ConsumptionRow>& rows);

    QTableView* lineGrid = nullptr;
    QStandardItemModel* model = nullptr;
};

// "客人留言提醒": today's reminders, newest first, the row count under them,
// the menu item "进入提醒管理" and the icon Pdztx that blinks while the count
// has just changed.
class ReminderPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit ReminderPanel(QSqlDatabase db, QWidget* parent = nullptr);

    // The main window's one-second timer that drives the blinking.
    void setBlinkTimer(QTimer* timetx);
    QTimer* blinkTimer() const { return m_blinkTimer; }

    // Loads today's reminders (the first show).
    void loadReminders();
    // The minute check: reloads and starts or stops the blinking.
    void checkReminders();
    // One blink.
    void blink();
    // A click on the icon stops the blinking.
    void stopBlinking();

    int reminderCount() const { return m_watch.ReminderCount; }

    // A double-click on the grid and the menu item; the controller binds
    // them to the reminders window.
    std::function<void()> onDoubleClick;
    std::function<void()> onManage;
    // Whether the menu item can open anything yet.
    std::function<bool()> manageAvailable;

    QTableView* reminderGrid = nullptr;
    QStandardItemModel* model = nullptr;
    QLabel* countLabel = nullptr;       // "记录数:N"
    QToolButton* blinkIcon = nullptr;
    QMenu* reminderMenu = nullptr;
    QAction* manageAction = nullptr;         // 进入提醒管理

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool reload();

    QSqlDatabase m_db;
    QTimer* m_blinkTimer = nullptr;
    ReminderWatch m_watch;
};

} // namespace lume::desk

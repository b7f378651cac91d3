// The housekeeping centre (Tffwzx): its own room board with the room-state
// commands, the six register lists, the deposit warning and the room
// statistics, one tab each.
#pragma once

#include <QDialog>
#include <QList>
#include <QSqlRecord>
#include <functional>
#include <memory>

#include "desk/housekeeping/registers.h"
#include "desk/housekeeping/reports.h"
#include "desk/housekeeping/roomcommands.h"

class QAction;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QToolButton;
class QWidget;

namespace lume {
class IniFile;
class RoomTile;
class RowsModel;
}

namespace lume::desk {

class Session;
class RoomBoard;
struct DeskServices;

namespace housekeeping {

class RecordDialog;

// One register tab: its filters, its find and its grid of records.
struct RegisterTab {
    Register kind;
    QWidget* page = nullptr;
    QDateEdit *dateBegin = nullptr, *dateEnd = nullptr;
    QTimeEdit *timeBegin = nullptr, *timeEnd = nullptr;
    QComboBox* state = nullptr;
    QComboBox* matterState = nullptr;
    QLineEdit* search = nullptr;
    QLineEdit* search2 = nullptr;
    QToolButton* find = nullptr;
    QTableView* grid = nullptr;
    RowsModel* model = nullptr;
    QList<QSqlRecord> rows;
};

// Housekeeping centre window (Tffwzx).
class HousekeepingCentre : public QDialog {
    Q_OBJECT
public:
    HousekeepingCentre(Session& session, const DeskServices& services, QWidget* parent = nullptr);
    ~HousekeepingCentre() override;

    // Shows a dialog modally (tests drive it here); empty: its exec().
    std::function<void(QDialog*)> dialogShower;
    // Where an export asks for its file (the offered name in, the chosen path
    // out, empty when cancelled); a save dialog unless replaced.
    std::function<QString(const QString& offered)> chooseExportFile;

    // The board: refresh (refreshButton), the selection, the tile menu's commands.
    void refreshBoard();
    RoomBoard* board() const { return m_board; }
    void selectRoom(const QString& room);      // as a right press on its tile
    QString selectedRoom() const { return m_selectedRoom; }
    void runBoardCommand(BoardCommand command);
    // 房间保洁, 宾客借物, 宾客失物, 宾客事项 for the selected room.
    void openRegistration(Register kind);

    // Register tabs.
    RegisterTab& tab(Register kind);
    // Its find; false when it failed (the list then stays as it was).
    bool find(Register kind);
    void addRecord(Register kind);
    void editRecord(Register kind);
    void deleteRecord(Register kind);
    void endSelfUse();
    void completeRepair();
    void claimLost();
    void returnLoan();
    // The list's file written, empty when nothing was.
    QString exportRegister(Register kind);
    // A period preset for the current tab (0 今天 … 7 所有时间).
    void applyPreset(int item);

    // The deposit warning (page 1) and the statistics (page 8).
    bool findDeposits();
    void refreshStatistics();
    QString exportDeposits();
    QString exportStatistics();
    const QList<DepositRow>& depositRows() const { return m_deposits; }

    QTabWidget* pageTabs = nullptr;
    QMenu* tileMenu = nullptr;
    QAction *makeAvailableAction = nullptr, *makeDirtyAction = nullptr, *ownUseAction = nullptr, *outOfServiceAction = nullptr;
    QPushButton* refreshButton = nullptr;
    // deposit warning
    QDateEdit *depositFromDate = nullptr, *depositToDate = nullptr;
    QTimeEdit *depositFromTime = nullptr, *depositToTime = nullptr;
    QLineEdit* roomEdit = nullptr;
    QComboBox* depositStateCombo = nullptr;
    QWidget* balancePanel = nullptr;
    QLineEdit* balanceEdit = nullptr;
    QTableView* depositGrid = nullptr;
    QTableView* statisticsGrid = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildBoard();
    void buildRegisterTab(Register kind);
    void buildDepositTab();
    void buildStatisticsTab();
    void onTileMenu(lume::RoomTile* tile, const QPoint& at);
    void followSelection();
    void enableTileMenu();
    // Shows `d` modally, then frees it.
    void showDialog(QDialog* d);
    // After a dialog wrote: the list found again and the written row current.
    void afterSave(Register kind, const QString& key);
    void roomsChanged();
    QString exportGrid(QTableView* grid, const QString& offered);
    // A grid over `model` with its "记录数:N" footer under it, into `layout`.
    QTableView* addGrid(const char* name, RowsModel* model, QWidget* page, QBoxLayout* layout);
    int currentRow(Register kind) const;

    Session& m_session;
    const DeskServices& m_services;
    std::unique_ptr<IniFile> m_openIni;
    RoomBoard* m_board = nullptr;
    QString m_selectedRoom;
    QList<RegisterTab> m_tabs;
    QList<DepositRow> m_deposits;
    RowsModel* m_depositRows = nullptr;
    RowsModel* m_statistics = nullptr;
    bool m_shown = false;
};

} // namespace housekeeping
} // namespace lume::desk

// Main window (TFmainDt) of the reservations program: the business point's
// rooms for one business date as tiles or as a list, each with its booked
// reservations, the filters kept in DtOpen.ini, the guests due within the
// hour, and the tool bar that opens every other window.
#pragma once

#include <QDate>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "foundation/db/resultrows.h"
#include "foundation/ui/notepadstore.h"
#include "reservations/board/boarddata.h"
#include "reservations/bookings/bookingwrite.h"

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QToolButton;

namespace lume {
class IniFile;
class PictureList;
class RoomTile;
class RowsModel;
class TilePool;
}

namespace lume::reservations {

class BookingListWindow;
class BookingWindow;
class CustomersWindow;
class OverviewWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(RunValues& run, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The board.
    QDate boardDate() const { return m_boardDate; }
    void setBoardDate(const QDate& date);    // date1, 今天, 明天, 后天
    void refresh();                          // 刷新【F5】
    void chooseType(const QString& code, const QString& caption);   // code empty: all
    void chooseArea(const QString& code, const QString& caption);
    void showList();                         // 列表显示
    void showTiles();                        // 图标显示
    bool listShown() const;
    void selectTile(int index);
    int selectedTile() const { return m_selected; }
    // Tile "Ct" + index, made when it was not yet (only the tiles in sight
    // are made as the board is shown or scrolled).
    RoomTile* tile(int index) const;
    int tileCount() const { return int(m_rooms.size()); }
    // Toggles the mark of list row `row`, unless its room is booked.
    void toggleMark(int row);
    const ResultRows& shownRows() const { return m_rows; }
    const RowsModel& reminders() const { return *m_reminders; }
    // Whether the board shows what the database holds: false after a refresh
    // that could not read it (the board then says so and keeps what it showed).
    bool boardCurrent() const { return m_boardCurrent; }

    // The commands.
    void newBooking();        // 新增预订, 预定登记, a double-click on an available tile
    void modifyBooking();     // 修改预定
    void cancelBooking();     // 取消预定
    void openBookingList();   // 预订管理
    void openCustomers();     // 客户管理
    void openOverview();      // 房态一览
    void openCallLog();       // 来电日志
    void openNotepad();       // 便签记录

    // The windows open now, for tests.
    BookingWindow* bookingWindow() const;
    BookingListWindow* bookingList() const;
    OverviewWindow* overview() const;
    CustomersWindow* customers() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTiles();
    RoomTile* makeTile(int i);
    // What the last read says of room i, and its picture (selected or not).
    void showLines(RoomTile* t, int i);
    void showPicture(int i);
    void placeTiles();
    void loadBoard();
    void loadReminders();
    void showTileMenu();
    void openBookingWindow(const BookingDraft& draft);
    QList<BookingRoom> preselectedRooms() const;
    void applyFilter(const BoardFilter& filter);

    RunValues& m_run;
    std::unique_ptr<IniFile> m_ini;
    QDate m_boardDate;
    BoardFilter m_filter;
    QList<BoardRoom> m_rooms;
    TilePool* m_tilePool = nullptr;
    QList<TileLines> m_lines;
    QList<bool> m_kept;          // the rooms the filter keeps
    bool m_linesRead = false;    // m_lines hold a read
    int m_selected = -1;
    ResultRows m_rows;
    QList<bool> m_marks;
    bool m_shownOnce = false;
    bool m_boardCurrent = true;

    QDateEdit* m_date = nullptr;
    QToolButton* m_typeButton = nullptr;
    QToolButton* m_areaButton = nullptr;
    QPushButton* m_refresh = nullptr;
    QLabel* m_stale = nullptr;   // BoardStale: the board is not current
    QStackedWidget* m_pages = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_tileBox = nullptr;
    QTableWidget* m_listGrid = nullptr;
    QTableView* m_reminderGrid = nullptr;
    RowsModel* m_reminders = nullptr;
    QMenu* m_tileMenu = nullptr;
    QAction* m_bookAction = nullptr;
    QAction* m_modifyAction = nullptr;
    QAction* m_cancelAction = nullptr;
    PictureList* m_pictures = nullptr;
    note::NoteRunState m_noteState;

    QPointer<BookingWindow> m_booking;
    QPointer<BookingListWindow> m_listWindow;
    QPointer<OverviewWindow> m_overview;
    QPointer<CustomersWindow> m_customers;
    QPointer<QWidget> m_callLog;
};

} // namespace lume::reservations

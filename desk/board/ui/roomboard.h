// The room board widget of the main window: filter buttons, find field,
// refresh button, the tile pool in its scroll box, the icon legend; the
// selection memory of the tiles.
#pragma once

#include <optional>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

#include "desk/board/boarddata.h"
#include "foundation/ui/roomtile.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTcpSocket;
class QTimer;
class QToolButton;

namespace lume {
class IniFile;
class TilePool;
}

namespace lume::desk {

class RoomBoard : public QWidget {
    Q_OBJECT
public:
    // `openIni` is the main window's kfOpen.ini (remembered menu filter).
    // `session` (its connection, site, slot, options and look) must outlive the board.
    RoomBoard(Session& session, IniFile& openIni, QWidget* parent = nullptr);
    ~RoomBoard() override;

    // Window show: remembered filter, menus, pool (the main window then refreshes).
    void FormShowBoard();
    void CreateCtlxQyCtzt();
    void CreateAllCt();
    void ShowCtType(const QString& kind, const QString& value);
    // The refresh's steps (reservation work, counts, elapsed times, fill);
    // first, when rooms, types or areas were added, changed or deleted since
    // the pool was built, the menus and the pool are built again.
    void refresh();
    // Destroys the pool and builds it again (the side panel changed width),
    // then refreshes. A selected tile passes to the new tile of its room.
    void rebuild();
    // Rebuilds whenever `sidePanel` (the left bar beside the board) is
    // collapsed or opened again.
    void watchSidePanel(QWidget* sidePanel);
    // Puts the main window's "刷新【F5】" button at the end of the tool row.
    void setRefreshButton(QPushButton* button);

    // False from a refresh that could not reach the database until one that
    // could: the banner BoardStale shows and the tiles are greyed and take no
    // clicks, as their states may be old. Meanwhile TimerBoardRetry opens the
    // connection again every few seconds and, once it is back, asks for the
    // refresh (refreshRequested, or refresh() when nobody listens). The
    // server's port is knocked at first without waiting, so a network that
    // swallows packets never holds the window up.
    bool isCurrent() const { return m_current; }
    // An action found the database unreachable: the board is not current.
    void markNotCurrent();

    // Filter choices, as the menus and the legend make them.
    void filterByType(int tag);
    void filterByArea(int tag);
    void filterByState(int tag);
    void chooseLegendFilter(const QString& labelName);
    // The find button (and Enter in the find field); a room added since the
    // pool was built is found after the refresh that builds it.
    void findRoom();

    // BoardFilterKind / BoardFilterValue, shared with every board of the session.
    BoardFilter filter() const;
    int roomCount() const;
    int tilesInUse() const;
    // Tile "Ct" + i, or nullptr. Only the tiles in sight are made as the
    // board is built or scrolled; asking for one makes it.
    RoomTile* tile(int i) const;
    // Every shown tile, all of them made.
    QList<RoomTile*> visibleTiles() const;
    // The shown tile of `room` (its number as the tile shows it), or nullptr.
    RoomTile* tileOfRoom(const QString& room) const;

    // Selection memory.
    RoomTile* selectedTile() const { return m_selected; }
    int selectedTileImage() const { return m_selectedImage; }
    // Makes `tile` the selected tile: the previous one gets its normal
    // picture back, the new one its highlight (`pressLook`: the click's
    // picture 1 first, so a "预结" tile shows 1; the right button keeps it).
    void selectTile(RoomTile* tile, bool pressLook);
    // Gives the selected tile its saved picture back and forgets it.
    void clearSelection();

    // Reads a tile's room number, state text, type code and type name.
    static QString roomOf(const RoomTile* tile);        // Label5
    static QString stateTextOf(const RoomTile* tile);   // Label4
    static QString typeCodeOf(const RoomTile* tile);    // Label6
    static QString typeNameOf(const RoomTile* tile);    // Label3
    // The state the tile's text shows; nothing for a text no state shows.
    static std::optional<RoomState> stateOf(const RoomTile* tile);
    // Sets the state text of a tile (the picture follows at the next refresh).
    static void setStateText(RoomTile* tile, const QString& text);

    // Named parts.
    QToolButton* typeFilterButton = nullptr;
    QToolButton* areaFilterButton = nullptr;
    QToolButton* stateFilterButton = nullptr;
    QMenu* typeFilterMenu = nullptr;
    QMenu* areaFilterMenu = nullptr;
    QMenu* stateFilterMenu = nullptr;
    QLineEdit* findEdit = nullptr;
    QPushButton* findButton = nullptr;
    QStackedWidget* tilePages = nullptr;
    QScrollArea* tileScroll = nullptr;
    // The tiles' pop-up menu; the room actions fill it.
    QMenu* tileMenu = nullptr;
    // The legend under the board: Label25 … Label31.
    QWidget* legendPanel = nullptr;
    // "数据库连接中断，房态不是最新的", shown while the board is not current.
    QLabel* staleLabel = nullptr;
    QTimer* retryTimer = nullptr;

Q_SIGNALS:
    // Tile events, after the board has done its part.
    void tileClicked(lume::RoomTile* tile);
    void tileDoubleClicked(lume::RoomTile* tile);
    // Right button pressed on a tile; the room actions select it, fill the
    // panel and then open tileMenu.
    void tileRightPressed(lume::RoomTile* tile, const QPoint& globalPos);
    // A tile was dragged onto another tile.
    void tileDropped(lume::RoomTile* from, lume::RoomTile* onto);
    // Status counts of the last refresh (LblCtkg, LblSzl of the left bar).
    void countsChanged(const lume::desk::BoardCounts& counts);
    // A filter choice ended the selection and wants the main window's refresh
    // (the click of its "刷新【F5】").
    void refreshRequested();
    // isCurrent() changed.
    void currentChanged(bool current);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTools();
    void buildLegend();
    // The rooms of a pool built: read now when still awaited.
    void readAwaitedRooms() const;
    // Lays out the pool for `rooms` (`filled`: as a fill wrote them).
    void placeRooms(const QList<BoardTile>& rooms, bool filled);
    RoomTile* createTile(int index, const TilePlace& place, const BoardTile& room);
    // The tile of slot i, made from the slot's room.
    RoomTile* makeTile(int i);
    // The places of the first `count` slots; the rest hidden.
    QList<QPoint> shownPlaces(int count) const;
    // What a fill writes into one tile.
    void applyRoom(RoomTile* t, const BoardTile& room);
    void bindTile(RoomTile* tile);
    void destroyTiles();
    void applyFill(const BoardFill& fill);
    void highlightSelected();
    void fitPool(int tilesShown);
    // Where the built tiles go in the scroll box's visible inside.
    QList<TilePlace> poolLayout(int count) const;
    PictureList* backgroundList() const;
    void applyMenuChoice(FilterMenu menu, int tag, const QString& itemCaption, const QStringList& codes);
    void setButtonCaptions(const QString& type, const QString& area, const QString& state);
    bool sidePanelOpen() const;
    // After a read failed: a lost connection makes the board not current.
    void noteFailedRead();
    void setCurrent(bool current);
    void retryConnection();
    void reconnectAndRefresh();
    // The main window's refresh when it listens, the board's own otherwise.
    void requestRefresh();
    // Rooms, types or areas differ from those the pool was built from.
    bool layoutChanged() const;

    Session& m_session;
    QSqlDatabase m_db;
    IniFile& m_openIni;
    void setFilter(const BoardFilter& filter);
    FilterMenus m_menus;
    int m_roomCount = 0;
    int m_built = 0;
    int m_inUse = 0;
    QPointer<RoomTile> m_selected;
    int m_selectedImage = -1;
    QWidget* m_pool = nullptr;
    TilePool* m_tilePool = nullptr;        // "Ct" + i at slot i; none until in sight
    // What each slot of the pool shows: the build's room, then the last
    // fill's (m_slotFilled); a tile made later is made from it. A fill of
    // every slot is kept as the fill's own list, not copied room by room
    // (read with at(): the list may be shared).
    QList<BoardTile> m_slotRooms;
    QList<bool> m_slotFilled;
    QList<TilePlace> m_places;
    QFont m_numberFont;                     // the tiles' room numbers, made from m_numberFontOf
    std::optional<QFont> m_numberFontOf;
    QString m_selectedRoom;                 // carried over a rebuild
    QString m_layoutStamp;                  // boardLayoutStamp of the pool built
    std::optional<QString> m_readStamp;     // read with the menus, for the pool built next
    bool m_layoutJustRead = false;         // the pool was built in this turn, outside a refresh
    bool m_roomsAwaited = false;           // the pool is built but its rooms not read yet
    QSize m_buildBox;                      // the scroll box's inside as the pool was built
    QPoint m_pressGlobal;                   // last press on a tile, for the pop-up
    PictureList* m_tileImages = nullptr;     // ImageList1
    PictureList* m_tileImages2 = nullptr;    // ImageList2
    PictureList* m_iconImages = nullptr;     // ImageListTree
    QHBoxLayout* m_toolRow = nullptr;
    QPointer<QWidget> m_sidePanel;
    bool m_sidePanelOpen = true;
    bool m_rebuildQueued = false;
    // the watched side panel as the tiles were last placed (none when none was watched)
    std::optional<bool> m_builtSidePanelOpen;
    bool m_current = true;
    QPointer<QTcpSocket> m_knock;          // the retry's probe of the server's port
    QElapsedTimer m_knockAge;
};

} // namespace lume::desk

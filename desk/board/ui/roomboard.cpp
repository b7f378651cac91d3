// The room board widget: filter menus, find field, the tile pool and the
// legend, drawing what the board's data layer reads from the database.
#include "desk/board/ui/roomboard.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsColorizeEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "desk/domain/session.h"
#include "foundation/ui/tilepictures.h"
#include "foundation/ui/tilepool.h"

namespace lume::desk {

namespace {

const QString kNotCurrent = QStringLiteral("数据库连接中断，房态不是最新的");
// While the board is not current: how often the connection is tried again,
// and how long a knock at the server's port may go unanswered.
constexpr int kRetryMs = 3000;
constexpr qint64 kKnockLimitMs = 10000;

// Icon of each legend label in ImageListTree.
int legendIcon(const QString& label)
{
    static const QList<QPair<QString, int>> icons = {
        {QStringLiteral("Label25"), 0}, {QStringLiteral("Label22"), 1}, {QStringLiteral("Label18"), 2},
        {QStringLiteral("Label26"), 7}, {QStringLiteral("Label20"), 4}, {QStringLiteral("Label24"), 3},
        {QStringLiteral("Label27"), 5}, {QStringLiteral("Label31"), 6},
    };
    for (const auto& [name, icon] : icons)
        if (name == label) return icon;
    return -1;
}

// The normal picture of a state text; -1 for a text the board never writes.
int normalImageOf(const QString& stateText)
{
    const std::optional<RoomState> state = roomStateFromText(stateText);
    return state ? roomStateLook(*state).normalImage : -1;
}

void setLine(TileTextLine* line, const QString& text)
{
    if (line) line->setText(text);
}

// The hourglass for the length of a scope, restored also when it unwinds.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The board hidden while tiles are created, shown again whatever happens.
struct HiddenWhileBuilding {
    QWidget* w;
    bool wasHidden;
    explicit HiddenWhileBuilding(QWidget* widget) : w(widget), wasHidden(widget->isHidden()) { w->hide(); }
    ~HiddenWhileBuilding()
    {
        if (!wasHidden) w->show();
    }
};

} // namespace

RoomBoard::RoomBoard(Session& session, IniFile& openIni, QWidget* parent)
    : QWidget(parent), m_session(session), m_db(session.db), m_openIni(openIni)
{
    setObjectName(QStringLiteral("RoomBoard"));
    m_tileImages = createImageList1(this);
    m_tileImages2 = createImageList2(this);
    m_iconImages = createImageListTree(this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    buildTools();
    v->addLayout(m_toolRow);

    staleLabel = new QLabel(kNotCurrent, this);
    staleLabel->setObjectName(QStringLiteral("BoardStale"));
    staleLabel->setAlignment(Qt::AlignCenter);
    staleLabel->setStyleSheet(QStringLiteral("background:#c62828;color:white;font-weight:bold;padding:4px;"));
    staleLabel->hide();
    v->addWidget(staleLabel);
    retryTimer = new QTimer(this);
    retryTimer->setObjectName(QStringLiteral("TimerBoardRetry"));
    retryTimer->setInterval(kRetryMs);
    connect(retryTimer, &QTimer::timeout, this, &RoomBoard::retryConnection);

    tilePages = new QStackedWidget(this);
    tilePages->setObjectName(QStringLiteral("NotebookCtlx"));
    auto* page = new QWidget(tilePages);
    page->setObjectName(QStringLiteral("PageCt"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    tileScroll = new QScrollArea(page);
    tileScroll->setObjectName(QStringLiteral("ScrollBoxCt"));
    tileScroll->setWidgetResizable(false);
    tileScroll->setFocusPolicy(Qt::StrongFocus);
    m_pool = new QWidget;
    m_pool->setObjectName(QStringLiteral("ImgCt"));
    m_pool->setMouseTracking(true);
    m_pool->resize(0, 0);
    tileScroll->setWidget(m_pool);
    tileScroll->viewport()->setMouseTracking(true);
    tileScroll->viewport()->installEventFilter(this);
    m_pool->installEventFilter(this);
    m_tilePool = new TilePool(tileScroll, kTileSize, [this](int i) { return makeTile(i); }, this);
    pageLayout->addWidget(tileScroll);
    tilePages->addWidget(page);
    v->addWidget(tilePages, 1);

    buildLegend();
    v->addWidget(legendPanel);

    tileMenu = new QMenu(this);
    tileMenu->setObjectName(QStringLiteral("PopupMenuCt"));
}

RoomBoard::~RoomBoard()
{
    // the scroll box outlives the board's own members by a moment
    delete m_tilePool;
}

void RoomBoard::buildTools()
{
    m_toolRow = new QHBoxLayout;
    m_toolRow->setContentsMargins(4, 2, 4, 2);

    auto menuButton = [this](QToolButton*& button, QMenu*& menu, const char* name, const char* menuName,
                             const QString& hint) {
        button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(hint);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        menu = new QMenu(button);
        menu->setObjectName(QLatin1String(menuName));
        button->setMenu(menu);
        m_toolRow->addWidget(button);
    };
    menuButton(typeFilterButton, typeFilterMenu, "MenuBtnCtlx", "PopupMenuCtlx", QStringLiteral("按房间类型过滤"));
    menuButton(stateFilterButton, stateFilterMenu, "MenuBtnCtzt", "PopupMenuCtzt", QStringLiteral("按房间状态过滤"));
    menuButton(areaFilterButton, areaFilterMenu, "MenuBtnQy", "PopupMenuQy", QStringLiteral("按房间区域过滤"));

    // The state menu is fixed: its items carry the RoomState as tag.
    for (const auto& [caption, tag] : stateMenuItems()) {
        QAction* a = stateFilterMenu->addAction(caption);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag = tag] { filterByState(tag); });
    }
    const MenuFilterChoice none;
    // Not yet the session's: the filter in force comes at FormShowBoard.
    typeFilterButton->setText(none.typeCaption);
    areaFilterButton->setText(none.areaCaption);
    stateFilterButton->setText(none.stateCaption);

    m_toolRow->addStretch(1);
    auto* findLabel = new QLabel(QStringLiteral("查找房间[F3]："), this);
    findLabel->setObjectName(QStringLiteral("LblFindCt"));
    m_toolRow->addWidget(findLabel);
    findEdit = new QLineEdit(this);
    findEdit->setObjectName(QStringLiteral("EtFindCt"));
    findEdit->setMaximumWidth(120);
    findLabel->setBuddy(findEdit);
    m_toolRow->addWidget(findEdit);
    findButton = new QPushButton(QStringLiteral("查找"), this);
    findButton->setObjectName(QStringLiteral("BtnFindCt"));
    findButton->setAutoDefault(false);
    m_toolRow->addWidget(findButton);
    connect(findButton, &QPushButton::clicked, this, &RoomBoard::findRoom);
    connect(findEdit, &QLineEdit::returnPressed, findButton, &QPushButton::click);
}

void RoomBoard::buildLegend()
{
    legendPanel = new QWidget(this);
    legendPanel->setObjectName(QStringLiteral("legendPanel"));
    auto* row = new QHBoxLayout(legendPanel);
    row->setContentsMargins(4, 2, 4, 2);
    for (const LegendFilter& f : legendFilters()) {
        auto* icon = new QLabel(legendPanel);
        icon->setObjectName(f.label + QStringLiteral("Icon"));
        icon->setPixmap(m_iconImages->picture(legendIcon(f.label)));
        auto* label = new QLabel(f.caption, legendPanel);
        label->setObjectName(f.label);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        row->addWidget(icon);
        row->addWidget(label);
        row->addSpacing(10);
        if (f.filter.kind == u"PF") {   // built hidden, as the shared-room legend always was
            icon->hide();
            label->hide();
        }
    }
    row->addStretch(1);
}

void RoomBoard::setRefreshButton(QPushButton* button)
{
    if (!button) return;
    button->setParent(this);
    m_toolRow->addWidget(button);
    button->show();
}

void RoomBoard::setButtonCaptions(const QString& type, const QString& area, const QString& state)
{
    typeFilterButton->setText(type);
    areaFilterButton->setText(area);
    stateFilterButton->setText(state);
    m_session.boardFilter.typeCaption = type;
    m_session.boardFilter.areaCaption = area;
    m_session.boardFilter.stateCaption = state;
}

BoardFilter RoomBoard::filter() const { return BoardFilter{m_session.boardFilter.kind, m_session.boardFilter.value}; }

void RoomBoard::setFilter(const BoardFilter& filter)
{
    m_session.boardFilter.chosen = true;
    m_session.boardFilter.kind = filter.kind;
    m_session.boardFilter.value = filter.value;
}

// ---- Show, menus, pool ---------------------------------------------------------

void RoomBoard::FormShowBoard()
{
    // The first board takes the remembered menu filter; a board shown later
    // (the housekeeping centre's) the one in force.
    if (!m_session.boardFilter.chosen) {
        const MenuFilterChoice remembered = rememberedMenuFilter(m_openIni);
        setButtonCaptions(remembered.typeCaption, remembered.areaCaption, remembered.stateCaption);
        setFilter(remembered.filter);
    } else {
        const BoardFilterState& f = m_session.boardFilter;
        setButtonCaptions(f.typeCaption, f.areaCaption, f.stateCaption);
    }
    CreateCtlxQyCtzt();
    CreateAllCt();
}

void RoomBoard::CreateCtlxQyCtzt()
{
    // The digest comes with the menus, read before the rooms the pool is then built from.
    BoardLayout layout = readBoardLayout(m_db, m_session.siteCode());
    m_menus = std::move(layout.menus);
    m_readStamp = layout.ok ? std::optional<QString>(layout.stamp) : std::nullopt;
    auto fill = [this](QMenu* menu, const QString& allCaption, const QList<QPair<QString, QString>>& items,
                       void (RoomBoard::*handler)(int)) {
        menu->clear();
        QAction* all = menu->addAction(allCaption);
        all->setData(0);
        connect(all, &QAction::triggered, this, [this, handler] { (this->*handler)(0); });
        for (int i = 0; i < items.size(); ++i) {
            QAction* a = menu->addAction(items[i].second);
            a->setData(i + 1);
            connect(a, &QAction::triggered, this, [this, handler, tag = i + 1] { (this->*handler)(tag); });
        }
    };
    fill(typeFilterMenu, QStringLiteral("所有类型"), m_menus.types, &RoomBoard::filterByType);
    fill(areaFilterMenu, QStringLiteral("所有区域"), m_menus.areas, &RoomBoard::filterByArea);
}

void RoomBoard::CreateAllCt()
{
    HiddenWhileBuilding hidden(tilePages);
    if (m_tilePool->count() > 0) destroyTiles();
    m_builtSidePanelOpen = m_sidePanel ? std::optional<bool>(sidePanelOpen()) : std::nullopt;

    // Read before the rooms: a change between the two is caught next time.
    m_layoutStamp = m_readStamp ? *std::exchange(m_readStamp, std::nullopt)
                                : boardLayoutStamp(m_db, m_session.siteCode());
    // The refresh that follows in the same turn finds the layout just read.
    m_layoutJustRead = true;
    // The rooms come with that refresh's fill when it reads every room;
    // else they are read on their own when first wanted, at the latest
    // once the event loop is back.
    m_roomsAwaited = true;
    m_buildBox = tileScroll->contentsRect().size();
    QTimer::singleShot(0, this, [this] {
        m_layoutJustRead = false;
        readAwaitedRooms();
    });
}

void RoomBoard::readAwaitedRooms() const
{
    if (!m_roomsAwaited) return;
    auto* self = const_cast<RoomBoard*>(this);
    const BoardFill rooms = buildBoard(m_db, m_session.siteCode());
    if (!rooms.ok) self->noteFailedRead();
    self->placeRooms(rooms.tiles, false);
}

void RoomBoard::placeRooms(const QList<BoardTile>& rooms, bool filled)
{
    HiddenWhileBuilding hidden(tilePages);
    m_roomsAwaited = false;
    const int count = int(rooms.size());
    m_roomCount = count;
    m_places = poolLayout(count);
    m_slotRooms = rooms;
    m_slotFilled = QList<bool>(count, filled);
    // The widgets come as they come into sight: a board of thousands of
    // rooms shows a few dozen at a time.
    m_tilePool->reset(count);
    m_built = count;
    m_inUse = count;
    fitPool(count);
    m_tilePool->setPlaces(shownPlaces(count));
    if (!m_selectedRoom.isEmpty())
        if (RoomTile* t = tileOfRoom(m_selectedRoom)) {
            m_selected = t;
            m_selectedImage = t->BGImageIndex();
        }
    m_selectedRoom.clear();
    highlightSelected();
}

RoomTile* RoomBoard::createTile(int index, const TilePlace& place, const BoardTile& room)
{
    auto* t = new CompactRoomTile(m_pool);
    t->setObjectName(QStringLiteral("Ct") + QString::number(index));
    t->setBevelInner(TBevelCut::bvNone);
    t->setBevelOuter(TBevelCut::bvNone);
    t->setGeometry(place.left, place.top, kTileSize, kTileSize);

    TileTextLine* number = t->Label5();
    // One font for every tile's number, so its metrics are looked up once
    // and not once per tile.
    if (!m_numberFontOf || *m_numberFontOf != number->font()) {
        m_numberFontOf = number->font();
        m_numberFont = number->font();
        m_numberFont.setBold(true);
        m_numberFont.setPointSize(12);
    }
    number->setFont(m_numberFont);
    number->setAutoSize(true);
    for (TileTextLine* line : {t->Label1(), t->Label2(), t->Label3(), t->Label5(), t->Label7()})
        line->setFontColor(Qt::white);
    number->move(6, 6);
    t->Label3()->move(6, number->y() + number->height() + 3);
    t->Label1()->move(6, t->Label3()->y() + t->Label3()->height() - 1);
    t->Label2()->move(6, t->Label1()->y() + t->Label1()->height() + 2);
    t->Label7()->move(6, t->Label2()->y() + t->Label2()->height() + 2);
    t->Label7()->show();
    t->Label6()->hide();
    t->Label4()->move(t->Label4()->x(), t->Label4()->y() + 8);
    t->Label4()->hide();

    setLine(t->Label5(), room.roomNo);
    setLine(t->Label3(), room.label3);
    setLine(t->Label1(), room.label1);
    setLine(t->Label2(), room.label2);
    setLine(t->Label6(), room.roomType);
    setLine(t->Label4(), room.stateText);
    t->setBGImages(backgroundList());
    for (int k = 1; k <= 5; ++k) t->setStateImages(k, m_iconImages);
    t->setBGImageIndex(room.normalImage);

    bindTile(t);
    return t;
}

RoomTile* RoomBoard::makeTile(int i)
{
    if (i < 0 || i >= m_slotRooms.size() || i >= m_places.size()) return nullptr;
    const BoardTile& room = m_slotRooms.at(i);
    RoomTile* t = createTile(i, m_places[i], room);
    if (m_slotFilled.at(i)) applyRoom(t, room);
    return t;
}

QList<QPoint> RoomBoard::shownPlaces(int count) const
{
    // a tile beyond the rooms of the last fill waits hidden
    QList<QPoint> places(m_places.size(), TilePool::kNoPlace);
    for (int i = 0; i < count && i < m_places.size(); ++i) places[i] = QPoint(m_places[i].left, m_places[i].top);
    return places;
}

void RoomBoard::bindTile(RoomTile* tile)
{
    connect(tile, &RoomTile::OnClick, this, [this](RoomTile* t) { Q_EMIT tileClicked(t); });
    connect(tile, &RoomTile::OnDblClick, this, [this](RoomTile* t) { Q_EMIT tileDoubleClicked(t); });
    connect(tile, &RoomTile::OnMouseDown, this,
            [this](RoomTile* t, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                if (button == Qt::RightButton) Q_EMIT tileRightPressed(t, m_pressGlobal);
            });
    // Tiles drag: every tile takes a drop, and a drag that ends on another
    // tile is reported (the room actions decide whether it moves a stay).
    tile->setCanDrap(true);
    connect(tile, &RoomTile::OnDragOver, this, [](RoomTile*, QObject*, int, int, bool* accept) { *accept = true; });
    connect(tile, &RoomTile::OnEndDrag, this, [this](QObject* sender, QObject* target, int, int) {
        auto* from = qobject_cast<RoomTile*>(sender);
        auto* onto = qobject_cast<RoomTile*>(target);
        if (from && onto && from != onto) Q_EMIT tileDropped(from, onto);
    });
    // The press reports its place within the line pressed; the pop-up wants
    // the screen position, taken here before the tile handles the press.
    tile->installEventFilter(this);
}

void RoomBoard::destroyTiles()
{
    if (m_selected) m_selectedRoom = roomOf(m_selected);
    m_selected = nullptr;
    m_tilePool->reset(0);
    m_built = 0;
    m_inUse = 0;
}

void RoomBoard::rebuild()
{
    WaitCursor wait;
    destroyTiles();
    CreateAllCt();
    refresh();
}

QList<TilePlace> RoomBoard::poolLayout(int count) const
{
    // The inside of the frame as the pool was built, read from the box's own
    // size: the viewport's size is stale until the box has been laid out.
    return tileLayoutInView(count, m_buildBox.width(), m_buildBox.height(),
                            tileScroll->verticalScrollBar()->sizeHint().width());
}

void RoomBoard::fitPool(int tilesShown)
{
    int right = 0, bottom = 0;
    for (int i = 0; i < tilesShown && i < m_places.size(); ++i) {
        right = qMax(right, m_places[i].left + kTileSize);
        bottom = qMax(bottom, m_places[i].top + kTileSize);
    }
    m_pool->resize(tilesShown > 0 ? right + kTileMargin : 0, tilesShown > 0 ? bottom + kTileMargin : 0);
}

PictureList* RoomBoard::backgroundList() const
{
    return m_session.tileStyle == TileStyle::ImageList2 ? m_tileImages2 : m_tileImages;
}

// ---- Fill and refresh ------------------------------------------------------------

void RoomBoard::ShowCtType(const QString& kind, const QString& value)
{
    WaitCursor wait;
    readAwaitedRooms();
    const BoardFill fill = fillBoard(m_db, currentBoardContext(m_session), BoardFilter{kind, value}, m_built);
    if (fill.ok) {
        applyFill(fill);
        setCurrent(true);
    } else {
        noteFailedRead();
    }
}

void RoomBoard::refresh()
{
    // Another board of the session may have chosen the filter meanwhile.
    const BoardFilterState& f = m_session.boardFilter;
    if (f.chosen) {
        typeFilterButton->setText(f.typeCaption);
        areaFilterButton->setText(f.areaCaption);
        stateFilterButton->setText(f.stateCaption);
    }
    // Rooms, types or areas changed by the settings program (or another
    // station) since the pool was built: menus and pool follow them. A pool
    // built in this turn was built from what the database holds now.
    if (!std::exchange(m_layoutJustRead, false) && layoutChanged()) {
        CreateCtlxQyCtzt();
        CreateAllCt();
        m_layoutJustRead = false;
    }
    // A fill of every room is the rooms a pool just built waits for.
    const bool roomsFromFill = m_roomsAwaited && filter().kind == u"all";
    if (!roomsFromFill) readAwaitedRooms();
    const BoardRefresh r = refreshBoard(m_session, filter(), roomsFromFill ? -1 : m_built);
    if (roomsFromFill) {
        if (r.fill.ok) placeRooms(r.fill.tiles, true);
        else readAwaitedRooms();
    }
    if (r.counts.ok) Q_EMIT countsChanged(r.counts);
    if (r.fill.ok) {
        applyFill(r.fill);
        setCurrent(true);
    } else {
        noteFailedRead();
    }
}

bool RoomBoard::layoutChanged() const
{
    const QString stamp = boardLayoutStamp(m_db, m_session.siteCode());
    return !stamp.isEmpty() && stamp != m_layoutStamp;
}

// ---- A database that cannot be reached --------------------------------------------

void RoomBoard::noteFailedRead()
{
    if (lume::connectionLost(m_db)) markNotCurrent();
}

void RoomBoard::markNotCurrent() { setCurrent(false); }

void RoomBoard::setCurrent(bool current)
{
    if (current == m_current) return;
    m_current = current;
    staleLabel->setVisible(!current);
    // The tiles keep their places but no longer pass for live states.
    m_pool->setEnabled(current);
    if (current) {
        m_pool->setGraphicsEffect(nullptr);
        retryTimer->stop();
    } else {
        auto* grey = new QGraphicsColorizeEffect;
        grey->setColor(Qt::gray);
        grey->setStrength(1.0);
        m_pool->setGraphicsEffect(grey);
        retryTimer->start();
    }
    Q_EMIT currentChanged(current);
}

void RoomBoard::retryConnection()
{
    const QString host = m_db.hostName();
    if (host.isEmpty() || host.startsWith(u'/')) {   // a local socket answers at once or not at all
        reconnectAndRefresh();
        return;
    }
    if (m_knock) {
        if (m_knockAge.elapsed() < kKnockLimitMs) return;
        m_knock->abort();
        m_knock->deleteLater();
    }
    m_knock = new QTcpSocket(this);
    m_knockAge.start();
    QTcpSocket* knock = m_knock;
    connect(knock, &QTcpSocket::connected, this, [this, knock] {
        knock->abort();
        knock->deleteLater();
        reconnectAndRefresh();
    });
    connect(knock, &QTcpSocket::errorOccurred, knock, &QObject::deleteLater);
    knock->connectToHost(host, m_db.port() > 0 ? m_db.port() : 5432);
}

void RoomBoard::reconnectAndRefresh()
{
    if (m_current || !reconnect(m_db)) return;
    // A board that could not even be built while the server was away is built now.
    if (m_roomCount == 0 && !m_roomsAwaited) {
        CreateCtlxQyCtzt();
        CreateAllCt();
    }
    requestRefresh();
}

void RoomBoard::requestRefresh()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&RoomBoard::refreshRequested)))
        Q_EMIT refreshRequested();
    else
        refresh();
}

void RoomBoard::applyFill(const BoardFill& fill)
{
    // No repaints are held back: a tile only marks itself dirty when something
    // it shows changed, and the board repaints once when the event loop comes
    // back. Disabling updates would mark every tile dirty when re-enabled.
    const int count = int(qMin(fill.tiles.size(), m_slotRooms.size()));
    // Tiles are shown or hidden only when the number of rooms changed, so a
    // refresh that finds the same rooms only rewrites what differs.
    const bool countChanged = count != m_inUse;
    if (fill.tiles.size() == m_slotRooms.size()) {
        m_slotRooms = fill.tiles;
        m_slotFilled.fill(true);
    } else {
        for (int i = 0; i < count; ++i) {
            m_slotRooms[i] = fill.tiles[i];
            m_slotFilled[i] = true;
        }
    }
    for (int i = 0; i < count; ++i)
        if (RoomTile* t = m_tilePool->madeTile(i)) applyRoom(t, fill.tiles[i]);
    m_inUse = count;
    if (countChanged) {
        fitPool(count);
        m_tilePool->setPlaces(shownPlaces(count));
    } else {
        m_tilePool->makeTilesInSight();
    }
    highlightSelected();
}

void RoomBoard::applyRoom(RoomTile* t, const BoardTile& room)
{
    setLine(t->Label1(), room.label1);
    setLine(t->Label2(), room.label2);
    setLine(t->Label3(), room.label3);
    setLine(t->Label7(), room.label7);
    PictureList* background = backgroundList();
    if (t->BGImages() != background) t->setBGImages(background);
    for (int k = 1; k <= 5; ++k) {
        if (t->StateImages(k) != m_iconImages) t->setStateImages(k, m_iconImages);
        t->setStateImageIndex(k, room.icon(k));
    }
    setLine(t->Label4(), room.stateText);
    if (t != m_selected) t->setBGImageIndex(room.normalImage);
    setLine(t->Label5(), room.roomNo);
    setLine(t->Label6(), room.roomType);
    if (t == m_selected) {
        m_selectedImage = room.normalImage;
        const int lit = highlightImage(room.stateText);
        t->setBGImageIndex(lit >= 0 ? lit : room.normalImage);
    }
}

void RoomBoard::highlightSelected()
{
    if (!m_selected) return;
    const int lit = highlightImage(stateTextOf(m_selected));
    if (lit >= 0) m_selected->setBGImageIndex(lit);
}

// ---- Tiles and selection --------------------------------------------------------

int RoomBoard::roomCount() const
{
    readAwaitedRooms();
    return m_roomCount;
}

int RoomBoard::tilesInUse() const
{
    readAwaitedRooms();
    return m_inUse;
}

RoomTile* RoomBoard::tile(int i) const
{
    readAwaitedRooms();
    return m_tilePool->tile(i);
}

QList<RoomTile*> RoomBoard::visibleTiles() const
{
    readAwaitedRooms();
    QList<RoomTile*> list;
    for (int i = 0; i < m_built && i < m_tilePool->count(); ++i) {
        RoomTile* t = i < m_inUse ? tile(i) : m_tilePool->madeTile(i);
        if (t && !t->isHidden()) list.append(t);
    }
    return list;
}

RoomTile* RoomBoard::tileOfRoom(const QString& room) const
{
    readAwaitedRooms();
    for (int i = 0; i < m_inUse && i < m_slotRooms.size(); ++i) {
        // a tile already made shows its own text, which an action may have written
        const RoomTile* made = m_tilePool->madeTile(i);
        if ((made ? roomOf(made) : m_slotRooms.at(i).roomNo) == room) return tile(i);
    }
    return nullptr;
}

void RoomBoard::selectTile(RoomTile* tile, bool pressLook)
{
    if (!tile || tile == m_selected) return;
    if (m_selected) {
        const int normal = normalImageOf(stateTextOf(m_selected));
        if (normal >= 0) m_selected->setBGImageIndex(normal);
    }
    m_selected = tile;
    m_selectedImage = tile->BGImageIndex();
    if (pressLook) tile->setBGImageIndex(1);
    const int lit = highlightImage(stateTextOf(tile));
    if (lit >= 0) tile->setBGImageIndex(lit);
}

void RoomBoard::clearSelection()
{
    if (m_selected) m_selected->setBGImageIndex(m_selectedImage);
    m_selected = nullptr;
}

QString RoomBoard::roomOf(const RoomTile* tile) { return tile ? tile->Label5()->text() : QString(); }
QString RoomBoard::stateTextOf(const RoomTile* tile) { return tile ? tile->Label4()->text() : QString(); }
QString RoomBoard::typeCodeOf(const RoomTile* tile) { return tile ? tile->Label6()->text() : QString(); }
QString RoomBoard::typeNameOf(const RoomTile* tile) { return tile ? tile->Label3()->text() : QString(); }
std::optional<RoomState> RoomBoard::stateOf(const RoomTile* tile) { return roomStateFromText(stateTextOf(tile)); }

void RoomBoard::setStateText(RoomTile* tile, const QString& text)
{
    if (tile) tile->Label4()->setText(text);
}

// ---- Filters ----------------------------------------------------------------------

void RoomBoard::filterByType(int tag)
{
    applyMenuChoice(FilterMenu::RoomType, tag, m_menus.types.value(tag - 1).second, m_menus.typeCodes);
}

void RoomBoard::filterByArea(int tag)
{
    applyMenuChoice(FilterMenu::Area, tag, m_menus.areas.value(tag - 1).second, m_menus.areaCodes);
}

void RoomBoard::filterByState(int tag)
{
    QString caption;
    for (const auto& [text, itemTag] : stateMenuItems())
        if (itemTag == tag) caption = text;
    applyMenuChoice(FilterMenu::RoomState, tag, caption, {});
}

void RoomBoard::applyMenuChoice(FilterMenu menu, int tag, const QString& itemCaption, const QStringList& codes)
{
    const MenuFilterChoice choice = chooseMenuFilter(menu, tag, itemCaption, codes);
    setButtonCaptions(choice.typeCaption, choice.areaCaption, choice.stateCaption);
    rememberMenuFilter(m_openIni, choice);
    setFilter(choice.filter);
    ShowCtType(choice.filter.kind, choice.filter.value);
    if (m_selected) {
        clearSelection();
        Q_EMIT refreshRequested();
    }
}

void RoomBoard::chooseLegendFilter(const QString& labelName)
{
    for (const LegendFilter& f : legendFilters()) {
        if (f.label != labelName) continue;
        ShowCtType(f.filter.kind, f.filter.value);
        setFilter(f.filter);
        if (m_selected) {
            clearSelection();
            Q_EMIT refreshRequested();
        }
        return;
    }
}

// ---- Find --------------------------------------------------------------------------

void RoomBoard::findRoom()
{
    readAwaitedRooms();
    if (findEdit->text().trimmed().isEmpty()) {
        findEdit->setFocus();
        return;
    }
    const auto find = [this] {
        // the shown tiles' rooms, without making the tiles not yet in sight
        QStringList rooms;
        rooms.reserve(m_inUse);
        for (int i = 0; i < m_inUse && i < m_slotRooms.size(); ++i)
            rooms << (m_tilePool->madeTile(i) ? roomOf(m_tilePool->madeTile(i)) : m_slotRooms.at(i).roomNo);
        return findRoomOnBoard(m_db, findEdit->text(), rooms);
    };
    FindOutcome found = find();
    // A room added since the pool was built is found after the refresh
    // that builds it.
    if (found.kind == FindOutcome::Missing && layoutChanged()) {
        requestRefresh();
        found = find();
    }
    if (found.kind == FindOutcome::Missing && lume::connectionLost(m_db)) {
        showError(kServerUnreachable);
        markNotCurrent();
        return;
    }
    if (found.kind == FindOutcome::Found) {
        QPointer<RoomTile> t = tile(found.tileIndex);
        tilePages->setCurrentIndex(0);
        // Read before the click: a click on an available room may already
        // have checked it in, and must not be followed by the order window.
        const bool clickOnly = stateOf(t) == RoomState::Available && m_session.options.cyxtsz_kt_click == 1;
        Q_EMIT tileClicked(t);
        if (t && !clickOnly) Q_EMIT tileDoubleClicked(t);
        findEdit->clear();
        return;
    }
    showInfo(found.message);
    findEdit->setFocus();
    findEdit->selectAll();
}

// ---- Side panel ----------------------------------------------------------------------

bool RoomBoard::sidePanelOpen() const
{
    if (!m_sidePanel || m_sidePanel->isHidden() || m_sidePanel->width() <= 0) return false;
    // A splitter keeps a collapsed panel's size and only moves it out of sight.
    if (auto* splitter = qobject_cast<QSplitter*>(m_sidePanel->parentWidget())) {
        const int index = splitter->indexOf(m_sidePanel);
        return index < 0 || splitter->sizes().value(index) > 0;
    }
    return true;
}

void RoomBoard::watchSidePanel(QWidget* sidePanel)
{
    if (m_sidePanel) m_sidePanel->removeEventFilter(this);
    m_sidePanel = sidePanel;
    if (!sidePanel) return;
    m_sidePanelOpen = sidePanelOpen();
    sidePanel->installEventFilter(this);
}

// ---- Events --------------------------------------------------------------------------

bool RoomBoard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();

    if (watched == m_sidePanel.data()) {
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide) {
            const bool open = sidePanelOpen();
            if (open != m_sidePanelOpen && !m_rebuildQueued) {
                m_rebuildQueued = true;
                // after the splitter has laid out the board at its new width
                QTimer::singleShot(0, this, [this] {
                    m_rebuildQueued = false;
                    // A board not built yet is built at its width when first
                    // shown, and one built since the panel moved is at it already.
                    if ((m_tilePool->count() > 0 || m_roomsAwaited) && m_builtSidePanelOpen != sidePanelOpen())
                        rebuild();
                });
            }
            m_sidePanelOpen = open;
        }
        return false;
    }

    if (watched == tileScroll->viewport() || watched == m_pool) {
        if (type == QEvent::MouseMove) {
            tileScroll->setFocus();
        } else if (type == QEvent::Wheel) {
            // One line per wheel step, towards the user downwards.
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta == 0) return false;
            const int steps = qMax(1, qAbs(delta) / 120);
            QScrollBar* bar = tileScroll->verticalScrollBar();
            bar->setValue(bar->value() + (delta < 0 ? steps : -steps) * bar->singleStep());
            return true;
        }
        return false;
    }

    if (auto* label = qobject_cast<QLabel*>(watched); label && label->parent() == legendPanel) {
        if (type == QEvent::Enter || type == QEvent::Leave) {
            const bool over = type == QEvent::Enter;
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, over ? QColor(Qt::blue) : QColor(Qt::black));
            label->setPalette(pal);
            QFont f = label->font();
            f.setUnderline(over);
            label->setFont(f);
        } else if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && label->rect().contains(me->position().toPoint()))
                chooseLegendFilter(label->objectName());
        }
        return false;
    }

    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        m_pressGlobal = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    return false;
}

} // namespace lume::desk

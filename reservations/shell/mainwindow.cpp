// The reservations program's main window and board.
#include "reservations/shell/mainwindow.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "foundation/base/appdir.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/base/oemtitle.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/notepadwindow.h"
#include "foundation/ui/roomtile.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/tilepictures.h"
#include "foundation/ui/tilepool.h"
#include "foundation/ui/widgetparts.h"
#include "reservations/bookings/bookingstates.h"
#include "reservations/bookings/ui/bookinglistwindow.h"
#include "reservations/bookings/ui/bookingwindow.h"
#include "reservations/customers/ui/customerswindow.h"
#include "reservations/domain/slots.h"
#include "reservations/overview/ui/overviewwindow.h"

namespace lume::reservations {

namespace {

// Runs the reservation board: the rooms are read in buildTiles(), and each refresh reads one
// business date's reservations into tiles and a list, beside a reminder panel. m_lines and m_kept
// run parallel to m_rooms, and the tile pool calls makeTile() for the widgets. Date, filter and
// view changes end in refresh(), which runs loadReminders() and then loadBoard(); a failed board
// read leaves the earlier data up under a banner. m_selected is an index into m_rooms or -1, and
// the tile menu and new bookings start from it. The order of kListFields fixes the list's column
// numbers.
const QStringList kListFields = {QStringLiteral("Ydjl_Sel"), QStringLiteral("Ctxx_bh"),  QStringLiteral("Ctxx_mc"),
                                 QStringLiteral("Ydjl_ctzt"), QStringLiteral("Ydjl_Ydsj"), QStringLiteral("Ydjl_khmc"),
                                 QStringLiteral("Ydjl_dh"),   QStringLiteral("Ydjl_yj"),   QStringLiteral("Ydjl_bz"),
                                 QStringLiteral("Ctxx_lx")};

// A window of the tool bar: one instance, freed when closed.
template <class W, class... Args>
W* openOnce(QPointer<W>& slot, Args&&... args)
{
    // The QPointer turns null when its window is deleted, so the next call builds a new one. While
    // the window lives, the arguments go unused and the same instance comes to the front.
    if (!slot) slot = new W(std::forward<Args>(args)...);
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

} // namespace

MainWindow::MainWindow(RunValues& run, QWidget* parent) : QMainWindow(parent), m_run(run)
{
    setObjectName(QStringLiteral("TFmainDt"));
    setWindowTitle(ReadOEMTitle() + QStringLiteral("预订管理系统"));
    // Has to exist before the remembered filter and view are read further down.
    m_ini = std::make_unique<IniFile>(appPath(QStringLiteral("DtOpen.ini")));
    m_pictures = createImageList1(this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    // tool bar
    auto* tools = new QHBoxLayout;
    const auto tool = [&](const char* name, const char* text, void (MainWindow::*slot)()) {
        auto* b = namedButton(name, QString::fromUtf8(text), central);
        connect(b, &QPushButton::clicked, this, slot);
        tools->addWidget(b);
        return b;
    };
    tool("btnzjyd", "新增预订", &MainWindow::newBooking);
    tool("BtnYdgl", "预订管理", &MainWindow::openBookingList);
    tool("btnkhgl", "客户管理", &MainWindow::openCustomers);
    tool("BtnFtyl", "房态一览", &MainWindow::openOverview);
    tool("BtnLdrz", "来电日志", &MainWindow::openCallLog);
    tool("BtnNotePad", "便签记录", &MainWindow::openNotepad);
    auto* quit = namedButton("ImgBtn1", QStringLiteral("退出系统"), central);
    connect(quit, &QPushButton::clicked, qApp, &QApplication::quit);
    tools->addWidget(quit);
    tools->addStretch();
    layout->addLayout(tools);

    // board controls
    auto* controls = new QHBoxLayout;
    m_date = new QDateEdit(central);
    m_date->setObjectName(QStringLiteral("date1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    controls->addWidget(m_date);
    const auto dayButton = [&](const char* name, const char* text, int offset) {
        auto* b = namedButton(name, QString::fromUtf8(text), central);
        // The date is worked out at the click, not when the button is made, so a program left
        // running past midnight still gets the right day.
        connect(b, &QPushButton::clicked, this, [this, offset] { setBoardDate(Clock::today().addDays(offset)); });
        controls->addWidget(b);
    };
    dayButton("BtnToday", "今天", 0);
    dayButton("BtnTomorrow", "明天", 1);
    dayButton("BtnAfterTomorrow", "后天", 2);
    m_typeButton = new QToolButton(central);
    m_typeButton->setObjectName(QStringLiteral("BtnLxgl"));
    m_typeButton->setPopupMode(QToolButton::InstantPopup);
    m_typeButton->setToolTip(QStringLiteral("按类型过滤"));
    m_areaButton = new QToolButton(central);
    m_areaButton->setObjectName(QStringLiteral("BtnQygl"));
    m_areaButton->setPopupMode(QToolButton::InstantPopup);
    m_areaButton->setToolTip(QStringLiteral("按区域过滤"));
    controls->addWidget(m_typeButton);
    controls->addWidget(m_areaButton);
    auto* listButton = namedButton("BtnLbxs", QStringLiteral("列表显示"), central);
    auto* tileButton = namedButton("BtnTbxs", QStringLiteral("图标显示"), central);
    m_refresh = namedButton("BtnRefresh", QStringLiteral("刷新【F5】"), central);
    connect(listButton, &QPushButton::clicked, this, &MainWindow::showList);
    connect(tileButton, &QPushButton::clicked, this, &MainWindow::showTiles);
    connect(m_refresh, &QPushButton::clicked, this, &MainWindow::refresh);
    controls->addWidget(listButton);
    controls->addWidget(tileButton);
    controls->addWidget(m_refresh);
    controls->addStretch();
    layout->addLayout(controls);
    m_stale = new QLabel(QStringLiteral("数据库连接中断，房态不是最新的"), central);
    m_stale->setObjectName(QStringLiteral("BoardStale"));
    m_stale->setAlignment(Qt::AlignCenter);
    m_stale->setStyleSheet(QStringLiteral("background:#c62828;color:white;font-weight:bold;padding:4px;"));
    m_stale->hide();
    layout->addWidget(m_stale);
    // Only a date that differs from the board's own leads to a load, so the picker merely catching
    // up with m_boardDate costs no query.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d != m_boardDate) setBoardDate(d);
    });

    // pages and the reminder panel
    auto* splitter = new QSplitter(central);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    m_pages = new QStackedWidget(splitter);
    m_scroll = new QScrollArea(m_pages);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_tileBox = new QWidget(m_scroll);
    m_scroll->setWidget(m_tileBox);
    m_scroll->setWidgetResizable(false);
    // Wheel events over the tiles reach the viewport rather than the scroll area, so the filter
    // sits there; eventFilter() handles them.
    m_scroll->viewport()->installEventFilter(this);
    // The pool gets a factory instead of widgets. The index it passes is an index into m_rooms,
    // the same one that m_lines and m_kept use.
    m_tilePool = new TilePool(m_scroll, 100, [this](int i) { return makeTile(i); }, this);
    m_pages->addWidget(m_scroll);
    m_listGrid = new QTableWidget(m_pages);
    m_listGrid->setObjectName(QStringLiteral("cxGrid1"));
    m_listGrid->setColumnCount(int(kListFields.size()));
    // The captions must stay in the order of kListFields, because loadBoard() fills the columns by
    // position. The last one, the room type code, is hidden just below.
    m_listGrid->setHorizontalHeaderLabels({QStringLiteral("选"), QStringLiteral("房间号"), QStringLiteral("房间名称"),
                                           QStringLiteral("状态"), QStringLiteral("预抵时间"), QStringLiteral("姓名/单位"),
                                           QStringLiteral("联系电话"), QStringLiteral("预订押金"), QStringLiteral("备注信息"),
                                           QStringLiteral("桌台类型编号")});
    m_listGrid->setColumnHidden(int(kListFields.size()) - 1, true);
    m_listGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listGrid->verticalHeader()->setDefaultSectionSize(22);
    m_listGrid->horizontalHeader()->setFixedHeight(26);
    // A click in any column marks the row, not just one on the first cell.
    connect(m_listGrid, &QTableWidget::cellClicked, this, [this](int row, int) { toggleMark(row); });
    m_pages->addWidget(m_listGrid);
    auto* reminderPanel = new QWidget(splitter);
    auto* reminderLayout = new QVBoxLayout(reminderPanel);
    reminderLayout->addWidget(new QLabel(QStringLiteral("  预抵宾客提醒（提前60分钟）"), reminderPanel));
    m_reminders = new RowsModel({{QStringLiteral("Ydjl_Ydsj"), QStringLiteral("预抵时间")},
                                 {QStringLiteral("Ydjl_Ycsj"), QStringLiteral("保留时长")},
                                 {QStringLiteral("Ydjl_khmc"), QStringLiteral("客户姓名")},
                                 {QStringLiteral("Ydjl_dh"), QStringLiteral("联系电话")},
                                 {QStringLiteral("Ydjl_ctid"), QStringLiteral("房间号")}},
                                this);
    m_reminderGrid = addListGrid(reminderPanel, QStringLiteral("cxGridYdtx"), m_reminders);
    reminderLayout->addWidget(m_reminderGrid);
    splitter->addWidget(m_pages);
    splitter->addWidget(reminderPanel);
    splitter->setStretchFactor(0, 1);
    // Dragging the splitter changes the viewport's width without resizing the window, so
    // resizeEvent() does not cover it and the tiles are placed here.
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        placeTiles();
        refresh();
    });
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    // the tile menu
    m_tileMenu = new QMenu(this);
    m_tileMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_bookAction = m_tileMenu->addAction(QStringLiteral("预定登记"), this, &MainWindow::newBooking);
    m_modifyAction = m_tileMenu->addAction(QStringLiteral("修改预定"), this, &MainWindow::modifyBooking);
    m_cancelAction = m_tileMenu->addAction(QStringLiteral("取消预定"), this, &MainWindow::cancelBooking);
    // The entries are set at each opening, from the selected tile: a booked room can be modified
    // or cancelled, any other case leaves only the new booking.
    connect(m_tileMenu, &QMenu::aboutToShow, this, [this] {
        const bool booked = m_selected >= 0 && m_lines.value(m_selected).booked;
        m_bookAction->setEnabled(!booked);
        m_modifyAction->setEnabled(booked);
        m_cancelAction->setEnabled(booked);
    });

    // the remembered filter and view, the menus, the tiles
    m_filter = rememberedFilter(*m_ini);
    auto* typeMenu = new QMenu(m_typeButton);
    typeMenu->addAction(QStringLiteral("所有类型"), this, [this] { chooseType({}, {}); });
    // Each action takes its own copy of the code and name, since the loop variable is gone by the
    // time the entry is chosen.
    for (const CodeName& t : roomTypes(run))
        typeMenu->addAction(t.name, this, [this, t] { chooseType(t.code, t.name); });
    m_typeButton->setMenu(typeMenu);
    auto* areaMenu = new QMenu(m_areaButton);
    areaMenu->addAction(QStringLiteral("所有区域"), this, [this] { chooseArea({}, {}); });
    for (const CodeName& a : roomAreas(run))
        areaMenu->addAction(a.name, this, [this, a] { chooseArea(a.code, a.name); });
    m_areaButton->setMenu(areaMenu);
    m_typeButton->setText(m_filter.typeCaption);
    m_areaButton->setText(m_filter.areaCaption);

    // the business date of the slot the clock is in
    m_boardDate = slotAt(run.db, Clock::now()).date;
    // With no valid date from the slot lookup, the calendar date stands in.
    if (!m_boardDate.isValid()) m_boardDate = Clock::today();
    m_date->setDate(Clock::today());
    // makeTile() uses m_pictures, m_tileMenu and m_tileBox, so all of them have to be set up
    // before the tiles are.
    buildTiles();
    // Page 1 is the list and page 0 the tiles. The page is set directly, because showList() would
    // write the setting back and query the database.
    m_pages->setCurrentIndex(rememberedListView(*m_ini) ? 1 : 0);
    resize(1200, 760);
}

// Left to its parent, the pool would be deleted in the base class destructor, after m_rooms and
// m_lines are gone, while its factory still points at this window.
MainWindow::~MainWindow()
{
    // the scroll box outlives the window's own members by a moment
    delete m_tilePool;
}

BookingWindow* MainWindow::bookingWindow() const { return m_booking; }
// Null while the window is closed: openOnce() keeps this one, the overview and the customers
// window in QPointers. Callers must test the result.
BookingListWindow* MainWindow::bookingList() const { return m_listWindow; }
OverviewWindow* MainWindow::overview() const { return m_overview; }
CustomersWindow* MainWindow::customers() const { return m_customers; }

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The first load waits for the first show, when the layout has given the viewport its width.
    // Hiding and showing the window again neither places tiles nor queries.
    if (m_shownOnce) return;
    m_shownOnce = true;
    placeTiles();
    refresh();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A resize only moves tiles; it reads nothing from the database.
    placeTiles();
}

// Turns each wheel event over the tiles into one single step of the scroll bar, however large its
// delta; a negative y delta scrolls down. Returning true keeps the scroll area from scrolling a
// second time.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_scroll->verticalScrollBar();
        bar->setValue(bar->value() + (wheel->angleDelta().y() < 0 ? bar->singleStep() : -bar->singleStep()));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Starts the board afresh from the room list. The parallel lists must have their new size before
// placeTiles() runs, since a tile made from then on reads m_lines at its index. All rooms count as
// kept until loadBoard() has applied the filter, and m_linesRead stays false so that new tiles
// leave their reservation labels unset.
void MainWindow::buildTiles()
{
    m_selected = -1;
    m_rooms = boardRooms(m_run);
    // The widgets come as they come into sight: a board of thousands of
    // rooms shows a few dozen at a time.
    m_tilePool->reset(int(m_rooms.size()));
    m_lines = QList<TileLines>(m_rooms.size());
    m_kept = QList<bool>(m_rooms.size(), true);
    m_linesRead = false;
    placeTiles();
}

// Builds the widget for room i when the pool asks for it; an index outside m_rooms gives null.
// What depends on the room alone is set here, while the reservation texts come from showLines().
RoomTile* MainWindow::makeTile(int i)
{
    if (i < 0 || i >= m_rooms.size()) return nullptr;
    auto* t = new CompactRoomTile(m_tileBox);
    t->setObjectName(QStringLiteral("Ct%1").arg(i));
    t->resize(100, 100);
    t->setBevelInner(TBevelCut::bvNone);
    t->setBevelOuter(TBevelCut::bvNone);
    t->setBGImages(m_pictures);
    t->setBGImageIndex(tilePicture(m_lines[i].booked, i == m_selected));
    t->setPopupMenu(m_tileMenu);
    for (int n = 1; n <= 7; ++n) t->label(n)->setFontColor(Qt::white);
    QFont big = t->Label5()->font();
    big.setBold(true);
    big.setPointSize(12);
    t->Label5()->setFont(big);
    // The column of labels is laid out from the top down, each position taken from the label
    // above, so the order of these calls matters. With Label5 20 high, Label3 sits at 6 + 20 + 3 =
    // 29. Label2 and Label7 each follow 18 below the one before.
    t->Label5()->move(6, 6);
    t->Label5()->setText(m_rooms[i].room);
    t->Label3()->setText(m_rooms[i].typeName);
    t->Label3()->move(6, 6 + t->Label5()->height() + 3);
    t->Label1()->move(6, t->Label3()->y() + t->Label3()->height() - 1);
    t->Label2()->move(6, t->Label1()->y() + 16 + 2);
    t->Label7()->move(6, t->Label2()->y() + 16 + 2);
    // Label6 and Label4 are hidden but still carry data: the type code here, the state text from
    // showLines().
    t->Label6()->setText(m_rooms[i].typeCode);
    t->Label6()->hide();
    t->Label4()->hide();
    // The handlers hold the index, not the room, so they are right only as long as m_rooms keeps
    // its order; buildTiles() resets the pool whenever it reads the rooms again.
    connect(t, &RoomTile::OnClick, this, [this, i] { selectTile(i); });
    connect(t, &RoomTile::OnMouseDown, this, [this, i](RoomTile*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::RightButton) selectTile(i);
    });
    // The tile is selected first because newBooking() takes its room from m_selected. On a booked
    // room a double click does no more than select.
    connect(t, &RoomTile::OnDblClick, this, [this, i] {
        selectTile(i);
        if (!m_lines.value(i).booked) newBooking();
    });
    // A tile made after a load has missed loadBoard()'s loop and must fetch its texts itself; one
    // made earlier is filled by that loop.
    if (m_linesRead) showLines(t, i);
    return t;
}

void MainWindow::showLines(RoomTile* t, int i)
{
    const TileLines& lines = m_lines[i];
    t->Label1()->setText(lines.customer);
    t->Label2()->setText(lines.phone);
    t->Label7()->setText(lines.arrival);
    t->Label4()->setText(lines.booked ? kBookedText : kAvailableText);
    t->setBGImageIndex(tilePicture(lines.booked, i == m_selected));
}

// Redraws the background for the booked and selected states. A tile not made yet is skipped, as
// makeTile() picks the picture from the same values later.
void MainWindow::showPicture(int i)
{
    if (RoomTile* t = m_tilePool->madeTile(i)) t->setBGImageIndex(tilePicture(m_lines[i].booked, i == m_selected));
}

// Gives every room a place or kNoPlace and hands the result to the pool; without a pool it does
// nothing. If m_kept is true, false, true, two places are computed: room 0 takes the first, room 1
// gets kNoPlace and room 2 takes the second.
void MainWindow::placeTiles()
{
    if (!m_tilePool) return;
    // Tiles that the filter hides leave no gap: the shown ones fill the first places.
    const int shown = int(std::count(m_kept.cbegin(), m_kept.cend(), true));
    const QList<QPoint> places = tilePlaces(shown, m_scroll->viewport()->width());
    QList<QPoint> placeOf(m_kept.size(), TilePool::kNoPlace);
    int bottom = 0;
    for (int i = 0, next = 0; i < m_kept.size(); ++i) {
        if (!m_kept[i]) continue;
        placeOf[i] = places[next++];
        bottom = std::max(bottom, placeOf[i].y() + 100);
    }
    // The scroll area does not resize its widget, so the box is sized by hand to give the scroll
    // bar its range. A lowest tile at y 118 gives bottom 218 and a height of 236; with no tile
    // shown the height is 18.
    m_tileBox->resize(std::max(m_scroll->viewport()->width(), 124), bottom + 18);
    m_tilePool->setPlaces(placeOf);
}

RoomTile* MainWindow::tile(int index) const { return m_tilePool->tile(index); }

bool MainWindow::listShown() const { return m_pages->currentIndex() == 1; }

// Common path for the day buttons and the date picker. m_boardDate is set first, because the
// picker's handler compares against it.
void MainWindow::setBoardDate(const QDate& date)
{
    m_boardDate = date;
    if (m_date->date() != date) {
        // The picker is only following the board here, so its signal is held back and the
        // refresh() below does the loading.
        const QSignalBlocker block(m_date);
        m_date->setDate(date);
    }
    refresh();
}

// Both loaders catch DbError themselves, so a lost database still gets the cursor and the button
// restored.
void MainWindow::refresh()
{
    m_refresh->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    loadReminders();
    loadBoard();
    QApplication::restoreOverrideCursor();
    m_refresh->setEnabled(true);
}

// The reminders follow the clock, not the date the board shows. A failed read empties the panel,
// whereas the board keeps its old content.
void MainWindow::loadReminders()
{
    try {
        m_reminders->setRows(dueWithinHour(m_run, Clock::now()));
    } catch (const DbError&) {
        m_reminders->clear();
    }
}

// Reads first and changes the tiles and the list only after the read has succeeded. m_rows, too,
// keeps its earlier content when the query throws.
void MainWindow::loadBoard()
{
    try {
        m_rows = reservations::boardRows(m_run, m_boardDate, m_filter);
    } catch (const DbError& e) {
        // the board keeps what it showed and says it is not current; the
        // reason is told once, when the board stops being current
        if (m_boardCurrent) {
            // Further failing refreshes find the flag down and stay quiet. The next good read
            // raises it, so a later failure is reported again.
            m_boardCurrent = false;
            m_stale->show();
            showError(failureMessage(e, kReadFailed));
        }
        return;
    }
    m_boardCurrent = true;
    m_stale->hide();
    // the tiles: the rooms the filter keeps, each with its first booked reservation
    QSet<QString> kept;
    // Free rooms have a row as well, so a room number absent from m_rows means the filter left it
    // out. A room with several reservations collapses to one entry.
    for (int i = 0; i < m_rows.size(); ++i) kept.insert(m_rows.text(i, QStringLiteral("ctxx_bh")));
    // Set before placeTiles() below, so that tiles the pool makes from now on fill in their own
    // texts.
    m_linesRead = true;
    for (int i = 0; i < m_rooms.size(); ++i) {
        // Lines are stored for every room, even without a widget, because a tile made later reads
        // them from here.
        m_lines[i] = tileLines(m_rows, m_rooms[i].room);
        m_kept[i] = kept.contains(m_rooms[i].room);
        if (RoomTile* t = m_tilePool->madeTile(i)) showLines(t, i);
    }
    placeTiles();

    // the list: one row per room and reservation
    m_marks = QList<bool>(m_rows.size(), false);
    m_listGrid->setRowCount(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < kListFields.size(); ++c) {
            QString text = m_rows.text(r, kListFields[c]);
            // The first column shows the mark, and all marks have just been cleared, so the
            // field's own value is not used. Columns 3 and 7 are the state and deposit fields of
            // kListFields; an empty deposit stays blank instead of being formatted as an amount.
            if (c == 0) text = QStringLiteral("0");
            if (c == 3) text = text.trimmed() == u"1" ? kBookedText : kAvailableText;
            if (c == 7 && !text.isEmpty()) text = m_rows.money(r, kListFields[c]).toString();
            // The table takes ownership of the new item and deletes the one it replaces.
            m_listGrid->setItem(r, c, new QTableWidgetItem(text));
        }
    }
}

// Flips a free room's mark. preselectedRooms() reads m_marks, and the cell text only mirrors it,
// so both must change together.
void MainWindow::toggleMark(int row)
{
    if (row < 0 || row >= m_rows.size()) return;
    if (!m_rows.text(row, QStringLiteral("ydjl_bh")).isEmpty()) return;   // booked rooms keep "0"
    m_marks[row] = !m_marks[row];
    m_listGrid->item(row, 0)->setText(m_marks[row] ? QStringLiteral("1") : QStringLiteral("0"));
}

void MainWindow::selectTile(int index)
{
    if (index == m_selected || index < 0 || index >= m_rooms.size()) return;
    const int was = m_selected;
    // Changed before either picture is redrawn, since showPicture() compares against m_selected:
    // the old tile then loses its highlight and the new one gains it.
    m_selected = index;
    if (was >= 0) showPicture(was);
    showPicture(index);
}

// Stores and remembers the filter, then reloads the board with it. The selection is dropped
// because the chosen room may be hidden now, and the menu and a new booking would otherwise still
// act on it.
void MainWindow::applyFilter(const BoardFilter& filter)
{
    m_filter = filter;
    rememberFilter(*m_ini, filter);
    m_typeButton->setText(filter.typeCaption);
    m_areaButton->setText(filter.areaCaption);
    const int was = m_selected;
    m_selected = -1;
    if (was >= 0) showPicture(was);
    refresh();
}

void MainWindow::chooseType(const QString& code, const QString& caption) { applyFilter(typeFilter(code, caption)); }

void MainWindow::chooseArea(const QString& code, const QString& caption) { applyFilter(areaFilter(code, caption)); }

void MainWindow::showList()
{
    // Already on this page: the setting is not written again and no query runs. showTiles() does
    // the same the other way round.
    if (listShown()) return;
    rememberListView(*m_ini, true);
    m_pages->setCurrentIndex(1);
    refresh();
}

void MainWindow::showTiles()
{
    if (!listShown()) return;
    rememberListView(*m_ini, false);
    m_pages->setCurrentIndex(0);
    refresh();
}

// Collects the rooms a new booking starts with. The list can give several, one per marked row; the
// tiles give at most one, the selected room. An empty result is normal.
QList<BookingRoom> MainWindow::preselectedRooms() const
{
    QList<BookingRoom> rooms;
    if (m_listWindow) return rooms;   // from the reservation list, no room is chosen yet
    if (listShown()) {
        for (int r = 0; r < m_rows.size(); ++r)
            if (m_marks.value(r))
                rooms << BookingRoom{m_rows.text(r, QStringLiteral("ctxx_bh")), m_rows.text(r, QStringLiteral("ctxx_mc")),
                                     m_rows.text(r, QStringLiteral("ctxx_lx"))};
    } else if (m_selected >= 0) {
        const BoardRoom& b = m_rooms[m_selected];
        rooms << BookingRoom{b.room, b.name, b.typeCode};
    }
    return rooms;
}

// Opens a booking for the board's date, with a suggested time and the rooms already chosen on the
// board.
void MainWindow::newBooking()
{
    if (!checkRight(m_run, BookingRight::Add)) return;
    BookingDraft d;
    d.date = m_boardDate;
    // the current slot's begin, or an hour from now when that has passed today
    const QDateTime now = Clock::now();
    const SlotOfDay slot = slotAt(m_run.db, now);
    d.time = slotBeginTime(m_run.db, slot.code, now.toString(QStringLiteral("HH:mm")));
    const auto begin = timeOfDay(d.time);
    // Applies only when the board shows today; for another date the slot's begin stays. With a
    // begin of 18:00 and the clock at 19:20:58, adding 3603 seconds gives 20:21:01, shown as
    // 20:21. A begin that cannot be read as a time is replaced in the same way.
    if (m_boardDate == now.date() && (!begin || now.time() > *begin))
        d.time = now.addSecs(3603).toString(QStringLiteral("HH:mm"));
    d.rooms = preselectedRooms();
    openBookingWindow(d);
}

// Loads the whole booking by its number, so the window may hold more rooms than the selected tile.
// A free room, or a booking that cannot be loaded, ends the call without a message.
void MainWindow::modifyBooking()
{
    if (m_selected < 0) {
        showInfo(QStringLiteral("请选择要操作的房间!"), kSystemCaption);
        return;
    }
    if (!checkRight(m_run, BookingRight::Modify)) return;
    const TileLines& lines = m_lines[m_selected];
    if (!lines.booked) return;
    const auto draft = loadBooking(m_run, lines.bookingNo);
    if (!draft) return;
    openBookingWindow(*draft);
}

void MainWindow::cancelBooking()
{
    if (m_selected < 0) {
        showInfo(QStringLiteral("请选择要操作的房间!"), kSystemCaption);
        return;
    }
    if (!checkRight(m_run, BookingRight::Cancel)) return;
    // A copy, so the row cancelled is the one the question was about, even if m_lines is refilled
    // while it is open.
    const TileLines lines = m_lines[m_selected];
    if (!lines.booked) return;
    if (!askYesNo(QStringLiteral("确定要取消此房间的预订吗？"), kSystemCaption)) return;
    // Works by row key, not booking number: this room's reservation is cancelled, not the booking
    // as a whole. The refresh follows a refusal too, so the board shows the present state.
    const StateChange c = cancelReservationRow(m_run, lines.rowKey);
    if (!c.done) showInfo(c.message, kSystemCaption);
    refresh();
}

void MainWindow::openBookingWindow(const BookingDraft& draft)
{
    // One booking window at a time: an open one comes forward as it is, and the draft passed in is
    // dropped.
    if (m_booking) {
        m_booking->raise();
        m_booking->activateWindow();
        return;
    }
    m_booking = new BookingWindow(m_run, draft, this);
    // After a save the reservation list is queried again if it is open; the board is refreshed
    // only when it is not.
    m_booking->onSaved = [this] {
        if (m_listWindow) m_listWindow->find();
        else refresh();
    };
    m_booking->show();
}

void MainWindow::openBookingList()
{
    BookingListWindow* w = openOnce(m_listWindow, m_run, this);
    // An empty booking number asks for a new booking, and any other is loaded for changing. The
    // handler is set again each time the list is opened, also on a window that was already there.
    w->openBooking = [this](const QString& bookingNo) {
        if (bookingNo.isEmpty()) {
            newBooking();
            return;
        }
        if (const auto draft = loadBooking(m_run, bookingNo)) openBookingWindow(*draft);
        if (m_booking) m_booking->setWindowTitle(QStringLiteral("修改预订"));
    };
}

void MainWindow::openCustomers() { openOnce(m_customers, m_run, this); }

void MainWindow::openOverview()
{
    if (!checkRight(m_run, BookingRight::Overview)) return;
    openOnce(m_overview, m_run, this);
}

void MainWindow::openCallLog()
{
    if (!checkRight(m_run, BookingRight::CallLog)) return;
    if (!m_callLog) {
        // The caller-ID box is not polled, so the log has nothing to show.
        auto* w = new QDialog(this);
        w->setObjectName(QStringLiteral("TFldrz"));
        w->setWindowTitle(QStringLiteral("来电日志查询"));
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(w);
        auto* bar = new QHBoxLayout;
        for (int i = 0; i < 2; ++i) {
            auto* d = new QDateEdit(Clock::today(), w);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            bar->addWidget(d);
            // The two date and time pairs start out covering the whole of today, from 00:00:00 to
            // 23:59:59.
            bar->addWidget(new QTimeEdit(i == 0 ? QTime(0, 0) : QTime(23, 59, 59), w));
        }
        // Nothing to query or export: both buttons are shown disabled.
        for (auto* b : {namedButton("BtnFind", QStringLiteral("查询"), w), namedButton("BtnDc", QStringLiteral("导出"), w)}) {
            b->setEnabled(false);
            bar->addWidget(b);
        }
        layout->addLayout(bar);
        layout->addWidget(readOnlyGrid({QStringLiteral("来电号码"), QStringLiteral("来电时间"), QStringLiteral("客户姓名")}, w));
        m_callLog = w;
    }
    m_callLog->show();
    m_callLog->raise();
}

void MainWindow::openNotepad()
{
    if (!checkRight(m_run, BookingRight::Notepad)) return;
    // Not held through openOnce() like the other tool windows; showNotepad() is given this
    // window's m_noteState instead.
    NotepadWindow::showNotepad(m_noteState, this);
}

} // namespace lume::reservations

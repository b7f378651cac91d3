// Front-desk main window.
#include "desk/shell/mainwindow.h"

#include "hotel/venue/venue.h"
#include "desk/checkin/ui/checkincommands.h"
#include "desk/settlement/ui/settlementcommands.h"
#include "desk/checkin/ui/staycommands.h"
#include "desk/orders/ui/ordercommands.h"
#include "desk/settlement/ui/billgroupcommands.h"
#include "desk/printing/ui/deskprinting.h"
#include "desk/checkin/ui/doorcardcommands.h"
#include "desk/accounts/ui/accountcommands.h"
#include "desk/bills/ui/billcommands.h"
#include "desk/guestservices/ui/guestservicecommands.h"
#include "desk/queries/ui/querycommands.h"
#include "desk/settings/ui/settingscommands.h"
#include "desk/housekeeping/ui/housekeepingcommands.h"
#include "desk/cashdesk/ui/cashdeskcommands.h"
#include "desk/shell/shellcommands.h"
#include "desk/printing/ui/deskticketprinting.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/auth/rights.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/platform/lanbus.h"
#include "desk/board/ui/boardcommands.h"
#include "desk/board/ui/roomboard.h"
#include "desk/board/ui/roomcontroller.h"
#include "desk/board/ui/roompanels.h"
#include "desk/board/timeslots.h"
#include "foundation/db/routines.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/picturebutton.h"
#include "desk/domain/rowlocks.h"
#include "desk/domain/session.h"

namespace lume::desk {

namespace {
} // namespace

// Compares how far the wall clock and the steady clock each moved since the last call. If the wall
// clock is set forward one hour between two checks 5 s apart, it gains 3,605,000 ms against 5,000
// ms steady; the gap of 3,600,000 ms is held against kToleranceMs. qAbs makes setting the clock
// back count as well.
bool ClockJumpWatch::check(qint64 wallMs, qint64 steadyMs)
{
    const bool jumped = m_started && qAbs((wallMs - m_wall) - (steadyMs - m_steady)) > kToleranceMs;
    // Both readings become the new baseline whether or not a jump was found, so one change is
    // reported once and small drift does not add up over a long shift.
    start(wallMs, steadyMs);
    return jumped;
}

// Takes the same three arguments the constructor passes to its areas callback, so it can serve as
// that registrar. It only fills the registry; buttons and menu items are made from it afterwards.
void registerDeskAreas(CommandRegistry& registry, Session& session, const DeskServices& services)
{
    registerCheckInCommands(registry, session, services);
    registerSettlementCommands(registry, session, services);
    registerStayCommands(registry, session, services);
    registerOrderCommands(registry, session, services);
    registerBillGroupCommands(registry, session, services);
    registerDoorCardCommands(registry, session, services);
    registerPrintingCommands(registry, session, services);
    registerAccountCommands(registry, session, services);
    registerBillCommands(registry, session, services);
    registerHousekeepingCommands(registry, session, services);
    registerCashDeskCommands(registry, session, services);
    registerGuestServiceCommands(registry, session, services);
    registerQueryCommands(registry, session, services);
    registerSettingsCommands(registry, session, services);
}

// The order of the steps matters: timers, ini file and board frame come first because the bus, the
// room controller and the commands use them, and the tool bar and menus come last because they are
// built from the finished registry. It runs before the login, so nothing here may count on a
// granted operator.
MainWindow::MainWindow(Session& session, const AreaRegistrar& areas, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_db(session.db)
{
    setObjectName(QStringLiteral("TFmain"));
    // The registry gets the address of the account, not a copy, so the account runDesklume assigns
    // after the login is the one it sees from then on.
    m_commands.setAccount(&m_session.account);
    setWindowTitle(m_session.oemTitle + QStringLiteral("酒店客房前台管理系统"));

    buildTimers();
    m_tickets = new DeskTicketPrinting(m_session, this);
    // Must exist before buildBoardFrame, which dereferences it for the RoomBoard.
    m_openIni = std::make_unique<IniFile>(appPath(QStringLiteral("kfOpen.ini")));

    // Stand-by values for a session that arrives without them. They have to be in place before the
    // bus takes the catalogue below; the login later replaces the whole account.
    if (m_session.account.code.isEmpty()) m_session.account.code = QStringLiteral("8888");
    if (m_session.connection.siteCode.isEmpty()) m_session.connection.siteCode = QStringLiteral("1001");
    if (m_session.connection.catalogue.trimmed().isEmpty()) m_session.connection.catalogue = QStringLiteral("tqdata");
    m_session.tileStyle = TileStyle::ImageList1;

    toolBarPanel = new QWidget(this);
    toolBarPanel->setObjectName(QStringLiteral("toolBarPanel"));
    toolBarPanel->setFixedHeight(78);
    buildBoardFrame();
    buildStatusBar();

    // The bus and the first discovery; a "No" there ends the program.
    m_bus = new LanBus(this);
    m_bus->setCatalogue(m_session.connection.catalogue);
    // Probes are answered only for an operator whose login was granted.
    m_bus->setOperatorSource([this] { return m_loggedIn ? m_session.account.code : QString(); });
    m_bus->open();

    // Needs board and leftBar from buildBoardFrame, and must itself exist before the board
    // commands are registered, since those work on its actions.
    rooms = new RoomController(m_session, board, leftBar, m_commands, this);
    rooms->setRefresh([this] { refreshBoard(); });
    rooms->setBus(m_bus);
    rooms->connectReminderTimers(reminderTimer, reminderTickTimer);

    // Each area puts its commands into the registry; the bars, menus and keys follow.
    registerPendingCommands(m_commands);
    registerShellCommands(m_commands, *this);
    registerBoardCommands(m_commands, rooms->actions());
    // All the service hooks are set before areas is called, so an area finds them filled while it
    // registers. They capture this and are valid only as long as the window lives.
    m_services.refreshBoard = [this] { refreshBoard(); };
    m_services.announceRoomLock = [this](const QString& room) { m_bus->announceRoomLock(room); };
    m_services.announceChange = [this] { m_bus->announceChange(); };
    m_services.openWindow = [this](QWidget* w) { openWindow(w); };
    m_services.operatorChanged = [this](QWidget* keep) { operatorChanged(keep); };
    // The menu pointers are still null here, as buildMenus runs later, and they stay null if no
    // command with the key mSdys is registered; hence the checks at call time.
    m_services.optionsReloaded = [this] {
        if (menuManualAudit) menuManualAudit->setVisible(m_session.options.cyxtsz_ys_fs == 0);
        if (menuManualAuditSep) menuManualAuditSep->setVisible(m_session.options.cyxtsz_ys_fs == 0);
    };
    m_services.reloadTicketSettings = [this] {
        m_tickets->reloadSettings(TicketKind::Kitchen);
        m_tickets->reloadSettings(TicketKind::DishCheck);
    };
    // An empty registrar is allowed: the window then has just the pending, shell and board
    // commands.
    if (areas) areas(m_commands, m_session, m_services);
    // The tool bar and menus walk the registry once. A command registered after this point would
    // get neither a button nor a menu item.
    buildToolBar();
    buildMenus();
    rooms->buildTileMenu();
    updateCommandStates();

    serverSearchTimer->start();
    // Nobody can be connected to endProgramRequested while the constructor runs, so the flag
    // carries the answer out. The caller has to look at endRequested() before showing the window,
    // as runDesklume does.
    if (!discoverDataServer()) m_endRequested = true;

    // Installed on the application so that keys are seen whichever widget has the focus, and
    // installed last so that no key reaches a half-built window.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    if (qApp) qApp->removeEventFilter(this);
}

// Creates the timers without starting them, apart from the clock check at the end. The server
// search starts in the constructor, and the reminder, reservation and refresh timers start at the
// first show.
void MainWindow::buildTimers()
{
    auto make = [this](QTimer*& t, const char* name, int ms) {
        t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
    };
    make(reservationTimer, "TimerYd", 180000);
    make(refreshTimer, "TimerSxctxx", 60000);
    make(reminderTimer, "Timer1", 60000);
    make(reminderTickTimer, "timetx", 1000);
    make(callerIdTimer, "TimerLdxs", 1000);
    make(serverSearchTimer, "TimFindServer", 60000);
    make(ticketPollTimer, "TimerAutody", 1000);
    connect(reservationTimer, &QTimer::timeout, this, [this] { runReservationWork(m_session); });
    connect(refreshTimer, &QTimer::timeout, this, [this] {
        // a modal dialog in front suspends the minute refresh
        if (isActiveWindow()) refreshBoard();
    });
    connect(serverSearchTimer, &QTimer::timeout, this, [this] { discoverWhenNoDialogIsOpen(); });

    // Linux sends no time-change notice to windows: compare the wall clock
    // with the steady clock every few seconds instead.
    m_steady.start();
    // The baseline is taken before the timer starts, so the first tick already has something to
    // compare with.
    m_clockWatch.start(QDateTime::currentMSecsSinceEpoch(), m_steady.elapsed());
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(5000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] {
        if (m_clockWatch.check(QDateTime::currentMSecsSinceEpoch(), m_steady.elapsed()))
            showInfo(QStringLiteral("您修改了系统时间，将导制您系统计费出错！"), QStringLiteral("系统提示"));
    });
    m_clockTimer->start();
}

namespace {
// The tool bar's pictures: a rounded tile with the caption's first character;
// `look` 0 normal, 1 under the pointer, 2 pressed.
QPixmap toolPicture(const QString& glyph, int look)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base(0x2f, 0x6f, 0xb5);
    const QColor fill = look == 1 ? base.lighter(125) : look == 2 ? base.darker(130) : base;
    p.setBrush(fill);
    p.setPen(QPen(fill.darker(140), 1.5));
    // The 2 pixel inset leaves room for the 1.5 pixel outline inside the 48 pixel square.
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The pressed look moves the character down by one pixel.
    p.drawText(QRect(0, look == 2 ? 1 : 0, 48, 48), Qt::AlignCenter, glyph);
    return pm;
}
} // namespace

void MainWindow::buildToolBar()
{
    QList<const Command*> tools;
    for (const Command* c : m_commands.commands())
        if (c->toolBarSlot >= 0) tools << c;
    // Commands sharing a slot keep the order in which the registry lists them.
    std::stable_sort(tools.begin(), tools.end(),
                     [](const Command* x, const Command* y) { return x->toolBarSlot < y->toolBarSlot; });
    // Counts visible buttons only. A hidden command still gets its button and caption, placed
    // where the next visible one goes, so hiding leaves no gap in the bar.
    int k = 0;
    for (const Command* t : tools) {
        const QString name = t->key;
        const bool visible = !t->hidden;
        auto* b = new PictureButton(toolBarPanel);
        b->setObjectName(name);
        m_toolButtons.insert(name, b);
        const QString glyph = t->caption.left(1);
        b->setPic(toolPicture(glyph, 0));
        b->setPicUp(toolPicture(glyph, 1));
        b->setPicDown(toolPicture(glyph, 2));
        // Places are 71 pixels apart. For k = 0 the button covers x 27 to 75 and its caption 15 to
        // 87, both centred on 51; for k = 1 the button starts at 98 and the caption at 86.
        b->setGeometry(23 + 71 * k + 4, 4, 48, 48);
        auto* cap = new QLabel(t->caption, toolBarPanel);
        cap->setObjectName(QStringLiteral("lab") + name);
        cap->setAlignment(Qt::AlignCenter);
        cap->setGeometry(23 + 71 * k - 8, 56, 72, 18);
        b->setVisible(visible);
        cap->setVisible(visible);
        if (visible) ++k;
        // The key is captured by value and looked up again on each click, so the button holds no
        // pointer into the registry.
        connect(b, &PictureButton::OnClick, this, [this, name] { runCommand(name); });
    }
}

namespace {
QString menuTitle(DeskMenu m)
{
    switch (m) {
    case DeskMenu::Basic: return QStringLiteral("基本操作");
    case DeskMenu::Accounts: return QStringLiteral("账务管理");
    case DeskMenu::Tools: return QStringLiteral("辅助工具");
    case DeskMenu::Maintenance: return QStringLiteral("系统维护");
    // These two have no drop-down: buildMenus filters out None and puts MenuBar items straight on
    // the bar.
    case DeskMenu::None:
    case DeskMenu::MenuBar: break;
    }
    return QString();
}
} // namespace

void MainWindow::buildMenus()
{
    QList<const Command*> items;
    for (const Command* c : m_commands.commands())
        if (c->menu != DeskMenu::None) items << c;
    // menus in their order, items in theirs
    std::stable_sort(items.begin(), items.end(), [](const Command* x, const Command* y) {
        // The enumerator values of DeskMenu set the order of the menus, so reordering them moves
        // menus. The slot decides only within one menu: (1, 9) sorts before (2, 0).
        return std::pair(int(x->menu), x->menuSlot) < std::pair(int(y->menu), y->menuSlot);
    });
    QMap<DeskMenu, QMenu*> menus;
    for (const Command* c : items) {
        QAction* a = nullptr;
        if (c->menu == DeskMenu::MenuBar) {
            a = menuBar()->addAction(c->caption);
        } else {
            // A menu is created when its first item turns up, so one without commands does not
            // appear at all.
            QMenu* menu = menus.value(c->menu);
            if (!menu) menus.insert(c->menu, menu = menuBar()->addMenu(menuTitle(c->menu)));
            if (c->separatorBefore) {
                QAction* sep = menu->addSeparator();
                // Kept so that the separator can be shown and hidden together with its item;
                // otherwise a stray line would remain in the menu.
                if (c->key == u"mSdys") menuManualAuditSep = sep;
            }
            a = menu->addAction(c->caption);
        }
        const QString key = c->key;
        a->setObjectName(key);
        a->setVisible(!c->hidden);
        m_actions.insert(key, a);
        connect(a, &QAction::triggered, this, [this, key] { runCommand(key); });
    }
    // value() gives null when the key was not registered, which is why each use of these pointers
    // tests them first.
    menuManualAudit = m_actions.value(QStringLiteral("mSdys"));
    menuChainMonitor = m_actions.value(QStringLiteral("mLsjk"));
}

void MainWindow::buildBoardFrame()
{
    splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("cxSplitter1"));
    // The splitter numbers its children in order of creation: leftBar is 0 and boardHost is 1. The
    // stretch and collapse settings below rely on that.
    leftBar = new QWidget(splitter);
    leftBar->setObjectName(QStringLiteral("leftBar"));
    boardHost = new QWidget(splitter);
    boardHost->setObjectName(QStringLiteral("boardHost"));
    // A layout constructed with a widget installs itself there and belongs to it. The board is
    // added to this one through boardHost->layout().
    new QVBoxLayout(boardHost);
    new QVBoxLayout(leftBar);

    refreshButton = new QPushButton(QStringLiteral("刷新【F5】"), boardHost);
    refreshButton->setObjectName(QStringLiteral("BtnSxct"));
    connect(refreshButton, &QPushButton::clicked, this, &MainWindow::refreshBoard);

    board = new RoomBoard(m_session, *m_openIni, boardHost);
    boardHost->layout()->setContentsMargins(0, 0, 0, 0);
    boardHost->layout()->addWidget(board);
    board->setRefreshButton(refreshButton);
    board->watchSidePanel(leftBar);
    // The same field the board owns, kept here so that handleKey can send typed digits and letters
    // to it.
    findRoomField = board->findEdit;
    connect(board, &RoomBoard::refreshRequested, this, &MainWindow::refreshBoard);
    // Extra width goes to the board while the side panel keeps its own, and the board cannot be
    // dragged shut.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(1, false);

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(toolBarPanel);
    v->addWidget(splitter, 1);
    setCentralWidget(central);
}

void MainWindow::buildStatusBar()
{
    siteLabel = new QLabel(this);
    siteLabel->setObjectName(QStringLiteral("labgzzd"));
    operatorLabel = new QLabel(this);
    operatorLabel->setObjectName(QStringLiteral("labuse"));
    auto* keys = new QLabel(QStringLiteral("宾客开房[*]  消费入账[+]  宾客结账[-]   交班管理[F6]  锁定屏幕[F7]  修改密码[F8]"), this);
    keys->setObjectName(QStringLiteral("labKeys"));
    statusBar()->addWidget(siteLabel);
    statusBar()->addWidget(operatorLabel);
    // A permanent widget sits at the right and is not covered by temporary status messages, so the
    // key hints stay readable.
    statusBar()->addPermanentWidget(keys);
}

void MainWindow::setSiteLabel(const QString& text) { siteLabel->setText(text); }
void MainWindow::setOperatorLabel(const QString& text) { operatorLabel->setText(text); }
void MainWindow::probeDuplicateLogin(const QString& code) { m_bus->probeDuplicateLogin(code); }
QString MainWindow::duplicateLoginReply() const { return m_bus->duplicateLoginReply(); }

// The common way in for tool buttons, menu items and keys. commandRun is emitted only after the
// registry reports that the command ran.
bool MainWindow::runCommand(const QString& key)
{
    if (!m_commands.run(key)) return false;
    Q_EMIT commandRun(key);
    return true;
}

// Availability is read at the moment of the call, so this has to be called again whenever it may
// have changed, as operatorChanged does.
void MainWindow::updateCommandStates()
{
    // What has no window yet stays visible but disabled.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) it.value()->setEnabled(m_commands.available(it.key()));
    for (auto it = m_toolButtons.cbegin(); it != m_toolButtons.cend(); ++it)
        it.value()->setEnabled(m_commands.available(it.key()));
}

void MainWindow::openWindow(QWidget* w)
{
    // Without modalShower the window deletes itself on closing, so callers must pass one made with
    // new and not touch it after a dialog returns from exec(). With modalShower set, that hook
    // decides how long the window lives.
    w->setAttribute(Qt::WA_DeleteOnClose, !modalShower);
    if (modalShower) {
        modalShower(w);
        return;
    }
    if (auto* d = qobject_cast<QDialog*>(w))
        d->exec();
    else {
        // Modality has to be set before show(), as it has no effect on a window already visible.
        // Unlike exec(), show() returns at once.
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    }
}

QAction* MainWindow::commandAction(const QString& key) const { return m_actions.value(key); }

void MainWindow::operatorChanged(QWidget* keep)
{
    setOperatorLabel(QStringLiteral("当前操作员[") + m_session.account.code + u']');
    updateCommandStates();
    // they act for the operator who handed over; the next command starts them for the new one
    m_launched.endAll();
    // A window opened for the previous operator may hold what he decided on.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // keep may be a widget inside a larger window; isAncestorOf spares that window, since
        // closing it would take keep away too. A null keep spares only the main window and those
        // not visible.
        if (w == this || w == keep || !w->isVisible() || (keep && w->isAncestorOf(keep))) continue;
        w->close();
    }
}

void MainWindow::refreshBoard()
{
    // The refresh button is wired up before the bus and the room controller exist, so both
    // pointers are tested here.
    if (m_bus) {
        m_bus->remoteOpeningRooms.clear();
        m_bus->remoteSettlingRoom.clear();
    }
    refreshButton->setEnabled(false);
    // Override cursors form a stack, so this call needs exactly one restoreOverrideCursor below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    board->refresh();
    if (rooms) rooms->reloadSelectedRoom();
    QApplication::restoreOverrideCursor();
    refreshButton->setEnabled(true);
    Q_EMIT boardRefreshed();
}

void MainWindow::discoverWhenNoDialogIsOpen()
{
    // the discovery's own question is open: this minute has been asked
    if (m_discovering) return;
    // a question popping over a modal window the operator is working in
    // waits until that window closes
    m_discoveryWaiting = QApplication::activeModalWidget() != nullptr;
    // When a modal window is in front, the flag stays set and event() picks the search up once the
    // main window is unblocked.
    if (!m_discoveryWaiting) discoverDataServer();
}

bool MainWindow::discoverDataServer()
{
    // The discovery can put a question on screen, and the timers keep firing while it is open. The
    // flag stops a tick from starting a second search inside the first.
    m_discovering = true;
    const LanBus::Discovery found = m_bus->discover();
    m_discovering = false;
    if (found != LanBus::Discovery::EndProgram) return true;
    // The end is reported three ways: the flag serves the constructor's caller, the signal a
    // running program, and the return value the direct caller.
    m_endRequested = true;
    // Ending here skips the exit question, not the clean-up of a running desk.
    if (m_shownOnce) cleanUpForExit();
    Q_EMIT endProgramRequested();
    return false;
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        // Set before firstShow, which processes events and could otherwise be entered a second
        // time by another show event.
        m_shownOnce = true;
        firstShow();
    }
}

// Runs once, when the window first appears. In runDesklume that is after the login, so the station
// is registered under the granted operator's code.
void MainWindow::firstShow()
{
    ticketPollTimer->start();
    ticketPollTimer->stop();   // the ticket poller never runs at the front desk
    reminderTimer->start();
    reservationTimer->start();
    refreshTimer->start();

    // the tiles are placed at the board's width, so lay the window out first
    QApplication::processEvents();
    board->FormShowBoard();
    if (onFirstShowBoard) onFirstShowBoard();
    refreshBoard();
    rooms->reminderPanel->loadReminders();
    if (onFirstShowReminders) onFirstShowReminders();

    loadBusinessPoint(m_session, false);
    try {
        QSqlQuery q = newQuery(m_db);
        // If this throws, the remaining steps are skipped: options, devices, tickets and chain
        // stay unloaded and m_ready is not set, while the timers started above go on running.
        RegisterClient(q, m_session.siteCode(), m_session.site.name, m_session.account.code, venue(Department::Rooms).program);
    } catch (const DbError& e) {
        // not the window's to handle: report it and skip the remaining steps
        showFailure(e, kChangeFailed);
        return;
    }
    loadBusinessPoint(m_session, true);
    loadLook(m_session);
    QApplication::setApplicationDisplayName(windowTitle());
    loadOptions(m_session);
    // Overrides the visibility buildMenus gave the item, because the options are read only now.
    // optionsReloaded repeats the same rule when they change.
    if (menuManualAudit) menuManualAudit->setVisible(m_session.options.cyxtsz_ys_fs == 0);
    if (menuManualAuditSep) menuManualAuditSep->setVisible(m_session.options.cyxtsz_ys_fs == 0);
    loadDevices(m_session);
    m_tickets->firstShow(ticketPollTimer, callerIdTimer);
    loadChain(m_session);
    prepareHeadOfficeSessions(m_session);
    if (menuChainMonitor) menuChainMonitor->setVisible(m_session.chain.on());
    // Comes last, so that it is true only once each step above has gone through.
    m_ready = true;
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // Declining ignores the event and leaves the desk as it was; the clean-up starts only after a
    // yes.
    if (!askYesNo(QStringLiteral("确定要退出本软件吗？"))) {
        e->ignore();
        return;
    }
    cleanUpForExit();
    e->accept();
    Q_EMIT closedForGood();
}

void MainWindow::cleanUpForExit()
{
    // Both the discovery's end and closeEvent lead here, so a second call must do nothing.
    if (m_closed) return;
    // The clean-up is tried once; a database that is away or refuses it must
    // not keep the operator from leaving (the next start registers anew).
    const auto attempt = [this](const char* step, const std::function<void(QSqlQuery&)>& work) {
        // Each step has its own try block and its own query, so a failure in the first does not
        // keep the second from running.
        try {
            QSqlQuery q = newQuery(m_db);
            work(q);
        } catch (const DbError& err) {
            qWarning("Desklume: %s at exit failed: %s", step, qPrintable(err.message()));
        }
    };
    attempt("removing lines of closed stays", [](QSqlQuery& q) { removeLinesOfClosedStays(q); });
    attempt("unregistering the station", [this](QSqlQuery& q) { UnregisterClient(q, m_session.account.code); });
    serverSearchTimer->stop();
    m_closed = true;
}

bool MainWindow::event(QEvent* e)
{
    // the last modal window in front closed: a discovery put off runs now
    if (e->type() == QEvent::WindowUnblocked && m_discoveryWaiting)
        QTimer::singleShot(0, this, [this] {
            // Tested again because the flag may have been cleared between queuing and running. If
            // another modal window has opened meanwhile, the call sets the flag once more and the
            // search goes on waiting.
            if (m_discoveryWaiting) discoverWhenNoDialogIsOpen();
        });
    return QMainWindow::event(e);
}

bool MainWindow::handleKey(QKeyEvent* ke)
{
    // The keypad flag is part of the lookup, so the registry can tell a keypad key from the same
    // key on the main block.
    const bool keypad = ke->modifiers() & Qt::KeypadModifier;
    const QString command = m_commands.keyFor({ke->key(), keypad});
    // Commands come first: a letter or digit bound to one does not reach the find field.
    if (!command.isEmpty()) {
        runCommand(command);
        return true;
    }
    // Digits and letters go to the find field when it does not have the focus.
    const int k = ke->key();
    const bool digit = k >= Qt::Key_0 && k <= Qt::Key_9;
    const bool letter = k >= Qt::Key_A && k <= Qt::Key_Z;
    // Once the find field has the focus, keys fall through to it as ordinary typing. Ctrl and Alt
    // combinations are left alone too.
    if ((digit || letter) && findRoomField && !findRoomField->hasFocus()
        && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        findRoomField->setFocus();
        // The character is worked out from the key code: Key_7 gives '0' + 7 = '7' and Key_C gives
        // 'A' + 2 = 'C', upper case whatever the Shift state. It is appended by hand because this
        // key press is consumed and will not reach the field itself.
        findRoomField->setText(findRoomField->text() + QChar(digit ? u'0' + (k - Qt::Key_0) : u'A' + (k - Qt::Key_A)));
        findRoomField->end(false);
        return true;
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Backspace never reaches a drop-down list
        if (ke->key() == Qt::Key_Backspace && qobject_cast<QComboBox*>(watched)) return true;
        // Desk keys work only with the main window in front and no modal window open, so typing in
        // a dialog starts no command. Returning true ends the delivery, which keeps one press from
        // being handled again by a parent widget.
        if (isActiveWindow() && QApplication::activeModalWidget() == nullptr && handleKey(ke)) return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

} // namespace lume::desk

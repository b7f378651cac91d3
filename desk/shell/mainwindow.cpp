// Front-desk main window.
#include "desk/shell/mainwindow.h"
#include "desk/shell/programlaunches.h"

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

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/auth/rights.h"
#include "foundation/db/datacontrol.h"
#include "foundation/platform/lanbus.h"
#include "desk/domain/rightstable.h"
#include "desk/board/ui/roomboard.h"
#include "desk/board/ui/roomcontroller.h"
#include "desk/board/ui/roompanels.h"
#include "desk/board/timeslots.h"
#include "foundation/db/routines.h"
#include "desk/shell/screenlock.h"
#include "foundation/platform/launcher.h"
#include "foundation/ui/picturebutton.h"
#include "foundation/ui/ownpasswordwindow.h"
#include "foundation/ui/notepadwindow.h"
#include "foundation/ui/passwordwindow.h"
#include "desk/domain/session.h"

namespace lume::desk {

namespace {
const QString kDenied = QStringLiteral("操作权限受限！");

bool anyOf(const QString& digits, int from, int to)
{
    for (int p = from; p <= to; ++p)
        if (rightGranted(digits, p)) return true;
    return false;
}
} // namespace

bool ClockJumpWatch::check(qint64 wallMs, qint64 steadyMs)
{
    const bool jumped = m_started && qAbs((wallMs - m_wall) - (steadyMs - m_steady)) > kToleranceMs;
    start(wallMs, steadyMs);
    return jumped;
}

MainWindow::MainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_db(session.db)
{
    setObjectName(QStringLiteral("TFmain"));
    setWindowTitle(m_session.oemTitle + QStringLiteral("酒店客房前台管理系统"));

    buildTimers();
    m_openIni = std::make_unique<IniFile>(appPath(QStringLiteral("kfOpen.ini")));

    if (m_session.account.code.isEmpty()) m_session.account.code = QStringLiteral("8888");
    if (m_session.connection.siteCode.isEmpty()) m_session.connection.siteCode = QStringLiteral("1001");
    if (m_session.connection.catalogue.trimmed().isEmpty()) m_session.connection.catalogue = QStringLiteral("tqdata");
    m_session.tileStyle = TileStyle::ImageList1;

    buildToolBar();
    buildMenus();
    buildBoardFrame();
    buildStatusBar();
    registerCommands();

    // The bus and the first discovery; a "No" there ends the program.
    m_bus = new LanBus(this);
    m_bus->setCatalogue(m_session.connection.catalogue);
    // Probes are answered only for an operator whose login was granted.
    m_bus->setOperatorSource([this] { return m_loggedIn ? m_session.account.code : QString(); });
    m_bus->open();

    rooms = new RoomController(m_session, board, leftBar, this);
    rooms->setRefresh([this] { BtnSxctClick(); });
    rooms->setBus(m_bus);
    rooms->connectButtons(BtnKt, BtnDc, BtnJz, BtnClear);
    rooms->connectReminderTimers(Timer1, timetx);
    TimFindServer->start();
    if (!findX()) m_endRequested = true;

    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    if (qApp) qApp->removeEventFilter(this);
}

void MainWindow::buildTimers()
{
    auto make = [this](QTimer*& t, const char* name, int ms) {
        t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
    };
    make(TimerYd, "TimerYd", 180000);
    make(TimerSxctxx, "TimerSxctxx", 60000);
    make(Timer1, "Timer1", 60000);
    make(timetx, "timetx", 1000);
    make(TimerLdxs, "TimerLdxs", 1000);
    make(TimFindServer, "TimFindServer", 60000);
    make(TimerAutody, "TimerAutody", 1000);
    connect(TimerYd, &QTimer::timeout, this, [this] { runReservationWork(m_session); });
    connect(TimerSxctxx, &QTimer::timeout, this, [this] {
        // a modal dialog in front suspends the minute refresh
        if (isActiveWindow()) BtnSxctClick();
    });
    connect(TimFindServer, &QTimer::timeout, this, [this] { findX(); });

    // Linux sends no time-change notice to windows: compare the wall clock
    // with the steady clock every few seconds instead.
    m_steady.start();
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
struct ToolDef {
    const char* name;
    const char* caption;
    bool visible;
};
// In the order they stand from the left; the last three stay hidden.
const ToolDef kTools[] = {
    {"butfjyd", "房间预订", true}, {"buthy", "会员管理", true}, {"butxydw", "协议单位", true},
    {"butcx", "营业查询", true},   {"butxtsz", "系统设置", true}, {"butjbgl", "交班管理", true},
    {"buttcxt", "退出系统", true}, {"butfwzx", "房务中心", false}, {"butpos", "超市POS", false},
    {"butwpjc", "物品寄存", false},
};
} // namespace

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
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, look == 2 ? 1 : 0, 48, 48), Qt::AlignCenter, glyph);
    return pm;
}
} // namespace

void MainWindow::buildToolBar()
{
    toolBarPanel = new QWidget(this);
    toolBarPanel->setObjectName(QStringLiteral("toolBarPanel"));
    toolBarPanel->setFixedHeight(78);
    int k = 0;
    for (const ToolDef& t : kTools) {
        const QString name = QLatin1String(t.name);
        auto* b = new PictureButton(toolBarPanel);
        b->setObjectName(name);
        const QString glyph = QString::fromUtf8(t.caption).left(1);
        b->setPic(toolPicture(glyph, 0));
        b->setPicUp(toolPicture(glyph, 1));
        b->setPicDown(toolPicture(glyph, 2));
        b->setGeometry(23 + 71 * k + 4, 4, 48, 48);
        auto* cap = new QLabel(QString::fromUtf8(t.caption), toolBarPanel);
        cap->setObjectName(QStringLiteral("lab") + name);
        cap->setAlignment(Qt::AlignCenter);
        cap->setGeometry(23 + 71 * k - 8, 56, 72, 18);
        b->setVisible(t.visible);
        cap->setVisible(t.visible);
        if (t.visible) ++k;
        connect(b, &PictureButton::OnClick, this, [this, name] { runCommand(name); });
    }
}

namespace {
struct MenuDef {
    const char* menu;
    const char* key;       // command key; "-" a separator
    const char* caption;
    bool visible;
};
const MenuDef kMenus[] = {
    {"基本操作", "mKt", "宾客开房", true},         {"基本操作", "mDc", "消费入单", true},
    {"基本操作", "mJz", "宾客结账", true},         {"基本操作", "mZzfk", "制作房卡", true},
    {"基本操作", "mZdzqt", "钟点转全天", true},    {"基本操作", "mSdxt", "锁定系统", false},
    {"基本操作", "mTcxt", "退出系统", true},
    {"账务管理", "mSjyyk", "上交营业款", true},    {"账务管理", "mXfbyj", "下放备用金", true},
    {"账务管理", "mHycz", "会员卡充值", true},     {"账务管理", "-ys", "", true},
    {"账务管理", "mSdys", "手动夜审", true},       {"账务管理", "mYsbg", "夜审报告", true},
    {"账务管理", "mJbgl", "交班管理", true},       {"账务管理", "mZdgl", "账单管理", true},
    {"账务管理", "mGzdgl", "挂账单管理", true},    {"账务管理", "mTwjgl", "退未结管理", false},
    {"辅助工具", "mTxgl", "提醒管理", true},       {"辅助工具", "mBqjl", "便签记录", true},
    {"辅助工具", "mTxl", "通 讯 录", true},        {"辅助工具", "mJsq", "计 算 器", true},
    {"系统维护", "mXgmm", "修改密码", true},       {"系统维护", "mSjcsh", "数据初始化", true},
    {"系统维护", "mCzrz", "操作日志", false},      {"系统维护", "mXtsz", "系统设置", true},
    {"系统维护", "mGy", "关于本软件", false},
};
} // namespace

void MainWindow::buildMenus()
{
    QMap<QString, QMenu*> menus;
    for (const MenuDef& m : kMenus) {
        const QString title = QString::fromUtf8(m.menu);
        QMenu* menu = menus.value(title);
        if (!menu) {
            menu = menuBar()->addMenu(title);
            menus.insert(title, menu);
        }
        const QString key = QLatin1String(m.key);
        if (key.startsWith(u'-')) {
            menuManualAuditSep = menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(m.caption));
        a->setObjectName(key);
        a->setVisible(m.visible);
        m_actions.insert(key, a);
        connect(a, &QAction::triggered, this, [this, key] { runCommand(key); });
        if (key == u"mSdys") menuManualAudit = a;
    }
    menuChainMonitor = menuBar()->addAction(QStringLiteral("连锁监控"));
    menuChainMonitor->setObjectName(QStringLiteral("mLsjk"));
    menuChainMonitor->setVisible(false);
    m_actions.insert(QStringLiteral("mLsjk"), menuChainMonitor);
}

void MainWindow::buildBoardFrame()
{
    cxSplitter1 = new QSplitter(this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    leftBar = new QWidget(cxSplitter1);
    leftBar->setObjectName(QStringLiteral("leftBar"));
    boardHost = new QWidget(cxSplitter1);
    boardHost->setObjectName(QStringLiteral("boardHost"));
    new QVBoxLayout(boardHost);
    new QVBoxLayout(leftBar);

    auto hidden = [this](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, boardHost);
        b->setObjectName(QLatin1String(name));
        b->hide();
    };
    hidden(BtnKt, "BtnKt", QStringLiteral("开房【*】"));
    hidden(BtnDc, "BtnDc", QStringLiteral("消费【+】"));
    hidden(BtnJz, "BtnJz", QStringLiteral("结账【-】"));
    hidden(BtnClear, "BtnClear", QStringLiteral("撤台【·】"));

    BtnSxct = new QPushButton(QStringLiteral("刷新【F5】"), boardHost);
    BtnSxct->setObjectName(QStringLiteral("BtnSxct"));
    connect(BtnSxct, &QPushButton::clicked, this, &MainWindow::BtnSxctClick);

    board = new RoomBoard(m_session, *m_openIni, boardHost);
    boardHost->layout()->setContentsMargins(0, 0, 0, 0);
    boardHost->layout()->addWidget(board);
    board->setRefreshButton(BtnSxct);
    board->watchSidePanel(leftBar);
    EtFindCt = board->EtFindCt;
    connect(board, &RoomBoard::refreshRequested, this, &MainWindow::BtnSxctClick);
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setCollapsible(1, false);

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(toolBarPanel);
    v->addWidget(cxSplitter1, 1);
    setCentralWidget(central);
}

void MainWindow::buildStatusBar()
{
    labgzzd = new QLabel(this);
    labgzzd->setObjectName(QStringLiteral("labgzzd"));
    labuse = new QLabel(this);
    labuse->setObjectName(QStringLiteral("labuse"));
    auto* keys = new QLabel(QStringLiteral("宾客开房[*]  消费入账[+]  宾客结账[-]   交班管理[F6]  锁定屏幕[F7]  修改密码[F8]"), this);
    keys->setObjectName(QStringLiteral("labKeys"));
    statusBar()->addWidget(labgzzd);
    statusBar()->addWidget(labuse);
    statusBar()->addPermanentWidget(keys);
}

void MainWindow::setSiteLabel(const QString& text) { labgzzd->setText(text); }
void MainWindow::setOperatorLabel(const QString& text) { labuse->setText(text); }
void MainWindow::probeDuplicateLogin(const QString& code) { m_bus->currentuser(code); }
QString MainWindow::duplicateLoginReply() const { return m_bus->DuplicateLoginReply(); }

void MainWindow::addCommand(DeskCommand c)
{
    m_commands.insert(c.key, c);
}

void MainWindow::registerCommands()
{
    auto open = [this](auto makeWindow) {
        return [this, makeWindow] {
            QWidget* w = makeWindow();
            w->setAttribute(Qt::WA_DeleteOnClose, !modalShower);
            showModal(w);
        };
    };
    const std::function<void()> none;
    // The commands' rights tests read the operator the login put into the session.
    const OperatorAccount& account = m_session.account;
    auto refusedWhen = [&account](const QString& column, int pos) -> std::function<bool()> {
        return [&account, column, pos] { return commandAllowed(account, column, pos); };
    };
    auto allowedWhenAny = [&account](const QString& column, int from, int to) -> std::function<bool()> {
        return [&account, column, from, to] {
            if (!anyOf(account.rights(column), from, to)) {
                showInfo(kDenied);
                return false;
            }
            return true;
        };
    };

    // Tool bar
    addCommand({"butfjyd", "房间预订", allowedWhenAny("kf_ydgl", 1, 13), [this] { startReservations(m_session); }});
    addCommand({"buthy", "会员管理",
                [&account, allowedWhenAny] {
                    if (!account.rights("kf_hygl").contains(u'2')) {
                        showInfo(QStringLiteral("您无此操作权限！"));
                        return false;
                    }
                    return allowedWhenAny("kf_hygl", 1, 12)();
                },
                [this] { startMembership(m_session); }});
    addCommand({"butxydw", "协议单位",
                [&account] {
                    const QString d = account.rights("kf_xydw");
                    if (rightRefusedAt(d, 1) && rightRefusedAt(d, 2) && rightRefusedAt(d, 3)) {
                        showInfo(kDenied);
                        return false;
                    }
                    return true;
                },
                none});
    addCommand({"butcx", "营业查询", allowedWhenAny("kf_yycx", 1, 25), none});
    addCommand({"butxtsz", "系统设置", refusedWhen("kf_xtwh", 3), none});
    addCommand({"butjbgl", "交班管理", refusedWhen("kf_zwgl", 4), none});
    addCommand({"buttcxt", "退出系统", {}, [this] { close(); }});
    addCommand({"butfwzx", "房务中心", allowedWhenAny("kf_fwzx", 1, 8), none});
    addCommand({"butpos", "超市POS",
                [&account] {
                    if (rightRefusedAt(account.modules, 6)) {
                        showInfo(kDenied);
                        return false;
                    }
                    return true;
                },
                [this] { startPointOfSale(m_session); }});
    addCommand({"butwpjc", "物品寄存",
                [&account] {
                    const QString d = account.rights("kf_jcgl");
                    if (rightRefusedAt(d, 1) && rightRefusedAt(d, 2)) {
                        showInfo(kDenied);
                        return false;
                    }
                    return true;
                },
                none});

    // Menus
    addCommand({"mKt", "宾客开房", {}, [this] { BtnKt->click(); }});
    addCommand({"mDc", "消费入单", {}, [this] { BtnDc->click(); }});
    addCommand({"mJz", "宾客结账", {}, [this] { BtnJz->click(); }});
    addCommand({"mZzfk", "制作房卡", {}, none});
    addCommand({"mZdzqt", "钟点转全天", refusedWhen("kf_ctcz", 8), none});
    // these two items have no action of their own
    addCommand({"mSdxt", "锁定系统", {}, [] {}});
    addCommand({"mTcxt", "退出系统", {}, [] {}});
    addCommand({"mSjyyk", "上交营业款", refusedWhen("kf_zwgl", 1), none});
    addCommand({"mXfbyj", "下放备用金", refusedWhen("kf_zwgl", 2), none});
    addCommand({"mHycz", "会员卡充值", {}, none});
    addCommand({"mSdys", "手动夜审", {}, none});
    addCommand({"mYsbg", "夜审报告", refusedWhen("kf_zwgl", 3), none});
    addCommand({"mJbgl", "交班管理", refusedWhen("kf_zwgl", 4), none});
    addCommand({"mZdgl", "账单管理", refusedWhen("kf_zwgl", 5), none});
    addCommand({"mGzdgl", "挂账单管理", refusedWhen("kf_zwgl", 6), none});
    addCommand({"mTwjgl", "退未结管理", refusedWhen("kf_zwgl", 7), none});
    addCommand({"mTxgl", "提醒管理", refusedWhen("kf_fzgj", 1), none});
    addCommand({"mBqjl", "便签记录", refusedWhen("kf_fzgj", 2), open([this] { return new NotepadWindow(m_notes, this); })});
    addCommand({"mTxl", "通 讯 录", refusedWhen("kf_fzgj", 3), none});
    addCommand({"mJsq", "计 算 器", {}, [] { startCalculator(); }});
    addCommand({"mXgmm", "修改密码", {}, open([this] { return new OwnPasswordWindow(m_db, m_session.account, this); })});
    addCommand({"mSjcsh", "数据初始化", refusedWhen("kf_xtwh", 1), none});
    addCommand({"mCzrz", "操作日志", refusedWhen("kf_xtwh", 2), [] {}});
    addCommand({"mXtsz", "系统设置", refusedWhen("kf_xtwh", 3), none});
    addCommand({"mGy", "关于本软件", {}, [] {}});
    addCommand({"mLsjk", "连锁监控", {}, none});

    // Hot keys without a button or menu item of their own
    addCommand({"F2", "修改密码", {}, open([this] {
                    auto* w = new PasswordWindow(m_db, m_session.account, this);
                    w->ebh->setText(m_session.account.code);
                    return w;
                })});
    addCommand({"F7", "锁定屏幕", {}, [this] {
                    if (ScreenLock::openOver(this)) return;
                    auto* w = new ScreenLock(m_session.account, this);
                    w->setAttribute(Qt::WA_DeleteOnClose, !modalShower);
                    showModal(w);
                }});

    // What has no window yet stays visible but disabled.
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
        const bool available = bool(it->run);
        if (QAction* a = m_actions.value(it.key())) a->setEnabled(available);
        if (auto* b = toolBarPanel->findChild<QWidget*>(it.key())) b->setEnabled(available);
    }
}

bool MainWindow::runCommand(const QString& key)
{
    auto it = m_commands.constFind(key);
    if (it == m_commands.constEnd() || !it->run) return false;
    if (it->allowed && !it->allowed()) return false;
    Q_EMIT commandRun(key);
    it->run();
    return true;
}

QAction* MainWindow::commandAction(const QString& key) const { return m_actions.value(key); }

void MainWindow::BtnSxctClick()
{
    if (m_bus) {
        m_bus->RemoteOpeningRooms.clear();
        m_bus->RemoteSettlingRoom.clear();
    }
    BtnSxct->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    board->refresh();
    QApplication::restoreOverrideCursor();
    BtnSxct->setEnabled(true);
    Q_EMIT boardRefreshed();
}

bool MainWindow::findX()
{
    if (m_bus->findX() != LanBus::Discovery::EndProgram) return true;
    m_endRequested = true;
    Q_EMIT endProgramRequested();
    return false;
}

void MainWindow::showModal(QWidget* w)
{
    if (modalShower) {
        modalShower(w);
        return;
    }
    if (auto* d = qobject_cast<QDialog*>(w))
        d->exec();
    else {
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    }
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        firstShow();
    }
}

void MainWindow::firstShow()
{
    TimerAutody->start();
    TimerAutody->stop();   // the ticket poller never runs at the front desk
    Timer1->start();
    TimerYd->start();
    TimerSxctxx->start();

    // the tiles are placed at the board's width, so lay the window out first
    QApplication::processEvents();
    board->FormShowBoard();
    if (onFirstShowBoard) onFirstShowBoard();
    BtnSxctClick();
    rooms->RzGroup2->queryzdtx();
    if (onFirstShowReminders) onFirstShowReminders();

    loadBusinessPoint(m_session, false);
    try {
        QSqlQuery q = newQuery(m_db);
        RegisterClient(q, m_session.siteCode(), m_session.site.name, m_session.account.code, QStringLiteral("客房前台"));
    } catch (const DbError& e) {
        // not the window's to handle: report it and skip the remaining steps
        showError(e.message());
        return;
    }
    loadBusinessPoint(m_session, true);
    loadLook(m_session);
    QApplication::setApplicationDisplayName(windowTitle());
    loadOptions(m_session);
    if (menuManualAudit) menuManualAudit->setVisible(m_session.options.cyxtsz_ys_fs == 0);
    if (menuManualAuditSep) menuManualAuditSep->setVisible(m_session.options.cyxtsz_ys_fs == 0);
    loadDevices(m_session);
    if (m_session.devices.QyLDXS == u"Y") TimerLdxs->start();
    if (menuChainMonitor) menuChainMonitor->setVisible(m_session.chainMode == u"Y");
    m_ready = true;
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (!askYesNo(QStringLiteral("确定要退出本软件吗？"))) {
        e->ignore();
        return;
    }
    try {
        QSqlQuery q = newQuery(m_db);
        mustExec(q, QStringLiteral("delete from xfxxkf where xfxx_ktlsh not in(select ktdjxx_xh from kfdjxx "
                                   "where ktdjxx_xfzt_e='true')"));
        UnregisterClient(q, m_session.account.code);
    } catch (const DbError& err) {
        // the window stays open, as the clean-up did not run
        showError(err.message());
        e->ignore();
        return;
    }
    TimFindServer->stop();
    e->accept();
    m_closed = true;
    Q_EMIT closedForGood();
}

bool MainWindow::event(QEvent* e)
{
    return QMainWindow::event(e);
}

bool MainWindow::handleKey(QKeyEvent* ke)
{
    const bool keypad = ke->modifiers() & Qt::KeypadModifier;
    switch (ke->key()) {
    case Qt::Key_F2: runCommand(QStringLiteral("F2")); return true;
    case Qt::Key_F3:
        if (EtFindCt) {
            EtFindCt->setFocus();
            EtFindCt->selectAll();
        }
        return true;
    case Qt::Key_F5: BtnSxct->click(); return true;
    case Qt::Key_F6: runCommand(QStringLiteral("butjbgl")); return true;
    case Qt::Key_F7: runCommand(QStringLiteral("F7")); return true;
    case Qt::Key_F8: runCommand(QStringLiteral("mXgmm")); return true;
    default: break;
    }
    if (keypad) {
        switch (ke->key()) {
        case Qt::Key_Asterisk: BtnKt->click(); return true;
        case Qt::Key_Plus: BtnDc->click(); return true;
        case Qt::Key_Minus: BtnJz->click(); return true;
        case Qt::Key_Period:
        case Qt::Key_Delete: BtnClear->click(); return true;
        default: break;
        }
    }
    // Digits and letters go to the find field when it does not have the focus.
    const int k = ke->key();
    const bool digit = k >= Qt::Key_0 && k <= Qt::Key_9;
    const bool letter = k >= Qt::Key_A && k <= Qt::Key_Z;
    if ((digit || letter) && EtFindCt && !EtFindCt->hasFocus()
        && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        EtFindCt->setFocus();
        EtFindCt->setText(EtFindCt->text() + QChar(digit ? u'0' + (k - Qt::Key_0) : u'A' + (k - Qt::Key_A)));
        EtFindCt->end(false);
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
        if (isActiveWindow() && QApplication::activeModalWidget() == nullptr && handleKey(ke)) return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

} // namespace lume::desk

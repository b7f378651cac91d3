// Front-desk main window.
#include "tfmain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/appdir.h"
#include "common/inifile.h"
#include "common/messageservice.h"
#include "common/runvalues.h"
#include "db/datacontrol.h"
#include "globalvar.h"

namespace lume::desk {

namespace {
// Builds the front desk's main window and sends its toolbar and menus through one command table.
// The constructor fills empty run values with defaults, then creates timers, toolbar, menus, board
// and status bar. Buttons and menu entries carry only a key; runCommand looks it up, asks the
// command's permission check and runs it. The first show loads the settings and starts the
// recurring timers. This pointer gives other code the current window through mainWindow(), and is
// null while there is none.
TFmain* g_main = nullptr;

const QString kDenied = QStringLiteral("操作权限受限！");

// Refused when the digit at `pos` is "1"; a position beyond the end counts as "1".
bool refusedAt(const QString& digits, int pos)
{
    // Positions count from 1. With "010" position 1 passes, position 2 is refused, and so are 0
    // and 4, which lie outside the text.
    return pos < 1 || pos > digits.size() || digits.at(pos - 1) == u'1';
}

// Both ends are included, and a range with from above to grants nothing.
bool anyOf(const QString& digits, int from, int to)
{
    for (int p = from; p <= to; ++p)
        if (rightGranted(digits, p)) return true;
    return false;
}

// Returns a check to be run later. The rights are read at each call, so it follows the operator of
// that moment, and it shows the refusal itself, so the caller just stops.
std::function<bool()> refusedWhen(const QString& column, int pos)
{
    return [column, pos] {
        if (refusedAt(run().rights(column), pos)) {
            showInfo(kDenied);
            return false;
        }
        return true;
    };
}

// The counterpart of refusedWhen: one granted position within the range is enough to pass.
std::function<bool()> allowedWhenAny(const QString& column, int from, int to)
{
    return [column, from, to] {
        if (!anyOf(run().rights(column), from, to)) {
            showInfo(kDenied);
            return false;
        }
        return true;
    };
}
} // namespace

TFmain* mainWindow() { return g_main; }

// The order matters: buildBoardFrame places the toolbar panel in the layout, so buildToolBar has
// to run before it.
TFmain::TFmain(QSqlDatabase db, QWidget* parent) : QMainWindow(parent), m_db(db)
{
    g_main = this;
    setObjectName(QStringLiteral("TFmain"));
    setWindowTitle(desk().OemTitle + QStringLiteral("酒店客房前台管理系统"));

    buildTimers();
    m_openIni = std::make_unique<IniFile>(appPath(QStringLiteral("kfOpen.ini")));

    RunValues& r = run();
    // Defaults fill only what is still empty, so values set before the window was built are kept.
    // A database name made of blanks counts as empty too.
    if (r.OperatorCode.isEmpty()) r.OperatorCode = QStringLiteral("8888");
    if (r.SiteCode.isEmpty()) r.SiteCode = QStringLiteral("1001");
    if (r.DatabaseName.trimmed().isEmpty()) r.DatabaseName = QStringLiteral("tqdata");
    desk().tileStyle = TileStyle::ImageList1;

    buildToolBar();
    buildMenus();
    buildBoardFrame();
    buildStatusBar();
    registerCommands();

    // Installed on the application, the filter sees key presses wherever the focus is, not just
    // those sent to this window.
    qApp->installEventFilter(this);
}

TFmain::~TFmain()
{
    // The application object may already be gone when the window is destroyed.
    if (qApp) qApp->removeEventFilter(this);
    // Cleared only if it still points here, so destroying an older window does not unregister a
    // newer one.
    if (g_main == this) g_main = nullptr;
}

// Only creates, names and sets the intervals, 180000 ms being three minutes. Nothing runs until a
// timer is started, which firstShow does for the recurring ones.
void TFmain::buildTimers()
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
    connect(TimerSxctxx, &QTimer::timeout, this, [this] {
        // a modal dialog in front suspends the minute refresh
        if (isActiveWindow()) BtnSxctClick();
    });
    connect(TimFindServer, &QTimer::timeout, this, &TFmain::findX);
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

void TFmain::buildToolBar()
{
    toolBarPanel = new QWidget(this);
    toolBarPanel->setObjectName(QStringLiteral("toolBarPanel"));
    toolBarPanel->setFixedHeight(78);
    // Counts visible tools only, so a hidden one leaves no gap in the row.
    int k = 0;
    for (const ToolDef& t : kTools) {
        const QString name = QLatin1String(t.name);
        auto* b = new QToolButton(toolBarPanel);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setIconSize(QSize(48, 48));
        // Tools stand 71 pixels apart: the third visible one has k = 2 and starts at 23 + 142 =
        // 165. Its caption starts 8 pixels further left and is 16 wider, so both share the same
        // centre.
        b->setGeometry(23 + 71 * k, 4, 56, 52);
        auto* cap = new QLabel(QString::fromUtf8(t.caption), toolBarPanel);
        cap->setObjectName(QStringLiteral("lab") + name);
        cap->setAlignment(Qt::AlignCenter);
        cap->setGeometry(23 + 71 * k - 8, 56, 72, 18);
        b->setVisible(t.visible);
        cap->setVisible(t.visible);
        if (t.visible) ++k;
        // The name is captured by value, because the loop variable is gone by the time of a click.
        connect(b, &QToolButton::clicked, this, [this, name] { runCommand(name); });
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

void TFmain::buildMenus()
{
    // A menu is created at its first entry, so the menu bar follows the order in which titles
    // first appear in kMenus.
    QMap<QString, QMenu*> menus;
    for (const MenuDef& m : kMenus) {
        const QString title = QString::fromUtf8(m.menu);
        QMenu* menu = menus.value(title);
        if (!menu) {
            menu = menuBar()->addMenu(title);
            menus.insert(title, menu);
        }
        const QString key = QLatin1String(m.key);
        // Any key starting with "-" makes a separator and no action. Just one pointer is kept, so
        // a second separator in the table would take over the one firstShow switches.
        if (key.startsWith(u'-')) {
            menuManualAuditSep = menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(m.caption));
        a->setObjectName(key);
        a->setVisible(m.visible);
        m_actions.insert(key, a);
        connect(a, &QAction::triggered, this, [this, key] { runCommand(key); });
        // Kept apart so that firstShow can show or hide this entry by the loaded options.
        if (key == u"mSdys") menuManualAudit = a;
    }
    // Stands directly on the menu bar, hidden until firstShow finds ChainMode set to "Y".
    menuChainMonitor = menuBar()->addAction(QStringLiteral("连锁监控"));
    menuChainMonitor->setObjectName(QStringLiteral("mLsjk"));
    menuChainMonitor->setVisible(false);
    m_actions.insert(QStringLiteral("mLsjk"), menuChainMonitor);
}

void TFmain::buildBoardFrame()
{
    cxSplitter1 = new QSplitter(this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    leftBar = new QWidget(cxSplitter1);
    leftBar->setObjectName(QStringLiteral("leftBar"));
    boardHost = new QWidget(cxSplitter1);
    boardHost->setObjectName(QStringLiteral("boardHost"));
    new QVBoxLayout(boardHost);
    new QVBoxLayout(leftBar);

    // Takes the member pointer by reference, so one call both creates the button and fills the
    // member.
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
    connect(BtnSxct, &QPushButton::clicked, this, &TFmain::BtnSxctClick);

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(toolBarPanel);
    // The stretch of 1 gives the splitter all spare height, while the toolbar keeps its fixed 78
    // pixels.
    v->addWidget(cxSplitter1, 1);
    setCentralWidget(central);
}

void TFmain::buildStatusBar()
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

void TFmain::setSiteLabel(const QString& text) { labgzzd->setText(text); }
void TFmain::setOperatorLabel(const QString& text) { labuse->setText(text); }

// Adding a command under a key already in use replaces the earlier one.
void TFmain::addCommand(DeskCommand c)
{
    m_commands.insert(c.key, c);
}

void TFmain::registerCommands() {}

// Returns false for an unknown key, a command without an action or a refused permission, and true
// once the action has run.
bool TFmain::runCommand(const QString& key)
{
    auto it = m_commands.constFind(key);
    if (it == m_commands.constEnd() || !it->run) return false;
    // A command without a check is open to everyone; with one, the check tells the operator about
    // the refusal.
    if (it->allowed && !it->allowed()) return false;
    // Sent before the action, so listeners hear of the command even while it is still running.
    Q_EMIT commandRun(key);
    it->run();
    return true;
}

// Holds the menu entries only; for a toolbar key or an unknown one the result is null.
QAction* TFmain::commandAction(const QString& key) const { return m_actions.value(key); }

// Shared by the button, the minute timer and the first show. boardRefreshed is sent last, when
// cursor and button are back to normal.
void TFmain::BtnSxctClick()
{
    BtnSxct->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // the board's own refresh steps are attached by the board
    QApplication::restoreOverrideCursor();
    BtnSxct->setEnabled(true);
    Q_EMIT boardRefreshed();
}

void TFmain::findX() {}

void TFmain::showModal(QWidget* w)
{
    // A modalShower that is set takes over completely, and neither exec nor show is called here.
    if (modalShower) {
        modalShower(w);
        return;
    }
    // A dialog blocks until it is closed, but any other widget is only shown and the call returns
    // at once, so callers must not expect it to be finished.
    if (auto* d = qobject_cast<QDialog*>(w))
        d->exec();
    else {
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    }
}

void TFmain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Qt sends a show event each time the window appears again, so the flag keeps the loading and
    // timer starts to the first one.
    if (!m_shownOnce) {
        m_shownOnce = true;
        firstShow();
    }
}

void TFmain::firstShow()
{
    TimerAutody->start();
    TimerAutody->stop();
    Timer1->start();
    TimerYd->start();
    TimerSxctxx->start();

    GetYyzdxx(m_db, run().SiteCode, false);
    BtnSxctClick();
    QSqlQuery q = newQuery(m_db);
    GetYyzdxx(m_db, run().SiteCode, true);
    GetBjsz();
    setWindowTitle(desk().OemTitle + QStringLiteral("酒店客房前台管理系统"));
    QApplication::setApplicationDisplayName(windowTitle());
    GetElseSz(m_db);
    // The manual audit entry and its separator appear only when cyxtsz_ys_fs is 0. They switch
    // together, so no stray line remains in the menu.
    if (menuManualAudit) menuManualAudit->setVisible(desk().options.cyxtsz_ys_fs == 0);
    if (menuManualAuditSep) menuManualAuditSep->setVisible(desk().options.cyxtsz_ys_fs == 0);
    GetWJSB(m_db);
    if (desk().devices.QyLDXS == u"Y") TimerLdxs->start();
    if (menuChainMonitor) menuChainMonitor->setVisible(desk().ChainMode == u"Y");
}

void TFmain::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the window open. With askOnClose off the question is skipped and
    // closing goes straight on.
    if (askOnClose && !askYesNo(QStringLiteral("确定要退出本软件吗？"))) {
        e->ignore();
        return;
    }
    QSqlQuery q = newQuery(m_db);
    if (!OpenSQL(q, QStringLiteral("delete from xfxxkf where xfxx_ktlsh not in(select ktdjxx_xh from kfdjxx where ktdjxx_xfzt_e='true')"))
        && m_db.isOpen() && m_db.isValid()) {
        // the clean-up failed: keep the window, as the operator may retry
    }
    e->accept();
}

bool TFmain::event(QEvent* e)
{
    return QMainWindow::event(e);
}

bool TFmain::handleKey(QKeyEvent* ke)
{
    Q_UNUSED(ke);
    return false;
}

bool TFmain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Backspace never reaches a drop-down list
        if (ke->key() == Qt::Key_Backspace && qobject_cast<QComboBox*>(watched)) return true;
        // Shortcuts apply only while this window is active and no modal dialog is open, so a key
        // typed in a dialog cannot start a command behind it. Returning true swallows the key;
        // otherwise it goes on to its widget.
        if (isActiveWindow() && QApplication::activeModalWidget() == nullptr && handleKey(ke)) return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

} // namespace lume::desk

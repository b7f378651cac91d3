// Front-desk main window: the tool bar, menus and hot keys built from the
// command registry, timers, the room board's frame, start-up loading and
// shutdown.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class QWidget;

#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "foundation/platform/launcher.h"
#include "foundation/ui/loginhost.h"
#include "foundation/ui/notepadstore.h"

namespace lume {
class IniFile;
class LanBus;
}

namespace lume::desk {

class DeskTicketPrinting;
class RoomBoard;
class RoomController;
class Session;

// Registers every area of the desk (check-in and the others as they land).
void registerDeskAreas(CommandRegistry& registry, Session& session, const DeskServices& services);

// Watches the system clock for a change by hand: the wall clock moving by
// more than `tolerance` apart from the time that really passed.
class ClockJumpWatch {
public:
    static constexpr qint64 kToleranceMs = 3000;
    void start(qint64 wallMs, qint64 steadyMs) { m_wall = wallMs; m_steady = steadyMs; m_started = true; }
    // True when the clock was changed since the last check.
    bool check(qint64 wallMs, qint64 steadyMs);

private:
    qint64 m_wall = 0;
    qint64 m_steady = 0;
    bool m_started = false;
};

// Front-desk main window (TFmain).
class MainWindow : public QMainWindow, public LoginHost {
    Q_OBJECT
public:
    // Creation steps: caption, kfOpen.ini, defaults, the LAN bus and the first
    // data-server discovery. `endRequested()` tells whether the discovery
    // asked to end the program. Works on `session` (its connection, operator,
    // site and settings), which must outlive the window.
    // Puts the areas' commands and windows into the registry.
    using AreaRegistrar = std::function<void(CommandRegistry&, Session&, const DeskServices&)>;
    // `areas`: every area of the desk unless a thinner desk is asked for.
    explicit MainWindow(Session& session, const AreaRegistrar& areas = registerDeskAreas, QWidget* parent = nullptr);
    ~MainWindow() override;

    QSqlDatabase db() const { return m_db; }
    Session& session() const { return m_session; }
    // Calllume and Cardlume as started for the operator; ended when he hands over.
    LaunchedPrograms& launchedPrograms() { return m_launched; }
    // The notepad's styles and search, kept for the run.
    note::NoteRunState& notes() { return m_notes; }
    IniFile& OpenIni() { return *m_openIni; }
    LanBus* bus() const { return m_bus; }
    bool endRequested() const { return m_endRequested; }
    // Set once the login was granted and the session holds its operator:
    // only then does this station answer other stations' probes for him.
    void setLoggedIn(bool on) { m_loggedIn = on; }

    // What the login needs of the main window.
    void setSiteLabel(const QString& text) override;
    void setOperatorLabel(const QString& text) override;
    void probeDuplicateLogin(const QString& code) override;
    QString duplicateLoginReply() const override;

    // The data-server discovery; false when the operator chose to end.
    bool discoverDataServer();
    // The minute's discovery: put off while a modal window is open, and run
    // once the last one closes.
    void discoverWhenNoDialogIsOpen();

    // Every command of the desk; the tool bar, menus and keys are built from it.
    CommandRegistry& commands() { return m_commands; }
    // Runs a command by key as its button, menu item or hot key would.
    bool runCommand(const QString& key);
    QAction* commandAction(const QString& key) const;
    // Enables each tool button and menu item whose command can run now.
    void updateCommandStates();
    // Shows a window a command opens: modally, freed when closed.
    void openWindow(QWidget* w);
    // After a shift handover: the new operator's label and commands; every
    // other open window but `keep` is closed, and so is every program
    // started for the previous operator.
    void operatorChanged(QWidget* keep);

    // Ticket printing and caller ID (tests set a caller-ID box before the show).
    DeskTicketPrinting& ticketPrinting() { return *m_tickets; }

    // The board refresh (the click of "刷新【F5】").
    void refreshBoard();

    // When set, windows are not shown modally but handed to this (tests).
    std::function<void(QWidget*)> modalShower;
    // What the board and the reminder panel do at the first show.
    std::function<void()> onFirstShowBoard;
    std::function<void()> onFirstShowReminders;
    bool isClosed() const { return m_closed; }
    // The first show's loading has run to its end.
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    // The operator chose to end the program (the discovery's question).
    void endProgramRequested();
    // The shutdown ran (the question answered Yes, the clean-up done).
    void closedForGood();
    void commandRun(const QString& key);
    void boardRefreshed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // What every way out of a running desk does: removes the lines of closed
    // stays and this station's registration; failures are logged, not shown.
    void cleanUpForExit();
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildToolBar();
    void buildMenus();
    void buildBoardFrame();
    void buildStatusBar();
    void buildTimers();
    void firstShow();
    bool handleKey(QKeyEvent* ke);

    Session& m_session;
    LaunchedPrograms m_launched;
    QSqlDatabase m_db;
    std::unique_ptr<IniFile> m_openIni;
    LanBus* m_bus = nullptr;
    bool m_endRequested = false;
    bool m_loggedIn = false;
    bool m_shownOnce = false;
    bool m_closed = false;
    bool m_ready = false;
    bool m_discovering = false;       // the discovery's question is open
    bool m_discoveryWaiting = false;  // a discovery waits for a modal window to close
    ClockJumpWatch m_clockWatch;
    QElapsedTimer m_steady;
    note::NoteRunState m_notes;   // the notepad's styles and search for the run
    QTimer* m_clockTimer = nullptr;
    CommandRegistry m_commands;
    DeskServices m_services;   // what the areas' windows call after writing
    DeskTicketPrinting* m_tickets = nullptr;
    QMap<QString, QAction*> m_actions;      // menu items by command key
    QMap<QString, QWidget*> m_toolButtons;  // tool buttons by command key

public:
    // Named parts (object names as the main window's components).
    QLabel* siteLabel = nullptr;             // labgzzd
    QLabel* operatorLabel = nullptr;         // labuse
    QWidget* toolBarPanel = nullptr;
    QSplitter* splitter = nullptr;           // cxSplitter1
    QWidget* leftBar = nullptr;
    QWidget* boardHost = nullptr;
    RoomBoard* board = nullptr;
    RoomController* rooms = nullptr;
    QPushButton* refreshButton = nullptr;    // BtnSxct
    QLineEdit* findRoomField = nullptr;      // findEdit (the board's find field)
    QAction* menuManualAudit = nullptr;      // "手动夜审"
    QAction* menuManualAuditSep = nullptr;
    QAction* menuChainMonitor = nullptr;     // "连锁监控"
    QTimer* reservationTimer = nullptr;      // TimerYd
    QTimer* refreshTimer = nullptr;          // TimerSxctxx
    QTimer* reminderTimer = nullptr;         // Timer1
    QTimer* reminderTickTimer = nullptr;     // timetx
    QTimer* callerIdTimer = nullptr;         // TimerLdxs
    QTimer* serverSearchTimer = nullptr;     // TimFindServer
    QTimer* ticketPollTimer = nullptr;       // TimerAutody
};

} // namespace lume::desk

// The main window's commands: every button, menu item, hot key and tile-menu
// item reaches its command from the registry; every guarded command is refused
// without its right and runs with it; what has no window yet is disabled and
// does nothing, however it is reached.
#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <signal.h>

#include "desk/domain/session.h"
#include "desk/board/roomactions.h"
#include "desk/board/ui/roomboard.h"
#include "desk/board/ui/roomcontroller.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/rightstable.h"
#include "foundation/platform/lanbus.h"
#include "foundation/platform/launcher.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/roomtile.h"
#include "desk/shell/mainwindow.h"
#include "desk/shell/programlaunches.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/ui/picturebutton.h"

using namespace lume;
using namespace lume::desk;

namespace {
// Compared as the whole message text. The members button has a second, different refusal, which
// its data row spells out.
const QString kDenied = QStringLiteral("操作权限受限！");
}

// One database serves the whole class, while session, fake messages and window are built anew for
// each test function and each data row. Rows a test writes are therefore still there for the tests
// after it, but rights, options and recorded messages are not.
class TestCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void rightsOfCommands_data();
    void rightsOfCommands();
    void hotKeysOpenTheirWindows_data();
    void hotKeysOpenTheirWindows();
    void commandsWithoutWindowAreDisabled();
    void everyGuardedCommandWherever();
    void unlandedRoomActionsAreInert_data();
    void unlandedRoomActionsAreInert();
    void keypadRunsRoomActions_data();
    void keypadRunsRoomActions();
    void typingGoesToFindField();
    void minuteRefreshShowsOtherStationsChanges();
    void clockChangeIsNoticed_data();
    void clockChangeIsNoticed();
    void discoveryNoEndsThroughTheCleanUp();
    void discoveryWaitsForTheModalWindowInFront();
    void exitAsksWherever_data();
    void exitAsksWherever();
    void handoverEndsTheProgramsStarted();

private:
    void trigger(const QString& how, const QString& name);
    void showAndActivate();
    void offerRoomWindows();

    QTemporaryDir m_home;
    test::TestDatabase* m_db = nullptr;
    test::FakeMessages* m_messages = nullptr;
    std::unique_ptr<Session> m_session;
    MainWindow* m_main = nullptr;
    QList<QString> m_opened;
};

void TestCommands::initTestCase()
{
    qputenv("LUME_HOME", m_home.path().toLocal8Bit());
    // A path that does not exist makes the calculator command end in its "not installed" message
    // on any machine, which one row of the rights table expects.
    qputenv("LUME_CALCULATOR", "/nonexistent/calculator");
    m_db = new test::TestDatabase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestCommands::cleanupTestCase()
{
    // Runs after the last cleanup, when the session and window that used this connection are gone.
    delete m_db;
}

void TestCommands::init()
{
    // The order counts: the window takes a reference to the session, and the fake messages have to
    // be in place before the window is built.
    m_session = std::make_unique<Session>(m_db->db());
    m_session->account.code = "888";
    m_messages = new test::FakeMessages;   // Yes to the discovery's question
    // the shell alone: the room actions' windows are the test's own
    m_main = new MainWindow(*m_session, {});
    // No window is shown. Its class name is noted, followed by the text of its "ebh" field if it
    // has one: F2 gives "lume::PasswordWindow" and then "ebh=888".
    m_main->modalShower = [this](QWidget* w) {
        m_opened << QString::fromLatin1(w->metaObject()->className());
        if (auto* e = w->findChild<QLineEdit*>("ebh")) m_opened << "ebh=" + e->text();
        w->deleteLater();
    };
    // Building the window may already have raised messages or opened something. Both lists are
    // emptied, so a test sees only what it caused itself.
    m_messages->clear();
    m_opened.clear();
}

void TestCommands::cleanup()
{
    // The reverse of init: the window goes first, while the session it refers to and the fake
    // messages still exist.
    delete m_main;
    m_main = nullptr;
    m_session.reset();
    delete m_messages;
    m_messages = nullptr;
}

namespace {
// The state letter of a process (/proc/PID/stat), empty once it is gone.
QByteArray processState(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process that has gone has no such file, so a failed open gives the empty answer.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = f.readAll();
    // The program name stands in brackets and may itself hold spaces or brackets, so the search
    // runs from the last ")". Two characters on is the state: "12 (sh) S 1" gives "S".
    return stat.mid(stat.lastIndexOf(')') + 2, 1);
}
} // namespace

// Calllume and Cardlume act for the operator they were started for: the
// handover's change of operator ends every one the desk started, and only
// those.
void TestCommands::handoverEndsTheProgramsStarted()
{
    // stand-ins that tell their process and stay
    const QString program = m_home.path() + "/stays";
    {
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes its own process number to a file named after its argument. exec then
        // puts sleep into the same process, so the number stays valid. The 60 seconds bound the
        // life of one left behind.
        f.write("#!/bin/sh\necho $$ > \"$0.$1.pid\"\nexec sleep 60\n");
        // Closed before it is started: this writes the text out, and Linux refuses to execute a
        // file that is still open for writing.
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // The number appears only once the script has run, so this waits up to 5 seconds for its file.
    // A missing or still empty file gives 0, which the check for numbers above 0 turns into a
    // failure.
    const auto pidOf = [&](const char* which) -> qint64 {
        QFile f(program + "." + which + ".pid");
        QDeadlineTimer deadline(5000);
        while (!f.exists() && !deadline.hasExpired()) QTest::qWait(20);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return f.readAll().trimmed().toLongLong();
    };
    const auto running = [&](qint64 pid) {
        // A child that has ended stays in /proc as "Z" until its parent collects it, so that state
        // counts as ended too.
        const QByteArray state = processState(pid);
        return !state.isEmpty() && state != "Z" && state != "X";
    };
    // The argument only names the file: this one writes "stays.calllume.pid", so the three
    // processes can be told apart.
    QVERIFY(m_main->launchedPrograms().start({program, {"calllume"}, {}}));
    QVERIFY(m_main->launchedPrograms().start({program, {"cardlume"}, {}}));
    QVERIFY(launch({program, {"other"}, {}}));   // not started for the operator
    const qint64 call = pidOf("calllume"), card = pidOf("cardlume"), other = pidOf("other");
    QVERIFY(call > 0 && card > 0 && other > 0);
    QVERIFY(running(call) && running(card));
    QCOMPARE(m_main->launchedPrograms().running(), 2);

    // The session holds the new operator before the window is told of the change.
    m_session->account.code = "801";
    m_main->operatorChanged(nullptr);
    // Processes end in their own time, so their states are polled for up to 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!running(call) && !running(card), 5000);
    // This one was started with launch() and not through launchedPrograms(), so the handover has
    // to leave it running. The test ends it itself below.
    QVERIFY(running(other));
    QCOMPARE(m_main->launchedPrograms().running(), 0);
    ::kill(pid_t(other), SIGTERM);
}

// Buttons and menu actions both carry their command's key as object name, which is how they are
// found. A failed check leaves only this helper: the caller goes on, with the failure recorded. A
// "how" other than these two does nothing.
void TestCommands::trigger(const QString& how, const QString& name)
{
    if (how == u"button") {
        auto* b = m_main->findChild<PictureButton*>(name);
        QVERIFY2(b, qPrintable(name));
        b->Click();
    } else if (how == u"menu") {
        QAction* a = m_main->findChild<QAction*>(name);
        QVERIFY2(a, qPrintable(name));
        a->setVisible(true);   // hidden items behave as when made visible
        a->trigger();
    }
}

void TestCommands::rightsOfCommands_data()
{
    // A row with an empty column puts its digits into the account's modules, and any other row
    // puts them into the named right column. Positions count from 1, and "2" grants.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("message");   // empty: allowed
    QTest::addColumn<QString>("opens");     // class of the window opened, when allowed

    const QString thirteenOnes(13, u'1');
    QTest::newRow("reservations refused") << "button" << "butfjyd" << "kf_ydgl" << thirteenOnes << kDenied << "";
    // Allowed, it starts Calllume beside the running program: none beside the
    // test program, so the failed start is what the user reads.
    QTest::newRow("reservations allowed by position 13")
        << "button" << "butfjyd" << "kf_ydgl" << QString(12, u'1') + "2"
        << lume::desk::failedStartText(QCoreApplication::applicationDirPath() + "/Calllume") << "";
    // The members button has two refusals. Twelve ones hold no "2" at all and give this text,
    // while a "2" only at position 13 passes that first check and then fails with the usual
    // refusal.
    QTest::newRow("members without any 2") << "button" << "buthy" << "kf_hygl" << QString(12, u'1') << QStringLiteral("您无此操作权限！") << "";
    QTest::newRow("members with a 2 beyond 12") << "button" << "buthy" << "kf_hygl" << QString(12, u'1') + "2" << kDenied << "";
    // Position 6 decides: "2221211" has a "1" there, and the "2" at positions 1, 2, 3 and 5 does
    // not help.
    QTest::newRow("point of sale refused at 6") << "button" << "butpos" << "" << "2221211" << kDenied << "";
    // Position 2 decides for the notepad: "212" is refused here and "121" is allowed below.
    QTest::newRow("notepad refused") << "menu" << "mBqjl" << "kf_fzgj" << "212" << kDenied << "";
    // With a single digit there is no position 2, and a missing position counts as refused.
    QTest::newRow("notepad refused past the end") << "menu" << "mBqjl" << "kf_fzgj" << "2" << kDenied << "";
    QTest::newRow("notepad allowed") << "menu" << "mBqjl" << "kf_fzgj" << "121" << "" << "lume::NotepadWindow";
    QTest::newRow("operation log refused") << "menu" << "mCzrz" << "kf_xtwh" << "211" << kDenied << "";
    // With the right granted the command raises no message and opens no window, so both
    // expectations are empty.
    QTest::newRow("operation log opens nothing") << "menu" << "mCzrz" << "kf_xtwh" << "222" << "" << "";
    // Ones throughout would refuse a guarded command. This one opens its window all the same.
    QTest::newRow("password change has no right") << "menu" << "mXgmm" << "kf_xtwh" << "111" << "" << "lume::OwnPasswordWindow";
    QTest::newRow("calculator has no right") << "menu" << "mJsq" << "" << "" << QStringLiteral("WINDOWS没有安装计算器") << "";
}

void TestCommands::rightsOfCommands()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    QFETCH(QString, column);
    QFETCH(QString, digits);
    QFETCH(QString, message);
    QFETCH(QString, opens);
    if (column.isEmpty())
        m_session->account.modules = digits;
    else
        m_session->account.rightFlags.insert(column, digits);
    trigger(how, name);
    // The whole list is compared, so a second message fails the row just as a wrong one does.
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList({message}));
    // Only the first entry is compared, because a password window adds its "ebh" text as a second
    // one. With nothing opened, value(0) is an empty string.
    QCOMPARE(m_opened.value(0), opens);
}

// 退出系统 from the tool bar and from the main menu alike: the exit question,
// and on No the window stays.
void TestCommands::exitAsksWherever_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::newRow("tool bar") << "button" << "buttcxt";
    QTest::newRow("main menu") << "menu" << "mTcxt";
}

void TestCommands::exitAsksWherever()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // The answer is queued first, because the question is asked and answered inside the trigger
    // call.
    m_messages->queueAnswers({MsgNo});
    trigger(how, name);
    QCOMPARE(m_messages->texts(), QStringList({QStringLiteral("确定要退出本软件吗？")}));
    QVERIFY(m_main->isVisible());
}

void TestCommands::hotKeysOpenTheirWindows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("F2") << int(Qt::Key_F2) << QStringList({"lume::PasswordWindow", "ebh=888"});
    // One entry only: the shower finds no "ebh" field in the lock window and so adds no second
    // one.
    QTest::newRow("F7") << int(Qt::Key_F7) << QStringList({"lume::desk::ScreenLock"});
    QTest::newRow("F8") << int(Qt::Key_F8) << QStringList({"lume::OwnPasswordWindow", "ebh=888"});
}

void TestCommands::hotKeysOpenTheirWindows()
{
    QFETCH(int, key);
    QFETCH(QStringList, opened);
    m_main->show();
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTest::keyClick(m_main, Qt::Key(key));
    // Compares the full list, so the password windows must also come up with the session's
    // operator code filled in.
    QCOMPARE(m_opened, opened);
}

void TestCommands::commandsWithoutWindowAreDisabled()
{
    // Windows of work still to come: visible with their text, not usable.
    const QStringList later = {"mZzfk", "mZdzqt", "mSjyyk", "mXfbyj", "mSdys", "mYsbg", "mJbgl",
                               "mZdgl", "mGzdgl", "mTxgl", "mTxl", "mSjcsh", "mXtsz"};
    // These keys lack a runner in a window built with the empty second argument, as init does. In
    // the bill group test, which leaves that argument out, mSdys and mZdzqt do run.
    for (const QString& key : later) {
        QAction* a = m_main->findChild<QAction*>(key);
        QVERIFY2(a, qPrintable(key));
        QVERIFY2(!a->isEnabled(), qPrintable(key));
        QVERIFY(!a->text().isEmpty());
    }
    for (const char* key : {"butxydw", "butcx", "butxtsz", "butjbgl"}) {
        auto* b = m_main->findChild<PictureButton*>(key);
        // The pointer is tested first, so a missing button fails with its key in the output
        // instead of crashing the test.
        QVERIFY2(b && !b->isEnabled(), qPrintable(QString::fromLatin1(key)));
    }
}

void TestCommands::keypadRunsRoomActions_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("message");
    // No tile is clicked in this test, so a command that passes its right check stops at this
    // message.
    const QString none = QStringLiteral("请选择要操作的房间!");
    // Here the first position decides: "12222222" is refused although all the others are granted.
    // For the checkout below it is the second, as in "21222222222".
    QTest::newRow("* check-in refused") << int(Qt::Key_Asterisk) << "kf_ctcz" << "12222222" << kDenied;
    QTest::newRow("* check-in without a room") << int(Qt::Key_Asterisk) << "kf_ctcz" << "22222222" << none;
    QTest::newRow("+ order refused") << int(Qt::Key_Plus) << "kf_xfcz" << "12222" << kDenied;
    QTest::newRow("- checkout refused") << int(Qt::Key_Minus) << "kf_skcz" << "21222222222" << kDenied;
    QTest::newRow("- checkout without a room") << int(Qt::Key_Minus) << "kf_skcz" << "22222222222" << none;
    // Clearing has no column to set: with no rights in the account it still gets as far as asking
    // for a room.
    QTest::newRow(". clear without a room") << int(Qt::Key_Period) << "" << "" << none;
}

void TestCommands::keypadRunsRoomActions()
{
    QFETCH(int, key);
    QFETCH(QString, column);
    QFETCH(QString, digits);
    QFETCH(QString, message);
    if (!column.isEmpty()) m_session->account.rightFlags.insert(column, digits);
    // Without windows to go on to, the room actions would be disabled and the keys would raise no
    // message at all.
    offerRoomWindows();
    m_main->show();
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    // Showing the window may have raised messages of its own, and the list is compared as a whole
    // below.
    m_messages->clear();
    // The modifier marks the key as one of the numeric keypad, where these characters stand for
    // room actions.
    QTest::keyClick(m_main, Qt::Key(key), Qt::KeypadModifier);
    QCOMPARE(m_messages->texts(), QStringList({message}));
}

void TestCommands::showAndActivate()
{
    // Set before the window is shown, so the start-up that isReady() waits for already finds it.
    m_session->connection.siteCode = "1001";
    m_main->show();
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTRY_VERIFY(m_main->isReady());
}

// Every window the board's actions go on to, each doing nothing.
void TestCommands::offerRoomWindows()
{
    CommandRegistry& r = m_main->commands();
    // Each window is provided under the type of its request. Those with a result answer false or
    // an empty list, so no action is reported as carried out.
    r.provideWindow<CheckInRequest>([](const CheckInRequest&) {});
    r.provideWindow<BookedGuestRequest>([](const BookedGuestRequest&) { return false; });
    r.provideWindow<OrderRequest>([](const OrderRequest&) { return false; });
    r.provideWindow<SettlementRequest>([](const SettlementRequest&) { return QStringList(); });
    r.provideWindow<ExtraChargesCheck>([](const ExtraChargesCheck&) { return false; });
    r.provideWindow<CheckoutCompletion>([](const CheckoutCompletion&) {});
    // The windows were provided after the commands' states had been worked out, so the states have
    // to be brought up to date.
    m_main->updateCommandStates();
}

// Each command of the rights table, in each place it shows (tool bar, menu,
// tile menu, hot keys; by key when it shows nowhere): refused with one
// "操作权限受限！" when its positions hold "1", run when one holds "2".
void TestCommands::everyGuardedCommandWherever()
{
    showAndActivate();
    CommandRegistry& r = m_main->commands();
    QStringList ran;
    QList<GuardedAction> reached;
    QList<const Command*> guarded;
    // Collects commands that have a right whose table entry names a column. An entry without a
    // column has no digits to test against.
    for (const Command* c : r.commands())
        if (c->right && !rightEntry(*c->right).column.isEmpty()) guarded << c;
    for (const Command* c : guarded) {
        const QString key = c->key;
        // The real work is replaced by a note of the key, so each command can be run many times
        // without opening windows or changing data.
        r.setRunner(key, [&ran, key] { ran << key; });
    }
    // Commands that had no runner until now become enabled here, which the checks on buttons and
    // tile menu items below rely on.
    m_main->updateCommandStates();

    for (const Command* c : guarded) {
        const QString key = c->key;
        const RightEntry& e = rightEntry(*c->right);
        reached << e.action;
        // One function for each place where the command shows. All of them are then tried with the
        // same two sets of digits.
        QList<std::function<void()>> places;
        if (c->toolBarSlot >= 0)
            places << [this, key] {
                auto* b = m_main->findChild<PictureButton*>(key);
                QVERIFY2(b && b->isEnabled(), qPrintable(key));
                b->Click();
            };
        if (c->menu != DeskMenu::None) places << [this, key] { trigger("menu", key); };
        if (c->tileMenuSlot >= 0)
            places << [this, key] {
                QMenu* menu = m_main->board->tileMenu;
                // popup() returns at once, unlike exec(), so the item can be triggered while the
                // menu is open.
                menu->popup(QPoint(10, 10));
                QAction* a = menu->findChild<QAction*>(key);
                QVERIFY2(a && a->isEnabled(), qPrintable(key));
                a->trigger();
                menu->hide();
            };
        // A command may have several hot keys, and each one counts as a place of its own.
        for (const HotKey& k : c->hotKeys)
            places << [this, k] {
                QTest::keyClick(m_main, Qt::Key(k.key), k.keypad ? Qt::KeypadModifier : Qt::NoModifier);
            };
        if (places.isEmpty()) places << [this, key] { m_main->runCommand(key); };

        for (const auto& reach : places) {
            for (const bool granted : {false, true}) {
                // refused: "1" at each of its positions, "2" elsewhere; granted: "2" at one of them only
                QString digits(30, granted ? u'1' : u'2');
                // Positions count from 1 and the string from 0. With positions 1 and 3, the
                // refused digits are "1212" followed by twos, and the granted ones are "2111"
                // followed by ones. The list must not be empty, since first() is taken from it.
                for (int p : e.positions) digits[p - 1] = u'1';
                if (granted) digits[e.positions.first() - 1] = u'2';
                // A fresh account for each pass, so no digits of the pass before can grant or
                // refuse anything.
                m_session->account = OperatorAccount();
                m_session->account.code = "888";
                // Rights of the module column are kept in the account's modules string and not
                // among the right flags.
                if (e.column == kModuleRightsColumn)
                    m_session->account.modules = digits;
                else
                    m_session->account.rightFlags.insert(e.column, digits);
                m_messages->clear();
                ran.clear();
                reach();
                const QString where = key + (granted ? " granted" : " refused");
                // Granted means no message and one run. Refused means one message and no run.
                // Comparing whole lists also catches a command that runs or complains twice.
                QVERIFY2(m_messages->texts() == (granted ? QStringList() : QStringList({kDenied})),
                         qPrintable(where + ": " + m_messages->texts().join(',')));
                QVERIFY2(ran == (granted ? QStringList({key}) : QStringList()), qPrintable(where + ": " + ran.join(',')));
            }
        }
    }
    // every guarded command of the desk reaches the table; those left are the
    // checks inside the order, settlement, bill and agreement-unit windows
    for (const RightEntry& e : rightsTable()) {
        // The check in the other direction: a table entry with a column must have been reached by
        // a command above or be listed below. A new guarded action therefore fails here until one
        // of the two is done.
        if (e.column.isEmpty() || reached.contains(e.action)) continue;
        static const QList<GuardedAction> insideWindows{
            GuardedAction::ReturnLine,   GuardedAction::GiftLine, GuardedAction::AdHocItem,
            GuardedAction::TransferLine, GuardedAction::ChangeQuantity, GuardedAction::SoldOutItems,
            GuardedAction::PlanDiscount, GuardedAction::FreeDiscount,
            GuardedAction::Waiver,       GuardedAction::OpenCashDrawer, GuardedAction::ReverseCheckout,
            GuardedAction::OnAccount,    GuardedAction::AddAgreementUnit, GuardedAction::ChangeAgreementUnit,
            GuardedAction::DeleteAgreementUnit};
        QVERIFY2(insideWindows.contains(e.action), qPrintable(e.caption));
    }
}

void TestCommands::unlandedRoomActionsAreInert_data()
{
    // The meaning of "what" depends on the way: a command key for the menu, an item name for the
    // tile menu, a key code written as a number for the keypad, and empty for the rest.
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("what");
    QTest::newRow("menu 宾客开房") << "menu" << "mKt";
    QTest::newRow("menu 消费入单") << "menu" << "mDc";
    QTest::newRow("menu 宾客结账") << "menu" << "mJz";
    // The rows come from the tile menu's own list, so an entry added there is tested without a
    // change here.
    for (const RoomMenuEntry& e : roomMenuEntries())
        QTest::newRow(qPrintable("tile menu " + e.caption)) << "tile" << e.name;
    QTest::newRow("keypad *") << "key" << QString::number(Qt::Key_Asterisk);
    QTest::newRow("keypad +") << "key" << QString::number(Qt::Key_Plus);
    QTest::newRow("keypad -") << "key" << QString::number(Qt::Key_Minus);
    QTest::newRow("keypad .") << "key" << QString::number(Qt::Key_Period);
    QTest::newRow("double-click on a tile") << "double-click" << "";
    QTest::newRow("Enter in the find field") << "find" << "";
    QTest::newRow("a click that checks in") << "click" << "";
}

// Nothing has its window yet: every way to the room actions shows its item
// disabled with its text, and does nothing at all, for a pre-settled, an
// available and an occupied room: no question, no message, no write, nothing
// on the bus.
void TestCommands::unlandedRoomActionsAreInert()
{
    QFETCH(QString, way);
    QFETCH(QString, what);
    const QSqlDatabase db = m_db->db();
    // the database serves every case of this test: each puts the rooms back first
    QVERIFY(test::exec(db, "delete from xfxxkf where xfxx_ktlsh in ('KB301','KB303')"));
    QVERIFY(test::exec(db, "delete from kfdjxx where ktdjxx_xh in ('KB301','KB303')"));
    // The three rooms stand for the three states in the order named above: B301 pre-settled, B302
    // available, B303 occupied. Only the first and the last get a stay below.
    QVERIFY(test::exec(db, "update ctxxkf set ctxx_zt='5' where ctxx_bh='B301'"));
    QVERIFY(test::exec(db, "update ctxxkf set ctxx_zt='1' where ctxx_bh='B302'"));
    QVERIFY(test::exec(db, "update ctxxkf set ctxx_zt='0' where ctxx_bh='B303'"));
    for (const QString& room : {QStringLiteral("B301"), QStringLiteral("B303")}) {
        // The stay of room B301 gets the number KB301, which its consumption line LB301 refers to.
        // The deletes before and after find the rows by these numbers.
        QVERIFY(test::insertRow(db, "kfdjxx", {{"ktdjxx_xh", "K" + room}, {"ktdjxx_ctbh", room}, {"Ktdjxx_xfzt_e", "true"},
                                               {"Ktdjxx_jdsj", "2024-03-02 20:05:00"}, {"Ktdjxx_zdbj", " "}}));
        QVERIFY(test::insertRow(db, "xfxxkf", {{"xfxx_xh", "L" + room}, {"xfxx_ktlsh", "K" + room}, {"xfxx_xmmc", "矿泉水"},
                                               {"xfxx_dzdj", "5"}, {"xfxx_xfsl", "1"}, {"xfxx_xfje", "5"},
                                               {"xfxx_yijie", "Y"}, {"xfxx_dctime", "2024-03-02 21:00:00"}}));
    }
    // Puts room number and state of all rooms into one text, with parts such as
    // "B3015,B3021,B3030", so a change to any room's state shows up in a single comparison.
    const QString rowsSql = "select string_agg(ctxx_bh || ctxx_zt, ',' order by ctxx_bh) from ctxxkf";
    const QString staysSql = "select count(*) from kfdjxx where ktdjxx_xfzt_e='true'";
    const QString rooms = test::scalar(db, rowsSql), stays = test::scalar(db, staysSql);

    QUdpSocket listener;
    // Bound before the window is shown, so no notice can be missed. Sharing the address lets the
    // listener and the desk's own bus use the same port.
    QVERIFY(listener.bind(QHostAddress::AnyIPv4, LanBus::stationPort(),
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    // Only the "click" row turns on checking in by a single click. In the other rows a click has
    // to do no more than select the room.
    m_session->options.cyxtsz_kt_click = way == u"click" ? 1 : 0;
    // All rights are granted, so a refusal cannot be what stops an action here. It would also
    // raise a message and fail the test.
    for (const char* c : {"kf_ctcz", "kf_xfcz", "kf_skcz", "kf_fwzx", "kf_fzgj"})
        m_session->account.rightFlags.insert(QLatin1String(c), QString(12, u'2'));
    showAndActivate();
    QVERIFY(!m_main->board->visibleTiles().isEmpty());
    // Looks the tile up anew at each call, so the state comparison at the end of a round reads the
    // tile that is on the board by then.
    auto tileOf = [this](const QString& room) -> RoomTile* {
        for (RoomTile* t : m_main->board->visibleTiles())
            if (RoomBoard::roomOf(t) == room) return t;
        return nullptr;
    };

    for (const QString& room : {QStringLiteral("B301"), QStringLiteral("B302"), QStringLiteral("B303")}) {
        RoomTile* t = tileOf(room);
        QVERIFY2(t, qPrintable(room));
        const QString state = RoomBoard::stateTextOf(t);
        m_messages->clear();
        // If a question did come up, Yes would let the action go ahead, and its traces would fail
        // the checks below.
        m_messages->queueAnswers({MsgYes, MsgYes});
        // The room is selected first, except where the click is itself the action under test or
        // the find field names the room.
        if (way != u"click" && way != u"find") t->Click();
        if (way == u"menu") {
            QAction* a = m_main->commandAction(what);
            QVERIFY(a && !a->isEnabled() && !a->text().isEmpty());
            // Triggering a disabled action does nothing in Qt. The call after it goes round the
            // action, straight to the command by its key, and has to report false.
            a->trigger();
            QVERIFY(!m_main->runCommand(what));
        } else if (way == u"tile") {
            QMenu* menu = m_main->board->tileMenu;
            menu->popup(QPoint(10, 10));
            QAction* a = menu->findChild<QAction*>(what);
            QVERIFY(a && !a->isEnabled() && !a->text().isEmpty());
            // The menu is closed before the trigger, so it cannot stay open in front of the next
            // room's round.
            menu->hide();
            a->trigger();
        } else if (way == u"key") {
            QTest::keyClick(m_main, Qt::Key(what.toInt()), Qt::KeypadModifier);
        } else if (way == u"double-click") {
            t->DblClick();
        } else if (way == u"find") {
            m_main->findRoomField->setText(room);
            // Enter is sent to the field itself, once it holds the number of the room to act on.
            QTest::keyClick(m_main->findRoomField, Qt::Key_Return);
        } else if (way == u"click") {
            t->Click();
        }
        QVERIFY2(m_messages->texts().isEmpty(), qPrintable(room + ": " + m_messages->texts().join(',')));
        QCOMPARE(RoomBoard::stateTextOf(tileOf(room)), state);
        QCOMPARE(test::scalar(db, rowsSql), rooms);
        QCOMPARE(test::scalar(db, staysSql), stays);
    }

    // the bus: this station's first check-in or checkout notice is the marker sent last
    QVERIFY(m_main->bus()->announceCheckIn("MARK"));
    QStringList notices;
    QDeadlineTimer deadline(5000);
    // The marker is sent after all the attempts, so a notice from one of them would stand before
    // it in the list. The loop gives up after 5 seconds.
    while (!deadline.hasExpired() && !notices.contains("2002:MARK")) {
        QTest::qWait(10);
        while (listener.hasPendingDatagrams()) {
            const BusPacket p = BusPacket::fromDatagram(listener.receiveDatagram().data());
            // Keeps only this station's own 2002 and 2003 packets, since other senders and other
            // commands on the same port say nothing about this test.
            if (p.senderAddress() == m_main->bus()->stationAddress()
                && (p.command() == u"2002" || p.command() == u"2003"))
                notices << p.command() + u':' + p.argument();
        }
    }
    QCOMPARE(notices, QStringList({"2002:MARK"}));

    // Later tests use the same database, so the rows go and the two rooms become available again.
    // B302 had state '1' all along.
    QVERIFY(test::exec(db, "delete from xfxxkf where xfxx_ktlsh in ('KB301','KB303')"));
    QVERIFY(test::exec(db, "delete from kfdjxx where ktdjxx_xh in ('KB301','KB303')"));
    QVERIFY(test::exec(db, "update ctxxkf set ctxx_zt='1' where ctxx_bh in ('B301','B303')"));
}

void TestCommands::typingGoesToFindField()
{
    m_main->show();
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    // The focus is put on a widget that takes no text, so the key can reach the find field only by
    // being passed on.
    m_main->board->tileScroll->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);   // a lower-case "a" arrives upper-case
    QCOMPARE(m_main->findRoomField->text(), QString("A"));
    QVERIFY(m_main->findRoomField->hasFocus());
    m_main->board->tileScroll->setFocus();
    // A keypad digit is added like any other character, unlike the keypad signs that run room
    // actions.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::KeypadModifier);
    QCOMPARE(m_main->findRoomField->text(), QString("A5"));
    // typing in the find field itself is plain typing
    QTest::keyClick(m_main->findRoomField, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(m_main->findRoomField, Qt::Key_B);
    // The "b" stays lower-case and no digit comes twice: keys typed into the field are neither
    // converted nor passed on again.
    QCOMPARE(m_main->findRoomField->text(), QString("A55b"));
}

void TestCommands::minuteRefreshShowsOtherStationsChanges()
{
    m_session->connection.siteCode = "1001";
    m_main->show();
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTRY_VERIFY(m_main->isReady());
    RoomTile* first = m_main->board->tile(0);
    QVERIFY(first);
    const QString room = RoomBoard::roomOf(first);
    // The test depends on this starting state, because the change below must be a visible one.
    QCOMPARE(RoomBoard::stateTextOf(first), QStringLiteral("可供"));

    // another station puts the room out of service
    {
        // The inner block ends the connection object and the query before removeDatabase() is
        // called. Qt warns about a connection that is removed while still in use.
        QSqlDatabase other = m_db->openSecondConnection("other_station");
        QSqlQuery q = newQuery(other);
        QVERIFY(ExecWithParams(q, "update ctxxkf set Ctxx_zt='4' where Ctxx_bh=:a1", {room}));
    }
    QSqlDatabase::removeDatabase("other_station");

    QSignalSpy refreshed(m_main, &MainWindow::boardRefreshed);
    // Shortens the minute to 50 milliseconds, so the ticks come while the test waits.
    m_main->refreshTimer->setInterval(50);

    // inactive (another window in front): the minute passes without a refresh
    QWidget front;
    front.show();
    QApplication::setActiveWindow(&front);
    QVERIFY(QTest::qWaitForWindowActive(&front));
    // the window handles each tick before the spy hears it
    QSignalSpy ticks(m_main->refreshTimer, &QTimer::timeout);
    // Waits for two ticks with the other window in front. Without them, a refresh count of 0 would
    // prove nothing.
    QVERIFY(ticks.wait() && ticks.wait());
    QCOMPARE(refreshed.count(), 0);
    QCOMPARE(RoomBoard::stateTextOf(first), QStringLiteral("可供"));

    // active again: the next minute shows the change
    front.hide();
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTRY_VERIFY(refreshed.count() > 0);
    // The tile is taken from the board again and not from the earlier pointer, so the check reads
    // what the board shows after the refresh.
    QCOMPARE(RoomBoard::stateTextOf(m_main->board->tile(0)), QStringLiteral("停用"));
}

void TestCommands::clockChangeIsNoticed_data()
{
    QTest::addColumn<qint64>("wallStep");
    QTest::addColumn<qint64>("steadyStep");
    QTest::addColumn<bool>("noticed");
    QTest::newRow("time passing") << qint64(5000) << qint64(5000) << false;
    // The two clocks differ by 5200 - 5000 = 200 milliseconds, which has to pass without notice.
    QTest::newRow("small drift") << qint64(5200) << qint64(5000) << false;
    QTest::newRow("set forward an hour") << qint64(3600000 + 5000) << qint64(5000) << true;
    // The wall clock goes back while the steady one moves on, so the difference is negative and
    // has to be noticed as well.
    QTest::newRow("set back a day") << qint64(-86400000) << qint64(5000) << true;
}

void TestCommands::clockChangeIsNoticed()
{
    QFETCH(qint64, wallStep);
    QFETCH(qint64, steadyStep);
    QFETCH(bool, noticed);
    ClockJumpWatch w;
    // Takes the wall time first and the steady time second. The start values are arbitrary,
    // because only the steps from them count.
    w.start(1000000, 50);
    // For the hour forward the wall clock has moved 3605000 milliseconds and the steady one 5000.
    // The hour between them is the jump.
    QCOMPARE(w.check(1000000 + wallStep, 50 + steadyStep), noticed);
    // the next check measures from there: one notice per change
    QVERIFY(!w.check(1000000 + wallStep + 5000, 50 + steadyStep + 5000));
}

// A "No" to the minute's discovery question ends a running desk through the
// same clean-up as 退出系统: its station registration does not stay behind.
void TestCommands::discoveryNoEndsThroughTheCleanUp()
{
    const QSqlDatabase db = m_db->db();
    showAndActivate();
    const QString registered = "select count(*) from Clintlink where upper(clintlink_czy)='888'";
    // The registration must exist first, or the count of 0 at the end would prove nothing.
    QVERIFY(test::scalar(db, registered).toInt() > 0);
    QSignalSpy ended(m_main, &MainWindow::endProgramRequested);
    m_messages->clear();
    m_messages->queueAnswers({MsgNo});
    // Finds no data server and asks. The No queued above makes it return false.
    QVERIFY(!m_main->discoverDataServer());
    QVERIFY(m_messages->saw(QStringLiteral("运行此系统前请确认先运行【数据服务器程序】！")));
    // The end is requested by a signal, so the test program lives on and can look at the table
    // afterwards.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(test::scalar(db, registered), QString("0"));
}

// The minute's discovery, finding no data server while the operator works
// in a modal window (数据初始化), does not pop its question over that window:
// it asks once the window has closed.
void TestCommands::discoveryWaitsForTheModalWindowInFront()
{
    showAndActivate();
    auto* minute = m_main->findChild<QTimer*>(QStringLiteral("TimFindServer"));
    QVERIFY(minute);
    const QString question = QStringLiteral("运行此系统前请确认先运行【数据服务器程序】！");
    QDialog dialog(m_main);
    dialog.setWindowModality(Qt::ApplicationModal);
    // show() returns at once where exec() would block, while the modality set above still makes
    // this the active modal window.
    dialog.show();
    QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
    m_messages->clear();
    // Fires the timer's signal by name, so the test need not wait for the minute to pass.
    QVERIFY(QMetaObject::invokeMethod(minute, "timeout"));
    // Gives a question that was raised too early time to appear before its absence is checked.
    QTest::qWait(100);
    QVERIFY(!m_messages->saw(question));
    dialog.close();
    QTRY_VERIFY_WITH_TIMEOUT(m_messages->saw(question), 5000);
    // The question that was held back is asked once, not again for the same tick.
    QCOMPARE(m_messages->texts().count(question), 1);
}

LUME_TEST_MAIN(TestCommands)
#include "test_commands.moc"

// The main window's commands: every button, menu item and hot key reaches its
// command, and a command whose rights digit is "1" is refused.
#include <QAction>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "desk/domain/session.h"
#include "desk/board/ui/roomboard.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/roomtile.h"
#include "desk/shell/mainwindow.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/ui/picturebutton.h"

using namespace lume;
using namespace lume::desk;

namespace {
const QString kDenied = QStringLiteral("操作权限受限！");
}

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
    void keypadRunsRoomActions_data();
    void keypadRunsRoomActions();
    void typingGoesToFindField();
    void minuteRefreshShowsOtherStationsChanges();
    void clockChangeIsNoticed_data();
    void clockChangeIsNoticed();

private:
    void trigger(const QString& how, const QString& name);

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
    qputenv("LUME_CALCULATOR", "/nonexistent/calculator");
    m_db = new test::TestDatabase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestCommands::cleanupTestCase()
{
    delete m_db;
}

void TestCommands::init()
{
    m_session = std::make_unique<Session>(m_db->db());
    m_session->account.code = "888";
    m_messages = new test::FakeMessages;   // Yes to the discovery's question
    m_main = new MainWindow(*m_session);
    m_main->modalShower = [this](QWidget* w) {
        m_opened << QString::fromLatin1(w->metaObject()->className());
        if (auto* e = w->findChild<QLineEdit*>("ebh")) m_opened << "ebh=" + e->text();
        w->deleteLater();
    };
    m_messages->clear();
    m_opened.clear();
}

void TestCommands::cleanup()
{
    delete m_main;
    m_main = nullptr;
    m_session.reset();
    delete m_messages;
    m_messages = nullptr;
}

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
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("message");   // empty: allowed
    QTest::addColumn<QString>("opens");     // class of the window opened, when allowed

    const QString thirteenOnes(13, u'1');
    QTest::newRow("reservations refused") << "button" << "butfjyd" << "kf_ydgl" << thirteenOnes << kDenied << "";
    QTest::newRow("reservations allowed by position 13") << "button" << "butfjyd" << "kf_ydgl" << QString(12, u'1') + "2" << "" << "";
    QTest::newRow("members without any 2") << "button" << "buthy" << "kf_hygl" << QString(12, u'1') << QStringLiteral("您无此操作权限！") << "";
    QTest::newRow("members with a 2 beyond 12") << "button" << "buthy" << "kf_hygl" << QString(12, u'1') + "2" << kDenied << "";
    QTest::newRow("point of sale refused at 6") << "button" << "butpos" << "" << "2221211" << kDenied << "";
    QTest::newRow("notepad refused") << "menu" << "mBqjl" << "kf_fzgj" << "212" << kDenied << "";
    QTest::newRow("notepad refused past the end") << "menu" << "mBqjl" << "kf_fzgj" << "2" << kDenied << "";
    QTest::newRow("notepad allowed") << "menu" << "mBqjl" << "kf_fzgj" << "121" << "" << "lume::NotepadWindow";
    QTest::newRow("operation log refused") << "menu" << "mCzrz" << "kf_xtwh" << "211" << kDenied << "";
    QTest::newRow("operation log opens nothing") << "menu" << "mCzrz" << "kf_xtwh" << "222" << "" << "";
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
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList({message}));
    QCOMPARE(m_opened.value(0), opens);
}

void TestCommands::hotKeysOpenTheirWindows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("F2") << int(Qt::Key_F2) << QStringList({"lume::PasswordWindow", "ebh=888"});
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
    QCOMPARE(m_opened, opened);
}

void TestCommands::commandsWithoutWindowAreDisabled()
{
    // Windows of work still to come: visible with their text, not usable.
    const QStringList later = {"mZzfk", "mZdzqt", "mSjyyk", "mXfbyj", "mHycz", "mSdys", "mYsbg", "mJbgl",
                               "mZdgl", "mGzdgl", "mTxgl", "mTxl", "mSjcsh", "mXtsz"};
    for (const QString& key : later) {
        QAction* a = m_main->findChild<QAction*>(key);
        QVERIFY2(a, qPrintable(key));
        QVERIFY2(!a->isEnabled(), qPrintable(key));
        QVERIFY(!a->text().isEmpty());
    }
    for (const char* key : {"butxydw", "butcx", "butxtsz", "butjbgl"}) {
        auto* b = m_main->findChild<PictureButton*>(key);
        QVERIFY2(b && !b->isEnabled(), qPrintable(QString::fromLatin1(key)));
    }
}

void TestCommands::keypadRunsRoomActions_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("message");
    const QString none = QStringLiteral("请选择要操作的房间!");
    QTest::newRow("* check-in refused") << int(Qt::Key_Asterisk) << "kf_ctcz" << "12222222" << kDenied;
    QTest::newRow("* check-in without a room") << int(Qt::Key_Asterisk) << "kf_ctcz" << "22222222" << none;
    QTest::newRow("+ order refused") << int(Qt::Key_Plus) << "kf_xfcz" << "12222" << kDenied;
    QTest::newRow("- checkout refused") << int(Qt::Key_Minus) << "kf_skcz" << "21222222222" << kDenied;
    QTest::newRow("- checkout without a room") << int(Qt::Key_Minus) << "kf_skcz" << "22222222222" << none;
    QTest::newRow(". clear without a room") << int(Qt::Key_Period) << "" << "" << none;
}

void TestCommands::keypadRunsRoomActions()
{
    QFETCH(int, key);
    QFETCH(QString, column);
    QFETCH(QString, digits);
    QFETCH(QString, message);
    if (!column.isEmpty()) m_session->account.rightFlags.insert(column, digits);
    m_main->show();
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    m_messages->clear();
    QTest::keyClick(m_main, Qt::Key(key), Qt::KeypadModifier);
    QCOMPARE(m_messages->texts(), QStringList({message}));
}

void TestCommands::typingGoesToFindField()
{
    m_main->show();
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    m_main->board->ScrollBoxCt->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);   // a lower-case "a" arrives upper-case
    QCOMPARE(m_main->EtFindCt->text(), QString("A"));
    QVERIFY(m_main->EtFindCt->hasFocus());
    m_main->board->ScrollBoxCt->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::KeypadModifier);
    QCOMPARE(m_main->EtFindCt->text(), QString("A5"));
    // typing in the find field itself is plain typing
    QTest::keyClick(m_main->EtFindCt, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(m_main->EtFindCt, Qt::Key_B);
    QCOMPARE(m_main->EtFindCt->text(), QString("A55b"));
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
    QCOMPARE(RoomBoard::stateTextOf(first), QStringLiteral("可供"));

    // another station puts the room out of service
    {
        QSqlDatabase other = m_db->openSecondConnection("other_station");
        QSqlQuery q = newQuery(other);
        QVERIFY(ExecWithParams(q, "update ctxxkf set Ctxx_zt='4' where Ctxx_bh=:a1", {room}));
    }
    QSqlDatabase::removeDatabase("other_station");

    QSignalSpy refreshed(m_main, &MainWindow::boardRefreshed);
    m_main->TimerSxctxx->setInterval(50);

    // inactive (another window in front): the minute passes without a refresh
    QWidget front;
    front.show();
    QApplication::setActiveWindow(&front);
    QVERIFY(QTest::qWaitForWindowActive(&front));
    QTest::qWait(300);
    QCOMPARE(refreshed.count(), 0);
    QCOMPARE(RoomBoard::stateTextOf(first), QStringLiteral("可供"));

    // active again: the next minute shows the change
    front.hide();
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTRY_VERIFY(refreshed.count() > 0);
    QCOMPARE(RoomBoard::stateTextOf(m_main->board->tile(0)), QStringLiteral("停用"));
}

void TestCommands::clockChangeIsNoticed_data()
{
    QTest::addColumn<qint64>("wallStep");
    QTest::addColumn<qint64>("steadyStep");
    QTest::addColumn<bool>("noticed");
    QTest::newRow("time passing") << qint64(5000) << qint64(5000) << false;
    QTest::newRow("small drift") << qint64(5200) << qint64(5000) << false;
    QTest::newRow("set forward an hour") << qint64(3600000 + 5000) << qint64(5000) << true;
    QTest::newRow("set back a day") << qint64(-86400000) << qint64(5000) << true;
}

void TestCommands::clockChangeIsNoticed()
{
    QFETCH(qint64, wallStep);
    QFETCH(qint64, steadyStep);
    QFETCH(bool, noticed);
    ClockJumpWatch w;
    w.start(1000000, 50);
    QCOMPARE(w.check(1000000 + wallStep, 50 + steadyStep), noticed);
    // the next check measures from there: one notice per change
    QVERIFY(!w.check(1000000 + wallStep + 5000, 50 + steadyStep + 5000));
}

LUME_TEST_MAIN(TestCommands)
#include "test_commands.moc"

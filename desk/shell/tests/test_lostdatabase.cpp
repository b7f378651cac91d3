// The front desk while its database server stops and starts again: the board
// says its room states are not current and takes no clicks, room actions
// give the one "cannot reach the server" message, the board catches up by
// itself once the server is back (showing what another station changed
// meanwhile), and the desk can still be ended while the server is away.
// Runs against a server of its own, since it stops it.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "desk/board/ui/roomboard.h"
#include "desk/domain/session.h"
#include "desk/shell/deskstart.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/inifile.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/roomtile.h"
#include "testsupport/fakemessages.h"
#include "testsupport/privateserver.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

namespace {

const QString kCatalogue = QStringLiteral("lume_lostdb");
const QString kLostRoom = QStringLiteral("B300");
// Generous for a loaded machine, but bounded.
constexpr int kWaitMs = 30000;

RoomTile* tileOfRoom(const RoomBoard* board, const QString& room)
{
    for (RoomTile* t : board->visibleTiles())
        if (RoomBoard::roomOf(t) == room) return t;
    return nullptr;
}

bool allTilesDisabled(const RoomBoard* board)
{
    const QList<RoomTile*> tiles = board->visibleTiles();
    if (tiles.isEmpty()) return false;
    for (const RoomTile* t : tiles)
        if (t->isEnabled()) return false;
    return true;
}

} // namespace

class TestLostDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void boardWhileServerAway_data();
    void boardWhileServerAway();
    void desklumeEndsWhileServerAway();

private:
    // A write, and a count, on a connection of another station.
    bool otherStation(const QString& sql, const QStringList& values = {});
    int count(const QString& sql);

    QTemporaryDir m_home;
    std::unique_ptr<test::PrivateServer> m_server;
    std::unique_ptr<test::FakeMessages> m_messages;
};

void TestLostDatabase::initTestCase()
{
    qputenv("LUME_HOME", m_home.path().toLocal8Bit());
    m_server = std::make_unique<test::PrivateServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QVERIFY2(m_server->createDatabase(kCatalogue), qPrintable(m_server->error()));
    const test::TestServer s = m_server->address();
    IniFile ini(m_home.filePath("query.ini"), true);
    ini.writeString("query", "servername", s.serverName());
    ini.writeString("query", "serverpass", s.password);
}

void TestLostDatabase::cleanupTestCase()
{
    m_server.reset();   // stops the server on every path
}

void TestLostDatabase::init()
{
    QVERIFY(m_server->start());
    QVERIFY(otherStation("update ctxxkf set Ctxx_zt='1' where Ctxx_bh=:a1", {kLostRoom}));
    QVERIFY(otherStation("delete from Clintlink"));
    m_messages = std::make_unique<test::FakeMessages>();   // Yes to every question
}

void TestLostDatabase::cleanup()
{
    m_messages.reset();
}

// Runs `work` on a connection of another station, closed again afterwards.
template<typename Work>
auto withOtherStation(const test::PrivateServer& server, Work work)
{
    const QString name = QStringLiteral("other_station");
    decltype(work(std::declval<QSqlQuery&>())) result{};
    {
        QSqlDatabase db = server.open(name, kCatalogue);
        QSqlQuery q = newQuery(db);
        if (db.isOpen()) result = work(q);
        else qWarning() << db.lastError().text();
        q.clear();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

bool TestLostDatabase::otherStation(const QString& sql, const QStringList& values)
{
    return withOtherStation(*m_server, [&](QSqlQuery& q) {
        const bool ok = ExecWithParams(q, sql, values);
        if (!ok) qWarning() << sql << q.lastError().text();
        return ok;
    });
}

int TestLostDatabase::count(const QString& sql)
{
    return withOtherStation(*m_server, [&](QSqlQuery& q) { return OpenSQL(q, sql) && q.next() ? q.value(0).toInt() : -1; });
}

void TestLostDatabase::boardWhileServerAway_data()
{
    QTest::addColumn<QString>("firstNotice");
    // The loss is met first by a refresh of the board, or by a click on a tile
    // (which used to show the driver's "unbound parameter in: select …").
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("tile click") << "click";
}

void TestLostDatabase::boardWhileServerAway()
{
    QFETCH(QString, firstNotice);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("desk"));
    const test::TestServer s = m_server->address();
    QVERIFY(ConnectDatabase(db, kCatalogue, s.serverName(), s.password));
    {
        Session session(db);
        session.account.code = "888";
        session.connection.siteCode = "1001";
        session.connection.catalogue = kCatalogue;
        MainWindow main(session);
        main.modalShower = [](QWidget* w) { w->deleteLater(); };
        main.show();
        QTRY_VERIFY_WITH_TIMEOUT(main.isReady(), kWaitMs);
        RoomBoard* board = main.board;
        auto* banner = board->findChild<QLabel*>("BoardStale");
        QVERIFY(banner);
        QVERIFY(board->isCurrent());
        QVERIFY(banner->isHidden());
        RoomTile* tile = tileOfRoom(board, kLostRoom);
        QVERIFY(tile);
        QCOMPARE(RoomBoard::stateTextOf(tile), QStringLiteral("可供"));
        QVERIFY(tile->isEnabled());
        board->retryTimer->setInterval(200);
        m_messages->clear();

        QVERIFY(m_server->stop());
        if (firstNotice == u"refresh") {
            main.refreshButton->click();
            QVERIFY(m_messages->texts().isEmpty());   // a refresh tells by its banner
        } else {
            QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(50, 50));
            QCOMPARE(m_messages->texts(), QStringList({kServerUnreachable}));
        }
        QVERIFY(!board->isCurrent());
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("数据库连接中断，房态不是最新的"));
        QVERIFY(allTilesDisabled(board));

        // Finding a room while the server is away says so, and only that (the
        // room actions whose windows have landed check the same way).
        m_messages->clear();
        board->EtFindCt->setText(kLostRoom);
        board->findButton->click();
        QCOMPARE(m_messages->texts(), QStringList({kServerUnreachable}));

        // The retries keep failing while the server is away.
        QSignalSpy retried(board->retryTimer, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(retried.count() >= 2, kWaitMs);
        QVERIFY(!board->isCurrent());

        // Back, and another station takes the room out of service before the
        // board's next retry (the event loop does not run in between).
        QVERIFY(m_server->start());
        QVERIFY(otherStation("update ctxxkf set Ctxx_zt='4' where Ctxx_bh=:a1", {kLostRoom}));
        QSignalSpy refreshed(&main, &MainWindow::boardRefreshed);
        QTRY_VERIFY_WITH_TIMEOUT(board->isCurrent(), kWaitMs);
        QVERIFY(refreshed.count() > 0);
        QVERIFY(banner->isHidden());
        tile = tileOfRoom(board, kLostRoom);
        QVERIFY(tile);
        QVERIFY(tile->isEnabled());
        QCOMPARE(RoomBoard::stateTextOf(tile), QStringLiteral("停用"));
        QVERIFY(!board->retryTimer->isActive());
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("desk"));
}

void TestLostDatabase::desklumeEndsWhileServerAway()
{
    DeskRunOptions options;
    options.catalogue = kCatalogue;
    options.installDialogs = false;
    options.loginProbeWaitMs = 100;

    bool stopped = false;
    bool staleBeforeExit = false;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() == u"Tfyhdl") {
            w->findChild<QLineEdit*>("edit1")->setText("888");
            w->findChild<QLineEdit*>("Edit2")->clear();
            QMetaObject::invokeMethod(w->findChild<QPushButton*>("BtnDl"), "click", Qt::QueuedConnection);
            return;
        }
        MainWindow* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<MainWindow*>(top)) w = m;
        if (!w || !w->isReady() || QApplication::activeModalWidget()) return;
        driver.stop();
        stopped = m_server->stop();
        w->refreshButton->click();
        staleBeforeExit = !w->board->isCurrent();
        QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
    });
    driver.start(50);
    // Should the desk not end, the test does, with a failure.
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, qApp, [] { QApplication::exit(99); });
    limit.start(120000);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removing lines of closed stays at exit failed"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unregistering the station at exit failed"));
    QCOMPARE(runDesklume(options), 0);
    QVERIFY(stopped);
    QVERIFY(staleBeforeExit);
    for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<MainWindow*>(top));
    QVERIFY(m_messages->saw(QStringLiteral("确定要退出本软件吗？")));
    QVERIFY(!m_messages->saw(kServerUnreachable));

    // The station's registration stays behind; the next start registers anew.
    QVERIFY(m_server->start());
    QCOMPARE(count("select count(*) from Clintlink where Clintlink_czy='888'"), 1);
}

LUME_TEST_MAIN(TestLostDatabase)
#include "test_lostdatabase.moc"

// Every window of the five programs, found from the programs themselves (the
// desk's commands, the settings program's page bar, the other programs'
// windows and pages) and every dialog their buttons open: no button or menu
// item is offered enabled with nothing behind it.
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "desk/board/ui/roomboard.h"
#include "desk/shell/mainwindow.h"
#include "foundation/ui/roomtile.h"
#include "foundation/auth/operatoraccount.h"
#include "hotel/rights/rightsmap.h"
#include "membership/members/tests/memberfixture.h"
#include "reservations/domain/runvalues.h"
#include "settings/domain/settingssession.h"
#include "settings/shell/settingsstart.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "testsupport/windowwalk.h"
#include "testsupport/windowwalk_desk.h"
#include "testsupport/windowwalk_programs.h"
#include "testsupport/windowwalk_settings.h"

using namespace lume;

namespace {

// Each enabled control a user can reach that does nothing, once.
class InertControls {
public:
    // Runs at each stop of the walk. A control becomes a fault when it is enabled, reachable in
    // its window and has no effect; failing one of these tests is enough to pass over it.
    void operator()(const test::WalkStop& stop)
    {
        // A stop may be a page inside a window, so reachability is judged against the top-level
        // window while the controls come from the stop itself.
        QWidget* window = stop.widget->window();
        if (!test::WindowWalker::isOwnWindow(window)) return;
        for (QObject* c : test::WindowWalker::controlsOf(stop.widget)) {
            if (!test::WindowWalker::isEnabled(c) || !test::WindowWalker::reachable(c, window)
                || test::WindowWalker::hasEffect(c))
                continue;
            // The key leaves out the path: a button met by two paths gives one fault, which shows
            // the path that met it first.
            const QString where = QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(": ")
                                  + test::WindowWalker::describe(c);
            if (m_seen.contains(where)) continue;
            m_seen.insert(where);
            faults << where + QStringLiteral("   (reached by ") + stop.path + u')';
        }
    }
    QStringList faults;

private:
    QSet<QString> m_seen;
};

// Every right of every rights column.
OperatorAccount everyRight()
{
    OperatorAccount a;
    a.code = QStringLiteral("888");
    a.modules = QString(16, u'2');
    // The flags are built from the rights map itself, so a column added there is granted here
    // without a change. Keys are lower-cased.
    for (const RightsColumn& c : rightsMap())
        a.rightFlags.insert(c.column.toLower(), fullRights(c.column, true));
    return a;
}

} // namespace

// Q_OBJECT in a .cpp file needs the moc include at the end of the file, or the test does not link.
class TestWindowControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noEnabledControlDoesNothing_data();
    void noEnabledControlDoesNothing();

private:
    // Removed with its contents when the test object is destroyed, so the paths set in
    // initTestCase stay valid for every row.
    QTemporaryDir m_home;
};

void TestWindowControls::initTestCase()
{
    // Set before the first row runs, since a program's window may read its environment as it is
    // built.
    qputenv("LUME_HOME", m_home.path().toLocal8Bit());
    qputenv("LUME_CALCULATOR", "/nonexistent/calculator");
    qputenv("LUME_RAW_PRINTER_DIR", m_home.filePath("printed").toLocal8Bit());
}

void TestWindowControls::noEnabledControlDoesNothing_data()
{
    QTest::addColumn<QString>("program");
    // The row's name is also its value. "setup" has no test of its own below and falls to the last
    // else, so a new name without a branch would walk setup again.
    for (const char* p : {"desk", "settings", "reservations", "membership", "setup"}) QTest::newRow(p) << p;
}

void TestWindowControls::noEnabledControlDoesNothing()
{
    QFETCH(QString, program);
    // Each row gets its own database, declared first so that it outlives the windows and sessions
    // built on it.
    test::TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    test::FakeMessages messages;
    // Questions are answered No once a program is up: the walk opens every
    // window and changes nothing a later window would miss.
    const auto walkAnsweringNo = [&messages] { messages.defaultAnswer = MsgNo; };
    InertControls inert;
    // Passed by reference: a copied visitor would collect the faults in the copy and leave
    // inert.faults empty, and the last check would pass whatever was found.
    test::WindowWalker walker(std::ref(inert));

    if (program == u"desk") {
        test::StayOptions stay;
        // The stay is registered before the window is built, and its first room is the occupied
        // one of the two walked below.
        QVERIFY(test::registerStay(t.db(), stay).ok);
        auto session = test::deskSession(t.db());
        session->account = everyRight();
        desk::MainWindow main(*session);
        main.show();
        // Runs the event loop until the window is ready or the wait times out; the tiles are
        // looked up only after this.
        QTRY_VERIFY(main.isReady());
        // the room commands work on the tile chosen: an occupied room, then a free one
        for (const QString room : {stay.rooms.first().room, QStringLiteral("B300")}) {
            // every room shown again (a walked command may have chosen an area)
            session->boardFilter.kind = QStringLiteral("all");
            session->boardFilter.value.clear();
            main.refreshBoard();
            // Looked up after each refresh rather than kept from the round before, as a refresh
            // may rebuild the tiles.
            RoomTile* tile = main.board->tileOfRoom(room);
            QVERIFY2(tile, qPrintable(room));
            tile->Click();
            walkAnsweringNo();
            test::walkDesk(walker, main);
        }
    } else if (program == u"settings") {
        ConnectionValues values;
        values.siteCode = QStringLiteral("1001");
        settings::SettingsSession session(t.db(), values);
        session.account = everyRight();
        settings::installAddDialogs(session);
        settings::MainWindow main(session);
        settings::registerPages(main);
        // Rights are applied once the pages are registered, so that they cover those pages too.
        main.applyRights();
        main.show();
        walkAnsweringNo();
        test::walkSettings(walker, main);
    } else if (program == u"reservations") {
        reservations::RunValues run;
        run.db = t.db();
        run.operatorCode = QStringLiteral("801");
        run.rights = QString(13, u'2');
        reservations::MainWindow main(run);
        main.show();
        walkAnsweringNo();
        test::walkReservations(walker, main);
    } else if (program == u"membership") {
        QVERIFY(memberfixture::seedLevelsAndCards(t.db()));
        const membership::MemberSession s = memberfixture::session(t.db());
        QVERIFY(membership::addMember(s, memberfixture::draft()).saved);
        membership::CardMainWindow main(s);
        main.show();
        walkAnsweringNo();
        test::walkMembership(walker, main);
    } else {
        const test::TestServer server = test::testServer();
        // Derived from this row's database name, so for a database "x" setup is given "x_made" and
        // "x" itself is left alone.
        const QString made = t.name() + QStringLiteral("_made");
        walkAnsweringNo();
        test::walkSetup(walker, made, server.serverName(), server.password);
        QSqlDatabase admin = test::openAdminConnection(QStringLiteral("windowcontrols_admin"));
        // "if exists" covers a walk that never got as far as creating the database; "force" ends
        // sessions still connected to it, which would otherwise block the drop.
        QSqlQuery(admin).exec(QStringLiteral("drop database if exists ") + made + QStringLiteral(" with (force)"));
        admin.close();
    }
    qInfo("%lld stops", qlonglong(walker.visited().size()));
    // Being set is enough, even to an empty value.
    if (qEnvironmentVariableIsSet("LUME_WALK_LIST"))
        qInfo("%s\n-- told:\n%s", qPrintable(walker.visited().join(u'\n')), qPrintable(messages.texts().join(u'\n')));
    // A walk that stopped nowhere would find no faults either, so an empty one fails here.
    QVERIFY(!walker.visited().isEmpty());
    QVERIFY2(walker.problems().isEmpty(), qPrintable(walker.problems().join(u'\n')));
    QVERIFY2(inert.faults.isEmpty(), qPrintable(u'\n' + inert.faults.join(u'\n')));
}

LUME_TEST_MAIN(TestWindowControls)
#include "test_windowcontrols.moc"

// The room board inside the main window: at the common screen widths every
// column of tiles lies inside what the scroll box shows, clear of its
// vertical scroll bar.
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include "foundation/ui/roomtile.h"
#include "desk/board/ui/roomboard.h"
#include "desk/board/ui/roomcontroller.h"
#include "desk/board/ui/roompanels.h"
#include "desk/domain/session.h"
#include "desk/shell/mainwindow.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

namespace {

// The demo operator's station on a database of its own; the fake messages
// answer the start-up's questions.
struct DemoStation {
    test::TestDatabase db;
    Session session{db.db()};
    test::FakeMessages messages;
    DemoStation()
    {
        session.account.code = "888";
        session.connection.siteCode = "1001";
    }
};

} // namespace

class TestBoardWidth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        qputenv("LUME_CALCULATOR", "/nonexistent/calculator");
    }
    void lastColumnIsClearOfTheScrollBar_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366 × 768") << QSize(1366, 768);
        QTest::newRow("1024 × 768") << QSize(1024, 768);
        QTest::newRow("1920 × 1080") << QSize(1920, 1080);
    }
    void lastColumnIsClearOfTheScrollBar()
    {
        QFETCH(QSize, size);
        DemoStation station;
        QVERIFY2(station.db.isValid(), qPrintable(station.db.error()));
        MainWindow main(station.session);
        main.modalShower = [](QWidget* w) { w->deleteLater(); };
        main.resize(size);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_VERIFY(main.isReady());
        QCoreApplication::processEvents();

        RoomBoard* board = main.board;
        const QList<RoomTile*> tiles = board->visibleTiles();
        if (tiles.isEmpty()) QSKIP("the template holds no demonstration rooms");
        const QWidget* viewport = board->tileScroll->viewport();
        const QScrollBar* bar = board->tileScroll->verticalScrollBar();
        int right = 0;
        for (const RoomTile* t : tiles) right = qMax(right, t->geometry().right());
        // the bar sits in a container of the box
        const int barLeft = bar->isVisible() ? bar->mapTo(board->tileScroll, QPoint(0, 0)).x() : -1;
        const QString where = QStringLiteral("tiles end at %1, the view at %2, its bar from %3")
                                  .arg(right)
                                  .arg(viewport->width())
                                  .arg(barLeft);
        // Unscrolled, a tile at the right end lies under the bar when it
        // passes the view's width.
        QCOMPARE(board->tileScroll->horizontalScrollBar()->value(), 0);
        QVERIFY2(right + kTileMargin < viewport->width(), qPrintable(where));
        QVERIFY2(!board->tileScroll->horizontalScrollBar()->isVisible(), qPrintable(where));
        if (bar->isVisible())
            QVERIFY2(viewport->mapTo(board->tileScroll, QPoint(right, 0)).x() < barLeft, qPrintable(where));
    }

    // The first show builds the tiles once, at the width the laid-out window
    // gives, and refreshes them once: the side panel appearing meanwhile
    // rebuilds nothing.
    void firstShowBuildsAndRefreshesOnce()
    {
        DemoStation station;
        QVERIFY2(station.db.isValid(), qPrintable(station.db.error()));
        MainWindow main(station.session);
        main.modalShower = [](QWidget* w) { w->deleteLater(); };
        QSignalSpy refreshes(main.board, &RoomBoard::countsChanged);
        QPointer<RoomTile> first;
        main.onFirstShowBoard = [&] { first = main.board->tile(0); };
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_VERIFY(main.isReady());
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(refreshes.count(), 1);
        if (!first) QSKIP("the template holds no demonstration rooms");
        QCOMPARE(main.board->tile(0), first.data());
    }

    // At 1366×768 the left bar's list of the selected room's lines shows a
    // handful of them, the reminders still one below it.
    void leftBarShowsTheSelectedRoomsLines()
    {
        DemoStation station;
        QVERIFY2(station.db.isValid(), qPrintable(station.db.error()));
        MainWindow main(station.session);
        main.modalShower = [](QWidget* w) { w->deleteLater(); };
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_VERIFY(main.isReady());
        QCoreApplication::processEvents();
        const auto heights = [&main] {
            QStringList out;
            for (QWidget* w : main.rooms->selectedRoomPanel->parentWidget()->findChildren<QWidget*>(
                     QString(), Qt::FindDirectChildrenOnly))
                out << w->objectName() + u'=' + QString::number(w->height()) + u'/'
                           + QString::number(w->minimumSizeHint().height());
            return out.join(u' ');
        };
        QVERIFY2(main.height() == 768, qPrintable(QString::number(main.height()) + u' ' + heights()));
        const auto rowsShown = [](const QTableView* grid) {
            return grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
        };
        const QTableView* lines = main.rooms->consumptionPanel->lineGrid;
        const QTableView* reminders = main.rooms->reminderPanel->reminderGrid;
        QVERIFY2(lines->isVisible() && rowsShown(lines) >= 5, qPrintable(QString::number(rowsShown(lines))));
        QVERIFY2(reminders->isVisible() && rowsShown(reminders) >= 1, qPrintable(QString::number(rowsShown(reminders))));
    }

private:
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(TestBoardWidth)
#include "test_boardwidth.moc"

// The room board widget on the demonstration hotel: where tiles sit, what
// they show per room state and open stay, the menu and legend filters, the
// find field, refreshes after another station's change, rebuilds, tile
// events and the scroll box.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "desk/domain/session.h"
#include "desk/board/ui/roomboard.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/legacystays.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume::desk;
using lume::Clock;
using lume::IniFile;
using lume::RoomTile;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

using lume::test::exec;
using lume::test::insertRow;
using lume::test::Columns;
using lume::test::StayOptions;
using lume::test::StayRoom;
using lume::test::registerStay;
using lume::test::stayOptions;
using lume::test::updateStay;

// Every test runs at this moment, so its times are chosen around 12:30:00. A stay due to end at
// 12:29:59 is one second overdue, and a booking for 12:45 is still ahead.
const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Writes the state code straight into the room's row. A board that is already built shows it only
// after its next refresh or rebuild. The result is false when the statement fails, so callers wrap
// it in QVERIFY.
bool setState(const QSqlDatabase& db, const QString& room, const QString& state)
{
    return exec(db, "update ctxxkf set Ctxx_zt=:a1 where Ctxx_bh=:a2", {state, room});
}

// A check-in of `room` by a plain guest with a deposit of 300; `marks` are
// the stay's values that differ.
bool openStay(const QSqlDatabase& db, const QString& key, const QString& room, const Columns& marks = {})
{
    // Registers the stay first and writes the marks that stayOptions handed back in `later` only
    // if that succeeded, because updateStay needs the stay with this key to exist.
    StayOptions o;
    o.rooms = {StayRoom{.room = room, .key = key}};
    // The amount is given in hundredths, so 30000 stands for 300.00. A stay therefore counts as
    // short of deposit only when its marks say so.
    o.deposit = lume::Money::fromFen(30000);
    Columns later;
    return registerStay(db, stayOptions(o, marks, &later)).ok && updateStay(db, key, later);
}

// The demonstration rooms of point 1001 in board order: B300 … B328, S500 … S528.
QStringList demoRooms()
{
    // Both loops include 28, so each letter gives 29 rooms and the list has 58. Index 0 to 28 are
    // the B rooms and 29 to 57 the S rooms, which is why later tests use mid(29) for the S half
    // and expect S528 at 57.
    QStringList rooms;
    for (int i = 0; i <= 28; ++i) rooms << QStringLiteral("B%1").arg(300 + i);
    for (int i = 0; i <= 28; ++i) rooms << QStringLiteral("S%1").arg(500 + i);
    return rooms;
}

// Reads the room numbers in board order. Asking for visibleTiles also makes the tiles that have
// not been scrolled to yet, so don't call this in a test that counts the tiles made so far.
QStringList roomsShown(const RoomBoard& board)
{
    QStringList rooms;
    for (const RoomTile* t : board.visibleTiles()) rooms << RoomBoard::roomOf(t);
    return rooms;
}

// Searches only the tiles the current filter leaves on the board and gives null for a room that is
// filtered away or unknown, so the caller has to check the result.
RoomTile* tileOfRoom(const RoomBoard& board, const QString& room)
{
    for (RoomTile* t : board.visibleTiles())
        if (RoomBoard::roomOf(t) == room) return t;
    return nullptr;
}

// Finds an entry by its exact caption and gives null when there is none. The button must already
// have its menu, since menu() is used without a check.
QAction* menuItem(QToolButton* button, const QString& text)
{
    for (QAction* a : button->menu()->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Counts the tiles' show and hide events.
class ShowHideCounter : public QObject {
public:
    // Runs on from the moment the filter is installed and is not reset between refreshes, so a
    // later check of 0 covers the earlier refreshes too.
    int events = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only counts. Returning false below lets the tile handle the event as usual, so watching
        // the tiles does not change their behaviour.
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) ++events;
        return false;
    }
};

} // namespace

// Each test function, and each data row of it, gets its own database, session, settings file and
// message recorder from init, so a test may change rooms or options freely. Tests prepare their
// rows first and then call shownBoard, whose refresh reads them.
class TestRoomBoard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Session> m_session;   // on m_db, site 1001
    // Holds kfOpen.ini for one test, so the saved filter of one test cannot reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to every board. The restart test replaces it, and does so only after the board that
    // was using it is gone.
    std::unique_ptr<IniFile> m_ini;
    // Records the messages the board would show, so a test can compare their text and icon without
    // a dialog waiting for a click.
    std::unique_ptr<FakeMessages> m_messages;

    // QSqlDatabase is a handle, so the returned copy works on the same connection. It can be
    // called only between init and cleanup, while m_db is set.
    QSqlDatabase db() const { return m_db->db(); }
    QString iniPath() const { return m_dir->filePath("kfOpen.ini"); }

    // A board as the main window's first show leaves it: shown, built, refreshed.
    std::unique_ptr<RoomBoard> shownBoard(QSize size = QSize(900, 640))
    {
        // The size is set before the board is built because the columns and the set of tiles made
        // at once depend on it. FormShowBoard then places the rooms and refresh fills in their
        // states, so both have run before a test touches a tile.
        auto board = std::make_unique<RoomBoard>(*m_session, *m_ini);
        board->resize(size);
        board->show();
        // A warning instead of QVERIFY, because that macro returns without a value and cannot be
        // used in a function that returns the board.
        if (!QTest::qWaitForWindowExposed(board.get())) qWarning("board not exposed");
        board->FormShowBoard();
        board->refresh();
        return board;
    }

private Q_SLOTS:
    void init()
    {
        // The clock is fixed before the database and session are made, so whatever they read from
        // Clock is already kNow.
        Clock::set(kNow);
        m_db = std::make_unique<TestDatabase>();
        // A failed check in init makes Qt Test skip the test function, so no test runs on a
        // database that could not be set up.
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_session = lume::test::deskSession(db());
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The directory is new and empty, so the settings start without a saved filter and a board
        // opens with all rooms.
        m_ini = std::make_unique<IniFile>(iniPath());
        m_messages = std::make_unique<FakeMessages>();
    }

    void cleanup()
    {
        // Released in the reverse order of init: the settings file before the directory it lies
        // in, and the session before the database it works on.
        m_messages.reset();
        m_ini.reset();
        m_dir.reset();
        m_session.reset();
        m_db.reset();
        // Gives the real time back, so the fixed moment does not outlast the test.
        Clock::reset();
    }

    // Tiles are 100 pixels wide and start 106 apart after a margin of 18, so the columns begin at
    // 18, 124, 230, 336 and so on, and the rows follow the same steps.
    void tilePlaces_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<QList<int>>("tops");
        // The fourth tile ends at 336 + 100 = 436. A fifth would start at 442 and end at 542, past
        // 500, so it opens the second row at 124.
        QTest::newRow("four a row in 500") << 500 << QList<int>{18, 124, 230, 336, 18, 124, 230, 336}
                                           << QList<int>{18, 18, 18, 18, 124, 124, 124, 124};
        // four rows run past 300: the scroll bar takes its width, two columns still fit
        QTest::newRow("two a row beside the scroll bar") << 280 << QList<int>{18, 124, 18, 124, 18, 124, 18, 124}
                                                         << QList<int>{18, 18, 124, 124, 230, 230, 336, 336};
        // All eight fit in one row: the last starts at 18 + 7 * 106 = 760 and ends at 860.
        QTest::newRow("one row in 1000") << 1000 << QList<int>{18, 124, 230, 336, 442, 548, 654, 760}
                                         << QList<int>{18, 18, 18, 18, 18, 18, 18, 18};
        // Not even one column fits, so each tile takes a new row, the first one included. The tops
        // therefore begin at 124 and not at 18, and the eighth is at 18 + 8 * 106 = 866.
        QTest::newRow("narrower than a tile") << 105 << QList<int>{18, 18, 18, 18, 18, 18, 18, 18}
                                               << QList<int>{124, 230, 336, 442, 548, 654, 760, 866};
    }
    void tilePlaces()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, lefts);
        QFETCH(QList<int>, tops);
        // Leaves exactly eight rooms, B300 to B307, so that a tile's index is also the last digit
        // of its room number.
        QVERIFY(exec(db(), "delete from ctxxkf where Ctxx_bh not in ('B300','B301','B302','B303','B304','B305',"
                           "'B306','B307')"));
        // This board is never shown. Its scroll box is sized by hand, since the width decides the
        // columns and the height of 300 decides whether a scroll bar takes part of that width.
        RoomBoard board(*m_session, *m_ini);
        board.tileScroll->resize(width, 300);
        board.FormShowBoard();

        // Both counts are about rooms on the board and not about tile widgets, so they are 8
        // before the loop has asked for the tiles.
        QCOMPARE(board.roomCount(), 8);
        QCOMPARE(board.tilesInUse(), 8);
        for (int i = 0; i < 8; ++i) {
            // tiles out of sight are made when asked for
            RoomTile* t = board.tile(i);
            QVERIFY(t);
            // Tiles are named Ct plus their index. The lookup comes after tile(i), because
            // findChild can only find a tile that has been made.
            QCOMPARE(board.tileScroll->findChild<RoomTile*>(QStringLiteral("Ct%1").arg(i)), t);
            QCOMPARE(t->geometry(), QRect(lefts[i], tops[i], 100, 100));
            QCOMPARE(RoomBoard::roomOf(t), QStringLiteral("B30%1").arg(i));
        }
        // Indexes run from 0 to 7 for eight rooms, so no Ct8 may exist.
        QVERIFY(!board.tileScroll->findChild<RoomTile*>("Ct8"));
    }

    // Pictures come in pairs, the even number for the plain tile and the next odd one for the
    // selected tile: state 2 uses 4 and 5, state 4 uses 8 and 9. The rows for 5 and 7 leave this
    // pattern.
    void statePictures_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("normal");
        QTest::addColumn<int>("clicked");    // selected by the left button
        QTest::addColumn<int>("pressed");    // selected by the right button
        QTest::newRow("0 occupied") << "0" << "占用" << 0 << 1 << 1;
        QTest::newRow("1 available") << "1" << "可供" << 2 << 3 << 3;
        QTest::newRow("2 to clean") << "2" << "清理" << 4 << 5 << 5;
        QTest::newRow("3 reserved") << "3" << "预订" << 6 << 7 << 7;
        QTest::newRow("4 out of service") << "4" << "停用" << 8 << 9 << 9;
        // Shares picture 10 with own use but is highlighted differently: a left click shows 1, the
        // selected picture of an occupied room, and a right press leaves 10 unchanged.
        QTest::newRow("5 pre-settled") << "5" << "预结" << 10 << 1 << 10;
        QTest::newRow("6 own use") << "6" << "自用" << 10 << 11 << 11;
        // A code outside the known ones is shown like state 1, in both text and pictures.
        QTest::newRow("7 unknown") << "7" << "可供" << 2 << 3 << 3;
    }
    void statePictures()
    {
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(int, normal);
        QFETCH(int, clicked);
        QFETCH(int, pressed);
        if (state == "3")   // only a booking of the current slot keeps a room reserved
            QVERIFY(insertRow(db(), "ydjlkf", {{"Ydjl_Bh", "Y1"}, {"Ydjl_ctid", "B302"}, {"Ydjl_ctzt", "1"},
                                                {"Ydjl_Ydrq", "2024-03-05"}, {"Ydjl_sd", "100"},
                                                {"ydjl_khmc", "陈七"}, {"ydjl_dh", "13900000008"},
                                                {"ydjl_ydsj", "12:45:00"}}));
        else
            QVERIFY(setState(db(), "B302", state));
        // Built only after the state or booking is in the database, so the first refresh already
        // shows it.
        auto board = shownBoard();

        // Index 2 is the third room in board order, B302, the one changed above.
        RoomTile* t = board->tile(2);
        QCOMPARE(RoomBoard::roomOf(t), QString("B302"));
        QCOMPARE(RoomBoard::stateTextOf(t), text);
        QVERIFY(t->Label4()->isHidden());
        QVERIFY(t->Label6()->isHidden());
        QCOMPARE(RoomBoard::typeCodeOf(t), QString("1"));
        QCOMPARE(RoomBoard::typeNameOf(t), QString("标准间"));
        QCOMPARE(t->BGImages()->objectName(), QString("ImageList1"));
        QCOMPARE(t->BGImageIndex(), normal);

        // True selects as the left button does, false further down as the right button does. Only
        // for state 5 do the two give different pictures.
        board->selectTile(t, true);
        QCOMPARE(board->selectedTile(), t);
        // The board remembers the plain picture of the selected tile, not the highlighted one.
        // This is what clearSelection puts back, so both are compared here.
        QCOMPARE(board->selectedTileImage(), normal);
        QCOMPARE(t->BGImageIndex(), clicked);
        board->clearSelection();
        QVERIFY(!board->selectedTile());
        QCOMPARE(t->BGImageIndex(), normal);

        // Starts again from a cleared selection, so the picture seen now comes from the right
        // button alone.
        board->selectTile(t, false);
        QCOMPARE(t->BGImageIndex(), pressed);
        // a refresh draws the selected tile highlighted again
        board->refresh();
        QCOMPARE(t->BGImageIndex(), pressed);
        QCOMPARE(board->selectedTileImage(), normal);

        if (state == "3") {
            QCOMPARE(t->Label1()->text(), QString("陈七"));
            QCOMPARE(t->Label2()->text(), QString("13900000008"));
            QCOMPARE(t->Label7()->text(), QString("12:45:00"));
            QVERIFY(!t->Label7()->isHidden());
        }
    }

    void selectionMoves()
    {
        // Gives the two tiles different pictures, 4 and 5 for the room to clean and 2 and 3 for
        // the available one. Putting back the wrong tile's picture would then be noticed.
        QVERIFY(setState(db(), "B300", "2"));
        auto board = shownBoard();
        RoomTile* first = board->tile(0);
        RoomTile* second = board->tile(1);
        board->selectTile(first, true);
        QCOMPARE(first->BGImageIndex(), 5);
        board->selectTile(second, true);
        // Selecting another tile first returns the old one to its plain picture, 4, without a call
        // of clearSelection.
        QCOMPARE(first->BGImageIndex(), 4);
        QCOMPARE(second->BGImageIndex(), 3);
        QCOMPARE(board->selectedTileImage(), 2);
        // selecting the selected tile again changes nothing
        board->selectTile(second, true);
        QCOMPARE(board->selectedTileImage(), 2);
        // Shows why the repeated selection matters: had it stored the highlighted picture 3 as the
        // plain one, the tile would stay at 3 here and not return to 2.
        board->clearSelection();
        QCOMPARE(second->BGImageIndex(), 2);
        QVERIFY(!board->selectedTile());
    }

    void tileStyle_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("list");
        QTest::newRow("100-pixel pictures") << int(TileStyle::ImageList1) << "ImageList1";
        QTest::newRow("78-pixel pictures") << int(TileStyle::ImageList2) << "ImageList2";
    }
    void tileStyle()
    {
        QFETCH(int, style);
        QFETCH(QString, list);
        auto board = shownBoard();
        // Changed after the board is built, so the test shows that a refresh alone moves existing
        // tiles to the other picture list.
        m_session->tileStyle = TileStyle(style);
        board->refresh();
        for (const RoomTile* t : board->visibleTiles()) QCOMPARE(t->BGImages()->objectName(), list);
    }

    // Each row gives the stay's values that differ and the icon expected in each slot, where -1
    // means no icon. The stay has a deposit of 300 unless the row sets other amounts.
    void occupiedTile_data()
    {
        QTest::addColumn<Columns>("marks");
        QTest::addColumn<bool>("secondStay");
        QTest::addColumn<QList<int>>("icons");   // slots 1 … 5
        // Consumption of 100 against a deposit of 100 already counts as used up; it need not be
        // exceeded. As the stay is also overdue, slot 2 shows 4, where the next row shows 3 for
        // being overdue alone. Slot 5 carries the hourly mark.
        QTest::newRow("hourly, deposit used up, overdue")
            << Columns{{"Ktdjxx_zdf", "1"}, {"Ktdjxx_yfk", "100"}, {"Ktdjxx_xfje", "100"},
                       {"Ktdjxx_ylsj", "2024-03-05 11:00:00"}}
            << false << QList<int>{-1, 4, -1, -1, 0};
        // One second before the fixed time is enough to be overdue, and the untouched deposit
        // keeps slot 2 at 3.
        QTest::newRow("overdue only") << Columns{{"Ktdjxx_ylsj", "2024-03-05 12:29:59"}} << false
                                      << QList<int>{-1, 3, -1, -1, -1};
        QTest::newRow("member, private, shared")
            << Columns{{"Ktdjxx_bklx", "VIP会员"}, {"Ktdjxx_bmf", "Y"}, {"Ktdjxx_pf", "Y"}} << false
            << QList<int>{5, -1, 2, 1, -1};
        // Slot 3 shows 7 here and 2 in the row above, so one slot serves more than one kind of
        // mark.
        QTest::newRow("agreement unit") << Columns{{"Ktdjxx_bklx", "协议单位"}} << false
                                        << QList<int>{-1, -1, 7, -1, -1};
        // Both stays carry marks that would give icons, yet with two open stays in one room the
        // tile shows none.
        QTest::newRow("two open stays") << Columns{{"Ktdjxx_zdf", "1"}, {"Ktdjxx_bmf", "Y"}} << true
                                        << QList<int>{-1, -1, -1, -1, -1};
    }
    void occupiedTile()
    {
        QFETCH(Columns, marks);
        QFETCH(bool, secondStay);
        QFETCH(QList<int>, icons);
        QVERIFY(openStay(db(), "S1", "B301", marks));
        // The permission has to come first; && keeps that order and stops at the first failure.
        // The second stay gets the same marks, so missing icons cannot come from a plain stay.
        if (secondStay) QVERIFY(lume::test::allowTwoOpenStays(db()) && openStay(db(), "S2", "B301", marks));
        // The name, sex and amount on the tile come from the room's row and not from the stay.
        // They are written after the check-ins, so these values stand. 128.5 must appear with two
        // decimals as ￥128.50.
        QVERIFY(exec(db(), "update ctxxkf set ctxx_bkxm='张三',ctxx_bkxb='男',Ctxx_xfje=128.5 where Ctxx_bh='B301'"));
        auto board = shownBoard();

        RoomTile* t = board->tile(1);
        QCOMPARE(RoomBoard::roomOf(t), QString("B301"));
        QCOMPARE(t->Label1()->text(), QString("张三 [男]"));
        QCOMPARE(t->Label2()->text(), QString("￥128.50"));
        // The marks change only the icons; the background stays the occupied picture, 0, in every
        // row.
        QCOMPARE(t->BGImageIndex(), 0);
        QList<int> shown;
        // All five slots are collected before the comparison, so a failure shows the whole
        // pattern. The picture list must be set even for a slot without an icon.
        for (int slot = 1; slot <= 5; ++slot) {
            QCOMPARE(t->StateImages(slot)->objectName(), QString("ImageListTree"));
            shown << t->StateImageIndex(slot);
        }
        QCOMPARE(shown, icons);
        // an available neighbour carries no icons and a blank amount
        RoomTile* other = board->tile(2);
        QCOMPARE(other->Label2()->text(), QString(" "));
        for (int slot = 1; slot <= 5; ++slot) QCOMPARE(other->StateImageIndex(slot), -1);
    }

    // A choice is stored as a kind and a value, and captionKey names the settings entry that keeps
    // the button's caption. In the demonstration hotel all S rooms have type 2 and all B rooms lie
    // in area 11.
    void menuFilter_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("allItem");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("captionKey");
        QTest::addColumn<QStringList>("rooms");
        const QStringList all = demoRooms();
        // The three rooms are the ones the test sets to state 2 before it builds the board, given
        // here in board order.
        QTest::newRow("state 清理") << "MenuBtnCtzt" << "清理" << "所有状态" << "ctzt" << "2" << "ZTXSctzt"
                                   << QStringList{"B301", "S505", "S510"};
        QTest::newRow("type 三人间") << "MenuBtnCtlx" << "三人间" << "所有类型" << "ctxxkf" << "2" << "ZTXSctlx"
                                    << all.mid(29);
        QTest::newRow("area 一楼") << "MenuBtnQy" << "一楼" << "所有区域" << "qy" << "11" << "ZTXSctqy"
                                  << all.mid(0, 29);
    }
    void menuFilter()
    {
        QFETCH(QString, button);
        QFETCH(QString, item);
        QFETCH(QString, allItem);
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, captionKey);
        QFETCH(QStringList, rooms);
        // The rooms come from both halves of the board, so the state filter has to pick them from
        // between others and cannot pass by showing one block.
        for (const char* r : {"B301", "S505", "S510"}) QVERIFY(setState(db(), r, "2"));
        auto board = shownBoard();
        QCOMPARE(board->tilesInUse(), 58);
        // Created after the first refresh, so it counts only what the menu choices cause.
        QSignalSpy refreshWanted(board.get(), &RoomBoard::refreshRequested);
        auto* menuButton = board->findChild<QToolButton*>(button);
        QVERIFY(menuButton);

        // A choice asks for a refresh only if it ends a selection, so one is needed here. The same
        // check after the second choice runs without one.
        board->selectTile(board->tile(0), true);
        QAction* choice = menuItem(menuButton, item);
        QVERIFY(choice);
        choice->trigger();

        QCOMPARE(board->filter(), (BoardFilter{kind, value}));
        QCOMPARE(roomsShown(*board), rooms);
        QCOMPARE(board->tilesInUse(), rooms.size());
        // The filter does not delete tiles. The first ones take the matching rooms and the rest
        // are hidden: for 清理, tiles 0 to 2 show B301, S505 and S510, and 3 to 57 are hidden.
        for (int i = 0; i < 58; ++i) QCOMPARE(board->tile(i)->isHidden(), i >= rooms.size());
        // the choice ended the selection: the tile shows its new room's picture
        QVERIFY(!board->selectedTile());
        // Tile 0 was highlighted as B300. It now has the plain picture of its new room: 4 for
        // B301, which is to clean, or 2 for an available room under the other filters.
        QCOMPARE(board->tile(0)->BGImageIndex(), item == "清理" ? 4 : 2);
        QCOMPARE(refreshWanted.count(), 1);

        const QString chosen = "显示【" + item + "】";
        QCOMPARE(menuButton->text(), chosen);
        // A second reader on the same path, so the values are checked as they stand in the file
        // and not as the board's own object holds them.
        IniFile ini(iniPath());
        QCOMPARE(ini.readString("memory", "ZTXSFS"), kind);
        QCOMPARE(ini.readString("memory", "ZTXSBH"), value);
        const QList<QPair<QString, QString>> captions{
            {"ZTXSctlx", "显示所有【类型】"}, {"ZTXSctqy", "显示所有【区域】"}, {"ZTXSctzt", "显示所有【状态】"}};
        // Only one menu filter holds at a time: the chosen button keeps its caption in the file
        // and the other two are stored with their "show all" captions.
        for (const auto& [key, allCaption] : captions)
            QCOMPARE(ini.readString("memory", key), key == captionKey ? chosen : allCaption);

        // the menu's first item shows every room again, without a selection no refresh is asked
        menuItem(menuButton, allItem)->trigger();
        QCOMPARE(board->filter(), BoardFilter{});
        QCOMPARE(roomsShown(*board), demoRooms());
        QCOMPARE(board->tilesInUse(), 58);
        // Still 1 from the first choice, since nothing was selected this time.
        QCOMPARE(refreshWanted.count(), 1);
        QCOMPARE(board->typeFilterButton->text(), QString("显示所有【类型】"));
        QCOMPARE(board->areaFilterButton->text(), QString("显示所有【区域】"));
        QCOMPARE(board->stateFilterButton->text(), QString("显示所有【状态】"));
        QCOMPARE(ini.readString("memory", "ZTXSFS"), QString("all"));
        // The default "?" would come back if the key were missing, so this proves the key is there
        // with an empty value.
        QCOMPARE(ini.readString("memory", "ZTXSBH", "?"), QString());
    }

    void menuFilterSurvivesRestartLegendDoesNot()
    {
        {
            // The block ends this board before the settings object is replaced, as closing the
            // program would.
            auto board = shownBoard();
            menuItem(board->typeFilterButton, "三人间")->trigger();
            // The legend filter replaces the type filter chosen just before, so the board shows
            // one while the file still holds the other.
            QTest::mouseClick(board->findChild<QLabel*>("Label25"), Qt::LeftButton);
            QCOMPARE(board->filter(), (BoardFilter{"zdf", "1"}));
            // No stay was opened in this test, so the hourly filter matches no room.
            QCOMPARE(board->tilesInUse(), 0);
        }
        // the next run of the program opens kfOpen.ini again, with a new session
        m_ini = std::make_unique<IniFile>(iniPath());
        // The session object lives on in this test, so its filter is cleared by hand. Otherwise
        // the legend filter kept there could pass for a restored one.
        m_session->boardFilter = BoardFilterState{};
        auto board = shownBoard();
        // The type chosen in the menu comes back from the file, although the legend filter was the
        // last one in force.
        QCOMPARE(board->filter(), (BoardFilter{"ctxxkf", "2"}));
        QCOMPARE(board->typeFilterButton->text(), QString("显示【三人间】"));
        QCOMPARE(board->areaFilterButton->text(), QString("显示所有【区域】"));
        QCOMPARE(roomsShown(*board), demoRooms().mid(29));
    }

    void legendLook_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        for (const auto& [name, caption] : QList<QPair<QString, QString>>{{"Label25", "钟点房"},
                                                                          {"Label22", "保密房"},
                                                                          {"Label18", "会员"},
                                                                          {"Label26", "协议单位"},
                                                                          {"Label20", "押金不足"},
                                                                          {"Label24", "超时房"},
                                                                          {"Label31", "显示所有"}})
            QTest::newRow(qPrintable(name)) << name << caption;
    }
    void legendLook()
    {
        QFETCH(QString, label);
        QFETCH(QString, caption);
        auto board = shownBoard();
        auto* l = board->legendPanel->findChild<QLabel*>(label);
        QVERIFY(l);
        QCOMPARE(l->text(), caption);
        QVERIFY(!l->isHidden());
        QCOMPARE(l->cursor().shape(), Qt::PointingHandCursor);
        // This legend label exists but has to stay hidden, unlike the seven listed in the rows.
        QVERIFY(board->legendPanel->findChild<QLabel*>("Label27")->isHidden());

        // The events are sent straight to the label, so the test does not depend on where the real
        // mouse pointer is. Entering must turn the text blue and underlined, and leaving must undo
        // both.
        QEnterEvent enter(QPointF(2, 2), l->mapTo(board.get(), QPointF(2, 2)), l->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(l, &enter);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(l->font().underline());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(l, &leave);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(!l->font().underline());
    }

    // Each filter row expects exactly one room, because the test opens six stays with one mark
    // each. Label31 is tried with and without a selection to show that only the selection decides
    // about the refresh request.
    void legendFilter_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("withSelection");
        QTest::addColumn<BoardFilter>("filter");
        QTest::addColumn<QStringList>("rooms");
        QTest::newRow("钟点房") << "Label25" << true << BoardFilter{"zdf", "1"} << QStringList{"B300"};
        QTest::newRow("保密房") << "Label22" << true << BoardFilter{"bmf", "Y"} << QStringList{"B304"};
        QTest::newRow("会员") << "Label18" << true << BoardFilter{"VIP", "VIP会员"} << QStringList{"B301"};
        QTest::newRow("协议单位") << "Label26" << false << BoardFilter{"XYDW", "协议单位"} << QStringList{"B305"};
        QTest::newRow("押金不足") << "Label20" << true << BoardFilter{"YJ", "0"} << QStringList{"B302"};
        QTest::newRow("超时房") << "Label24" << true << BoardFilter{"CS", "0"} << QStringList{"B303"};
        QTest::newRow("显示所有") << "Label31" << false << BoardFilter{} << demoRooms();
        QTest::newRow("显示所有, selected") << "Label31" << true << BoardFilter{} << demoRooms();
    }
    void legendFilter()
    {
        QFETCH(QString, label);
        QFETCH(bool, withSelection);
        QFETCH(BoardFilter, filter);
        QFETCH(QStringList, rooms);
        // One mark for each stay. K2 has used 80 of a deposit of 50, so it is short of deposit; K3
        // was due at 09:00, before the fixed 12:30, so it is overdue; the others differ in one
        // field.
        QVERIFY(openStay(db(), "K0", "B300", {{"Ktdjxx_zdf", "1"}}));
        QVERIFY(openStay(db(), "K1", "B301", {{"Ktdjxx_bklx", "VIP会员"}}));
        QVERIFY(openStay(db(), "K2", "B302", {{"Ktdjxx_yfk", "50"}, {"Ktdjxx_xfje", "80"}}));
        QVERIFY(openStay(db(), "K3", "B303", {{"Ktdjxx_ylsj", "2024-03-05 09:00:00"}}));
        QVERIFY(openStay(db(), "K4", "B304", {{"Ktdjxx_bmf", "Y"}}));
        QVERIFY(openStay(db(), "K5", "B305", {{"Ktdjxx_bklx", "协议单位"}}));
        auto board = shownBoard();
        // No room is out of service, so nothing is left on the board and the rooms seen later must
        // come from the legend click.
        board->ShowCtType("ctzt", "4");   // start from an empty board
        QCOMPARE(board->tilesInUse(), 0);
        // With an empty board tile 0 is hidden, but it can still be selected, which is enough to
        // have a selection for the click to end.
        if (withSelection) board->selectTile(board->tile(0), true);
        QSignalSpy refreshWanted(board.get(), &RoomBoard::refreshRequested);

        QTest::mouseClick(board->legendPanel->findChild<QLabel*>(label), Qt::LeftButton);

        QCOMPARE(board->filter(), filter);
        QCOMPARE(roomsShown(*board), rooms);
        QVERIFY(!board->selectedTile());
        // The click always clears the selection but asks for a refresh only if there was one.
        QCOMPARE(refreshWanted.count(), withSelection ? 1 : 0);
        // Neither the legend click nor the direct call of ShowCtType writes to the settings file,
        // so the section is never created.
        QVERIFY(!IniFile(iniPath()).sectionExists("memory"));
        // the refresh keeps the legend's filter
        board->refresh();
        QCOMPARE(roomsShown(*board), rooms);
    }

    // A room that is found gets a click and then a double-click. With single-click check-in an
    // available room gets the click alone, while an occupied one still gets both.
    void find_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enterKey");
        QTest::addColumn<int>("singleClickCheckIn");
        QTest::addColumn<bool>("occupiedOnly");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("message");
        QTest::newRow("lower case") << "a101" << false << 0 << false << QStringList{"click A101", "double A101"}
                                    << QString();
        QTest::newRow("blanks around, Enter") << " a101 " << true << 0 << false
                                              << QStringList{"click A101", "double A101"} << QString();
        QTest::newRow("available, single-click check-in") << "A101" << false << 1 << false
                                                          << QStringList{"click A101"} << QString();
        QTest::newRow("occupied, single-click check-in") << "b300" << true << 1 << false
                                                         << QStringList{"click B300", "double B300"} << QString();
        // X201 exists in the database but in an area of point 2002, and the session belongs to
        // point 1001. The message repeats the text as typed, in lower case.
        QTest::newRow("room of another point") << "x201" << false << 0 << false << QStringList{}
                                               << "房间号 [x201] 不存在!";
        QTest::newRow("no such room") << "Z999" << true << 0 << false << QStringList{} << "房间号 [Z999] 不存在!";
        // The finder searches only the rooms the filter leaves on the board, so an existing room
        // can be reported as missing.
        QTest::newRow("filtered off the board") << "a101" << false << 0 << true << QStringList{}
                                                << "房间号 [a101] 不存在!";
    }
    void find()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enterKey);
        QFETCH(int, singleClickCheckIn);
        QFETCH(bool, occupiedOnly);
        QFETCH(QStringList, events);
        QFETCH(QString, message);
        // A101 lies in area 11 like the B rooms, so it belongs to the session's point and appears
        // on the board.
        QVERIFY(insertRow(db(), "ctxxkf", {{"Ctxx_bh", "A101"}, {"Ctxx_mc", "A101"}, {"Ctxx_lx", "1"},
                                           {"Ctxx_qy", "11"}, {"Ctxx_zt", "1"}}));
        // Area 21 is tied to point 2002 by the yydqykf row. The area, the point and the link are
        // all entered so that X201 is a complete room that merely belongs elsewhere.
        QVERIFY(insertRow(db(), "ctqykf", {{"ctqy_bh", "21"}, {"ctqy_mc", "别馆"}}));
        QVERIFY(insertRow(db(), "yydkf", {{"yyd_bh", "2002"}, {"yyd_mc", "营业二点"}}));
        QVERIFY(insertRow(db(), "yydqykf", {{"yydqy_yydbh", "2002"}, {"yydqy_qybh", "21"}}));
        QVERIFY(insertRow(db(), "ctxxkf", {{"Ctxx_bh", "X201"}, {"Ctxx_mc", "X201"}, {"Ctxx_lx", "1"},
                                           {"Ctxx_qy", "21"}, {"Ctxx_zt", "1"}}));
        QVERIFY(openStay(db(), "K0", "B300"));
        m_session->options.cyxtsz_kt_click = singleClickCheckIn;
        auto board = shownBoard();
        // State 0 leaves only B300, the room with the open stay, so A101 is off the board.
        if (occupiedOnly) board->filterByState(0);
        // Both signals write into one list, because two separate spies would not show that the
        // click comes before the double-click.
        QStringList seen;
        connect(board.get(), &RoomBoard::tileClicked, this,
                [&](RoomTile* t) { seen << "click " + RoomBoard::roomOf(t); });
        connect(board.get(), &RoomBoard::tileDoubleClicked, this,
                [&](RoomTile* t) { seen << "double " + RoomBoard::roomOf(t); });

        board->findEdit->setText(typed);
        if (enterKey)
            QTest::keyClick(board->findEdit, Qt::Key_Return);
        else
            QTest::mouseClick(board->findButton, Qt::LeftButton);

        QCOMPARE(seen, events);
        // A hit empties the field for the next search. A miss keeps the text as typed, blanks
        // included, selects it and holds the focus, so the next key replaces it.
        if (message.isEmpty()) {
            QVERIFY(m_messages->shown().isEmpty());
            QCOMPARE(board->findEdit->text(), QString());
        } else {
            QCOMPARE(m_messages->texts(), QStringList{message});
            QCOMPARE(m_messages->shown().first().icon, lume::MsgIcon::Information);
            QCOMPARE(board->findEdit->text(), typed);
            QCOMPARE(board->findEdit->selectedText(), typed);
            QCOMPARE(board->focusWidget(), board->findEdit);
        }
    }

    void findEmptyFocusesTheField()
    {
        auto board = shownBoard();
        QSignalSpy clicks(board.get(), &RoomBoard::tileClicked);
        // Moves the focus away first, so finding it in the field afterwards proves that the button
        // moved it.
        board->tileScroll->setFocus();
        // Blanks alone count as nothing typed: no message, no click, and the text is left as it
        // is.
        board->findEdit->setText("   ");
        board->findButton->click();
        QCOMPARE(board->focusWidget(), board->findEdit);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(m_messages->shown().isEmpty());
        QCOMPARE(board->findEdit->text(), QString("   "));
    }

    // Only the tiles in sight are made. Scrolling makes the next ones, a
    // tile made late shows the last refresh, and the finder makes the tile
    // it finds.
    void tilesMadeAsTheyComeIntoSight()
    {
        // A small window, so that only part of the 58 tiles comes into sight and the last one,
        // Ct57, does not.
        auto board = shownBoard(QSize(500, 300));
        const int made = int(board->findChildren<RoomTile*>().size());
        QVERIFY(made > 0);
        QVERIFY(made < 58);
        QVERIFY(!board->tileScroll->findChild<RoomTile*>("Ct57"));

        // Changes a room whose tile does not exist yet. The check-in follows the state change, so
        // the tile has to say 占用 later and not 清理.
        QVERIFY(setState(db(), "S528", "2"));
        QVERIFY(openStay(db(), "K9", "S528", {{"Ktdjxx_zdf", "1"}}));
        QVERIFY(exec(db(), "update ctxxkf set ctxx_bkxm='李四',ctxx_bkxb='女',Ctxx_xfje=66 where Ctxx_bh='S528'"));
        // The refresh has to take in the new data for S528 without making its tile, as the next
        // check shows.
        board->refresh();
        QVERIFY(!board->tileScroll->findChild<RoomTile*>("Ct57"));

        QScrollBar* bar = board->tileScroll->verticalScrollBar();
        // The tiles must be made during this call, since no events are processed before Ct57 is
        // looked up.
        bar->setValue(bar->maximum());
        auto* last = board->tileScroll->findChild<RoomTile*>("Ct57");
        QVERIFY(last);
        QVERIFY(last->isVisibleTo(board.get()));
        QCOMPARE(RoomBoard::roomOf(last), QString("S528"));
        QCOMPARE(RoomBoard::stateTextOf(last), QString("占用"));
        QCOMPARE(last->BGImageIndex(), 0);
        QCOMPARE(last->StateImageIndex(5), 0);
        QCOMPARE(last->Label1()->text(), QString("李四 [女]"));
        QCOMPARE(last->Label2()->text(), QString("￥66.00"));
        // every tile in sight is there to paint
        const QRect sight(QPoint(0, bar->value()), board->tileScroll->viewport()->size());
        // Works out the same layout as the board, from the width beside the scroll bar. A tile
        // that is only partly in sight also has to exist, hence the test for intersection.
        const QList<TilePlace> places = tileLayout(58, board->tileScroll->viewport()->width());
        for (int i = 0; i < 58; ++i)
            if (sight.intersects(QRect(places[i].left, places[i].top, kTileSize, kTileSize)))
                QVERIFY2(board->tileScroll->findChild<RoomTile*>(QStringLiteral("Ct%1").arg(i)), qPrintable(QString::number(i)));

        // The jump from top to bottom passed over the middle rows, so Ct40 has still not been made
        // and the finder is the one that has to make it.
        bar->setValue(0);
        QVERIFY(!board->tileScroll->findChild<RoomTile*>("Ct40"));
        QSignalSpy clicks(board.get(), &RoomBoard::tileClicked);
        board->findEdit->setText("s511");
        board->findButton->click();
        QCOMPARE(clicks.count(), 1);
        auto* found = clicks.first().first().value<RoomTile*>();
        // S511 is the twelfth S room, so its index is 29 + 11 = 40.
        QCOMPARE(found, board->tileScroll->findChild<RoomTile*>("Ct40"));
        QCOMPARE(RoomBoard::roomOf(found), QString("S511"));
    }

    void refreshFollowsAnotherStation()
    {
        auto board = shownBoard();
        // Both tiles are looked up before the other station writes, so the pointers show later
        // whether the refresh kept them.
        RoomTile* cleaned = tileOfRoom(*board, "B305");
        RoomTile* occupied = tileOfRoom(*board, "B306");
        QVERIFY(cleaned && occupied);
        board->selectTile(cleaned, true);
        QCOMPARE(cleaned->BGImageIndex(), 3);
        const QList<RoomTile*> before = board->visibleTiles();
        QSignalSpy counts(board.get(), &RoomBoard::countsChanged);

        {
            // The handle lives only inside this block, because removeDatabase may be called only
            // when no copy of the connection is left.
            const QSqlDatabase other = m_db->openSecondConnection("otherStation");
            QVERIFY(setState(other, "B305", "2"));
            QVERIFY(openStay(other, "K6", "B306", {{"Ktdjxx_zdf", "1"}}));
            QVERIFY(exec(other, "update ctxxkf set ctxx_bkxm='李四',ctxx_bkxb='女',Ctxx_xfje=66 where Ctxx_bh='B306'"));
        }
        QSqlDatabase::removeDatabase("otherStation");

        ShowHideCounter showHide;
        // Installed after the board is shown and just before the refresh, so the first showing of
        // the tiles is not counted.
        for (RoomTile* t : before) t->installEventFilter(&showHide);
        board->refresh();

        QCOMPARE(board->visibleTiles(), before);   // the same tiles, none created
        // All 58 exist because visibleTiles was asked for above; a larger number would mean the
        // refresh had made new ones.
        QCOMPARE(board->findChildren<RoomTile*>().size(), 58);
        QCOMPARE(showHide.events, 0);
        QCOMPARE(RoomBoard::stateTextOf(cleaned), QString("清理"));
        QCOMPARE(cleaned->BGImageIndex(), 5);         // still selected, now by its new state
        // The remembered plain picture follows the new state, from 2 to 4, so clearing the
        // selection later would not bring back the old one.
        QCOMPARE(board->selectedTileImage(), 4);
        QCOMPARE(RoomBoard::stateTextOf(occupied), QString("占用"));
        QCOMPARE(occupied->BGImageIndex(), 0);
        QCOMPARE(occupied->StateImageIndex(5), 0);
        QCOMPARE(occupied->Label1()->text(), QString("李四 [女]"));
        QCOMPARE(occupied->Label2()->text(), QString("￥66.00"));

        QCOMPARE(counts.count(), 1);
        // Of 58 rooms one is now to clean and one occupied, which leaves 56 available. One in 58
        // is about 1.7 percent, shown rounded as 2%.
        const auto c = counts.first().first().value<BoardCounts>();
        QCOMPARE(c.available, 56);
        QCOMPARE(c.occupied, 1);
        QCOMPARE(c.total, 58);
        QCOMPARE(c.occupancy, QString("2%"));

        // nothing changed: nothing shown, hidden or created
        board->refresh();
        QCOMPARE(showHide.events, 0);
        QCOMPARE(board->findChildren<RoomTile*>().size(), 58);
    }

    void rebuildKeepsSelection_data()
    {
        QTest::addColumn<bool>("bySidePanel");
        QTest::newRow("side panel collapsed") << true;
        QTest::newRow("called directly") << false;
    }
    void rebuildKeepsSelection()
    {
        QFETCH(bool, bySidePanel);
        // Holds the side panel and the board as its children and deletes both at the end of the
        // test.
        QSplitter splitter;
        auto* side = new QWidget(&splitter);
        side->setMinimumWidth(50);
        auto* board = new RoomBoard(*m_session, *m_ini, &splitter);
        splitter.resize(900, 600);
        splitter.setSizes({300, 600});
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        board->FormShowBoard();
        board->refresh();
        // Called after the board is built. From here on, collapsing or reopening the panel has to
        // rebuild the board by itself.
        board->watchSidePanel(side);
        const int narrow = board->tileScroll->width();

        // QPointer turns null when the tile is deleted, which is how the test can tell that a
        // rebuild took place.
        QPointer<RoomTile> old = board->tile(9);
        board->selectTile(old, true);
        const QString room = RoomBoard::roomOf(old);
        QCOMPARE(room, QString("B309"));

        if (bySidePanel) {
            splitter.setSizes({0, 900});
            // Waits in the event loop, because the rebuild and the deletion of the old tiles need
            // not be finished when setSizes returns.
            QTRY_VERIFY(!old);
        } else {
            // moving the splitter without collapsing the panel rebuilds nothing
            splitter.setSizes({60, 840});
            QCoreApplication::processEvents();
            // Deferred deletions are not carried out by processEvents here, so they are sent by
            // hand. Without this the tile would still exist even after an unwanted rebuild, and
            // the check below would prove nothing.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(old);
            QCOMPARE(board->tile(9), old.data());
            board->rebuild();
            // The old tiles are deleted later and not during rebuild, so their deletion has to be
            // forced before the pointer is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!old);
        }
        const int width = board->tileScroll->width();
        QVERIFY(width > narrow);
        // The selection is taken over by a new tile object at the same index, with the same room,
        // the highlighted picture 3 and the plain picture 2 remembered.
        RoomTile* now = board->selectedTile();
        QVERIFY(now);
        QCOMPARE(now->objectName(), QString("Ct9"));
        QCOMPARE(board->tile(9), now);
        QCOMPARE(RoomBoard::roomOf(now), room);
        QCOMPARE(now->BGImageIndex(), 3);
        QCOMPARE(board->selectedTileImage(), 2);
        QCOMPARE(board->visibleTiles().size(), 58);   // makes those not yet in sight
        // Exactly 58, so no tile of the former layout is left among the board's children.
        QCOMPARE(board->findChildren<RoomTile*>().size(), 58);
        // laid out for the width the box shows beside its scroll bar
        const QList<TilePlace> places = tileLayout(58, board->tileScroll->viewport()->width());
        for (int i = 0; i < 58; ++i) QCOMPARE(board->tile(i)->pos(), QPoint(places[i].left, places[i].top));

        if (bySidePanel) {   // opening it again rebuilds for the narrower board
            QPointer<RoomTile> wide = board->tile(0);
            splitter.setSizes({300, 600});
            QTRY_VERIFY(!wide);
            const QList<TilePlace> again = tileLayout(58, board->tileScroll->viewport()->width());
            // The last tile shows best whether the narrower layout was used, as its place depends
            // on the number of columns in all rows before it.
            QCOMPARE(board->tile(57)->pos(), QPoint(again[57].left, again[57].top));
            QCOMPARE(board->selectedTile(), board->tile(9));
        }
    }

    void rebuildDropsSelectionOfVanishedTile()
    {
        auto board = shownBoard();
        // Selects the last room, S528, at index 57. Once it is deleted, the indexes end at 56 and
        // the selection has no tile to return to.
        board->selectTile(board->tile(57), true);
        QVERIFY(exec(db(), "delete from ctxxkf where Ctxx_bh='S528'"));
        board->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(board->roomCount(), 57);
        QVERIFY(!board->selectedTile());
        // An index past the last room gives null instead of a tile.
        QVERIFY(!board->tile(57));
    }

    void tileEvents_data()
    {
        QTest::addColumn<int>("line");   // 0: the tile itself
        QTest::addColumn<QString>("action");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QList<int>>("counts");   // clicks, double-clicks, right presses; -1 any
        QTest::newRow("click on the tile") << 0 << "click" << QPoint(50, 90) << QList<int>{1, 0, 0};
        QTest::newRow("click on the room number") << 5 << "click" << QPoint(3, 3) << QList<int>{1, 0, 0};
        // whether a click comes first depends on how the press pair arrives
        QTest::newRow("double-click") << 3 << "double" << QPoint(3, 3) << QList<int>{-1, 1, 0};
        QTest::newRow("right button on the tile") << 0 << "right" << QPoint(60, 40) << QList<int>{0, 0, 1};
        QTest::newRow("right button on a line") << 1 << "right" << QPoint(4, 5) << QList<int>{0, 0, 1};
    }
    void tileEvents()
    {
        QFETCH(int, line);
        QFETCH(QString, action);
        QFETCH(QPoint, at);
        QFETCH(QList<int>, counts);
        auto board = shownBoard();
        RoomTile* t = board->tile(2);
        // a line's press reaches the tile at the line's place
        QVERIFY(line == 0 || t->label(line));
        // The event always goes to the tile itself, also for a line; the next step moves the point
        // by the line's position within the tile.
        QWidget* w = t;
        if (line != 0) at += t->label(line)->pos();
        QSignalSpy clicked(board.get(), &RoomBoard::tileClicked);
        QSignalSpy doubled(board.get(), &RoomBoard::tileDoubleClicked);
        QSignalSpy right(board.get(), &RoomBoard::tileRightPressed);

        if (action == "click") QTest::mouseClick(w, Qt::LeftButton, {}, at);
        if (action == "double") QTest::mouseDClick(w, Qt::LeftButton, {}, at);
        // Only a press without a release, since the signal has to come when the button goes down.
        if (action == "right") QTest::mousePress(w, Qt::RightButton, {}, at);

        QList<int> seen{int(clicked.count()), int(doubled.count()), int(right.count())};
        // Where the row allows any number, the seen count is replaced by -1 too, so the lists can
        // be compared as a whole.
        for (int i = 0; i < 3; ++i)
            if (counts[i] < 0) seen[i] = -1;
        QCOMPARE(seen, counts);
        // Every signal must carry this tile as its first argument, also when the press fell on one
        // of its lines.
        for (const QSignalSpy* spy : {&clicked, &doubled, &right})
            for (const QList<QVariant>& args : *spy) QCOMPARE(args.value(0).value<RoomTile*>(), t);
        // The right press also passes its place in screen coordinates, which a menu needs in order
        // to open at the pointer.
        if (!right.isEmpty()) QCOMPARE(right.first().value(1).toPoint(), w->mapToGlobal(at));
        // the board leaves the selection and the menu to the room actions
        QVERIFY(!board->selectedTile());
        QVERIFY(board->tileMenu->actions().isEmpty());
        QVERIFY(!board->tileMenu->isVisible());
    }

    // A wheel step is 120, negative when turned towards the user, and moves the box by one single
    // step. Down, down and up thus ends at 1, and turning up at the top stays at 0.
    void scrollBox_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("lines");
        QTest::newRow("one step towards the user") << QList<int>{-120} << 1;
        QTest::newRow("two single steps") << QList<int>{-120, -120} << 2;
        QTest::newRow("a double step") << QList<int>{-240} << 2;
        QTest::newRow("down and up again") << QList<int>{-120, -120, 120} << 1;
        QTest::newRow("up at the top") << QList<int>{120} << 0;
    }
    void scrollBox()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(int, lines);
        auto board = shownBoard(QSize(600, 300));
        QWidget* viewport = board->tileScroll->viewport();
        QScrollBar* bar = board->tileScroll->verticalScrollBar();
        // There must be more way to scroll than any row uses, or the end of the bar could hide a
        // wrong distance.
        QVERIFY(bar->maximum() > 3 * bar->singleStep());

        // Puts the focus elsewhere first, so the mouse move over the background has to bring it to
        // the scroll box.
        board->findEdit->setFocus();
        QWidget* background = board->tileScroll->widget();   // between the tiles
        // A move with no button held: passing the mouse over the box is enough to give it the
        // focus, without a click.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), background->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(background, &move);
        QCOMPARE(board->focusWidget(), board->tileScroll);

        for (int delta : deltas) {
            QWheelEvent wheel(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        // Compared in units of the bar's own single step, so the test does not depend on its size
        // in pixels.
        QCOMPARE(bar->value(), lines * bar->singleStep());
    }

    void tilesStayInsideTheVisibleWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("many rows: beside the scroll bar") << QSize(1100, 500);
        QTest::newRow("a column's width short of the bar") << QSize(575, 640);
        QTest::newRow("all in view: no bar") << QSize(1400, 900);
    }
    void tilesStayInsideTheVisibleWidth()
    {
        QFETCH(QSize, size);
        auto board = shownBoard(size);
        // Lets pending resize and layout events run, so the viewport has its final width before it
        // is measured.
        QCoreApplication::processEvents();
        const QWidget* viewport = board->tileScroll->viewport();
        int right = 0;
        // right() is the last pixel inside a tile, its left plus 99, so the check below asks for
        // strictly less than the width.
        for (const RoomTile* t : board->visibleTiles()) right = qMax(right, t->geometry().right());
        // the last column and the margin after it are in view, and nothing
        // is left to scroll sideways
        QVERIFY2(right + kTileMargin < viewport->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(right).arg(viewport->width())));
        QVERIFY(!board->tileScroll->horizontalScrollBar()->isVisible());
        // and no room for one more column was wasted
        QVERIFY(right + kTileMargin + kTilePitch >= viewport->width());
    }

    void refreshButtonJoinsTheToolRow()
    {
        RoomBoard board(*m_session, *m_ini);
        QWidget host;
        // Starts as a child of another widget, as a button made elsewhere would, so the test can
        // see the board take it over.
        auto* button = new QPushButton("刷新【F5】", &host);
        button->setObjectName("BtnSxct");
        board.setRefreshButton(button);
        QCOMPARE(button->parentWidget(), &board);
        QCOMPARE(board.findChild<QPushButton*>("BtnSxct"), button);
        // isHidden asks about the button alone, so it can be checked although the board was never
        // shown.
        QVERIFY(!button->isHidden());
    }
};

// The test class is defined in this source file, so its moc output is included after it.
LUME_TEST_MAIN(TestRoomBoard)
#include "test_roomboard.moc"

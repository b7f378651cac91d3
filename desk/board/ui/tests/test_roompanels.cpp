// The left bar's panels driven through the room board: what a click, a right
// press and a double-click on a tile show and start, the tile menu, the
// status counts, the board's commands by key, and the reminder panel's grid,
// footer and blinking icon.
#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "desk/board/boarddata.h"
#include "desk/domain/session.h"
#include "desk/board/ui/boardcommands.h"
#include "desk/board/ui/roomboard.h"
#include "desk/domain/commandregistry.h"
#include "desk/board/ui/roomcontroller.h"
#include "desk/board/ui/roompanels.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/ui/roomtile.h"

using namespace lume;
using namespace lume::desk;
using lume::Clock;
using lume::RoomTile;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

using lume::test::exec;
using lume::test::insertRow;
using lume::test::Columns;
using lume::test::Line;
using lume::test::StayOptions;
using lume::test::StayRoom;
using lume::test::addLines;
using lume::test::registerStay;

// init sets the clock to this moment, so the expected texts can be literals. Reminders of 5 March
// count as today's and those of 4 March do not.
const QDateTime kPanelsNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// A check-in of `room` by the guest the panels show.
bool stay(const QSqlDatabase& db, const QString& key, const QString& room)
{
    StayOptions o;
    // The noon departure on 6 March is what a left click shows as "2024-03-06".
    o.rooms = {StayRoom{.room = room, .key = key, .departure = QDateTime(QDate(2024, 3, 6), QTime(12, 0))}};
    o.openedAt = QDateTime(QDate(2024, 3, 2), QTime(20, 5));
    // 30050 fen is the 300.50 that the selection rows expect in the labyj label.
    o.deposit = lume::Money::fromFen(30050);
    // buildFixture inserts staff row Y01 before any stay, and the panel shows that row's name,
    // 李经理, in place of the key.
    o.salesStaff = "Y01";
    o.reminder = "留言";
    o.remark = "开房备注";
    // The tests compare the whole consumption grid, so the stay must hold just the lines that
    // buildFixture adds.
    o.openingLines = false;
    return registerStay(db, o).ok;
}

// Same day as kPanelsNow. Lines L1 to L3 take the hours 8, 9 and 10, which is also the order in
// which the grid is expected to list them.
QDateTime at(int hour) { return QDateTime(QDate(2024, 3, 5), QTime(hour, 0)); }

// B301 occupied with a stay and three lines (one returned), B302 to be
// cleaned, B303 pre-settled with a stay, B304 booked for today's slot, B305
// and the rest available.
bool buildFixture(const QSqlDatabase& db)
{
    // The chain stops at the first step that fails, and an empty result from addLines counts as a
    // failure. The room states are written after the stays, so the states set here are the ones
    // the board reads. L2 gives neither name nor quantity and relies on the Line defaults, which
    // show up as 矿泉水 with quantity 1 at 10.00.
    return insertRow(db, "ygxx", {{"ygxx_bh", "Y01"}, {"ygxx_xm", "李经理"}}) && stay(db, "K1", "B301")
           && !addLines(db, "K1",
                        {Line{.key = "L1", .name = "早餐", .quantity = "2", .at = at(8)},
                         Line{.key = "L2", .at = at(9)}, Line{.key = "L3", .quantity = "-1", .at = at(10)}})
                   .isEmpty()
           && stay(db, "K3", "B303")
           && !addLines(db, "K3", {Line{.key = "L4", .name = "洗衣", .quantity = "2", .at = at(8)}}).isEmpty()
           && exec(db, "update ctxxkf set ctxx_zt='0', ctxx_ktdate='2024-03-02 20:00:00' where ctxx_bh='B301'")
           && exec(db, "update ctxxkf set ctxx_zt='2' where ctxx_bh='B302'")
           && exec(db, "update ctxxkf set ctxx_zt='5' where ctxx_bh='B303'")
           && insertRow(db, "ydjlkf",
                        {{"Ydjl_Bh", "YD1"}, {"Ydjl_ctid", "B304"}, {"Ydjl_ctzt", "1"}, {"Ydjl_Ydrq", "2024-03-05"},
                         {"Ydjl_SdDate", "2024-03-05"}, {"Ydjl_sd", "100"}, {"Ydjl_khmc", "李客"},
                         {"Ydjl_PydBh", "P1"}});
}

// Finds the label by its object name. A missing label gives "<missing>", so a renamed one fails a
// comparison with readable text instead of dereferencing null.
QString panelText(RoomController& c, const char* name)
{
    auto* l = c.selectedRoomPanel->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

// Turns each row into its display texts joined by "|", for example "早餐|10.00|2|20.00". Empty cells
// stay as empty parts, so a value in the wrong column is noticed. No rows give an empty list.
QStringList gridRows(const QAbstractItemModel* m)
{
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// Exposes the delegate's style option.
class LookProbe : public SelectedRowDelegate {
public:
    using SelectedRowDelegate::SelectedRowDelegate;
    // initStyleOption is protected in Qt's delegates, hence the subclass.
    QStyleOptionViewItem optionFor(const QModelIndex& index, bool selected) const
    {
        QStyleOptionViewItem o;
        // The state must be set before initStyleOption runs, because the delegate can only tell a
        // selected row from the option it is handed.
        if (selected) o.state |= QStyle::State_Selected;
        initStyleOption(&o, index);
        return o;
    }
};

} // namespace

// Qt Test calls init and cleanup around every test function and every data row, so each row has
// its own database, session, board and controller. The tests act on tiles, menus and command keys.
// The windows that would open are replaced by handlers that append a short text to m_calls, and
// message boxes are caught by m_msg, so most checks compare lists of strings.
class TestRoomPanels : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<FakeMessages> m_msg;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<lume::IniFile> m_ini;
    // The board and the left bar are children of this window and are deleted with it. The raw
    // pointers below are therefore valid only between init and cleanup, and init assigns them
    // anew.
    std::unique_ptr<QWidget> m_window;
    RoomBoard* m_board = nullptr;
    QWidget* m_leftBar = nullptr;
    std::unique_ptr<CommandRegistry> m_commands;
    RoomController* m_rc = nullptr;
    // Windows opened so far, in order. Handlers append to it and init empties it, so an empty list
    // means that no recorded window was asked for.
    QStringList m_calls;

    QSqlDatabase db() const { return m_db->db(); }

    // Searches only the tiles the board shows at the moment and returns nullptr for a room that is
    // not among them. Most callers dereference the result directly, so they must name rooms
    // present in the fixture.
    RoomTile* tileOf(const QString& room) const
    {
        for (RoomTile* t : m_board->visibleTiles())
            if (RoomBoard::roomOf(t) == room) return t;
        return nullptr;
    }

    // The check-in window and the booked guest's.
    void offerCheckIn(std::function<void(const CheckInRequest&)> open)
    {
        m_commands->provideWindow<CheckInRequest>(std::move(open));
        // Returning true lets the flow go on: a double-click on reserved B304 is expected to log
        // "booked:李客" and then "checkIn:new:B304".
        m_commands->provideWindow<BookedGuestRequest>([this](const BookedGuestRequest& b) {
            m_calls << "booked:" + b.guestName;
            return true;
        });
    }

    // Provides a handler for each window the tests can reach. A command whose window is not
    // provided behaves differently (its menu item is disabled, for instance), so tests that need
    // that case call offerCheckIn alone or neither.
    void offerAllWindows()
    {
        offerCheckIn([this](const CheckInRequest& c) { m_calls << QStringLiteral("checkIn:%1:%2").arg(c.mode == CheckInMode::New ? "new" : "modify", c.room); });
        m_commands->provideWindow<OrderRequest>([this](const OrderRequest& o) {
            m_calls << "order:" + o.room;
            return false;
        });
        // The handler settles nothing and returns an empty list. In the BtnJz row the completion
        // that follows carries no stays either and is logged as a bare "autoClear:".
        m_commands->provideWindow<SettlementRequest>([this](const SettlementRequest& s) {
            m_calls << "settle:" + s.room;
            return QStringList{};
        });
        // Answers false and logs nothing, so this check leaves no trace in the expected call
        // lists.
        m_commands->provideWindow<ExtraChargesCheck>([](const ExtraChargesCheck&) { return false; });
        // The stay keys are joined with "|": one stay K1 gives "autoClear:K1", no stays give
        // "autoClear:".
        m_commands->provideWindow<CheckoutCompletion>(
            [this](const CheckoutCompletion& c) { m_calls << "autoClear:" + c.stays.join(u'|'); });
        m_commands->provideWindow<RemindersRequest>(
            [this](const RemindersRequest& r) { m_calls << "reminders:" + r.begin.toString(Qt::ISODate); });
    }

    // Sends the release as well, so that no button is left pressed for the next event. The point
    // is in the tile's own coordinates and has to lie inside it.
    void rightPress(RoomTile* tile)
    {
        QTest::mousePress(tile, Qt::RightButton, {}, QPoint(50, 50));
        QTest::mouseRelease(tile, Qt::RightButton, {}, QPoint(50, 50));
    }

private slots:
    // The order matters: the database is filled before the session and the board read it, the
    // clock is set before the board is built, and the left bar has its layout before the
    // controller puts panels into it. A failed check here keeps Qt Test from running the test
    // function on a half-built board.
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(buildFixture(db()));
        m_msg = std::make_unique<FakeMessages>();
        m_session = lume::test::deskSession(db());
        Clock::set(kPanelsNow);
        m_dir = std::make_unique<QTemporaryDir>();
        // The settings file lives in a temporary directory that cleanup removes, so nothing the
        // board stores there carries over to another test.
        m_ini = std::make_unique<lume::IniFile>(m_dir->filePath("kfOpen.ini"));
        m_calls.clear();

        m_window = std::make_unique<QWidget>();
        m_window->resize(1100, 800);
        auto* row = new QHBoxLayout(m_window.get());
        m_leftBar = new QWidget(m_window.get());
        m_leftBar->setObjectName("leftBar");
        new QVBoxLayout(m_leftBar);
        m_board = new RoomBoard(*m_session, *m_ini, m_window.get());
        row->addWidget(m_leftBar);
        row->addWidget(m_board, 1);
        m_commands = std::make_unique<CommandRegistry>();
        m_commands->setAccount(&m_session->account);
        m_rc = new RoomController(*m_session, m_board, m_leftBar, *m_commands, m_window.get());
        registerBoardCommands(*m_commands, m_rc->actions());
        m_rc->buildTileMenu();
        m_window->show();
        m_board->FormShowBoard();
        m_board->refresh();
        // Proves that the refresh really produced tiles, as the tests use tileOf without checking
        // for null.
        QVERIFY(tileOf("B301"));
    }

    // Takes things down from user to used. The window goes first because its board was built on
    // the session and the settings file. The registry goes before the session, as it holds a
    // pointer to the session's account. The database goes last. The clock is global and must be
    // put back for code that runs afterwards.
    void cleanup()
    {
        m_window.reset();
        m_commands.reset();
        m_ini.reset();
        m_dir.reset();
        m_msg.reset();
        m_session.reset();
        m_db.reset();
        Clock::reset();
    }

    void panelsInTheLeftBar()
    {
        auto* box = qobject_cast<QVBoxLayout*>(m_leftBar->layout());
        QVERIFY(box);
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemAt(0)->widget(), m_rc->selectedRoomPanel);
        QCOMPARE(box->itemAt(1)->widget(), m_rc->consumptionPanel);
        QCOMPARE(box->itemAt(2)->widget(), m_rc->reminderPanel);
        // The consumption panel in the middle carries stretch factor 1, so it takes spare height
        // in the left bar.
        QCOMPARE(box->stretch(1), 1);
        QCOMPARE(m_leftBar->findChild<QGroupBox*>("RzGroup3")->title(), QStringLiteral("所选房间消费明细"));
        QCOMPARE(m_leftBar->findChild<QGroupBox*>("RzGroup2")->title(), QStringLiteral("客人留言提醒"));
        auto* grid = m_leftBar->findChild<QTableView*>("cxGridDBTableView3");
        // Nothing has been selected yet, so the grid must start without rows.
        QCOMPARE(gridRows(grid->model()).size(), 0);
        // Joins the headings of columns 0 and 3 to check both at once: 项目名称 followed by 金额. These
        // are the first and last parts of a gridRows text.
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString() + grid->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("项目名称金额"));
    }

    void selection_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QStringList>("fields");   // the panel's fields in order
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("picture");
        // Amount is price times quantity: 10.00 × 2 = 20.00, and the returned line gives 10.00 ×
        // -1 = -10.00.
        const QStringList all{"早餐|10.00|2|20.00", "矿泉水|10.00|1|10.00", "矿泉水|10.00|-1|-10.00"};
        QTest::newRow("left click on an occupied room")
            << "B301" << false
            << QStringList{"B301", "占用", "标准间", "一楼", "普通散客", "电话", "300.50", "李经理", "03-02 20:05",
                           "2024-03-06", "留言", "开房备注"}
            << all << 1;
        // Differs from the left click in two places: the tenth field shows the length of the stay,
        // 2 to 5 March as "3天", instead of the departure date, and the grid leaves out the
        // returned line, hence mid(0, 2).
        QTest::newRow("right press on an occupied room")
            << "B301" << true
            << QStringList{"B301", "占用", "标准间", "一楼", "普通散客", "电话", "300.50", "李经理", "03-02 20:05", "3天",
                           "留言", "开房备注"}
            << all.mid(0, 2) << 1;
        QTest::newRow("a room to be cleaned")
            << "B302" << false << QStringList{"B302", "清理", "标准间", "一楼", "", "", "", "", "", "", "", ""}
            << QStringList{} << 5;
        // Stay K3 exists and its line is in the grid, 10.00 × 2 = 20.00, yet the guest fields stay
        // empty. After a click the tile has picture 1 and the text 占用, the same as an occupied
        // room.
        QTest::newRow("a pre-settled room shows the click's picture")
            << "B303" << false << QStringList{"B303", "占用", "标准间", "一楼", "", "", "", "", "", "", "", ""}
            << QStringList{"洗衣|10.00|2|20.00"} << 1;
        QTest::newRow("a reserved room")
            << "B304" << true << QStringList{"B304", "预订", "标准间", "一楼", "", "", "", "", "", "", "", ""}
            << QStringList{} << 7;
        QTest::newRow("a room of the second floor")
            << "S501" << false << QStringList{"S501", "可供", "三人间", "二楼", "", "", "", "", "", "", "", ""}
            << QStringList{} << 3;
    }
    // Starts from a filled panel rather than an empty one, so a selection that forgets to clear a
    // field shows B301's value and fails.
    void selection()
    {
        QFETCH(QString, room);
        QFETCH(bool, right);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, lines);
        QFETCH(int, picture);
        // an earlier selection whose fields must all be replaced
        m_board->tileRightPressed(tileOf("B301"), QPoint());
        // A text that no state produces, so finding it later would mean that the state field was
        // not rewritten.
        m_rc->selectedRoomPanel->findChild<QLabel*>("LblCtzt")->setText("旧");
        // The earlier right press opened the menu. Left open, it would spoil the check that the
        // menu is visible only after a right press.
        m_board->PopupMenuCt->hide();

        RoomTile* t = tileOf(room);
        QVERIFY(t);
        if (right)
            rightPress(t);
        else
            t->Click();
        QStringList got;
        // The names must stay in the order of the "fields" column, since the two lists are
        // compared position by position.
        for (const char* n : {"Lblctmc", "LblCtzt", "LblCtlx", "LblCtqy", "lablx", "lably", "labyj", "LblFws",
                              "LblJdsj", "LblYysj", "lbkly", "LblKtbz"})
            got << panelText(*m_rc, n);
        QCOMPARE(got, fields);
        auto* grid = m_leftBar->findChild<QTableView*>("cxGridDBTableView3");
        QCOMPARE(gridRows(grid->model()), lines);
        QCOMPARE(m_board->SelectedTile(), t);
        QCOMPARE(t->BGImageIndex(), picture);
        QCOMPARE(m_board->EtFindCt->text(), room);
        // The room number is put into the find box fully selected, so the next typing replaces it.
        QCOMPARE(m_board->EtFindCt->selectedText(), room);
        QCOMPARE(m_board->PopupMenuCt->isVisible(), right);
        m_board->PopupMenuCt->hide();
        QVERIFY(m_msg->texts().isEmpty());
    }

    // B302 is clicked first to leave a known text, 清理. The right press on B303 must then change
    // the room name but not that text.
    void stateFieldKeptByAnUnknownPicture()
    {
        tileOf("B302")->Click();
        QCOMPARE(panelText(*m_rc, "LblCtzt"), QStringLiteral("清理"));
        // a right press leaves the pre-settled tile its picture 10, which names no state
        rightPress(tileOf("B303"));
        m_board->PopupMenuCt->hide();
        QCOMPARE(tileOf("B303")->BGImageIndex(), 10);
        QCOMPARE(panelText(*m_rc, "Lblctmc"), QStringLiteral("B303"));
        QCOMPARE(panelText(*m_rc, "LblCtzt"), QStringLiteral("清理"));
    }

    void panelErrorReachesABox()
    {
        // Without this table one of the reads made by a click fails.
        QVERIFY(exec(db(), "drop table ctqykf"));
        tileOf("B305")->Click();
        // A click fills several fields and a grid, but a failed read must lead to exactly one box.
        QCOMPARE(m_msg->shown().size(), 1);
        QCOMPARE(m_msg->shown().first().icon, lume::MsgIcon::Error);
        // the box says what failed, never the driver's text
        QCOMPARE(m_msg->last(), lume::kReadFailed);
        QVERIFY(!m_msg->last().contains("ctqykf"));
    }

    void clickAndDoubleClick_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("ktClick");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("option 1: a click on an available room checks in")
            << "B305" << 1 << false << QStringList{"checkIn:new:B305"};
        QTest::newRow("option 1: the double-click adds nothing")
            << "B305" << 1 << true << QStringList{"checkIn:new:B305"};
        QTest::newRow("option 0: a click only selects") << "B305" << 0 << false << QStringList{};
        QTest::newRow("option 0: the double-click checks in")
            << "B305" << 0 << true << QStringList{"checkIn:new:B305"};
        QTest::newRow("option 0: double-click on a reserved room")
            << "B304" << 0 << true << QStringList{"booked:李客", "checkIn:new:B304"};
        // The row sends the double-click too, so it shows that with option 1 neither gesture opens
        // a window for a reserved room.
        QTest::newRow("option 1: a click on a reserved room only selects") << "B304" << 1 << true << QStringList{};
        QTest::newRow("double-click on an occupied room orders") << "B301" << 1 << true << QStringList{"order:B301"};
        QTest::newRow("double-click on a room to be cleaned") << "B302" << 0 << true << QStringList{};
    }
    void clickAndDoubleClick()
    {
        QFETCH(QString, room);
        QFETCH(int, ktClick);
        QFETCH(bool, doubleClick);
        QFETCH(QStringList, calls);
        // Set after init has built the board, so the option has to be read at the moment of the
        // click and not cached.
        m_session->options.cyxtsz_kt_click = ktClick;
        offerAllWindows();
        RoomTile* t = tileOf(room);
        // A real double-click is preceded by a click, and the controller needs the selection that
        // click makes. For B305 with option 1 the click logs the check-in and the double-click
        // adds none; with option 0 it is the other way round.
        t->Click();
        if (doubleClick) t->DblClick();
        QCOMPARE(m_calls, calls);
        QVERIFY(m_msg->texts().isEmpty());
    }

    // With option 0 a double-click on available B305 would normally check in. Here the controller
    // is called directly with no tile selected, so the empty log is due to the missing selection
    // alone.
    void doubleClickWithoutSelection()
    {
        offerAllWindows();
        m_session->options.cyxtsz_kt_click = 0;
        m_rc->doubleClickTile(tileOf("B305"));
        QVERIFY(m_calls.isEmpty());
    }

    void tileMenu_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("enabled");
        // only the check-in windows are there: the items that reach them are enabled
        QTest::newRow("available") << "B305"
                                   << QStringList{"宾客开房", "门锁发卡", "取消开房", "房务中心", "房间保洁", "打印清单"}
                                   << QStringList{"宾客开房"};
        QTest::newRow("occupied") << "B301"
                                  << QStringList{"宾客结账", "消费入账", "修改开房", "收退押金", "门锁发卡", "调换房间",
                                                 "取消开房", "房务中心", "房间保洁", "合并账单", "拆分账单", "打印清单"}
                                  << QStringList{"修改开房"};
        QTest::newRow("reserved") << "B304"
                                  << QStringList{"宾客开房", "宾客结账", "门锁发卡", "取消开房", "房务中心", "房间保洁",
                                                 "变为可供", "打印清单"}
                                  << QStringList{"宾客开房"};
    }
    void tileMenu()
    {
        QFETCH(QString, room);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, enabled);
        offerCheckIn([this](const CheckInRequest& c) { m_calls << "checkIn:" + c.caption; });
        rightPress(tileOf(room));
        QMenu* menu = m_board->PopupMenuCt;
        QVERIFY(menu->isVisible());
        QStringList gotShown, gotEnabled;
        for (QAction* a : menu->actions()) {
            // Items that do not apply to a room's state are hidden and not removed, so they have
            // to be skipped here along with the separators.
            if (a->isSeparator() || !a->isVisible()) continue;
            gotShown << a->text();
            if (a->isEnabled()) gotEnabled << a->text();
        }
        // Closed before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the popup open.
        menu->hide();
        QCOMPARE(gotShown, shown);
        QCOMPARE(gotEnabled, enabled);
    }

    void tileMenuItemRuns()
    {
        offerCheckIn([this](const CheckInRequest& c) {
            m_calls << QStringLiteral("%1:%2:%3:%4").arg(c.mode == CheckInMode::New ? "new" : "modify", c.caption, c.room, c.shownName);
        });
        // The right press both selects the room and opens the menu, so the item acts on B301.
        rightPress(tileOf("B301"));
        QAction* modify = m_board->PopupMenuCt->findChild<QAction*>("Nktupd");
        QVERIFY(modify);
        // QAction::trigger does nothing on a disabled action, so the check-in window has to be
        // offered first.
        modify->trigger();
        m_board->PopupMenuCt->hide();
        QCOMPARE(m_calls, QStringList{"modify:修改开房操作:B301:B301"});
    }

    void preSettledCheckoutWritesTheTile()
    {
        // every line of B301 settled: checkout marks the room and its tile pre-settled
        QVERIFY(exec(db(), "update xfxxkf set xfxx_yijie='Y' where xfxx_ktlsh='K1'"));
        // All windows are offered so that the empty log at the end means something: checkout had a
        // settlement window available and did not open it.
        offerAllWindows();
        tileOf("B301")->Click();
        QVERIFY(m_commands->run("BtnJz"));
        // The tile must change without a refresh of the board. The stored state is checked
        // separately below.
        QCOMPARE(RoomBoard::stateTextOf(tileOf("B301")), QStringLiteral("预结"));
        QSqlQuery q = lume::newQuery(db());
        QVERIFY(lume::OpenSQL(q, "select ctxx_zt from ctxxkf where ctxx_bh='B301'") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("5"));
        QVERIFY(m_calls.isEmpty());
    }

    // The four actions of the numeric pad, run by their command keys.
    void padCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        // The check-in window is offered, so it is the occupied state that refuses the command,
        // with a message and no call.
        QTest::newRow("BtnKt on an occupied room") << "BtnKt" << QStringList{} << "此房间不可供";
        QTest::newRow("BtnDc") << "BtnDc" << QStringList{"order:B301"} << "";
        QTest::newRow("BtnJz") << "BtnJz" << QStringList{"settle:B301", "autoClear:"} << "";
        QTest::newRow("BtnClear") << "BtnClear" << QStringList{"autoClear:K1"} << "";
    }
    void padCommands()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        offerAllWindows();
        tileOf("B301")->Click();
        // run must return true in the refused row as well: the command was found and carried out,
        // even though its result is a message.
        QVERIFY(m_commands->run(button));
        QCOMPARE(m_calls, calls);
        // An empty expected message means no box at all, not a box with empty text.
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void statusCounts()
    {
        // The expected values are counted from the database and not written as literals, so rooms
        // may be added to the test data without changing this test.
        const BoardCounts expected = countRoomStates(db(), "1001");
        QVERIFY(expected.ok);
        QCOMPARE(panelText(*m_rc, "LblCtkg"), QString::number(expected.available));
        QCOMPARE(panelText(*m_rc, "LblSzl"), expected.occupancy);
        // Both rooms are available beforehand, so making them occupied must lower the shown count
        // by exactly 2 after the refresh.
        QVERIFY(exec(db(), "update ctxxkf set ctxx_zt='0' where ctxx_bh in ('B310','B311')"));
        m_board->refresh();
        QCOMPARE(panelText(*m_rc, "LblCtkg"), QString::number(expected.available - 2));
    }

    void selectedRowLook()
    {
        LookProbe probe;
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), "x");
        const QStyleOptionViewItem sel = probe.optionFor(model.index(0, 0), true);
        QVERIFY(sel.font.bold());
        QCOMPARE(sel.palette.color(QPalette::HighlightedText), QColor(Qt::white));
        QCOMPARE(sel.palette.color(QPalette::Highlight), QColor(0x23, 0xA5, 0xBB));
        // The unselected cell guards against a delegate that makes every row bold.
        QCOMPARE(probe.optionFor(model.index(0, 0), false).font.bold(), false);
        QCOMPARE(qobject_cast<QTableView*>(m_rc->reminderPanel->reminderGrid)->selectionBehavior(),
                 QAbstractItemView::SelectRows);
    }

    // ---- Reminders ---------------------------------------------------------------------

    void reminderBlink()
    {
        ReminderPanel* p = m_rc->reminderPanel;
        QTimer timetx;
        // A minute is far longer than the test runs, so the timer never fires by itself. The test
        // calls timetxTimer directly and uses the timer only to see whether blinking is on.
        timetx.setInterval(60000);
        p->setBlinkTimer(&timetx);
        QVERIFY(p->blinkIcon->isHidden());
        auto add = [this](const QString& key, const QString& when) {
            // A QVERIFY in a lambda returns from the lambda only. The test is still marked as
            // failed, but the steps after the call go on.
            QVERIFY(insertRow(db(), "khtx", {{"khtx_bh", key}, {"khtx_txdatetime", when}, {"khtx_txdx", "客" + key},
                                             {"khtx_txnr", "内容" + key}}));
        };
        // T1 and T2 fall on the clock's day and T0 on the day before, so two rows are expected,
        // latest first. T2 at 18:00 is still to come at 12:30 and is listed all the same.
        add("T1", "2024-03-05 08:00:00");
        add("T2", "2024-03-05 18:00:00");
        add("T0", "2024-03-04 18:00:00");

        p->queryzdtx();   // the first show loads the grid and counts nothing
        QCOMPARE(gridRows(p->model), (QStringList{"客T2|内容T2", "客T1|内容T1"}));
        QCOMPARE(p->countLabel->text(), QStringLiteral("记录数:2"));
        // The count must still be 0 although two rows are shown, or the next tick would see no
        // change and would not blink.
        QCOMPARE(p->ReminderCount(), 0);

        p->Timer1Timer();   // 0 → 2: blink
        QVERIFY(timetx.isActive());
        QCOMPARE(p->ReminderCount(), 2);
        p->timetxTimer();
        QVERIFY(!p->blinkIcon->isHidden());
        p->timetxTimer();
        QVERIFY(p->blinkIcon->isHidden());
        // The third tick leaves the icon visible on purpose, so that the next check proves that it
        // gets hidden and not that it already was.
        p->timetxTimer();
        QVERIFY(!p->blinkIcon->isHidden());

        p->Timer1Timer();   // the same count: hidden and stopped
        QVERIFY(!timetx.isActive());
        QVERIFY(p->blinkIcon->isHidden());

        add("T3", "2024-03-05 12:00:00");
        p->Timer1Timer();   // a new reminder
        QVERIFY(timetx.isActive());
        QCOMPARE(p->countLabel->text(), QStringLiteral("记录数:3"));
        // T3 at 12:00 sorts between 18:00 and 08:00 and so lands at index 1. QStringList::value
        // gives an empty string if the row is missing, where operator[] would be out of range.
        QCOMPARE(gridRows(p->model).value(1), QStringLiteral("客T3|内容T3"));
        p->timetxTimer();
        QVERIFY(!p->blinkIcon->isHidden());
        p->blinkIcon->click();   // a click stops it
        QVERIFY(!timetx.isActive());
        QVERIFY(p->blinkIcon->isHidden());

        QVERIFY(exec(db(), "delete from khtx where khtx_bh='T1'"));
        p->Timer1Timer();   // fewer reminders is a change as well
        QVERIFY(timetx.isActive());
        QCOMPARE(p->ReminderCount(), 2);
    }

    void reminderTimersWired()
    {
        QVERIFY(insertRow(db(), "khtx", {{"khtx_bh", "T1"}, {"khtx_txdatetime", "2024-03-05 08:00:00"}, {"khtx_txdx", "客"}}));
        QTimer timer1, timetx;
        // Single shot, because a second tick with an unchanged count would stop the blinking under
        // test.
        timer1.setSingleShot(true);
        timer1.setInterval(10);
        timetx.setInterval(10);
        m_rc->connectReminderTimers(&timer1, &timetx);
        QList<bool> looks;
        // Qt calls slots in the order they were connected. This lambda is connected after the
        // controller's, so it records the icon as it is after the toggle.
        connect(&timetx, &QTimer::timeout, this, [&] { looks << !m_rc->reminderPanel->blinkIcon->isHidden(); });
        timer1.start();
        // Runs the event loop until three blinks are recorded: timer1 fires once, the count goes
        // from 0 to 1, and that starts timetx.
        QTRY_VERIFY(looks.size() >= 3);
        timetx.stop();
        QCOMPARE(m_rc->reminderPanel->countLabel->text(), QStringLiteral("记录数:1"));
        // Only the alternation is checked, starting from the second look, so the test does not
        // depend on whether the first one is shown or hidden.
        for (int i = 1; i < looks.size(); ++i) QVERIFY(looks[i] != looks[i - 1]);
    }

    void reminderGrid_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("hooked");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        QTest::newRow("granted") << "2" << true << QStringList{"reminders:2024-03-05"} << "";
        QTest::newRow("refused") << "1" << true << QStringList{} << "操作权限受限！";
        QTest::newRow("granted, window missing") << "2" << false << QStringList{} << "";
    }
    void reminderGrid()
    {
        QFETCH(QString, rights);
        QFETCH(bool, hooked);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        // Changed after the controller was built, so the right has to be looked up when the
        // double-click arrives. "2" grants it and "1" refuses it.
        m_session->account.rightFlags.insert("kf_fzgj", rights);
        if (hooked) offerAllWindows();
        QTableView* grid = m_rc->reminderPanel->reminderGrid;
        // Item views receive mouse events through their viewport, so the event has to go there.
        // The fixture adds no reminders, so the double-click must work without a row under it.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(m_calls, calls);
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList() : QStringList{message});

        // the menu item skips the rights test and is disabled without its window
        m_calls.clear();
        QMenu* menu = m_rc->reminderPanel->reminderMenu;
        // The menu is opened before the item is examined, so the check sees it in the state a user
        // would.
        menu->popup(QPoint(10, 10));
        QCOMPARE(m_rc->reminderPanel->manageAction->isEnabled(), hooked);
        QCOMPARE(m_rc->reminderPanel->manageAction->text(), QStringLiteral("进入提醒管理"));
        menu->hide();
        if (hooked) {
            m_rc->reminderPanel->manageAction->trigger();
            QCOMPARE(m_calls, QStringList{"reminders:2024-03-05"});
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// at the end, after the class definition.
LUME_TEST_MAIN(TestRoomPanels)
#include "test_roompanels.moc"

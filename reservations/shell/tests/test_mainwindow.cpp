// The main window: a booking made from the board through the reservation
// window's controls and shown on the room's tile, a deposit the reservation
// window refuses, the tile menu's cancel, the list marks that choose the
// rooms of a new booking, the filters kept in DtOpen.ini, the tile places,
// and the rights that guard the tool bar.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/ui/roomtile.h"
#include "reservations/board/boarddata.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "reservations/bookings/ui/bookinglistwindow.h"
#include "reservations/bookings/ui/bookingwindow.h"
#include "reservations/overview/ui/overviewwindow.h"
#include "reservations/shell/mainwindow.h"
#include "testsupport/fakemessages.h"
#include "testsupport/localgateway.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace bookingfixture;
using lume::test::FakeMessages;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// Drives a real MainWindow over a test database and compares what its tiles, list and child
// windows show with the rows in ydjlkf. The cases that open a window declare the database first,
// then the run values, then the window: destruction runs backwards, so the window goes before the
// run values it keeps a reference to. The clock stands at kNow and the home directory is new for
// each case. This helper finds a tile by its room label, and since asking for a tile makes it, a
// search makes every tile up to the match.
int tileOf(const MainWindow& w, const QString& room)
{
    for (int i = 0; i < w.tileCount(); ++i)
        if (w.tile(i)->Label5()->text() == room) return i;
    return -1;
}

} // namespace

// Each private slot is a case of its own. Qt Test calls init and cleanup around each one, and
// around each row of a data-driven one, so no case sees another's files or clock.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The clock and LUME_HOME must be set before a window is built, because its constructor takes
    // the board date and the kept filters from them. A new directory means DtOpen.ini starts out
    // absent, so a filter chosen in one case cannot narrow the board of the next.
    void init()
    {
        Clock::set(kNow);
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("LUME_HOME", m_home->path().toUtf8());
    }
    // Qt Test runs this after a failed case too, so the variable and the fixed clock never outlive
    // the case that set them.
    void cleanup()
    {
        qunsetenv("LUME_HOME");
        m_home.reset();
        Clock::reset();
    }

    // Follows one reservation through its life on the board: made from a selected tile, shown
    // there and in the reminders, then cancelled, with another day's booking of the same room as
    // the control.
    void bookFromTheBoard()
    {
        TestDatabase t;
        FakeMessages messages;
        RunValues run = runOn(t.db());
        MainWindow w(run);
        w.show();
        QCOMPARE(w.boardDate(), QDate(2024, 3, 5));
        const int b301 = tileOf(w, "B301");
        QVERIFY(b301 >= 0);
        w.selectTile(b301);
        // Picture 3 is an available room that is selected. The same tile turns to 7 once it is
        // booked and still selected.
        QCOMPARE(w.tile(b301)->BGImageIndex(), 3);
        w.newBooking();
        BookingWindow* booking = w.bookingWindow();
        QVERIFY(booking);
        // the board's date, and an hour from now since the slot's begin has passed
        QCOMPARE(booking->findChild<QDateEdit*>("DateYdrq")->date(), QDate(2024, 3, 5));
        QCOMPARE(booking->findChild<QLineEdit*>("EdtYdsj")->text(), QStringLiteral("11:00"));
        QCOMPARE(booking->draft().rooms, QList<BookingRoom>({BookingRoom{"B301", "B301", "1"}}));
        booking->findChild<QLineEdit*>("EdtLxdh")->setText("13900000001");
        booking->findChild<QLineEdit*>("EdtKhxm")->setText("李四");
        // The key goes through the window's own handling instead of a direct call to save(), so
        // the F9 binding is tested as well.
        QTest::keyClick(booking, Qt::Key_F9);
        QVERIFY2(messages.saw("保存成功！"), qPrintable(messages.texts().join('|')));
        // The window is held by a QPointer, which clears only when the object is destroyed. That
        // needs the event loop, so the check is retried while events run. The local pointer
        // booking dangles from here on and must not be used again.
        QTRY_VERIFY(!w.bookingWindow());
        QCOMPARE(scalar(t.db(), "select ydjl_ctid||' '||ydjl_khmc||' '||ydjl_ydsj||' '||ydjl_czy from ydjlkf"),
                 QStringLiteral("B301 李四 11:00 801"));
        // the board shows it on the tile, selected
        QCOMPARE(w.tile(b301)->Label1()->text(), QStringLiteral("李四"));
        QCOMPARE(w.tile(b301)->Label2()->text(), QStringLiteral("13900000001"));
        QCOMPARE(w.tile(b301)->Label4()->text(), QStringLiteral("预订"));
        QCOMPARE(w.tile(b301)->BGImageIndex(), 7);
        // and in the reminders while it arrives within the hour
        QCOMPARE(w.reminders().rowCount(), 1);
        // Two minutes earlier the 11:00 arrival is 62 minutes away instead of 60, just past the
        // hour, so the refresh drops it from the reminders.
        Clock::set(kNow.addSecs(-120));
        w.refresh();
        QCOMPARE(w.reminders().rowCount(), 0);
        Clock::set(kNow);

        // the tile menu's cancel ends that reservation only
        QVERIFY(saveBooking(run, draft({"B301"}, QDate(2024, 3, 6), "12:00", "13900000002")).ok());
        // The answer is queued before the call because cancelBooking asks its question and goes on
        // within the same call.
        messages.queueAnswers({MsgYes});
        w.cancelBooking();
        QVERIFY(messages.saw("确定要取消此房间的预订吗？"));
        // Joined in date order, the states show both bookings at once: 4 is the cancelled one of
        // the 5th, 1 the one of the 6th, still in force.
        QCOMPARE(scalar(t.db(), "select string_agg(ydjl_ydrq||':'||ydjl_ctzt, ',' order by ydjl_ydrq) from ydjlkf"),
                 QStringLiteral("2024-03-05:4,2024-03-06:1"));
        QCOMPARE(w.tile(b301)->Label4()->text(), QStringLiteral("可供"));
        QCOMPARE(w.tile(b301)->Label1()->text(), QString());
        // the next day's board still shows the other one
        w.setBoardDate(QDate(2024, 3, 6));
        QCOMPARE(w.tile(b301)->Label2()->text(), QStringLiteral("13900000002"));
    }

    // A deposit the window cannot keep (places beyond fen, more digits than
    // any bill holds) is refused with a message naming the deposit, the focus
    // on it. Nothing is written.
    void depositRefusedAtTheWindow_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Three places after the point are one more than fen can hold, so the amount is refused
        // and not rounded.
        QTest::newRow("places beyond fen") << "300.005" << "预订押金有误！" << "EdtYdyj";
        // Eleven digits before the point exceed the ten of the limit 9999999999.99, which is why
        // this row gets the other message.
        QTest::newRow("eleven digits") << "12345678901" << "预订押金不能大于9999999999.99！" << "EdtYdyj";
    }
    void depositRefusedAtTheWindow()
    {
        QFETCH(QString, deposit);
        TestDatabase t;
        FakeMessages messages;
        RunValues run = runOn(t.db());
        MainWindow w(run);
        w.selectTile(tileOf(w, "B301"));
        w.newBooking();
        BookingWindow* booking = w.bookingWindow();
        QVERIFY(booking);
        booking->findChild<QLineEdit*>("EdtLxdh")->setText("13900000001");
        booking->findChild<QLineEdit*>("EdtKhxm")->setText("李四");
        // The focus is first put on another field, so finding it on EdtYdyj afterwards proves that
        // the refusal moved it there.
        booking->findChild<QLineEdit*>("EdtKhxm")->setFocus();
        booking->findChild<QLineEdit*>("EdtYdyj")->setText(deposit);
        QVERIFY(!booking->save());
        QTEST(messages.texts().join('|'), "message");
        // The window is never shown, so it cannot hold the application's focus.
        // QWidget::focusWidget() still gives the child that last asked for it, which is what the
        // check needs.
        QTEST(booking->focusWidget() ? booking->focusWidget()->objectName() : QString(), "focus");
        QCOMPARE(scalar(t.db(), "select count(*) from ydjlkf"), QStringLiteral("0"));
    }

    // On the list page the marks choose the rooms; a booked room keeps "0".
    void listMarksChooseRooms()
    {
        TestDatabase t;
        FakeMessages messages;
        RunValues run = runOn(t.db());
        // Saved before the window is built, so the board's first read already finds B302 booked.
        QVERIFY(saveBooking(run, draft({"B302"}, QDate(2024, 3, 5), "18:00")).ok());
        MainWindow w(run);
        w.show();
        w.showList();
        QVERIFY(w.listShown());
        // Switching the page writes the choice to the file at once, while the window is still
        // open.
        QCOMPARE(IniFile(m_home->filePath("DtOpen.ini")).readString("memory", "ZtShowFs"), QStringLiteral("0"));
        const ResultRows& rows = w.shownRows();
        // All three rooms are toggled, the booked B302 among them. Its toggle has no effect, so
        // only B301 and B303 reach the draft below.
        for (int i = 0; i < rows.size(); ++i)
            if (QStringList({"B301", "B302", "B303"}).contains(rows.text(i, "ctxx_bh"))) w.toggleMark(i);
        w.newBooking();
        QVERIFY(w.bookingWindow());
        QCOMPARE(w.bookingWindow()->draft().rooms,
                 QList<BookingRoom>({BookingRoom{"B301", "B301", "1"}, BookingRoom{"B303", "B303", "1"}}));
    }

    // Only the tiles in sight are made: scrolling makes the next ones, each
    // showing the last read, and a tile asked for is made where it belongs.
    void tilesMadeAsTheyComeIntoSight()
    {
        TestDatabase t;
        FakeMessages messages;
        RunValues run = runOn(t.db());
        // The last room is the one farthest from the first screen, and booking it gives its
        // late-made tile something to show that differs from an empty room.
        const BoardRoom last = boardRooms(run).constLast();
        BookingDraft d = draft({}, QDate(2024, 3, 5), QStringLiteral("11:00"));
        d.rooms << BookingRoom{last.room, last.name, last.typeCode};
        QCOMPARE(saveBooking(run, d).result, SaveOutcome::Saved);

        MainWindow w(run);
        w.show();
        auto* box = w.findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
        QVERIFY(box);
        // Counted through findChildren because tile() and tileOf() would make the very tiles whose
        // absence is being tested.
        const int made = int(box->findChildren<RoomTile*>().size());
        QVERIFY(made > 0);
        QVERIFY2(made < w.tileCount(), qPrintable(QString::number(made)));
        const QString lastName = QStringLiteral("Ct%1").arg(w.tileCount() - 1);
        QVERIFY(!box->findChild<RoomTile*>(lastName));
        // Tiles are made from the top, so with n made they are Ct0 to Ct(n-1), and index n is the
        // first one missing.
        const int middle = made;   // the first out of sight
        QVERIFY(!box->findChild<RoomTile*>(QStringLiteral("Ct%1").arg(middle)));

        QScrollBar* bar = box->verticalScrollBar();
        // No events are run after this line, so the tiles must be made directly in answer to the
        // scroll bar's change.
        bar->setValue(bar->maximum());
        RoomTile* tile = box->findChild<RoomTile*>(lastName);
        QVERIFY(tile);
        QVERIFY(tile->isVisibleTo(&w));
        QCOMPARE(tile->Label5()->text(), last.room);
        QCOMPARE(tile->Label4()->text(), QStringLiteral("预订"));
        QCOMPARE(tile->Label1()->text(), QStringLiteral("李四"));
        // Picture 6 is a booked room that is not selected, against 7 for a selected one.
        QCOMPARE(tile->BGImageIndex(), 6);

        // one out of sight at first, selected, stands in its place
        w.selectTile(middle);
        // With no filter the index of a room is also the index of its place. Positions are
        // relative to the box inside the scroll area, so the scrolling done above does not change
        // them.
        const QList<QPoint> places = tilePlaces(w.tileCount(), box->viewport()->width());
        QCOMPARE(w.tile(middle)->pos(), places[middle]);
        QCOMPARE(w.tile(middle)->BGImageIndex(), 3);
    }

    // A type filter keeps that type's rooms in the first places and is remembered.
    void typeFilter()
    {
        TestDatabase t;
        RunValues run = runOn(t.db());
        {
            // The inner scope ends this window before the file is read and a second window is
            // built from it.
            MainWindow w(run);
            w.show();
            w.chooseType("2", "三人间");
            int shown = 0;
            // Rooms the filter leaves out keep their index and only their tiles are hidden, so the
            // loop runs over all rooms and counts the visible ones.
            for (int i = 0; i < w.tileCount(); ++i)
                if (w.tile(i)->isVisible()) {
                    QVERIFY(w.tile(i)->Label5()->text().startsWith(u'S'));
                    ++shown;
                }
            QCOMPARE(shown, 29);
            // S500 moves to the first place although its index stays the same: places are handed
            // out to the kept rooms only.
            QCOMPARE(w.tile(tileOf(w, "S500"))->pos(), QPoint(18, 18));
        }
        const IniFile ini(m_home->filePath("DtOpen.ini"));
        QCOMPARE(ini.readString("memory", "ZTXSFS"), QStringLiteral("ctlxkf"));
        QCOMPARE(ini.readString("memory", "ZTXSBH"), QStringLiteral("2"));
        QCOMPARE(ini.readString("memory", "ZTXSctlx"), QStringLiteral("【三人间】"));
        QCOMPARE(ini.readString("memory", "ZTXSctqy"), QStringLiteral("【所有区域】"));
        // Nothing is chosen in this window, so B301 can be hidden only by the filter read back
        // from DtOpen.ini.
        MainWindow again(run);
        again.show();
        QVERIFY(!again.tile(tileOf(again, "B301"))->isVisible());
    }

    // A saved booking's text goes out after the window has closed; a gateway
    // that refuses it is reported, and the booking stays.
    void confirmationRefusedIsReported()
    {
        TestDatabase t;
        FakeMessages messages;
        lume::test::LocalGateway gateway(503);
        QVERIFY(IniFile(m_home->filePath("kfSysSet.ini")).writeString("dx", "DxWgdz", gateway.base()));
        // The row has to be there before readTextMessageSettings runs, since the settings are
        // copied into run once and the window works from that copy.
        QVERIFY(lume::test::exec(t.db(), "insert into DxSet(DxSet_QyJzdx,DxSet_Yhmc,DxSet_Yhmm,DxSet_DxQhzbs,DxSet_Dxhz) "
                                         "values('Y','acct','pw',1,'【丽景】')"));
        RunValues run = runOn(t.db());
        run.sms = readTextMessageSettings(t.db());
        MainWindow w(run);
        w.show();
        w.selectTile(tileOf(w, "B302"));
        w.newBooking();
        QVERIFY(w.bookingWindow());
        w.bookingWindow()->findChild<QLineEdit*>("EdtLxdh")->setText("13900000001");
        w.bookingWindow()->findChild<QLineEdit*>("EdtKhxm")->setText("李四");
        QVERIFY(w.bookingWindow()->save());
        QVERIFY(!messages.texts().join('|').contains("短信"));   // nothing yet: the window did not wait
        // The refusal arrives through the event loop, which this macro keeps running for up to ten
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(messages.texts().join('|').contains("预订确认短信发送失败"), 10000);
        QCOMPARE(gateway.targets.size(), 1);
        // The text closes with the arrival, the board's date with the window's proposed 11:00,
        // followed by the signature from the inserted row.
        QVERIFY(lume::test::LocalGateway::queryValue(gateway.targets.first(), "content").endsWith("预抵时间:2024年03月05日11时00分【丽景】"));
        QCOMPARE(scalar(t.db(), "select count(*) from ydjlkf where ydjl_ctid='B302' and ydjl_ctzt=1"), QStringLiteral("1"));
    }

    // The reservation list: its rights, the question before a cancel, and a
    // change opened from a row that keeps the booking's number.
    void listWindowActions()
    {
        TestDatabase t;
        FakeMessages messages;
        // The third position is 1 where the others are 2, and that alone makes the cancel below
        // refused.
        RunValues run = runOn(t.db(), "2212222222222");
        const SaveOutcome saved = saveBooking(run, draft({"B301", "B302"}, QDate(2024, 3, 5), "18:00"));
        QVERIFY(saved.ok());
        MainWindow w(run);
        w.show();
        w.openBookingList();
        BookingListWindow* list = w.bookingList();
        QVERIFY(list);
        list->show();
        QTRY_COMPARE(list->model().rowCount(), 2);   // 今天 on show
        list->findChild<QTableView*>("cxGrid1")->selectRow(0);
        list->cancelSelected();
        QVERIFY(messages.saw("您无此操作权限"));
        // The windows share this run by reference, so the new rights count from the next action
        // without reopening the list.
        run.rights = QStringLiteral("2222222222222");
        messages.clear();
        messages.queueAnswers({MsgNo});
        list->cancelSelected();
        QVERIFY(messages.saw("确定要对选中预订记录进行【取消预订】操作吗？"));
        // The answer was no. With distinct, a single "1" means that both rooms are still booked.
        QCOMPARE(scalar(t.db(), "select string_agg(distinct ydjl_ctzt::text, ',') from ydjlkf"), QStringLiteral("1"));
        messages.queueAnswers({MsgYes});
        list->findChild<QTableView*>("cxGrid1")->selectRow(0);
        list->cancelSelected();
        // Only one row was selected, yet no "1" is left: the cancel takes the whole booking, B301
        // and B302 together.
        QCOMPARE(scalar(t.db(), "select string_agg(distinct ydjl_ctzt::text, ',') from ydjlkf"), QStringLiteral("4"));
        QCOMPARE(list->model().text(0, list->model().columnOf("Ydjl_ztmc")), QStringLiteral("退订"));
        list->findChild<QTableView*>("cxGrid1")->selectRow(0);
        list->modifyBooking();
        QVERIFY(w.bookingWindow());
        QCOMPARE(w.bookingWindow()->windowTitle(), QStringLiteral("修改预订"));
        QCOMPARE(w.bookingWindow()->draft().bookingNo, saved.bookingNo);
        // Saving a change to a cancelled booking puts it back in force: both rooms go from 4 to 1
        // under the same number, and the list still has two rows, not four.
        QVERIFY(w.bookingWindow()->save());
        QCOMPARE(scalar(t.db(), "select string_agg(distinct ydjl_ctzt::text||':'||ydjl_pydbh, ',') from ydjlkf"),
                 QStringLiteral("1:") + saved.bookingNo);
        QCOMPARE(list->model().rowCount(), 2);
        QCOMPARE(list->model().text(0, list->model().columnOf("Ydjl_ztmc")), QStringLiteral("预订"));
    }

    // The call log has nothing to query or export: its buttons are disabled.
    void callLogButtonsAreDisabled()
    {
        TestDatabase t;
        FakeMessages messages;
        RunValues run = runOn(t.db(), "2222222222222");
        MainWindow w(run);
        w.show();
        w.openCallLog();
        // The call log is looked up as a child of the main window by its object name, as the
        // window offers no accessor for it.
        auto* log = w.findChild<QWidget*>("TFldrz");
        QVERIFY(log);
        for (const char* name : {"BtnFind", "BtnDc"}) {
            auto* b = log->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(b, name);
            QVERIFY2(!b->isEnabled(), name);
        }
    }

    void tilePlacesWrap_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perRow");
        // Places are 106 apart. 742 is exactly 7 × 106, while 700 is only about 6.6 times that and
        // holds six.
        QTest::newRow("700 wide holds six") << 700 << 6;
        QTest::newRow("742 wide holds seven") << 742 << 7;
        // Less than one step wide, yet a row still gets one tile, so the places run downwards.
        QTest::newRow("narrower than a tile: one") << 90 << 1;
    }
    void tilePlacesWrap()
    {
        QFETCH(int, width);
        QFETCH(int, perRow);
        const QList<QPoint> p = tilePlaces(20, width);
        QCOMPARE(p.first(), QPoint(18, 18));
        // The first place of the second row is back at the left margin and one step lower, 18 +
        // 106 = 124.
        QCOMPARE(p[perRow], QPoint(18, 124));
        QCOMPARE(p[perRow - 1].x(), 18 + 106 * (perRow - 1));
    }

    void rights_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("newBooking");
        QTest::addColumn<bool>("overview");
        // A 2 grants and a 1 does not. New booking goes by the first position, as the next row
        // shows, and the overview by one of the fifth to seventh.
        QTest::newRow("1 to 4 granted, 5 to 7 not") << "2222111222222" << true << false;
        QTest::newRow("no new booking") << "1222222222222" << false << true;
        QTest::newRow("a position that is neither") << "0202222222222" << false << true;
        QTest::newRow("an empty string grants nothing") << "" << false << false;
    }
    void rights()
    {
        QFETCH(QString, rights);
        QFETCH(bool, newBooking);
        QFETCH(bool, overview);
        TestDatabase t;
        FakeMessages messages;
        RunValues run = runOn(t.db(), rights);
        MainWindow w(run);
        w.show();
        const int tile = tileOf(w, "B301");
        // A double-click on an available tile takes the same path as the new-booking command, so
        // the right is checked there too.
        w.tile(tile)->DblClick();
        QCOMPARE(w.bookingWindow() != nullptr, newBooking);
        QCOMPARE(messages.saw("您无此操作权限"), !newBooking);
        if (w.bookingWindow()) w.bookingWindow()->close();
        // Both refusals use the same text, so the first must be forgotten before the overview is
        // tried.
        messages.clear();
        w.openOverview();
        QCOMPARE(w.overview() != nullptr, overview);
        QCOMPARE(messages.saw("您无此操作权限"), !overview);
        if (!overview) QCOMPARE(messages.shown().last().caption, QStringLiteral("系统提示"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

LUME_TEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"

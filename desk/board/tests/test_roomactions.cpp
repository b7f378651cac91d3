// Room actions against a real database, run through the board's commands as
// the user reaches them: the tile menu's visibility, the check-in, order,
// checkout and clear actions with their rights, messages, bus notices and
// writes, the menu items that lead to other windows, what happens while those
// windows are missing, the selected-room panel's data and the consumption list.
#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <memory>

#include "foundation/base/clock.h"
#include "desk/domain/session.h"
#include "foundation/platform/lanbus.h"
#include "desk/board/roomactions.h"
#include "desk/board/ui/boardcommands.h"
#include "desk/domain/commandregistry.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/legacystays.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::Clock;
using lume::MsgNo;
using lume::MsgYes;
using lume::test::FakeMessages;
using lume::test::Guest;
using lume::test::Line;
using lume::test::StayOptions;
using lume::test::StayRoom;
using lume::test::TestDatabase;

namespace {

using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::Columns;
using lume::test::addLines;
using lume::test::registerStay;
using lume::test::stayOptions;
using lume::test::updateStay;

// The whole suite runs at this one moment, so times in the tests are worked from it. A stay opened
// on 2 March at 20:05 is 2 days and 16 hours old, which the panel shows as 3天, and 5 March is both
// the session's slot date and the reminders' day.
const QDateTime kActionsNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Reads the stored state code, which can differ from the text on the tile. The codes used here are
// 1 for 可供, 0 for 占用, 3 for 预订, 5 for 预结 and 2 for 清理; `withoutWindows` pairs them in one list.
QString roomState(const QSqlDatabase& db, const QString& room)
{
    return scalar(db, "select ctxx_zt from ctxxkf where ctxx_bh=:a1", {room});
}

// Counts only the room's stays still marked open. A closed stay and a deleted one both drop out of
// the count, so a test that must tell them apart has to query the row itself, as
// `checkoutNeverConsumed` does for K0.
int openStays(const QSqlDatabase& db, const QString& room)
{
    return scalar(db, "select count(*) from kfdjxx where ktdjxx_ctbh=:a1 and ktdjxx_xfzt_e='true'", {room}).toInt();
}

// The rooms of the demonstration hotel come from the template; this puts one
// into a state with its guest fields filled.
bool setRoom(const QSqlDatabase& db, const QString& room, const QString& state)
{
    // The guest fields get recognisable values so that a later reset or an unwanted write shows
    // up. `checkoutNeverConsumed` compares them one by one, so a value changed here has to change
    // in its expected row too; the amount 88 reads back there as 88.00.
    return exec(db,
                "update ctxxkf set ctxx_zt=:a1, ctxx_xfje='88', ctxx_lbrs=2, ctxx_bkxm='张三', ctxx_bkxb='男', "
                "ctxx_ktdate='2024-03-02 20:00:00', ctxx_xfsc='3小时', ctxx_bz='备注', ctxx_ktcd='x', "
                "ctxx_hctime='2024-03-05 10:00:00' where ctxx_bh=:a2",
                {state, room});
}

// A check-in of `room` with the guest the panels show; `more` are stay
// columns other actions change later (a merged bill's marks).
bool checkInStay(const QSqlDatabase& db, const QString& key, const QString& room, const Columns& more = {},
          const QString& open = "true")
{
    // The options describe one room and one guest. Whatever they leave unset comes from the
    // fixture's defaults, such as the guest name and phone that the cleaning row of `menuItems`
    // expects.
    StayOptions o;
    o.rooms = {StayRoom{.room = room, .key = key, .departure = QDateTime(QDate(2024, 3, 6), QTime(12, 0))}};
    o.guests = {Guest{.idNumber = "110101"}};
    o.openedAt = QDateTime(QDate(2024, 3, 2), QTime(20, 5));
    // Amounts are given in fen, so 30050 is the 300.50 that `panelFields` expects as the deposit.
    o.deposit = lume::Money::fromFen(30050);
    o.reminder = "留言";
    o.remark = "开房备注";
    o.registration = "K0" + key.mid(1);   // K01 for K1
    // The stay starts without lines of its own, because the checkout chooses its path by the lines
    // it finds. A test that wants consumption adds it with `line`.
    o.openingLines = false;
    o.open = open == u"true";
    // `stayOptions` takes the columns in `more` and hands back in `later` what has to be written
    // after registration. The update therefore comes second, and it is skipped when the
    // registration fails.
    Columns later;
    return registerStay(db, stayOptions(o, more, &later)).ok && updateStay(db, key, later);
}

// A line whose unit price is amount / quantity; 'H' as `settled` puts it on hold.
bool line(const QSqlDatabase& db, const QString& key, const QString& stayKey, const QString& name,
          const QString& qty, const QString& amount, const QString& settled, const QString& at)
{
    // The quantity is read in thousandths so that the price can be worked out in whole numbers.
    // Quantity 2.000 with amount 20 gives 2000 fen * 1000 / 2000 = 1000 fen, or 10.00; quantity
    // -0.5 with amount -5 also gives 10.00. The quantity must not be zero, and amounts that do not
    // divide evenly lose the fraction of a fen.
    int64_t milli = 1;
    lume::parseScaledDecimal(qty, 3, &milli);
    const lume::Money price = lume::Money::fromFen(lume::Money::parse(amount).fen() * 1000 / milli);
    // An empty result from `addLines` means the line was not stored. In `settled`, Y marks the
    // line settled and H holds it; any other text, such as the N used here, leaves it neither
    // settled nor held.
    return !addLines(db, stayKey,
                     {Line{.key = key, .name = name, .price = price, .quantity = qty,
                           .at = QDateTime::fromString(at, "yyyy-MM-dd HH:mm:ss"), .settled = settled == u"Y",
                           .held = settled == u"H"}})
                .isEmpty();
}

// A trigger that makes every write to `table` touching `room` fail.
bool breakWrites(const QSqlDatabase& db, const QString& table, const QString& column, const QString& value)
{
    // Inserts still pass, since the trigger fires on update and delete and looks at the old row.
    // Call this after the test's own `setRoom`, which would otherwise be refused as well, and once
    // per database, because the function and the trigger have fixed names.
    return exec(db, "create function lume_fail() returns trigger language plpgsql as $$ begin "
                    "raise exception 'refused'; end $$")
           && exec(db, QStringLiteral("create trigger lume_fail before update or delete on %1 for each row "
                                      "when (old.%2 = '%3') execute function lume_fail()")
                           .arg(table, column, value));
}

// Records what the windows and callbacks were asked to do, as texts.
struct Recorder {
    // Callbacks and windows write to this one list, so comparing it also checks their order, for
    // example that the 2003 notice comes before the settlement window. Board refreshes and
    // questions about extra charges are not in it.
    QStringList calls;
    // Empty means that no tile is selected. The actions read it through the `selection` callback,
    // so a test can change it at any time before it runs a command.
    std::optional<SelectedRoom> selected;
    int refreshes = 0;
    // These are the answers the windows give back. A false `bookedAnswer` stops the check-in after
    // the booked guest's window, and a true `orderAnswer` makes the order go on to the checkout.
    bool bookedAnswer = true;
    bool orderAnswer = false;
    // Answers yes for whatever room is asked about, while `extraRooms` answers yes only for the
    // rooms it names. The clear tests need the second form to let a single room of a merged group
    // owe something.
    bool extraCharges = false;
    QStringList extraRooms;            // rooms that owe extra charges
    // What the settlement window returns as settled. The checkout passes it on to the completion,
    // which is why S1 turns up in the expected `autoClear:plain:S1`.
    QStringList settledIds{"S1"};

    // The callbacks of `a`, and every window offered to `windows` (none without).
    void attach(RoomActions& a, CommandRegistry* windows)
    {
        // The callbacks keep a pointer to this recorder, so it must stay at its address while the
        // actions use them. `init` therefore assigns a fresh value to `m_rec` first and attaches
        // it afterwards.
        a.session().selection = [this] { return selected; };
        // The new text is also stored in the selection, as the board would show it. An order that
        // reopens a 预结 room and then goes on to the checkout thus finds the room 占用 there.
        a.setSelectedStateText = [this](const QString& t) {
            if (selected) selected->stateText = t;
            calls << "state:" + t;
        };
        a.refreshBoard = [this] { ++refreshes; };
        // Both notices are recorded under the command numbers they have on the bus, so 2002 and
        // 2003 mean the same here as in `busNotices`.
        a.announceCheckIn = [this](const QString& r) { calls << "2002:" + r; };
        a.announceCheckout = [this](const QString& r) { calls << "2003:" + r; };
        // Without a registry just the callbacks are connected. The tests for missing windows use
        // this, and anything an action still did through a callback would show in `calls` or
        // `refreshes`.
        if (!windows) return;
        CommandRegistry& h = *windows;
        h.provideWindow<EmptyBookedRoomLists>([this](const EmptyBookedRoomLists&) { calls << "emptyBooked"; });
        // The booking's rooms are joined with a bar into the last field, so a booking for two
        // rooms ends in `B301|B302`. The returned answer decides whether the check-in continues.
        h.provideWindow<BookedGuestRequest>([this](const BookedGuestRequest& b) {
            calls << QStringList{"booked", b.bookingNo, b.guestName, b.phone, b.sex, b.salesStaff, b.remark, b.deposit,
                                 b.bookingRooms.join(u'|')}
                         .join(u':');
            return bookedAnswer;
        });
        h.provideWindow<CheckInRequest>([this](const CheckInRequest& c) {
            calls << QStringList{"checkIn", c.mode == CheckInMode::New ? "new" : "modify", c.caption, c.room, c.shownName,
                                 c.typeCode}
                         .join(u':');
        });
        h.provideWindow<OrderRequest>([this](const OrderRequest& o) {
            calls << QStringList{"order", o.room, o.typeCode, o.stayKey}.join(u':');
            return orderAnswer;
        });
        h.provideWindow<SettlementRequest>([this](const SettlementRequest& s) {
            calls << "settle:" + s.room;
            return settledIds;
        });
        // This is a question and opens nothing, so it leaves no entry in `calls`. Its effect shows
        // in whether the settlement opens and in the word extra or plain of the completion.
        h.provideWindow<ExtraChargesCheck>(
            [this](const ExtraChargesCheck& c) { return extraCharges || extraRooms.contains(c.room); });
        // Checkout and clear both end in this request, so both appear as `autoClear`. The stays
        // keep the order in which they were handed over, which the clear tests rely on.
        h.provideWindow<CheckoutCompletion>([this](const CheckoutCompletion& c) {
            calls << QStringLiteral("autoClear:%1:%2").arg(c.extraCharges ? "extra" : "plain", c.stays.join(u'|'));
        });
        h.provideWindow<DepositRequest>(
            [this](const DepositRequest& d) { calls << "deposit:" + d.room + ":" + d.stayKey; });
        h.provideWindow<RoomChangeRequest>(
            [this](const RoomChangeRequest& d) { calls << "change:" + d.room + ":" + d.stayKey; });
        h.provideWindow<MoveStayRequest>(
            [this](const MoveStayRequest& m) { calls << "move:" + m.from + ":" + m.to; });
        h.provideWindow<HousekeepingRequest>([this](const HousekeepingRequest&) { calls << "housekeeping"; });
        h.provideWindow<CleaningRequest>([this](const CleaningRequest& c) {
            calls << QStringList{"cleaning", c.room, c.guestName, c.guestNo, c.idNumber, c.idType, c.phone,
                                 c.departureCleaning ? "departure" : "-"}
                         .join(u':');
        });
        other<DoorCardRequest>(h, "doorCard");
        other<CancelCheckInRequest>(h, "cancel");
        other<MergeBillsRequest>(h, "merge");
        other<SplitBillsRequest>(h, "split");
        other<MakeAvailableRequest>(h, "available");
        other<PrintListRequest>(h, "print");
        h.provideWindow<RemindersRequest>([this](const RemindersRequest& r) {
            calls << "reminders:" + r.begin.toString(Qt::ISODate) + ":" + r.end.toString(Qt::ISODate);
        });
    }

    // Serves the requests that carry nothing to check but an optional selection. It records the
    // window's name with the selected room, or with a dash when the request came without one.
    template <class Request>
    void other(CommandRegistry& h, const char* name)
    {
        h.provideWindow<Request>([this, name](const Request& o) {
            calls << QLatin1String(name) + u':' + (o.selected ? o.selected->room : QStringLiteral("-"));
        });
    }
};

// The type defaults to 1, the type whose menu `orderChecks` changes. The state is the text on the
// tile and is not written to the database, so a test can let the two disagree.
SelectedRoom tileOf(const QString& room, const QString& state, const QString& typeCode = "1",
                    const QString& typeName = "标准间")
{
    return SelectedRoom{room, state, typeCode, typeName};
}

// Runs a command by the name the tables use (its key; "Reminders" is the
// reminder grid's double-click), as its key, button or menu item does.
void runAction(const CommandRegistry& r, const QString& name)
{
    // The reminder grid goes by another name in the tables; other names are already command keys.
    const QString key = name == u"Reminders" ? QStringLiteral("reminderGrid") : name;
    // A failed check here leaves only this helper. The calling test is marked as failed but still
    // runs on to its own comparisons, so look at the first message when several appear.
    QVERIFY2(r.find(key), qPrintable("unknown command " + name));
    r.run(key);
}

// Finds the command key of a menu item in the same table the menu is built from. An item without
// an entry gives an empty key.
QString keyOf(RoomMenuItem item)
{
    for (const RoomMenuEntry& e : roomMenuEntries())
        if (e.item == item) return e.name;
    return QString();
}

} // namespace

// Each test function and each data row gets fresh objects from `init`, so no state, right or
// queued answer passes from one row to the next. The tests drive commands through `run` and then
// compare the recorder, the shown messages and the rows in the database.
class TestRoomActions : public QObject {
    Q_OBJECT

private:
    // The members are declared in the order they depend on each other: the session uses the
    // database, and the actions refer to the session and the registry. `cleanup` takes them down
    // in reverse.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<FakeMessages> m_msg;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<CommandRegistry> m_commands;
    std::unique_ptr<RoomActions> m_actions;

    // A session on the test's database: every right granted, the seeded slot of today.
    std::unique_ptr<Session> newSession() const
    {
        auto s = lume::test::deskSession(db());
        // `checkIn` depends on this slot: a booking in slot 100 on this date counts as the current
        // one, while one in slot 200 is ignored.
        s->currentTimeSlot = "100";
        s->currentTimeSlotDate = "2024-03-05";
        return s;
    }
    Recorder m_rec;

    void run(const QString& name) { runAction(*m_commands, name); }

    // The tests that run without a database get an invalid connection here, which still lets
    // `newSession` build a session for them.
    QSqlDatabase db() const { return m_db ? m_db->db() : QSqlDatabase(); }

private slots:
    // Runs before every data row. The clock is fixed before the session and the actions exist, so
    // nothing they do at construction can see the real time.
    void init()
    {
        // the pure rules need no database of their own
        static const QStringList withoutDatabase{"menuVisibility", "menuEntries", "menuAvailability",
                                                 "panelStateByPicture", "daysSinceOpening"};
        // The list goes by the test function's name, so a renamed test must be renamed there too,
        // or it gets a database it does not need. A test added to the list must not query
        // anything.
        if (!withoutDatabase.contains(QLatin1String(QTest::currentTestFunction()))) {
            m_db = std::make_unique<TestDatabase>();
            QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        }
        m_msg = std::make_unique<FakeMessages>();
        Clock::set(kActionsNow);
        m_session = newSession();
        m_rec = Recorder{};
        m_commands = std::make_unique<CommandRegistry>();
        // The registry is given a pointer to the session's own account. A right that a test
        // changes later, as `refusals` does, therefore applies to the commands already registered.
        m_commands->setAccount(&m_session->account);
        m_actions = std::make_unique<RoomActions>(*m_session, *m_commands);
        m_rec.attach(*m_actions, m_commands.get());
        registerBoardCommands(*m_commands, *m_actions);
    }

    // The actions go first because they hold references to the session and the registry, and the
    // database goes last because the session works on it. The clock is released so that the fixed
    // time does not outlast the test.
    void cleanup()
    {
        m_actions.reset();
        m_commands.reset();
        m_session.reset();
        m_msg.reset();
        m_db.reset();
        Clock::reset();
    }

    // ---- Menu ---------------------------------------------------------------------

    void menuVisibility_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown");   // one digit per item in menu order
        // 宾客开房 宾客结账 消费入账 修改开房 收退押金 门锁发卡 调换房间 取消开房 房务中心 房间保洁 合并 拆分 变为可供 打印清单
        QTest::newRow("可供") << "可供" << "10000101110001";
        // Read the digits by position in the list above. Here positions 1, 6, 8, 9, 10 and 14 are
        // set, so an available room offers check-in, door card, cancel, housekeeping, cleaning and
        // print.
        QTest::newRow("占用") << "占用" << "01111111111101";
        QTest::newRow("预订") << "预订" << "11000101110011";
        // The remaining states hide nothing, and neither does a menu opened with no tile. Hiding
        // an item is a matter of the three states above.
        QTest::newRow("清理") << "清理" << "11111111111111";
        QTest::newRow("预结") << "预结" << "11111111111111";
        QTest::newRow("停用") << "停用" << "11111111111111";
        QTest::newRow("no tile") << "" << "11111111111111";
    }
    // Builds one digit per entry in table order and compares the whole string. A new menu item
    // lengthens the result, so every row needs a digit at the matching position.
    void menuVisibility()
    {
        QFETCH(QString, state);
        QFETCH(QString, shown);
        QString got;
        for (const RoomMenuEntry& e : roomMenuEntries()) got += roomMenuItemVisible(e.item, state) ? u'1' : u'0';
        QCOMPARE(got, shown);
    }

    // Checks captions, order and groups in one string, with a dash in front of an item that starts
    // a new group. 收退押金, for example, has a separator before it.
    void menuEntries()
    {
        QStringList captions;
        for (const RoomMenuEntry& e : roomMenuEntries()) captions << (e.separatorBefore ? "-" : "") + e.caption;
        QCOMPARE(captions.join(u' '), QStringLiteral("宾客开房 宾客结账 消费入账 修改开房 -收退押金 门锁发卡 调换房间 "
                                                     "取消开房 -房务中心 房间保洁 -合并账单 拆分账单 -变为可供 打印清单"));
    }

    // Every item needs its windows; the order and the checkout too, though
    // they write before their windows open.
    void menuAvailability_data()
    {
        QTest::addColumn<int>("item");
        QTest::newRow("check-in") << int(RoomMenuItem::CheckIn);
        QTest::newRow("order") << int(RoomMenuItem::Order);
        QTest::newRow("checkout") << int(RoomMenuItem::Checkout);
        QTest::newRow("modify") << int(RoomMenuItem::ModifyCheckIn);
        QTest::newRow("deposit") << int(RoomMenuItem::Deposit);
        QTest::newRow("door card") << int(RoomMenuItem::DoorCard);
        QTest::newRow("room change") << int(RoomMenuItem::RoomChange);
        QTest::newRow("cancel") << int(RoomMenuItem::CancelCheckIn);
        QTest::newRow("housekeeping") << int(RoomMenuItem::Housekeeping);
        QTest::newRow("cleaning") << int(RoomMenuItem::Cleaning);
        QTest::newRow("merge") << int(RoomMenuItem::MergeBills);
        QTest::newRow("split") << int(RoomMenuItem::SplitBills);
        QTest::newRow("make available") << int(RoomMenuItem::MakeAvailable);
        QTest::newRow("print") << int(RoomMenuItem::PrintList);
    }
    // Asks both sides for each item: the actions through `ready` and the registry through
    // `available`. They have to agree, with an empty registry as well as with the one from `init`
    // where the windows are offered.
    void menuAvailability()
    {
        QFETCH(int, item);
        CommandRegistry none;
        const auto bareSession = newSession();
        RoomActions bare(*bareSession, none);
        registerBoardCommands(none, bare);
        QVERIFY(!bare.ready(RoomMenuItem(item)));
        QVERIFY(!none.available(keyOf(RoomMenuItem(item))));
        QVERIFY(m_actions->ready(RoomMenuItem(item)));
        QVERIFY(m_commands->available(keyOf(RoomMenuItem(item))));
    }

    // Items whose work lies elsewhere hand over the selection and do nothing else.
    void otherItems_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("call");
        QTest::newRow("门锁发卡") << int(RoomMenuItem::DoorCard) << "doorCard:B301";
        QTest::newRow("取消开房") << int(RoomMenuItem::CancelCheckIn) << "cancel:B301";
        QTest::newRow("合并账单") << int(RoomMenuItem::MergeBills) << "merge:B301";
        QTest::newRow("拆分账单") << int(RoomMenuItem::SplitBills) << "split:B301";
        QTest::newRow("变为可供") << int(RoomMenuItem::MakeAvailable) << "available:B301";
        QTest::newRow("打印清单") << int(RoomMenuItem::PrintList) << "print:B301";
        QTest::newRow("房务中心") << int(RoomMenuItem::Housekeeping) << "housekeeping";
    }
    // The room is 占用, a state in which the menu hides 变为可供, and yet that command reaches its
    // window. Visibility belongs to the menu and is not checked again when the command runs.
    void otherItems()
    {
        QFETCH(int, item);
        QFETCH(QString, call);
        m_rec.selected = tileOf("B301", "占用");
        run(keyOf(RoomMenuItem(item)));
        QCOMPARE(m_rec.calls, QStringList{call});
        QVERIFY(m_msg->texts().isEmpty());
    }

    // ---- Rights and selection --------------------------------------------------------

    void refusals_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("refused");
        // The digits are read by position, counted from 1: 2 grants and 1 refuses. In 1222 the
        // first position refuses although the others grant, and in 2111 it is the other way round.
        QTest::newRow("check-in, position 1") << "BtnKt" << "kf_ctcz" << "1222" << true;
        QTest::newRow("check-in, another position 1") << "BtnKt" << "kf_ctcz" << "2111" << false;
        QTest::newRow("check-in, empty rights") << "BtnKt" << "kf_ctcz" << "" << true;
        QTest::newRow("order, position 1") << "BtnDc" << "kf_xfcz" << "1" << true;
        QTest::newRow("order, granted") << "BtnDc" << "kf_xfcz" << "2" << false;
        QTest::newRow("checkout, position 2") << "BtnJz" << "kf_skcz" << "2122" << true;
        // A position past the end of the text counts as refused. The checkout reads position 2,
        // and the text 2 has just one, so a short or empty entry never grants anything by
        // accident.
        QTest::newRow("checkout, beyond the end") << "BtnJz" << "kf_skcz" << "2" << true;
        QTest::newRow("checkout, position 1 only") << "BtnJz" << "kf_skcz" << "12" << false;
        QTest::newRow("tile checkout, position 2") << "Nsyjz" << "kf_skcz" << "2122" << true;
        QTest::newRow("tile checkout, granted") << "Nsyjz" << "kf_skcz" << "12" << false;
        QTest::newRow("menu order, position 1") << "mDc" << "kf_xfcz" << "12" << true;
        QTest::newRow("tile order, granted") << "Nzjxf" << "kf_xfcz" << "21" << false;
        QTest::newRow("modify, position 2") << "Nktupd" << "kf_ctcz" << "2122" << true;
        QTest::newRow("modify, granted") << "Nktupd" << "kf_ctcz" << "1211" << false;
        QTest::newRow("deposit, position 1") << "Nbkyf" << "kf_skcz" << "1222" << true;
        QTest::newRow("deposit, granted") << "Nbkyf" << "kf_skcz" << "2111" << false;
        QTest::newRow("room change, position 3") << "Nthct" << "kf_ctcz" << "2212" << true;
        QTest::newRow("room change, granted") << "Nthct" << "kf_ctcz" << "1121" << false;
        // dragging an occupied tile onto an available one moves the stay too
        QTest::newRow("tile dragged, position 3") << "drag" << "kf_ctcz" << "2212" << true;
        QTest::newRow("tile dragged, granted") << "drag" << "kf_ctcz" << "1121" << false;
        QTest::newRow("cleaning, position 5") << "N7" << "kf_fwzx" << "22221" << true;
        QTest::newRow("cleaning, granted") << "N7" << "kf_fwzx" << "11112" << false;
        // This command is reachable as soon as one of its positions grants: nine times 1 refuses,
        // and a single 2 at position 9 is enough.
        QTest::newRow("housekeeping centre, positions 1 to 9") << "N12" << "kf_fwzx" << "111111111" << true;
        QTest::newRow("housekeeping centre, granted at 9") << "N12" << "kf_fwzx" << "111111112" << false;
        QTest::newRow("reminder grid, position 1") << "Reminders" << "kf_fzgj" << "1222" << true;
        QTest::newRow("reminder grid, granted") << "Reminders" << "kf_fzgj" << "2111" << false;
    }
    // Sets one right column and leaves the others granted, so a refusal can come only from the
    // digits in the row. A refused action shows exactly one message and opens nothing; a granted
    // one must reach a window.
    void refusals()
    {
        QFETCH(QString, action);
        QFETCH(QString, column);
        QFETCH(QString, digits);
        QFETCH(bool, refused);
        QVERIFY(checkInStay(db(), "K1", "B301"));
        // The unsettled line matters for the granted checkouts. It sends them to the settlement
        // window, which leaves the room at 0; without a line they would ask to reset the room
        // instead.
        QVERIFY(line(db(), "L1", "K1", "矿泉水", "1", "5", "N", "2024-03-05 09:00:00"));
        QVERIFY(setRoom(db(), "B301", "0"));
        m_rec.selected = tileOf("B301", action == u"BtnKt" ? "可供" : "占用");
        m_session->account.rightFlags.insert(column, digits);

        // Dragging has no command key, so the drop is called directly with both tiles. It checks
        // the same position as 调换房间.
        if (action == u"drag")
            m_actions->dropTile(tileOf("B301", "占用"), tileOf("B302", "可供"));
        else
            run(action);

        if (refused) {
            QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("操作权限受限！")});
            QVERIFY(m_rec.calls.isEmpty());
        } else {
            QVERIFY(!m_msg->saw(QStringLiteral("操作权限受限！")));
            QVERIFY2(!m_rec.calls.isEmpty(), "the allowed action reached its window");
        }
        // Holds for granted actions too, because the windows here only record their calls. A
        // change of state or a closed stay would mean that the action wrote something before its
        // window had done so.
        QCOMPARE(roomState(db(), "B301"), QStringLiteral("0"));
        QCOMPARE(openStays(db(), "B301"), 1);
    }

    void noSelection_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        const QString ask = QStringLiteral("请选择要操作的房间!");
        for (const char* a : {"BtnKt", "BtnDc", "BtnJz", "BtnClear", "Nktupd", "Nbkyf", "Nthct", "N7"})
            QTest::newRow(a) << a << ask;
        // The tile's checkout stays silent where the button BtnJz asks for a room, although both
        // lead to the same checkout once a room is selected.
        QTest::newRow("宾客结账 does nothing") << "Nsyjz" << "";
    }
    // Nothing is selected, so a command may show its one message but must not reach a window or
    // send a notice.
    void noSelection()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        m_rec.selected.reset();
        run(action);
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(m_rec.calls.isEmpty());
    }

    // ---- Check-in ------------------------------------------------------------------------

    void checkIn_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("bookingSlot");   // empty: no booking
        QTest::addColumn<bool>("bookedAnswer");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        // The fields are mode, caption, room, shown name and type code. A new check-in shows the
        // type's name, while the modify row in `menuItems` shows the room number in the same
        // place.
        const QString plain = "checkIn:new:开房操作:%1:标准间:1";
        const QString booked = "booked:PYD1:李客:13900000000:女:王经理:靠窗:200.00:%1|B302";
        QTest::newRow("available") << "B301" << "可供" << "" << true
                                   << QStringList{"emptyBooked", "2002:B301", plain.arg("B301")} << "";
        QTest::newRow("reserved, booked in this slot, go on")
            << "B301" << "预订" << "100" << true
            << QStringList{"emptyBooked", booked.arg("B301"), "2002:B301", plain.arg("B301")} << "";
        // Stopping in the booked guest's window ends the action before the notice, so neither 2002
        // nor the check-in window follows.
        QTest::newRow("reserved, booked guest window stops")
            << "B301" << "预订" << "100" << false << QStringList{"emptyBooked", booked.arg("B301")} << "";
        QTest::newRow("reserved, booking in another slot: plain check-in")
            << "B301" << "预订" << "200" << true << QStringList{"emptyBooked", "2002:B301", plain.arg("B301")} << "";
        // The quote in the room number must come through the booking lookup unchanged. A query
        // that pasted the number into its text would break on it.
        QTest::newRow("reserved room number with a quote")
            << "B'1" << "预订" << "100" << true
            << QStringList{"emptyBooked", booked.arg("B'1"), "2002:B'1", plain.arg("B'1")} << "";
        // The booked room lists are emptied even when the check-in is then turned down, so that
        // step comes before the look at the room's state.
        QTest::newRow("occupied") << "B301" << "占用" << "" << true << QStringList{"emptyBooked"} << "此房间不可供";
        QTest::newRow("to be cleaned") << "B301" << "清理" << "" << true << QStringList{"emptyBooked"} << "此房间不可供";
        QTest::newRow("pre-settled") << "B301" << "预结" << "" << true << QStringList{"emptyBooked"} << "此房间不可供";
    }
    void checkIn()
    {
        QFETCH(QString, room);
        QFETCH(QString, state);
        QFETCH(QString, bookingSlot);
        QFETCH(bool, bookedAnswer);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        // The template has no room with this number, so it is added here in state 3, which is 预订.
        if (room != u"B301")
            QVERIFY(insertRow(db(), "ctxxkf", {{"ctxx_bh", room}, {"ctxx_lx", "1"}, {"ctxx_qy", "11"}, {"ctxx_zt", "3"}}));
        // The row is added only when the slot does not exist yet. Its start counts back from 23:59
        // by the number of slots present, so with four slots it would be 23:55, which keeps it
        // later than the session's slot.
        if (!bookingSlot.isEmpty()) {
            // the other slot, begun late in the evening
            QVERIFY(exec(db(), "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) select cast(:a1 as varchar),"
                               "cast(:a2 as varchar),'23:'||(59-(select count(*) from bcxxkf)) where not exists (select 1 from bcxxkf where cdxx_bh=:a3)",
                         {bookingSlot, bookingSlot, bookingSlot}));
            // Two bookings share the number PYD1, one for the room and one for B302. The check-in
            // must gather both, which is why the booked call ends in `|B302` although only one
            // tile is selected.
            for (const QString& r : {room, QStringLiteral("B302")})
                QVERIFY(insertRow(db(), "ydjlkf",
                                  {{"Ydjl_Bh", "Y" + r}, {"Ydjl_ctid", r}, {"Ydjl_ctzt", "1"}, {"Ydjl_SdDate", "2024-03-05"},
                                   {"Ydjl_Ydrq", "2024-03-05"}, {"Ydjl_sd", bookingSlot}, {"Ydjl_khmc", "李客"},
                                   {"Ydjl_dh", "13900000000"}, {"Ydjl_xb", "女"}, {"Ydjl_yxr", "王经理"},
                                   {"Ydjl_bz", "靠窗"}, {"Ydjl_yj", "200"}, {"Ydjl_PydBh", "PYD1"}}));
        }
        m_rec.bookedAnswer = bookedAnswer;
        m_rec.selected = tileOf(room, state);
        run("BtnKt");
        QCOMPARE(m_rec.calls, calls);
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Without the windows they go on to, the board's commands do nothing at
    // all, whatever the room and the rights: no question, no message, no
    // write, no notice on the bus, not even a refusal.
    void withoutWindows_data()
    {
        QTest::addColumn<QString>("key");
        QStringList keys{"BtnKt", "BtnDc", "BtnJz", "BtnClear", "mKt", "mDc", "mJz", "reminderGrid", "N15"};
        for (const RoomMenuEntry& e : roomMenuEntries()) keys << e.name;
        for (const QString& k : keys) QTest::newRow(qPrintable(k)) << k;
    }
    // Goes through five room states for each key, once with granted and once with refused rights.
    // The booking, the open stay and the settled line give each command something it could act on,
    // so silence is not just a lack of data.
    void withoutWindows()
    {
        QFETCH(QString, key);
        CommandRegistry none;
        const auto bareSession = newSession();
        none.setAccount(&bareSession->account);
        RoomActions bare(*bareSession, none);
        Recorder rec;
        rec.attach(bare, nullptr);
        registerBoardCommands(none, bare);
        // The command has to exist and still be unavailable. Without the first check a mistyped
        // key would pass the test, since an unknown command does nothing either.
        QVERIFY(none.find(key));
        QVERIFY(!none.available(key));
        QVERIFY(insertRow(db(), "ydjlkf",
                          {{"Ydjl_Bh", "Y1"}, {"Ydjl_ctid", "B301"}, {"Ydjl_ctzt", "1"}, {"Ydjl_SdDate", "2024-03-05"},
                           {"Ydjl_sd", "100"}, {"Ydjl_PydBh", "P"}}));
        QVERIFY(checkInStay(db(), "K1", "B301"));
        // The line is settled on purpose. If the checkout ran after all, an occupied room with
        // settled lines would be written to 5, and the state comparison below would catch it.
        QVERIFY(line(db(), "L1", "K1", "矿泉水", "1", "5", "Y", "2024-03-05 09:00:00"));
        const QList<QPair<QString, QString>> states{
            {"可供", "1"}, {"占用", "0"}, {"预订", "3"}, {"预结", "5"}, {"清理", "2"}};
        for (const auto& [text, code] : states) {
            // Ten digits cover the positions the actions read. The refusing set matters as much as
            // the granting one: a missing window must be noticed before the rights are, or the
            // refusal message would appear.
            for (const QString& digits : {QStringLiteral("2222222222"), QStringLiteral("1111111111")}) {
                for (const char* c : {"kf_ctcz", "kf_xfcz", "kf_skcz", "kf_fwzx", "kf_fzgj"})
                    bareSession->account.rightFlags.insert(QLatin1String(c), digits);
                QVERIFY(setRoom(db(), "B301", code));
                // Two answers of Yes are waiting in each round, so a question that slipped through
                // would go on to its writes and be seen in the database as well as in the
                // messages.
                m_msg->queueAnswers({MsgYes, MsgYes});
                rec.selected = tileOf("B301", text);
                QVERIFY(!none.run(key));
                const QString where = key + " " + text + " " + digits;
                QVERIFY2(rec.calls.isEmpty(), qPrintable(where + ": " + rec.calls.join(',')));
                QVERIFY2(m_msg->texts().isEmpty(), qPrintable(where + ": " + m_msg->texts().join(',')));
                QCOMPARE(roomState(db(), "B301"), code);
                QCOMPARE(openStays(db(), "B301"), 1);
                QCOMPARE(rec.refreshes, 0);
            }
        }
    }

    // One window of two missing: check-in needs the booked guest's window as
    // well, checkout the routines that finish it.
    void partlyLanded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("checkInWindow");
        QTest::addColumn<bool>("settlementWindow");
        QTest::newRow("check-in without the booked guest") << "BtnKt" << true << false;
        QTest::newRow("checkout with only the settlement") << "BtnJz" << false << true;
        QTest::newRow("clear with only the settlement") << "BtnClear" << false << true;
    }
    // Builds a registry with just one of the windows an action needs and expects the same silence
    // as with none. An action that checked its windows one at a time would have sent its notice or
    // written before it noticed the gap.
    void partlyLanded()
    {
        QFETCH(QString, key);
        QFETCH(bool, checkInWindow);
        QFETCH(bool, settlementWindow);
        CommandRegistry some;
        // Fails the test when it is called at all, since the check-in must not open its own window
        // while the booked guest's window is absent.
        if (checkInWindow) some.provideWindow<CheckInRequest>([](const CheckInRequest&) { QFAIL("opened"); });
        if (settlementWindow)
            some.provideWindow<SettlementRequest>([](const SettlementRequest&) { return QStringList(); });
        const auto bareSession = newSession();
        some.setAccount(&bareSession->account);
        RoomActions bare(*bareSession, some);
        Recorder rec;
        rec.attach(bare, nullptr);
        registerBoardCommands(some, bare);
        QVERIFY(setRoom(db(), "B301", "0"));
        QVERIFY(checkInStay(db(), "K1", "B301"));
        rec.selected = tileOf("B301", key == u"BtnKt" ? "可供" : "占用");
        QVERIFY(!some.run(key));
        QVERIFY(rec.calls.isEmpty());
        QVERIFY(m_msg->texts().isEmpty());
        QCOMPARE(openStays(db(), "B301"), 1);
    }

    // ---- The LAN notices -------------------------------------------------------------------

    void busNotices_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("command");   // empty: nothing sent
        QTest::newRow("check-in sends 2002") << "BtnKt" << "可供" << "2002";
        QTest::newRow("refused check-in sends nothing") << "BtnKt" << "清理" << "";
        QTest::newRow("checkout sends 2003") << "BtnJz" << "占用" << "2003";
        // a line ordered after its settlement: the room is settled again
        QTest::newRow("checkout of a pre-settled room with a new line sends 2003") << "BtnJz" << "预结" << "2003";
    }
    // Listens on the station port and collects what the action really sends. The marker at the end
    // makes silence testable: once it has arrived, an earlier notice would have arrived too.
    void busNotices()
    {
        QFETCH(QString, action);
        QFETCH(QString, state);
        QFETCH(QString, command);
        QVERIFY(checkInStay(db(), "K3", "B303"));
        QVERIFY(line(db(), "L3", "K3", "毛巾", "1", "10", "N", "2024-03-05 09:00:00"));
        QVERIFY(setRoom(db(), "B303", state == u"可供" ? "1" : "0"));

        // Identifies this test's packets. Others on the network may send to the same port, and the
        // loop below drops whatever carries a different sender.
        const QString me = QStringLiteral("203.0.113.93");
        QUdpSocket listener;
        // The listener is bound before anything is sent, because datagrams that arrive at an
        // unbound port are lost. It shares the port so that other sockets can use it at the same
        // time.
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, lume::LanBus::stationPort(),
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        lume::LanBus bus;
        bus.setStationAddress(me);
        bus.open();
        m_actions->useBus(&bus);
        m_rec.selected = tileOf("B303", state);

        run(action);
        // a last notice from the same socket arrives after anything the action sent
        QVERIFY(bus.announceRoomLock(QStringLiteral("marker")));

        QStringList seen;
        // Three seconds is only the limit for a marker that never comes; normally the loop ends as
        // soon as it is seen. `qWait` keeps the event loop running in the meantime.
        QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired() && !seen.contains(QStringLiteral("2005:marker"))) {
            QTest::qWait(10);
            while (listener.hasPendingDatagrams()) {
                const lume::BusPacket p = lume::BusPacket::fromDatagram(listener.receiveDatagram().data());
                if (p.senderAddress() == me) seen << p.command() + u':' + p.argument();
            }
        }
        // Taking the marker off the end leaves only the action's own notices. The next comparison
        // then requires exactly one for the room, or none where the row says so, so a notice sent
        // twice fails as well.
        QCOMPARE(seen.isEmpty() ? QString() : seen.takeLast(), QStringLiteral("2005:marker"));
        QCOMPARE(seen, command.isEmpty() ? QStringList() : QStringList{command + ":B303"});
    }

    // ---- Order -------------------------------------------------------------------------------

    void orderOnPreSettled_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("checkoutAfter");
        QTest::addColumn<QString>("dbState");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("No keeps it settled") << int(MsgNo) << false << "5" << QStringList{};
        QTest::newRow("Yes reopens it") << int(MsgYes) << false << "0"
                                        << QStringList{"state:占用", "order:B301:1:K1"};
        // The order window's answer leads straight into the checkout. The room has been reopened
        // by then and its line is unsettled, so the notice, the settlement and the completion
        // follow without a second question.
        QTest::newRow("Yes, then the order window asks to settle")
            << int(MsgYes) << true << "0"
            << QStringList{"state:占用", "order:B301:1:K1", "2003:B301", "settle:B301", "autoClear:plain:S1"};
    }
    // Starts from a stored state of 5 with an open stay. No leaves state and selection alone; Yes
    // writes 0, updates the tile's text and only then opens the order window.
    void orderOnPreSettled()
    {
        QFETCH(int, answer);
        QFETCH(bool, checkoutAfter);
        QFETCH(QString, dbState);
        QFETCH(QStringList, calls);
        QVERIFY(checkInStay(db(), "K1", "B301"));
        QVERIFY(line(db(), "L1", "K1", "矿泉水", "1", "5", "N", "2024-03-05 09:00:00"));
        QVERIFY(setRoom(db(), "B301", "5"));
        m_msg->queueAnswers({answer});
        m_rec.orderAnswer = checkoutAfter;
        m_rec.selected = tileOf("B301", "预结");

        run("BtnDc");

        QCOMPARE(m_msg->texts().value(0), QStringLiteral("该房间已结账,是否要继续增加消费?"));
        QCOMPARE(m_msg->texts().size(), 1);
        QCOMPARE(roomState(db(), "B301"), dbState);
        QCOMPARE(m_rec.calls, calls);
    }

    void orderChecks_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("typeMenu");   // ctlx_cp of the room's type
        QTest::addColumn<int>("stays");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("occupied, menu and one stay") << "占用" << "1002" << 1 << "" << QStringList{"order:B301:1:K1"};
        QTest::newRow("type without a menu") << "占用" << "" << 1
                                             << "没有找到可用的菜单,请重试或检查是否为此房间类型指定菜单" << QStringList{};
        // None and two are treated alike: the order needs exactly one open stay to write to, and
        // it reports an error and does not pick one.
        QTest::newRow("no open stay") << "占用" << "1002" << 0 << "开房信息丢失" << QStringList{};
        QTest::newRow("two open stays") << "占用" << "1002" << 2 << "开房信息丢失" << QStringList{};
        QTest::newRow("available room: nothing") << "可供" << "1002" << 0 << "" << QStringList{};
        QTest::newRow("to be cleaned: nothing") << "清理" << "1002" << 1 << "" << QStringList{};
    }
    // The tile's text decides whether the order runs at all; the stays and the type's menu are
    // then read from the database. The available and to-be-cleaned rows end without even a
    // message.
    void orderChecks()
    {
        QFETCH(QString, state);
        QFETCH(QString, typeMenu);
        QFETCH(int, stays);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        QVERIFY(exec(db(), "update ctlxkf set ctlx_cp=:a1 where ctlx_bh='1'", {typeMenu}));
        // Has to come before the loop, because the second open stay for the same room is only
        // accepted after this call.
        if (stays > 1) QVERIFY(lume::test::allowTwoOpenStays(db()));
        for (int i = 1; i <= stays; ++i) QVERIFY(checkInStay(db(), "K" + QString::number(i), "B301"));
        m_rec.selected = tileOf("B301", state);
        run("BtnDc");
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_rec.calls, calls);
        if (!message.isEmpty()) QCOMPARE(m_msg->shown().last().icon, lume::MsgIcon::Error);
    }

    // The user agrees to reopen the room but the write is refused. The stored state, the tile's
    // text and the order window must all stay untouched, so the text may change only after the
    // write has succeeded.
    void orderReopenFails()
    {
        QVERIFY(checkInStay(db(), "K1", "B301"));
        QVERIFY(setRoom(db(), "B301", "5"));
        QVERIFY(breakWrites(db(), "ctxxkf", "ctxx_bh", "B301"));
        m_msg->queueAnswers({MsgYes});
        m_rec.selected = tileOf("B301", "预结");
        run("BtnDc");
        QCOMPARE(m_msg->texts(), (QStringList{"该房间已结账,是否要继续增加消费?", "操作异常终止,请重试"}));
        QCOMPARE(m_msg->shown().last().icon, lume::MsgIcon::Error);
        QCOMPARE(roomState(db(), "B301"), QStringLiteral("5"));
        QCOMPARE(m_rec.selected->stateText, QStringLiteral("预结"));
        QVERIFY(m_rec.calls.isEmpty());
    }

    // Another station settled the stay after this board was drawn: the room
    // is not marked occupied again over no stay.
    void orderReopenAfterTheStayEnded()
    {
        QVERIFY(checkInStay(db(), "K1", "B301"));
        // Closes the stay directly in the database while the tile still says 预结, as another
        // station would.
        QVERIFY(exec(db(), "update kfdjxx set Ktdjxx_xfzt_e='false' where ktdjxx_xh='K1'"));
        QVERIFY(setRoom(db(), "B301", "5"));
        m_msg->queueAnswers({MsgYes});
        m_rec.selected = tileOf("B301", "预结");
        run("BtnDc");
        QCOMPARE(m_msg->texts(), (QStringList{"该房间已结账,是否要继续增加消费?", "开房信息丢失"}));
        QCOMPARE(roomState(db(), "B301"), QStringLiteral("5"));
        QVERIFY(!m_rec.calls.contains(QStringLiteral("state:占用")));
    }

    // ---- Checkout --------------------------------------------------------------------------------

    void checkout_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("stays");
        QTest::addColumn<QString>("lines");   // one letter per line: Y settled, N not, H held
        QTest::addColumn<bool>("extra");
        QTest::addColumn<QString>("dbState");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        // With nothing left to pay there is no settlement window: the checkout writes 5 itself.
        // One unsettled or held line, or an extra charge, is enough to open the settlement
        // instead, and the room then stays at 0.
        QTest::newRow("every line settled, no extra charge: pre-settled")
            << "占用" << 1 << "YY" << false << "5" << QStringList{"2003:B301", "state:预结"} << "";
        QTest::newRow("an unsettled line opens the settlement")
            << "占用" << 1 << "YN" << false << "0" << QStringList{"2003:B301", "settle:B301", "autoClear:plain:S1"} << "";
        QTest::newRow("a held line opens the settlement")
            << "占用" << 1 << "H" << false << "0" << QStringList{"2003:B301", "settle:B301", "autoClear:plain:S1"} << "";
        QTest::newRow("settled lines with an extra charge open the settlement")
            << "占用" << 1 << "Y" << true << "0" << QStringList{"2003:B301", "settle:B301", "autoClear:plain:S1"} << "";
        QTest::newRow("no line but an extra charge opens the settlement")
            << "占用" << 1 << "" << true << "0" << QStringList{"2003:B301", "settle:B301", "autoClear:plain:S1"} << "";
        // Without an open stay the action stops before the notice, so the other stations hear
        // nothing of it.
        QTest::newRow("no open stay") << "占用" << 0 << "" << false << "0" << QStringList{} << "开台信息丢失";
        QTest::newRow("pre-settled room: nothing") << "预结" << 1 << "Y" << false << "0" << QStringList{} << "";
    }
    // The room is always stored as 0, and `state` only sets the tile. That is why the 预结 row also
    // expects 0: nothing was written.
    void checkout()
    {
        QFETCH(QString, state);
        QFETCH(int, stays);
        QFETCH(QString, lines);
        QFETCH(bool, extra);
        QFETCH(QString, dbState);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        if (stays) QVERIFY(checkInStay(db(), "K1", "B301"));
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY(line(db(), "L" + QString::number(i), "K1", "项目", "1", "10", QString(lines[i]),
                         "2024-03-05 09:00:00"));
        QVERIFY(setRoom(db(), "B301", "0"));
        m_rec.extraCharges = extra;
        m_rec.selected = tileOf("B301", state);
        run("BtnJz");
        QCOMPARE(m_rec.calls, calls);
        QCOMPARE(roomState(db(), "B301"), dbState);
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The stay remains open after the checkout in each row. Closing it is left to the
        // settlement and the completion, which only record their calls here.
        QCOMPARE(openStays(db(), "B301"), stays);
        QCOMPARE(m_rec.refreshes, 0);
    }

    // A line ordered after the room's settlement (an order that won against
    // the completion) leaves the room pre-settled with something to settle:
    // the checkout from its tile occupies it again, says so, and settles.
    void checkoutOfAPreSettledRoomWithNewLines()
    {
        QVERIFY(checkInStay(db(), "K1", "B301"));
        QVERIFY(line(db(), "L0", "K1", "项目", "1", "10", "Y", "2024-03-05 09:00:00"));
        QVERIFY(line(db(), "L1", "K1", "项目", "1", "10", "N", "2024-03-05 10:00:00"));
        QVERIFY(setRoom(db(), "B301", "5"));
        m_rec.selected = tileOf("B301", "预结");
        run("BtnJz");
        // The state change comes first, so the room is occupied again before the notice goes out
        // and the settlement opens. Without the unsettled L1 the tile's 预结 state would end the
        // action silently, as the last row of `checkout_data` shows.
        QCOMPARE(m_rec.calls, (QStringList{"state:占用", "2003:B301", "settle:B301", "autoClear:plain:S1"}));
        QCOMPARE(m_msg->texts(), QStringList{roomMsg::LinesAfterSettlement});
        QCOMPARE(roomState(db(), "B301"), QStringLiteral("0"));
    }

    void checkoutNeverConsumed_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("jzCtzt");
        QTest::newRow("Yes") << int(MsgYes) << 0;
        // The option for the state after checkout must not matter here: a room that was never used
        // goes back to 1, available, and not to cleaning.
        QTest::newRow("Yes with rooms to be cleaned after checkout") << int(MsgYes) << 1;
        QTest::newRow("No") << int(MsgNo) << 0;
    }
    // An open stay without any line leads to a question instead of a settlement. Yes deletes the
    // stay, clears the room's guest fields and refreshes the board once; No changes nothing,
    // though the 2003 notice has gone out in both cases.
    void checkoutNeverConsumed()
    {
        QFETCH(int, answer);
        QFETCH(int, jzCtzt);
        m_session->options.cyxtsz_jz_ctzt = jzCtzt;
        QVERIFY(checkInStay(db(), "K1", "B301"));
        QVERIFY(checkInStay(db(), "K0", "B301", {}, "false"));   // an earlier, closed stay of the room
        // This line belongs to the closed stay. If the action counted lines by room and not by the
        // open stay, it would see consumption here and never ask its question.
        QVERIFY(line(db(), "L0", "K0", "旧账", "1", "10", "Y", "2024-03-01 09:00:00"));
        QVERIFY(setRoom(db(), "B301", "0"));
        m_msg->queueAnswers({answer});
        m_rec.selected = tileOf("B301", "占用");

        run("BtnJz");

        QCOMPARE(m_msg->texts(), QStringList{"此房间尚未消费,确定要恢复到可供状态吗？"});
        QCOMPARE(m_rec.calls, QStringList{"2003:B301"});
        // `concat_ws` leaves out nulls together with their separator. The two dates are therefore
        // turned into the word NULL, and a text field that was reset to null instead of an empty
        // string would show as a missing bar.
        const QString row = scalar(db(),
                                   "select concat_ws('|', ctxx_zt, coalesce(to_char(ctxx_ktdate,'YYYY-MM-DD HH24:MI'),'NULL'), "
                                   "ctxx_xfje, ctxx_xfsc, ctxx_lbrs, ctxx_bz, ctxx_ktcd, ctxx_bkxm, ctxx_bkxb, "
                                   "coalesce(to_char(ctxx_hctime,'YYYY-MM-DD HH24:MI'),'NULL')) from ctxxkf where ctxx_bh='B301'");
        if (answer == MsgYes) {
            QCOMPARE(row, QStringLiteral("1|NULL|0.00||0|||||NULL"));
            QCOMPARE(openStays(db(), "B301"), 0);
            QCOMPARE(m_rec.refreshes, 1);
        } else {
            QCOMPARE(row, QStringLiteral("0|2024-03-02 20:00|88.00|3小时|2|备注|x|张三|男|2024-03-05 10:00"));
            QCOMPARE(openStays(db(), "B301"), 1);
            QCOMPARE(m_rec.refreshes, 0);
        }
        // the closed stay is no business of this action
        QCOMPARE(scalar(db(), "select count(*) from kfdjxx where ktdjxx_xh='K0'"), QStringLiteral("1"));
        // other rooms are untouched
        QCOMPARE(roomState(db(), "B302"), QStringLiteral("1"));
        QVERIFY(!lume::inTransaction(db()));
    }

    // The trigger refuses the update of the room, the second of two writes. The stay must be back
    // afterwards and no transaction may stay open, or the connection would carry it into the next
    // action.
    void checkoutNeverConsumedRollsBack()
    {
        QVERIFY(checkInStay(db(), "K1", "B301"));
        QVERIFY(setRoom(db(), "B301", "0"));
        QVERIFY(breakWrites(db(), "ctxxkf", "ctxx_bh", "B301"));
        m_msg->queueAnswers({MsgYes});
        m_rec.selected = tileOf("B301", "占用");
        run("BtnJz");
        QCOMPARE(m_msg->texts(), (QStringList{"此房间尚未消费,确定要恢复到可供状态吗？", "操作异常终止,请重试"}));
        QCOMPARE(m_msg->shown().last().icon, lume::MsgIcon::Error);
        // the delete that ran first is undone with the failed reset
        QCOMPARE(openStays(db(), "B301"), 1);
        QCOMPARE(roomState(db(), "B301"), QStringLiteral("0"));
        QCOMPARE(m_rec.refreshes, 0);
        QVERIFY(!lume::inTransaction(db()));
    }

    // ---- Clear -----------------------------------------------------------------------------------------

    void clear_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("extraRooms");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        // The expected order for the merged group: the main stay, then the others by the time they
        // were merged. It is the same whether the main room or a merged one is selected.
        const QString group = "KM|KC1|KC2";
        QTest::newRow("merged stay: main first, then every merged stay")
            << "B312" << "占用" << QStringList{} << QStringList{"autoClear:plain:" + group} << "";
        QTest::newRow("main stay of a group") << "B310" << "预结" << QStringList{} << QStringList{"autoClear:plain:" + group}
                                              << "";
        // The selected room B310 owes nothing itself, but B311 in its group does. One such room
        // marks the whole completion as extra.
        QTest::newRow("a merged room owes an extra charge")
            << "B310" << "占用" << QStringList{"B311"} << QStringList{"autoClear:extra:" + group} << "";
        QTest::newRow("a stay on its own") << "B320" << "占用" << QStringList{} << QStringList{"autoClear:plain:KS"} << "";
        QTest::newRow("a stay taken out of its group") << "B321" << "预结" << QStringList{"B321"}
                                                       << QStringList{"autoClear:extra:KT"} << "";
        // The marks alone do not make a group. A stay marked as main or merged but without a row
        // in `unionsplit` is cleared on its own.
        QTest::newRow("a main stay whose group is gone") << "B322" << "占用" << QStringList{}
                                                         << QStringList{"autoClear:plain:KY"} << "";
        QTest::newRow("a merged stay without its row") << "B323" << "占用" << QStringList{}
                                                       << QStringList{"autoClear:plain:KN"} << "";
        QTest::newRow("two open stays") << "B324" << "占用" << QStringList{} << QStringList{} << "开房信息不完整，异常退出";
        QTest::newRow("no open stay") << "B325" << "占用" << QStringList{} << QStringList{} << "开房信息不完整，异常退出";
        QTest::newRow("available room: nothing") << "B320" << "可供" << QStringList{} << QStringList{} << "";
        QTest::newRow("to be cleaned: nothing") << "B320" << "清理" << QStringList{} << QStringList{} << "";
    }
    // Sets up every group and single stay for each row, so the selection alone decides which stays
    // are found. The mark Y stands on the main stay, N on merged ones and * on the one taken out
    // of its group.
    void clear()
    {
        QFETCH(QString, room);
        QFETCH(QString, state);
        QFETCH(QStringList, extraRooms);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        QVERIFY(checkInStay(db(), "KM", "B310", {{"Ktdjxx_zdbj", "Y"}}));
        QVERIFY(checkInStay(db(), "KC2", "B312", {{"Ktdjxx_zdbj", "N"}}));
        QVERIFY(checkInStay(db(), "KC1", "B311", {{"Ktdjxx_zdbj", "N"}}));
        // merged in this order; the keys sort the other way
        QVERIFY(insertRow(db(), "unionsplit", {{"us_xh", "U9"}, {"us_main", "KM"}, {"us_cong", "KC1"}, {"us_time", "2024-03-05 08:00:00"}}));
        // This merge has the smaller key U1 but the later time. Sorting by `us_xh` would put KC2
        // before KC1, so the expected list shows that `us_time` counts.
        QVERIFY(insertRow(db(), "unionsplit", {{"us_xh", "U1"}, {"us_main", "KM"}, {"us_cong", "KC2"}, {"us_time", "2024-03-05 09:00:00"}}));
        QVERIFY(checkInStay(db(), "KS", "B320"));
        QVERIFY(checkInStay(db(), "KT", "B321", {{"Ktdjxx_zdbj", "*"}}));
        QVERIFY(checkInStay(db(), "KY", "B322", {{"Ktdjxx_zdbj", "Y"}}));
        QVERIFY(checkInStay(db(), "KN", "B323", {{"Ktdjxx_zdbj", "N"}}));
        QVERIFY(checkInStay(db(), "KD1", "B324"));
        // Called just before the second stay of B324, which would not be accepted otherwise.
        QVERIFY(lume::test::allowTwoOpenStays(db()));
        QVERIFY(checkInStay(db(), "KD2", "B324"));
        m_rec.extraRooms = extraRooms;
        m_rec.selected = tileOf(room, state);
        run("BtnClear");
        QCOMPARE(m_rec.calls, calls);
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // ---- Menu items that lead to windows --------------------------------------------------------------

    void menuItems_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("stays");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        QTest::newRow("修改开房 on an occupied room")
            << "Nktupd" << "占用" << 1 << QStringList{"checkIn:modify:修改开房操作:B301:B301:1"} << "";
        QTest::newRow("修改开房 on an available room")
            << "Nktupd" << "可供" << 0 << QStringList{} << "只允许对占用状态的房间进行此项操作！";
        QTest::newRow("收退押金 with one stay") << "Nbkyf" << "占用" << 1 << QStringList{"deposit:B301:K1"} << "";
        QTest::newRow("收退押金 with two stays") << "Nbkyf" << "占用" << 2 << QStringList{} << "开房信息不完整，异常退出";
        QTest::newRow("收退押金 on a reserved room") << "Nbkyf" << "预订" << 0 << QStringList{} << "只允许对占用房间进行此项操作！";
        QTest::newRow("调换房间 with one stay") << "Nthct" << "占用" << 1 << QStringList{"change:B301:K1"} << "";
        QTest::newRow("调换房间 without a stay") << "Nthct" << "占用" << 0 << QStringList{} << "开台信息丢失";
        // A pre-settled room is passed over in silence here, while 修改开房 and 收退押金 explain their
        // refusal in the rows above. The difference is expected.
        QTest::newRow("调换房间 on a pre-settled room") << "Nthct" << "预结" << 1 << QStringList{} << "";
        // The guest's number K01 is the registration that `checkInStay` derives from the key K1,
        // and the dash at the end says that this is no departure cleaning.
        QTest::newRow("房间保洁 with the guest")
            << "N7" << "占用" << 1 << QStringList{"cleaning:B301:张三:K01:110101:身份证:13800000000:-"} << "";
        QTest::newRow("房间保洁 of a room to be cleaned")
            << "N7" << "清理" << 0 << QStringList{"cleaning:B301::::::departure"} << "";
        // With two stays the guest cannot be told, so the guest fields stay empty, but the
        // cleaning window opens all the same. The deposit with two stays ends in an error instead.
        QTest::newRow("房间保洁 with two stays") << "N7" << "占用" << 2 << QStringList{"cleaning:B301::::::-"} << "";
        QTest::newRow("宾客结账 on an occupied room") << "Nsyjz" << "占用" << 1 << QStringList{"2003:B301", "settle:B301", "autoClear:plain:S1"} << "";
        QTest::newRow("宾客结账 on a pre-settled room") << "Nsyjz" << "预结" << 1 << QStringList{} << "";
        // Both dates are the day of the fixed clock, so the window opens on today's reminders
        // only.
        QTest::newRow("进入提醒管理") << "N15" << "占用" << 0 << QStringList{"reminders:2024-03-05:2024-03-05"} << "";
        QTest::newRow("reminder grid double-click") << "Reminders" << "占用" << 0 << QStringList{"reminders:2024-03-05:2024-03-05"} << "";
    }
    // Rows with no stay still get the line for K1, which then belongs to no stay and must not be
    // mistaken for one. The line is unsettled so that 宾客结账 reaches the settlement window.
    void menuItems()
    {
        QFETCH(QString, action);
        QFETCH(QString, state);
        QFETCH(int, stays);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        if (stays > 1) QVERIFY(lume::test::allowTwoOpenStays(db()));
        for (int i = 1; i <= stays; ++i) QVERIFY(checkInStay(db(), "K" + QString::number(i), "B301"));
        QVERIFY(line(db(), "L1", "K1", "矿泉水", "1", "5", "N", "2024-03-05 09:00:00"));
        QVERIFY(setRoom(db(), "B301", "0"));
        m_rec.selected = tileOf("B301", state);
        run(action);
        QCOMPARE(m_rec.calls, calls);
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // ---- Panel data ---------------------------------------------------------------------------------------

    void panelStateByPicture_data()
    {
        QTest::addColumn<int>("picture");
        QTest::addColumn<QString>("text");   // "<keep>": the field stays as it was
        QTest::newRow("1") << 1 << "占用";
        QTest::newRow("3") << 3 << "可供";
        QTest::newRow("5") << 5 << "清理";
        QTest::newRow("7") << 7 << "预订";
        QTest::newRow("9") << 9 << "停用";
        QTest::newRow("11") << 11 << "自用";
        // No value comes back for this picture, which tells the panel to leave its field as it is.
        // That differs from an empty text, which would clear the field.
        QTest::newRow("0 (occupied, not highlighted)") << 0 << "<keep>";
        QTest::newRow("10 (pre-settled kept by a right press)") << 10 << "<keep>";
        QTest::newRow("-1") << -1 << "<keep>";
    }
    void panelStateByPicture()
    {
        QFETCH(int, picture);
        QFETCH(QString, text);
        QCOMPARE(panelStateText(picture).value_or(QStringLiteral("<keep>")), text);
    }

    void daysSinceOpening_data()
    {
        QTest::addColumn<QDateTime>("opened");
        QTest::addColumn<QString>("text");
        // 2 * 86400 + 43200 seconds are exactly two and a half days, which round up to 3. The next
        // row, at 2.4 days, rounds down to 2, so the two rows enclose the limit.
        QTest::newRow("2.5 days rounds up") << kActionsNow.addSecs(-(2 * 86400 + 43200)) << "3天";
        QTest::newRow("2.4 days") << kActionsNow.addSecs(-(2 * 86400 + 34560)) << "2天";
        QTest::newRow("an hour ago") << kActionsNow.addSecs(-3600) << "0天";
        QTest::newRow("no opening time") << QDateTime() << "";
    }
    void daysSinceOpening()
    {
        QFETCH(QDateTime, opened);
        QFETCH(QString, text);
        // The namespace is spelled out because this test has the same name as the function, and
        // inside the class the plain name would find the test itself.
        QCOMPARE(lume::desk::daysSinceOpening(opened, kActionsNow), text);
    }

    void panelFields_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("roomState");
        QTest::addColumn<int>("picture");
        QTest::addColumn<QStringList>("fields");
        const QStringList blank{"", "", "", "", "", "", "", ""};
        QTest::newRow("left click on an occupied room")
            << int(SelectHow::Click) << "0" << 1
            << QStringList{"普通散客", "电话", "300.50", "李经理", "03-02 20:05", "2024-03-06", "留言", "开房备注"};
        // The right press differs from the left click in the departure field alone: it shows the
        // days since the opening, here 3天, in place of the planned date.
        QTest::newRow("right press on an occupied room")
            << int(SelectHow::RightPress) << "0" << 0
            << QStringList{"普通散客", "电话", "300.50", "李经理", "03-02 20:05", "3天", "留言", "开房备注"};
        // The picture says occupied, yet the stored state is 5, so the stay's fields remain blank.
        // They follow the database and not the picture.
        QTest::newRow("pre-settled room: no stay fields") << int(SelectHow::Click) << "5" << 1 << blank;
        QTest::newRow("available room with a stale stay") << int(SelectHow::Click) << "1" << 3 << blank;
    }
    // The same open stay exists in each row; only the stored state and the kind of click change.
    // The state text is compared with `panelStateText`, because it comes from the picture, while
    // `occupied` has to follow the stored state.
    void panelFields()
    {
        QFETCH(int, how);
        QFETCH(QString, roomState);
        QFETCH(int, picture);
        QFETCH(QStringList, fields);
        // The stay stores only the key Y01 of this employee. The panel has to look up the name,
        // which then appears in the manager field.
        QVERIFY(insertRow(db(), "ygxx", {{"ygxx_bh", "Y01"}, {"ygxx_xm", "李经理"}}));
        QVERIFY(checkInStay(db(), "K1", "B301", {{"Ktdjxx_fws", "Y01"}}));
        QVERIFY(setRoom(db(), "B301", roomState));
        const RoomPanelData d = loadRoomPanel(db(), "B301", "1", picture, SelectHow(how), kActionsNow);
        QCOMPARE(d.room, QStringLiteral("B301"));
        QCOMPARE(d.typeName, QStringLiteral("标准间"));
        QCOMPARE(d.areaName, QStringLiteral("一楼"));
        QCOMPARE(d.stateText, panelStateText(picture));
        QCOMPARE(d.occupied, roomState == u"0");
        QCOMPARE((QStringList{d.guestType, d.guestSource, d.deposit, d.manager, d.openedAt, d.departure, d.message,
                              d.remark}),
                 fields);
    }

    void panelOfAnEmptyRoom()
    {
        const RoomPanelData d = loadRoomPanel(db(), "S501", "2", 3, SelectHow::Click, kActionsNow);
        QCOMPARE((QStringList{d.room, d.stateText.value_or("?"), d.typeName, d.areaName}),
                 (QStringList{"S501", "可供", "三人间", "二楼"}));
        QVERIFY(!d.occupied);
        QVERIFY(d.departure.isEmpty() && d.deposit.isEmpty());
    }

    void consumption_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("stays");
        QTest::addColumn<QStringList>("rows");
        // Each row reads name, price, quantity, amount and settled. The quantity loses its
        // trailing zeros, so the stored 2.000 appears as 2, while the price and the amount keep
        // two decimals.
        const QString a = "早餐|10.00|2|20.00|Y", b = "矿泉水|10.00|1|10.00|N", r = "矿泉水|10.00|-0.5|-5.00|N";
        QTest::newRow("left click: every line in order time") << int(SelectHow::Click) << 1 << QStringList{a, b, r};
        QTest::newRow("right press: no returned lines") << int(SelectHow::RightPress) << 1 << QStringList{a, b};
        QTest::newRow("no open stay") << int(SelectHow::Click) << 0 << QStringList{};
        QTest::newRow("two open stays") << int(SelectHow::Click) << 2 << QStringList{};
    }
    // The lines are added out of time order, so the expected list proves that they are sorted by
    // order time. The line of K9 falls between them in time and must not appear, because it
    // belongs to another stay.
    void consumption()
    {
        QFETCH(int, how);
        QFETCH(int, stays);
        QFETCH(QStringList, rows);
        const QString key = stays ? "K1" : "K0";
        // For the row without an open stay the lines are still there but hang on the closed K0, so
        // an empty list means that closed stays are passed over.
        QVERIFY(checkInStay(db(), key, "B301", {}, stays ? "true" : "false"));
        if (stays == 2) QVERIFY(lume::test::allowTwoOpenStays(db()) && checkInStay(db(), "K2", "B301"));
        QVERIFY(line(db(), "L2", key, "矿泉水", "1", "10", "N", "2024-03-05 10:00:00"));
        QVERIFY(line(db(), "L3", key, "矿泉水", "-0.5", "-5", "N", "2024-03-05 11:00:00"));
        QVERIFY(line(db(), "L1", key, "早餐", "2.000", "20", "Y", "2024-03-05 08:00:00"));
        QVERIFY(line(db(), "LX", "K9", "别的房间", "1", "10", "N", "2024-03-05 08:30:00"));
        QVERIFY(setRoom(db(), "B301", "0"));
        QStringList got;
        for (const ConsumptionRow& c : loadConsumption(db(), "B301", SelectHow(how)))
            got << QStringList{c.name, c.price, c.quantity, c.amount, c.settled ? "Y" : "N"}.join(u'|');
        QCOMPARE(got, rows);
    }

    // The times sit on both edges of the day: 00:00:00 belongs to it, while the second before and
    // the next midnight do not. The latest reminder comes first, so 23:59:59 leads and midnight
    // closes the list.
    void todaysReminders()
    {
        for (const auto& [key, when, whom] : QList<std::tuple<QString, QString, QString>>{
                 {"T1", "2024-03-05 08:00:00", "张三"}, {"T2", "2024-03-05 23:59:59", "李四"},
                 {"T3", "2024-03-04 23:59:59", "昨天"}, {"T4", "2024-03-06 00:00:00", "明天"},
                 {"T5", "2024-03-05 00:00:00", "零点"}})
            QVERIFY(insertRow(db(), "khtx", {{"khtx_bh", key}, {"khtx_txdatetime", when}, {"khtx_txdx", whom},
                                             {"khtx_txnr", whom + "的提醒"}}));
        QList<ReminderRow> rows;
        QVERIFY(loadTodaysReminders(db(), kActionsNow.date(), &rows));
        QStringList got;
        for (const ReminderRow& r : rows) got << r.whom + u':' + r.text;
        QCOMPARE(got, (QStringList{"李四:李四的提醒", "张三:张三的提醒", "零点:零点的提醒"}));
    }
};

LUME_TEST_MAIN(TestRoomActions)
#include "test_roomactions.moc"

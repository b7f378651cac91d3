// Room actions of the board: panel data, menu visibility, and the check-in,
// order, checkout and clear actions with their checks and writes.
#include "desk/board/roomactions.h"


#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/base/money.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/session.h"
#include "foundation/platform/lanbus.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/rightstable.h"
#include "desk/board/boarddata.h"
#include "desk/board/timeslots.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/checkoutstart.h"
#include "foundation/db/datacontrol.h"
#include "hotel/stays/openstays.h"
#include "hotel/stays/staygroups.h"

namespace lume::desk {

namespace {

// The key no stay has: the consumption list of a room without one open stay.
const QString kNoStay = QStringLiteral("空记录");

QString money(const QVariant& v) { return Money::fromVariant(v).toString(); }

// "1.000" → "1", "0.500" → "0.5".
QString plainNumber(const QString& text)
{
    // The chopping only runs when there is a decimal point, so "100" keeps its zeros while "10.00"
    // shrinks to "10." and then loses the point as well.
    QString t = text.trimmed();
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    // "-0.00" has become "-0" by now; a zero must not show a sign.
    if (t == u"-0") t = QStringLiteral("0");
    return t;
}

// A null or unreadable date gives an empty text, so the field shows blank instead of a made-up
// date.
QString dateTimeText(const QVariant& v, const QString& format)
{
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.toString(format) : QString();
}

// Row count of a query that ran; -1 when it failed.
int openCount(QSqlQuery& q, const QString& sql, const QStringList& params)
{
    // Callers compare the result with the exact count they need, so -1 falls out together with 0
    // and "too many" without a separate test.
    if (!OpenWithParams(q, sql, params)) return -1;
    int n = 0;
    while (q.next()) ++n;
    // Counting has run past the last row; going back to the first lets the caller read its fields.
    // This needs a query that can move backwards, not a forward-only one.
    if (n > 0) q.first();
    return n;
}

} // namespace

// ---- Panel ---------------------------------------------------------------------

std::optional<QString> panelStateText(int picture)
{
    // the highlight pictures name their state; the others leave the field
    if (picture < 0) return std::nullopt;
    // Only the highlight picture of a state is compared. A state's ordinary picture matches
    // nothing, and the caller then keeps the text it already shows.
    for (RoomState s : kRoomStates)
        if (roomStateLook(s).selectedImage == picture) return roomStateText(s);
    return std::nullopt;
}

// Rounds to the nearest day in integer arithmetic by adding half a day before dividing, with
// everything doubled to avoid fractions. 36 hours are 129600 s: (259200 + 86400) / 172800 = 2, so
// "2天"; 11 hours are 39600 s: (79200 + 86400) / 172800 = 0, so "0天". A negative span is negated
// first, because integer division cuts toward zero: 12 hours before opening gives -1.
QString daysSinceOpening(const QDateTime& opened, const QDateTime& now)
{
    if (!opened.isValid()) return QString();
    const qint64 secs = opened.secsTo(now);
    const qint64 day = 86400;
    // halves away from zero, as a "0" format rounds
    const qint64 days = secs >= 0 ? (2 * secs + day) / (2 * day) : -((-2 * secs + day) / (2 * day));
    return QString::number(days) + QStringLiteral("天");
}

// Runs three statements on one query object: the open stay, the room type, the area. Each mustOpen
// replaces the previous result, so everything needed from one has to be copied into the panel data
// before the next one runs. A missing type or area row just leaves its name empty.
RoomPanelData loadRoomPanel(const QSqlDatabase& db, const QString& room, const QString& typeCode, int picture,
                            SelectHow how, const QDateTime& now)
{
    RoomPanelData d;
    QSqlQuery q = newQuery(db);

    // The stay fields come only from an occupied room's open stay.
    const QString staySql =
        how == SelectHow::Click
            ? QStringLiteral(") tmp,ctxxkf,ctlxkf where ktdjxx_ctbh=Ctxx_bh and ctxx_lx=ctlx_bh")
            : QStringLiteral(") tmp,ctxxkf where ktdjxx_ctbh=Ctxx_bh");
    // The open-stay statement becomes a derived table joined to the room's own row, which supplies
    // the state and the opening date. The staff table is left-joined inside it, so a stay without
    // a matching staff row still appears, with an empty manager. A click also joins the type
    // table, so the stay then shows only if the room's type exists there.
    mustOpen(q,
             QStringLiteral("select * from (")
                 + hotel::roomOpenStaysSql(QStringLiteral("*"), QStringLiteral(" left join ygxx on Ygxx_bh=Ktdjxx_fws"))
                 + staySql,
             hotel::roomOpenStayParams(room));
    // The state stored with the room decides here, not the tile's picture, which may be older.
    // Without a row, or in any other state, `occupied` stays false and the stay fields stay empty.
    // If several stays come back, only the first is used.
    if (q.next() && roomStateFromCode(fieldText(q, QStringLiteral("ctxx_zt"))) == RoomState::Occupied) {
        const QSqlRecord r = q.record();
        // Looks a column up by name in the current row. It reads through the live query, so it
        // must not be used once the query is reopened for the type below.
        auto v = [&](const char* c) { return q.value(r.indexOf(QLatin1String(c))); };
        d.occupied = true;
        d.guestType = v("ktdjxx_bklx").toString();
        d.guestSource = v("ktdjxx_bkly").toString();
        d.deposit = money(v("ktdjxx_yfk"));
        d.manager = v("ygxx_xm").toString();
        d.openedAt = dateTimeText(v("ktdjxx_jdsj"), QStringLiteral("MM-dd HH:mm"));
        // The same field carries two meanings: the planned departure date for a click, the days
        // since the room's opening date for a right press.
        d.departure = how == SelectHow::Click ? dateTimeText(v("ktdjxx_ylsj"), QStringLiteral("yyyy-MM-dd"))
                                              : daysSinceOpening(v("ctxx_ktdate").toDateTime(), now);
        d.message = v("ktdjxx_ly").toString();
        d.remark = v("ktdjxx_ktbz").toString();
    }

    // These fields are filled for a free room too. The state text follows the picture the caller
    // passes, so it can differ from the stored state tested above.
    d.stateText = panelStateText(picture);
    d.room = room;
    // The type name is looked up by the type code the caller passed, not by the one stored with
    // the room.
    mustOpen(q, QStringLiteral("select * from ctlxkf where Ctlx_bh=:a1"), {typeCode});
    if (q.next()) d.typeName = fieldText(q, QStringLiteral("ctlx_mc"));
    mustOpen(q, QStringLiteral("select * from ctxxkf,ctqykf where Ctxx_qy=Ctqy_bh and Ctxx_bh=:a1"), {room});
    if (q.next()) d.areaName = fieldText(q, QStringLiteral("ctqy_mc"));
    return d;
}

QList<ConsumptionRow> loadConsumption(const QSqlDatabase& db, const QString& room, SelectHow how)
{
    QSqlQuery q = newQuery(db);
    // The helper reports the number of open stays and, as the field read below relies on, leaves
    // the query on the first one; a negative number means the statement failed.
    const int stays = hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh,Ktdjxx_ktbz,Ktdjxx_bkly"));
    if (stays < 0) throw queryError(q);
    // With no stay or more than one there is no single bill to show. The placeholder key still
    // lets the line statement run, and it then finds nothing.
    const QString key = stays == 1 ? fieldText(q, QStringLiteral("ktdjxx_xh")) : kNoStay;

    // The last argument asks for the returned lines as well, which only a click shows.
    hotel::openStayLines(q, key, how == SelectHow::Click);
    QList<ConsumptionRow> rows;
    // The column positions are the same for all rows, so they are looked up once before the loop.
    const QSqlRecord r = q.record();
    const int name = r.indexOf(QStringLiteral("xfxx_xmmc"));
    const int price = r.indexOf(QStringLiteral("xfxx_dzdj"));
    const int qty = r.indexOf(QStringLiteral("xfxx_xfsl"));
    const int amount = r.indexOf(QStringLiteral("xfxx_xfje"));
    const int settled = r.indexOf(QStringLiteral("jzzt"));
    while (q.next()) {
        rows.append(ConsumptionRow{q.value(name).toString(), money(q.value(price)),
                                   plainNumber(q.value(qty).toString()), money(q.value(amount)),
                                   q.value(settled).toString() == u"Y"});
    }
    return rows;
}

// The list is emptied before the query runs, so a failure leaves no reminders from an earlier load
// behind. `rows` must not be null.
bool loadTodaysReminders(const QSqlDatabase& db, const QDate& today, QList<ReminderRow>* rows)
{
    rows->clear();
    QSqlQuery q = newQuery(db);
    if (!openTodaysReminders(q, today)) return false;
    while (q.next())
        rows->append(ReminderRow{fieldText(q, QStringLiteral("khtx_txdx")), fieldText(q, QStringLiteral("khtx_txnr"))});
    return true;
}

// ---- Menu --------------------------------------------------------------------------

const QList<RoomMenuEntry>& roomMenuEntries()
{
    // Built on the first call and shared afterwards, so callers may keep the reference. The list
    // order is the menu order, and a trailing `true` puts a separator above that item.
    static const QList<RoomMenuEntry> entries = {
        {RoomMenuItem::CheckIn, QStringLiteral("Nkt"), QStringLiteral("宾客开房")},
        {RoomMenuItem::Checkout, QStringLiteral("Nsyjz"), QStringLiteral("宾客结账")},
        {RoomMenuItem::Order, QStringLiteral("Nzjxf"), QStringLiteral("消费入账")},
        {RoomMenuItem::ModifyCheckIn, QStringLiteral("Nktupd"), QStringLiteral("修改开房")},
        {RoomMenuItem::Deposit, QStringLiteral("Nbkyf"), QStringLiteral("收退押金"), true},
        {RoomMenuItem::DoorCard, QStringLiteral("Nmsfk"), QStringLiteral("门锁发卡")},
        {RoomMenuItem::RoomChange, QStringLiteral("Nthct"), QStringLiteral("调换房间")},
        {RoomMenuItem::CancelCheckIn, QStringLiteral("Nqxkt"), QStringLiteral("取消开房")},
        {RoomMenuItem::Housekeeping, QStringLiteral("N12"), QStringLiteral("房务中心"), true},
        {RoomMenuItem::Cleaning, QStringLiteral("N7"), QStringLiteral("房间保洁")},
        {RoomMenuItem::MergeBills, QStringLiteral("Nhbzd"), QStringLiteral("合并账单"), true},
        {RoomMenuItem::SplitBills, QStringLiteral("Ncfzd"), QStringLiteral("拆分账单")},
        {RoomMenuItem::MakeAvailable, QStringLiteral("Nbwkg"), QStringLiteral("变为可供"), true},
        {RoomMenuItem::PrintList, QStringLiteral("Ndyqd"), QStringLiteral("打印清单")},
    };
    return entries;
}

// Visibility is only the first filter; the actions test the state again themselves. A room waiting
// to be cleaned still shows 消费入账, for example, but openOrder then returns without doing anything.
// A text that matches no state makes all three flags false, which leaves every item visible.
bool roomMenuItemVisible(RoomMenuItem item, const QString& stateText)
{
    const std::optional<RoomState> state = roomStateFromText(stateText);
    const bool available = state == RoomState::Available;
    const bool occupied = state == RoomState::Occupied;
    const bool reserved = state == RoomState::Reserved;
    // There is no default branch, so a compiler that checks enum switches can point out an item
    // added to RoomMenuItem but not placed here.
    switch (item) {
    case RoomMenuItem::CheckIn: return !occupied;
    case RoomMenuItem::Checkout: return !available;
    case RoomMenuItem::Order:
    case RoomMenuItem::Deposit:
    case RoomMenuItem::ModifyCheckIn:
    case RoomMenuItem::RoomChange:
    case RoomMenuItem::MergeBills:
    case RoomMenuItem::SplitBills: return !available && !reserved;
    case RoomMenuItem::MakeAvailable: return !available && !occupied;
    case RoomMenuItem::DoorCard:
    case RoomMenuItem::CancelCheckIn:
    case RoomMenuItem::Housekeeping:
    case RoomMenuItem::Cleaning:
    case RoomMenuItem::PrintList: return true;
    }
    return true;
}

// ---- Actions ---------------------------------------------------------------------------

RoomActions::RoomActions(Session& session, const CommandRegistry& windows)
    : m_session(session), m_db(session.db), m_windows(windows)
{
}

// Both callbacks hold the plain bus pointer. The bus must therefore outlive them, or
// useBus(nullptr) must be called before it goes away. Without a bus the actions run the same and
// simply send no notices.
void RoomActions::useBus(LanBus* bus)
{
    if (!bus) {
        announceCheckIn = nullptr;
        announceCheckout = nullptr;
        return;
    }
    announceCheckIn = [bus](const QString& room) { bus->announceCheckIn(room); };
    announceCheckout = [bus](const QString& room) { bus->announceCheckout(room); };
}

// Returns a copy taken at this moment. An action that changes the tile's state text still sees the
// old state in the copy it holds and has to track the new one itself.
std::optional<SelectedRoom> RoomActions::selected() const
{
    return m_session.selectedRoom();
}

std::optional<SelectedRoom> RoomActions::selectedOrAsk() const
{
    // When nothing is selected the operator has been told already, so callers return without a
    // message of their own.
    const auto sel = selected();
    if (!sel) showInfo(roomMsg::NoRoom);
    return sel;
}

void RoomActions::setStateText(const QString& text)
{
    // The callback is optional; without a board attached the database work still happens and only
    // the tile text is left alone.
    if (setSelectedStateText) setSelectedStateText(text);
}

void RoomActions::refresh()
{
    if (refreshBoard) refreshBoard();
}

// Answers for the whole path of an item, so that no action starts and then finds a later window
// missing. 宾客开房 needs the booked-guest window too, because a reserved room may pass through it.
// 宾客结账 needs the extra-charges check before the settlement and the completion after it, which is
// what clearReady covers.
bool RoomActions::ready(RoomMenuItem item) const
{
    const CommandRegistry& w = m_windows;
    switch (item) {
    case RoomMenuItem::CheckIn: return w.hasWindow<CheckInRequest>() && w.hasWindow<BookedGuestRequest>();
    case RoomMenuItem::ModifyCheckIn: return w.hasWindow<CheckInRequest>();
    case RoomMenuItem::Order: return w.hasWindow<OrderRequest>();
    case RoomMenuItem::Checkout: return w.hasWindow<SettlementRequest>() && clearReady();
    case RoomMenuItem::Deposit: return w.hasWindow<DepositRequest>();
    case RoomMenuItem::RoomChange: return w.hasWindow<RoomChangeRequest>();
    case RoomMenuItem::Housekeeping: return w.hasWindow<HousekeepingRequest>();
    case RoomMenuItem::Cleaning: return w.hasWindow<CleaningRequest>();
    case RoomMenuItem::DoorCard: return w.hasWindow<DoorCardRequest>();
    case RoomMenuItem::CancelCheckIn: return w.hasWindow<CancelCheckInRequest>();
    case RoomMenuItem::MergeBills: return w.hasWindow<MergeBillsRequest>();
    case RoomMenuItem::SplitBills: return w.hasWindow<SplitBillsRequest>();
    case RoomMenuItem::MakeAvailable: return w.hasWindow<MakeAvailableRequest>();
    case RoomMenuItem::PrintList: return w.hasWindow<PrintListRequest>();
    }
    return false;
}

bool RoomActions::clearReady() const
{
    return m_windows.hasWindow<ExtraChargesCheck>() && m_windows.hasWindow<CheckoutCompletion>();
}

bool RoomActions::remindersReady() const { return m_windows.hasWindow<RemindersRequest>(); }

void RoomActions::openCheckIn()
{
    if (!ready(RoomMenuItem::CheckIn)) return;
    const auto sel = selectedOrAsk();
    if (!sel) return;
    // This one is optional and therefore not part of ready(): where no area offers it, the
    // check-in goes on without it.
    if (m_windows.hasWindow<EmptyBookedRoomLists>()) m_windows.openWindow(EmptyBookedRoomLists{});

    if (sel->state() == RoomState::Reserved) {
        // a booking of this room in the current slot goes through the booked guest first
        QSqlQuery q = newQuery(m_db);
        // The match is on room, slot date and slot together, so a booking of the same room for
        // another slot does not count. Without a match the reserved room goes straight on to the
        // check-in window.
        const bool found =
            OpenWithParams(q,
                           QStringLiteral("select * from Ydjlkf where Ydjl_ctzt='1' and Ydjl_SdDate=:a1 "
                                          "and Ydjl_sd=:a2 and Ydjl_ctid=:a3"),
                           {m_session.currentTimeSlotDate, m_session.currentTimeSlot, sel->room})
            && q.next();
        if (found) {
            BookedGuestRequest b;
            b.bookingNo = fieldText(q, QStringLiteral("ydjl_pydbh"));
            b.guestName = fieldText(q, QStringLiteral("ydjl_khmc"));
            b.phone = fieldText(q, QStringLiteral("ydjl_dh"));
            b.sex = fieldText(q, QStringLiteral("ydjl_xb"));
            b.salesStaff = fieldText(q, QStringLiteral("ydjl_yxr"));
            b.remark = fieldText(q, QStringLiteral("ydjl_bz"));
            b.deposit = money(q.value(q.record().indexOf(QStringLiteral("ydjl_yj"))));
            // A second query object collects all rooms under the same booking number, since one
            // booking can cover several rooms; the window gets them in room order.
            QSqlQuery rooms = newQuery(m_db);
            if (OpenWithParams(rooms, QStringLiteral("select * from Ydjlkf where Ydjl_PydBh=:a1 order by Ydjl_ctid"),
                               {b.bookingNo}))
                while (rooms.next()) b.bookingRooms << fieldText(rooms, QStringLiteral("ydjl_ctid"));
            // Declining the booked-guest window ends the whole check-in. Nothing has been
            // announced yet, so other stations hear nothing of it.
            if (!m_windows.openWindow(b)) return;
        }
    } else if (sel->state() != RoomState::Available) {
        showInfo(roomMsg::NotAvailable);
        return;
    }

    // Sent only once the room's state and any booking have let the check-in through, and before
    // the window opens.
    if (announceCheckIn) announceCheckIn(sel->room);
    m_windows.openWindow(CheckInRequest{CheckInMode::New, QStringLiteral("开房操作"), sel->room, sel->typeName, sel->typeCode});
}

void RoomActions::openOrder()
{
    if (!ready(RoomMenuItem::Order)) return;
    const auto sel = selectedOrAsk();
    if (!sel) return;
    // Kept apart from `sel` because reopening a settled room changes the state, while `sel` goes
    // on holding the one read at the start.
    std::optional<RoomState> state = sel->state();
    if (state == RoomState::PreSettled) {
        if (!askYesNo(roomMsg::ReopenSettled)) return;
        QSqlQuery q = newQuery(m_db);
        int reopened = 0;
        try {
            // The change is tied to the states listed, so it cannot take over a room that has
            // meanwhile moved on to some other state. Exactly one changed room counts as success.
            reopened = changeHeldRoomState(q, sel->room, {RoomState::PreSettled, RoomState::Occupied},
                                           RoomState::Occupied);
        } catch (const DbError&) {
            showError(roomMsg::Aborted);
            return;
        }
        if (reopened != 1) {
            // settled and freed by another station since the board was drawn
            showError(roomMsg::StayLost);
            // The tile was out of date, so the whole board is drawn again instead of correcting
            // one text.
            refresh();
            return;
        }
        // The tile changes only after the database has accepted the new state; a failed write
        // leaves both as they were.
        setStateText(roomStateText(RoomState::Occupied));
        state = RoomState::Occupied;
    }
    if (state != RoomState::Occupied) return;

    QSqlQuery q = newQuery(m_db);
    // The room type must lead to exactly one product through its Ctlx_cp. No match, several
    // matches and a failed query all end with the same message.
    if (openCount(q, QStringLiteral("select * from ctlxkf,cpxx where Ctlx_cp=Cpxx_bh and Ctlx_bh=:a1"),
                  {sel->typeCode})
        != 1) {
        showError(roomMsg::NoMenu);
        return;
    }
    // An order needs one definite stay to be written to, so zero, several or a failed lookup all
    // stop here. The key is then read from the row the lookup is standing on.
    if (hotel::openRoomStays(q, sel->room, QStringLiteral("ktdjxx_xh")) != 1) {
        showError(roomMsg::StayLost);
        return;
    }
    const QString stayKey = fieldText(q, QStringLiteral("ktdjxx_xh"));
    if (!m_windows.openWindow(OrderRequest{sel->room, sel->typeCode, stayKey})) return;
    // the order window asked to settle: the checkout command, with its right
    if (ready(RoomMenuItem::Checkout) && checkRight(m_session.account, GuardedAction::Checkout)) openCheckout();
}

// Runs in a fixed order: ask for extra charges, confirm that an open stay exists, find out how the
// checkout starts, settle the question of the room's state, announce, then act on the start. The
// start must be known before the state test, because a pre-settled room may go on only when there
// is something to settle.
void RoomActions::openCheckout()
{
    if (!ready(RoomMenuItem::Checkout)) return;
    const auto sel = selectedOrAsk();
    if (!sel) return;
    const QString room = sel->room;
    const bool extra = m_windows.openWindow(ExtraChargesCheck{room});

    QSqlQuery q = newQuery(m_db);
    // Unlike the order, this accepts several open stays; only none or a failed lookup stops it.
    if (hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh,Ktdjxx_zdbj"), QStringLiteral(" order by ktdjxx_jdsj desc,ktdjxx_xh"))
        <= 0) {
        showError(roomMsg::TabLost);
        return;
    }
    const settlement::CheckoutStart start = settlement::checkoutStart(m_db, room, extra);
    if (sel->state() == RoomState::PreSettled && start == settlement::CheckoutStart::Settle) {
        // lines ordered after the settlement (an order that won against the
        // completion): the room is occupied again for their settlement
        QSqlQuery w = newQuery(m_db);
        int reopened = 0;
        try {
            reopened = changeHeldRoomState(w, room, {RoomState::PreSettled, RoomState::Occupied}, RoomState::Occupied);
        } catch (const DbError&) {
            showError(roomMsg::Aborted);
            return;
        }
        if (reopened != 1) {
            showError(roomMsg::StayLost);
            refresh();
            return;
        }
        showInfo(roomMsg::LinesAfterSettlement);
        setStateText(roomStateText(RoomState::Occupied));
    } else if (sel->state() != RoomState::Occupied) {
        // Also ends the checkout of a pre-settled room with nothing left to settle: it is already
        // in the state this command would give it.
        return;
    }

    // Placed after the state tests, so the notice goes out only for a checkout that really begins.
    if (announceCheckout) announceCheckout(room);

    switch (start) {
    case settlement::CheckoutStart::Failed:
        showError(roomMsg::Aborted);
        return;
    // The list the settlement window returns is handed straight to the completion, which is opened
    // even when the list is empty.
    case settlement::CheckoutStart::Settle: {
        const QStringList settled = m_windows.openWindow(SettlementRequest{room});
        m_windows.openWindow(CheckoutCompletion{false, settled});
        return;
    }
    case settlement::CheckoutStart::AllSettled:
        // All lines are settled already, so no settlement window opens; the room is only marked.
        // The tile follows once that mark has been written.
        if (!settlement::markPreSettled(m_db, room)) {
            showError(roomMsg::Aborted);
            return;
        }
        setStateText(roomStateText(RoomState::PreSettled));
        return;
    // The one case that leaves the switch without returning: everything below it belongs to a stay
    // that never consumed anything.
    case settlement::CheckoutStart::NeverConsumed:
        break;
    }

    if (!askYesNo(roomMsg::NeverConsumed)) return;
    try {
        // Two kinds of failure are told apart: false is reported as the stay having been settled
        // elsewhere, while an exception is a database error, with its own message when the
        // connection is gone.
        if (!settlement::removeNeverConsumedStay(m_db, room)) {
            showError(settlement::checkoutMsg::SettledElsewhere);
            return;
        }
    } catch (const DbError& e) {
        showError(e.connectionLost() ? kServerUnreachable : roomMsg::Aborted);
        return;
    }
    // The stay is gone, so the board is reloaded; after a refusal or a failure it is left as it
    // stands.
    refresh();
}

void RoomActions::clearRoom()
{
    if (!clearReady()) return;
    const auto sel = selectedOrAsk();
    if (!sel) return;
    // Both the occupied and the pre-settled state qualify; any other room is passed over without a
    // message.
    if (sel->state() != RoomState::Occupied && sel->state() != RoomState::PreSettled) return;

    QSqlQuery q = newQuery(m_db);
    if (hotel::openRoomStays(q, sel->room) != 1) {
        showError(roomMsg::StayIncomplete);
        return;
    }
    // Both values must be read now, because the loop below reuses the same query and drops this
    // row.
    const QString stayKey = fieldText(q, QStringLiteral("ktdjxx_xh"));
    const QString mergeFlag = fieldText(q, QStringLiteral("ktdjxx_zdbj"));

    bool ok = true;
    // The stay may be merged with others, so the whole group is cleared together. The group is
    // found from this stay's key and its merge flag.
    const QStringList stays = hotel::stayGroupStays(m_db, stayKey, mergeFlag, &ok);
    bool extra = false;
    if (ok) {
        // One room with extra charges is enough to decide. With stays A, B and C and charges
        // reported for B's room, C's room is not asked about, yet all three keys still go to the
        // completion, with `extra` set.
        for (const QString& key : stays) {
            if (!OpenWithParams(q, QStringLiteral("select * from kfdjxx where ktdjxx_xh=:a1"), {key})) break;
            const QString room = q.next() ? fieldText(q, QStringLiteral("ktdjxx_ctbh")) : QString();
            if (m_windows.openWindow(ExtraChargesCheck{room})) {
                extra = true;
                break;
            }
        }
    }
    m_windows.openWindow(CheckoutCompletion{extra, stays});
}

// Narrower than openCheckout: a pre-settled room is left alone, and with nothing selected no
// message appears.
void RoomActions::checkoutOccupiedRoom()
{
    const auto sel = selected();
    if (sel && sel->state() == RoomState::Occupied) openCheckout();
}

void RoomActions::modifyCheckIn()
{
    if (!ready(RoomMenuItem::ModifyCheckIn)) return;
    const auto sel = selectedOrAsk();
    if (!sel) return;
    // A pre-settled room is refused as well; its check-in can be modified only after it has been
    // set back to occupied.
    if (sel->state() != RoomState::Occupied) {
        showInfo(roomMsg::OnlyOccupiedModify);
        return;
    }
    m_windows.openWindow(CheckInRequest{CheckInMode::Modify, QStringLiteral("修改开房操作"), sel->room, sel->room, sel->typeCode});
}

void RoomActions::openDeposit()
{
    if (!ready(RoomMenuItem::Deposit)) return;
    const auto sel = selectedOrAsk();
    if (!sel) return;
    if (sel->state() != RoomState::Occupied) {
        showInfo(roomMsg::OnlyOccupiedDeposit);
        return;
    }
    QSqlQuery q = newQuery(m_db);
    // The deposit belongs to one stay, whose key goes into the request, so anything but exactly
    // one open stay is refused.
    if (hotel::openRoomStays(q, sel->room) != 1) {
        showError(roomMsg::StayIncomplete);
        return;
    }
    m_windows.openWindow(DepositRequest{sel->room, fieldText(q, QStringLiteral("ktdjxx_xh"))});
}

void RoomActions::openRoomChange()
{
    if (!ready(RoomMenuItem::RoomChange)) return;
    const auto sel = selectedOrAsk();
    if (!sel) return;
    QSqlQuery q = newQuery(m_db);
    // The stay is looked up before the state is tested, so a free room is answered with the
    // missing-stay message. A room with one stay that is not occupied opens nothing.
    if (hotel::openRoomStays(q, sel->room, QStringLiteral("ktdjxx_xh")) != 1) {
        showError(roomMsg::TabLost);
        return;
    }
    if (sel->state() == RoomState::Occupied)
        m_windows.openWindow(RoomChangeRequest{sel->room, fieldText(q, QStringLiteral("ktdjxx_xh"))});
}

void RoomActions::openHousekeeping()
{
    if (ready(RoomMenuItem::Housekeeping)) m_windows.openWindow(HousekeepingRequest{});
}

void RoomActions::openCleaning()
{
    if (!ready(RoomMenuItem::Cleaning)) return;
    const auto sel = selectedOrAsk();
    if (!sel) return;
    CleaningRequest c;
    c.room = sel->room;
    QSqlQuery q = newQuery(m_db);
    // The guest's details are an addition, not a condition: any room can be cleaned, and without
    // exactly one open stay these fields stay empty.
    if (hotel::openRoomStays(q, sel->room) == 1) {
        c.guestName = fieldText(q, QStringLiteral("ktdjxx_bkxm"));
        c.guestNo = fieldText(q, QStringLiteral("ktdjxx_detailbh"));
        c.idNumber = fieldText(q, QStringLiteral("ktdjxx_zjbh"));
        c.idType = fieldText(q, QStringLiteral("ktdjxx_zjlx"));
        c.phone = fieldText(q, QStringLiteral("ktdjxx_lxdh"));
    }
    // Lets the window tell the cleaning after a departure from one during a stay.
    c.departureCleaning = sel->state() == RoomState::ToClean;
    m_windows.openWindow(c);
}

// The selection is passed on as it is, even when empty, so the receiving window has to deal with
// no room being chosen. Items that have an action of their own in this class fall to the default
// and do nothing here.
void RoomActions::handOver(RoomMenuItem item)
{
    if (!ready(item)) return;
    const auto sel = selected();
    switch (item) {
    case RoomMenuItem::DoorCard: m_windows.openWindow(DoorCardRequest{sel}); break;
    case RoomMenuItem::CancelCheckIn: m_windows.openWindow(CancelCheckInRequest{sel}); break;
    case RoomMenuItem::MergeBills: m_windows.openWindow(MergeBillsRequest{sel}); break;
    case RoomMenuItem::SplitBills: m_windows.openWindow(SplitBillsRequest{sel}); break;
    case RoomMenuItem::MakeAvailable: m_windows.openWindow(MakeAvailableRequest{sel}); break;
    case RoomMenuItem::PrintList: m_windows.openWindow(PrintListRequest{sel}); break;
    default: break;
    }
}

void RoomActions::openReminders()
{
    if (!remindersReady()) return;
    // Read once, so both ends of the range name the same day even if midnight passes in between.
    const QDate today = Clock::today();
    m_windows.openWindow(RemindersRequest{today, today});
}

void RoomActions::dropTile(const SelectedRoom& from, const SelectedRoom& onto)
{
    if (!m_windows.hasWindow<MoveStayRequest>()) return;
    // The two conditions also rule out a tile dropped onto itself, which cannot be occupied and
    // available at once. Both states come from the tiles as drawn; the database is not asked here.
    if (from.state() != RoomState::Occupied || onto.state() != RoomState::Available) return;
    // A drag moves a stay as 调换房间 does, so it asks the same right.
    if (!checkRight(m_windows.account(), GuardedAction::RoomChange)) return;
    // The question comes last, so the operator is asked only about a move that the states and the
    // right allow.
    if (!ShowMessageKind(QStringLiteral("a"), QStringLiteral("【") + from.room + QStringLiteral("】 调换到 【")
                                                  + onto.room + QStringLiteral("】，确定继续吗？")))
        return;
    m_windows.openWindow(MoveStayRequest{from.room, onto.room});
}

bool RoomActions::databaseReachable()
{
    // A reconnect is tried only when the connection is lost, and a successful one counts as
    // reachable, so the operator notices nothing. Only when it fails do the message and then the
    // board's notice follow.
    if (!connectionLost(m_db) || reconnect(m_db)) return true;
    showError(kServerUnreachable);
    if (connectionLostNotice) connectionLostNotice();
    return false;
}

} // namespace lume::desk

// Room actions of the board: panel data, menu visibility, and the check-in,
// order, checkout and clear actions with their checks and writes.
#include "desk/board/roomactions.h"


#include <QSqlRecord>
#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/base/money.h"
#include "desk/domain/session.h"
#include "foundation/platform/lanbus.h"
#include "desk/domain/rightstable.h"
#include "desk/board/timeslots.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"

namespace lume::desk {

namespace {

const QString kTrue = QStringLiteral("true");
const QString kOccupied = QStringLiteral("占用");
const QString kAvailable = QStringLiteral("可供");
const QString kReserved = QStringLiteral("预订");
const QString kPreSettled = QStringLiteral("预结");
const QString kToClean = QStringLiteral("清理");
// The key no stay has: the consumption list of a room without one open stay.
const QString kNoStay = QStringLiteral("空记录");

QString money(const QVariant& v) { return Money::fromVariant(v).toString(); }

// "1.000" → "1", "0.500" → "0.5".
QString plainNumber(const QString& text)
{
    QString t = text.trimmed();
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    if (t == u"-0") t = QStringLiteral("0");
    return t;
}

QString dateTimeText(const QVariant& v, const QString& format)
{
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.toString(format) : QString();
}

// Row count of a query that ran; -1 when it failed.
int openCount(QSqlQuery& q, const QString& sql, const QStringList& params)
{
    if (!OpenWithParams(q, sql, params)) return -1;
    int n = 0;
    while (q.next()) ++n;
    if (n > 0) q.first();
    return n;
}

QString openStayKeySql()
{
    return QStringLiteral("select ktdjxx_xh from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2");
}

} // namespace

bool rightAllows(const OperatorAccount& account, const QString& column, int position)
{
    return commandAllowed(account, column, position);
}

// ---- Panel ---------------------------------------------------------------------

std::optional<QString> panelStateText(int picture)
{
    switch (picture) {
    case 1: return kOccupied;
    case 3: return kAvailable;
    case 5: return kToClean;
    case 7: return kReserved;
    case 9: return QStringLiteral("停用");
    case 11: return QStringLiteral("自用");
    default: return std::nullopt;
    }
}

QString daysSinceOpening(const QDateTime& opened, const QDateTime& now)
{
    if (!opened.isValid()) return QString();
    const qint64 secs = opened.secsTo(now);
    const qint64 day = 86400;
    // halves away from zero, as a "0" format rounds
    const qint64 days = secs >= 0 ? (2 * secs + day) / (2 * day) : -((-2 * secs + day) / (2 * day));
    return QString::number(days) + QStringLiteral("天");
}

RoomPanelData loadRoomPanel(const QSqlDatabase& db, const QString& room, const QString& typeCode, int picture,
                            SelectHow how, const QDateTime& now)
{
    RoomPanelData d;
    QSqlQuery q = newQuery(db);

    // The stay fields come only from an occupied room's open stay.
    const QString staySql =
        how == SelectHow::Click
            ? QStringLiteral("select * from (select * from kfdjxx left join ygxx on Ygxx_bh=Ktdjxx_fws "
                             "where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2) tmp,ctxxkf,ctlxkf "
                             "where ktdjxx_ctbh=Ctxx_bh and ctxx_lx=ctlx_bh")
            : QStringLiteral("select * from (select * from kfdjxx left join ygxx on Ygxx_bh=Ktdjxx_fws "
                             "where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2) tmp,ctxxkf "
                             "where ktdjxx_ctbh=Ctxx_bh");
    mustOpen(q, staySql, {room, kTrue});
    if (q.next() && fieldText(q, QStringLiteral("ctxx_zt")) == u"0") {
        const QSqlRecord r = q.record();
        auto v = [&](const char* c) { return q.value(r.indexOf(QLatin1String(c))); };
        d.occupied = true;
        d.guestType = v("ktdjxx_bklx").toString();
        d.guestSource = v("ktdjxx_bkly").toString();
        d.deposit = money(v("ktdjxx_yfk"));
        d.manager = v("ygxx_xm").toString();
        d.openedAt = dateTimeText(v("ktdjxx_jdsj"), QStringLiteral("MM-dd HH:mm"));
        d.departure = how == SelectHow::Click ? dateTimeText(v("ktdjxx_ylsj"), QStringLiteral("yyyy-MM-dd"))
                                              : daysSinceOpening(v("ctxx_ktdate").toDateTime(), now);
        d.message = v("ktdjxx_ly").toString();
        d.remark = v("ktdjxx_ktbz").toString();
    }

    d.stateText = panelStateText(picture);
    d.room = room;
    mustOpen(q, QStringLiteral("select * from ctlxkf where Ctlx_bh=:a1"), {typeCode});
    if (q.next()) d.typeName = fieldText(q, QStringLiteral("ctlx_mc"));
    mustOpen(q, QStringLiteral("select * from ctxxkf,ctqykf where Ctxx_qy=Ctqy_bh and Ctxx_bh=:a1"), {room});
    if (q.next()) d.areaName = fieldText(q, QStringLiteral("ctqy_mc"));
    return d;
}

QList<ConsumptionRow> loadConsumption(const QSqlDatabase& db, const QString& room, SelectHow how)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select ktdjxx_xh,Ktdjxx_ktbz,Ktdjxx_bkly from kfdjxx "
                            "where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2"),
             {room, kTrue});
    QString key = kNoStay;
    int stays = 0;
    while (q.next()) {
        ++stays;
        key = fieldText(q, QStringLiteral("ktdjxx_xh"));
    }
    if (stays != 1) key = kNoStay;

    const QString sql =
        how == SelectHow::Click
            ? QStringLiteral("select *,(case when Xfxx_yijie='Y' then 'Y' else 'N' end) as jzzt from Xfxxkf "
                             "where Xfxx_ktlsh=:a1 order by Xfxx_dctime")
            : QStringLiteral("select *,(case when Xfxx_yijie='Y' then 'Y' else 'N' end) as jzzt from Xfxxkf "
                             "where Xfxx_ktlsh=:a1 and Xfxx_xfsl>=0 order by Xfxx_dctime");
    mustOpen(q, sql, {key});
    QList<ConsumptionRow> rows;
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

bool roomMenuItemVisible(RoomMenuItem item, const QString& stateText)
{
    const bool available = stateText == kAvailable;
    const bool occupied = stateText == kOccupied;
    const bool reserved = stateText == kReserved;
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

// ---- Shared statements ---------------------------------------------------------------

void resetRoom(QSqlQuery& query, const QString& room, const QString& roomState)
{
    // the two times become NULL: written as such, since bound texts arrive as ''
    mustExec(query,
             QStringLiteral("update ctxxkf  set Ctxx_zt=:a1,Ctxx_ktdate=null,Ctxx_xfje=:a2,Ctxx_xfsc=:a3,"
                            "Ctxx_lbrs=:a4,Ctxx_bz=:a5,Ctxx_ktcd=:a6,ctxx_bkxm=:a7,ctxx_bkxb=:a8,"
                            "ctxx_hcTime=null where Ctxx_bh=:a9"),
             {roomState, QStringLiteral("0"), QString(), QStringLiteral("0"), QString(), QString(), QString(),
              QString(), room});
}

QStringList clearStayList(const QSqlDatabase& db, const QString& stayKey, const QString& mergeFlag, bool* ok)
{
    if (ok) *ok = true;
    if (mergeFlag != u"Y" && mergeFlag != u"N") return {stayKey};
    QSqlQuery q = newQuery(db);
    QString main = stayKey;
    if (mergeFlag == u"N") {
        if (!OpenWithParams(q, QStringLiteral("select * from UnionSplit where Us_Cong=:a1"), {stayKey})) {
            if (ok) *ok = false;
            return {};
        }
        main = q.next() ? fieldText(q, QStringLiteral("us_main")) : QString();
    }
    // in the order the stays were merged
    if (!OpenWithParams(q, QStringLiteral("select * from UnionSplit where Us_Main=:a1 order by Us_Time,Us_Xh"),
                        {main})) {
        if (ok) *ok = false;
        return {};
    }
    QStringList list;
    while (q.next()) {
        if (list.isEmpty()) list << fieldText(q, QStringLiteral("us_main"));
        list << fieldText(q, QStringLiteral("us_cong"));
    }
    if (list.isEmpty()) list << stayKey;
    return list;
}

// ---- Actions ---------------------------------------------------------------------------

RoomActions::RoomActions(Session& session) : m_session(session), m_db(session.db) {}

void RoomActions::useBus(LanBus* bus)
{
    if (!bus) {
        announceCheckIn = nullptr;
        announceCheckout = nullptr;
        return;
    }
    announceCheckIn = [bus](const QString& room) { bus->sendpublic(room); };
    announceCheckout = [bus](const QString& room) { bus->sendjz(room); };
}

std::optional<SelectedRoom> RoomActions::selected() const
{
    return m_session.selectedRoom();
}

std::optional<SelectedRoom> RoomActions::selectedFor(const QString& column, int position) const
{
    if (!column.isEmpty() && !rightAllows(m_session.account, column, position)) return std::nullopt;
    const auto sel = selected();
    if (!sel) showInfo(roomMsg::NoRoom);
    return sel;
}

void RoomActions::setStateText(const QString& text)
{
    if (setSelectedStateText) setSelectedStateText(text);
}

void RoomActions::refresh()
{
    if (refreshBoard) refreshBoard();
}

bool RoomActions::checkExtraCharges(const QString& room) const
{
    return hooks.checkCtElseFy ? hooks.checkCtElseFy(room) : false;
}

void RoomActions::BtnKtClick()
{
    const auto sel = selectedFor(QStringLiteral("kf_ctcz"), 1);
    if (!sel) return;
    if (hooks.emptyBookedRoomLists) hooks.emptyBookedRoomLists();

    if (sel->stateText == kReserved) {
        // a booking of this room in the current slot goes through the booked guest first
        QSqlQuery q = newQuery(m_db);
        const bool found =
            OpenWithParams(q,
                           QStringLiteral("select * from Ydjlkf where Ydjl_ctzt='1' and Ydjl_SdDate=:a1 "
                                          "and Ydjl_sd=:a2 and Ydjl_ctid=:a3"),
                           {m_session.currentTimeSlotDate, m_session.currentTimeSlot, sel->room})
            && q.next();
        if (found) {
            BookedGuestRequest b;
            b.bookingNo = fieldText(q, QStringLiteral("ydjl_pydbh"));
            b.LblKhxm = fieldText(q, QStringLiteral("ydjl_khmc"));
            b.LblLxdh = fieldText(q, QStringLiteral("ydjl_dh"));
            b.LblXb = fieldText(q, QStringLiteral("ydjl_xb"));
            b.LblYxyg = fieldText(q, QStringLiteral("ydjl_yxr"));
            b.LblBz = fieldText(q, QStringLiteral("ydjl_bz"));
            b.LblYdyj = money(q.value(q.record().indexOf(QStringLiteral("ydjl_yj"))));
            QSqlQuery rooms = newQuery(m_db);
            if (OpenWithParams(rooms, QStringLiteral("select * from Ydjlkf where Ydjl_PydBh=:a1 order by Ydjl_ctid"),
                               {b.bookingNo}))
                while (rooms.next()) b.bookingRooms << fieldText(rooms, QStringLiteral("ydjl_ctid"));
            if (!hooks.openBookedGuest || !hooks.openBookedGuest(b)) return;
        }
    } else if (sel->stateText != kAvailable) {
        showInfo(roomMsg::NotAvailable);
        return;
    }

    if (announceCheckIn) announceCheckIn(sel->room);
    if (hooks.openCheckIn)
        hooks.openCheckIn(CheckInRequest{1, QStringLiteral("开房操作"), sel->room, sel->typeName, sel->typeCode});
}

void RoomActions::BtnDcClick()
{
    const auto sel = selectedFor(QStringLiteral("kf_xfcz"), 1);
    if (!sel) return;
    QString state = sel->stateText;
    if (state == kPreSettled) {
        if (!askYesNo(roomMsg::ReopenSettled)) return;
        QSqlQuery q = newQuery(m_db);
        if (!ExecWithParams(q, QStringLiteral("update ctxxkf  set Ctxx_zt=:a1 where Ctxx_bh=:a2"),
                            {QStringLiteral("0"), sel->room})) {
            showError(roomMsg::Aborted);
            return;
        }
        setStateText(kOccupied);
        state = kOccupied;
    }
    if (state != kOccupied) return;

    QSqlQuery q = newQuery(m_db);
    if (openCount(q, QStringLiteral("select * from ctlxkf,cpxx where Ctlx_cp=Cpxx_bh and Ctlx_bh=:a1"),
                  {sel->typeCode})
        != 1) {
        showError(roomMsg::NoMenu);
        return;
    }
    if (openCount(q, openStayKeySql(), {sel->room, kTrue}) != 1) {
        showError(roomMsg::StayLost);
        return;
    }
    const QString stayKey = fieldText(q, QStringLiteral("ktdjxx_xh"));
    if (!hooks.openOrder) return;
    if (hooks.openOrder(OrderRequest{sel->room, sel->typeCode, stayKey})) BtnJzClick();
}

void RoomActions::BtnJzClick()
{
    const auto sel = selectedFor(QStringLiteral("kf_skcz"), 2);
    if (!sel) return;
    const QString room = sel->room;
    const bool extra = checkExtraCharges(room);

    QSqlQuery q = newQuery(m_db);
    if (openCount(q,
                  QStringLiteral("select ktdjxx_xh,Ktdjxx_zdbj from kfdjxx where ktdjxx_ctbh=:a1 "
                                 "and Ktdjxx_xfzt_e=:a2 order by ktdjxx_jdsj desc"),
                  {room, kTrue})
        <= 0) {
        showError(roomMsg::TabLost);
        return;
    }
    if (sel->stateText != kOccupied) return;

    if (announceCheckout) announceCheckout(room);

    const QString linesSql = QStringLiteral("select * from kfdjxx,Xfxxkf where ktdjxx_xh=Xfxx_ktlsh "
                                            "and ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2");
    // A failed read must not pass for "no lines": that would offer to delete the stay.
    const int lines = openCount(q, linesSql, {room, kTrue});
    if (lines < 0) {
        showError(roomMsg::Aborted);
        return;
    }
    if (lines > 0 || extra) {
        const int unsettled =
            openCount(q, linesSql + QStringLiteral(" and Xfxx_yijie<>:a3"), {room, kTrue, QStringLiteral("Y")});
        if (unsettled < 0) {
            showError(roomMsg::Aborted);
            return;
        }
        if (unsettled > 0 || extra) {
            if (!hooks.openSettlement) return;
            const QStringList settled = hooks.openSettlement(room);
            if (hooks.autoClearCt) hooks.autoClearCt(false, settled);
            return;
        }
        if (!ExecWithParams(q, QStringLiteral("update ctxxkf  set Ctxx_zt=:a1 where Ctxx_bh=:a2"),
                            {QStringLiteral("5"), room})) {
            showError(roomMsg::Aborted);
            return;
        }
        setStateText(kPreSettled);
        return;
    }

    if (!askYesNo(roomMsg::NeverConsumed)) return;
    try {
        Transaction tx(m_db);
        QSqlQuery w = newQuery(m_db);
        mustExec(w, QStringLiteral("delete from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2"), {room, kTrue});
        resetRoom(w, room, QStringLiteral("1"));
        if (!tx.commit()) throw DbError(tx.lastError());
    } catch (const DbError&) {
        showError(roomMsg::Aborted);
        return;
    }
    refresh();
}

void RoomActions::BtnClearClick()
{
    const auto sel = selectedFor(QString(), 0);
    if (!sel) return;
    if (sel->stateText != kOccupied && sel->stateText != kPreSettled) return;

    QSqlQuery q = newQuery(m_db);
    if (openCount(q, QStringLiteral("select * from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2"),
                  {sel->room, kTrue})
        != 1) {
        showError(roomMsg::StayIncomplete);
        return;
    }
    const QString stayKey = fieldText(q, QStringLiteral("ktdjxx_xh"));
    const QString mergeFlag = fieldText(q, QStringLiteral("ktdjxx_zdbj"));

    bool ok = true;
    const QStringList stays = clearStayList(m_db, stayKey, mergeFlag, &ok);
    bool extra = false;
    if (ok) {
        for (const QString& key : stays) {
            if (!OpenWithParams(q, QStringLiteral("select * from kfdjxx where ktdjxx_xh=:a1"), {key})) break;
            const QString room = q.next() ? fieldText(q, QStringLiteral("ktdjxx_ctbh")) : QString();
            if (checkExtraCharges(room)) {
                extra = true;
                break;
            }
        }
    }
    if (hooks.autoClearCt) hooks.autoClearCt(extra, stays);
}

void RoomActions::NsyjzClick()
{
    const auto sel = selected();
    if (sel && sel->stateText == kOccupied) BtnJzClick();
}

void RoomActions::NktupdClick()
{
    const auto sel = selectedFor(QStringLiteral("kf_ctcz"), 2);
    if (!sel) return;
    if (sel->stateText != kOccupied) {
        showInfo(roomMsg::OnlyOccupiedModify);
        return;
    }
    if (hooks.openCheckIn)
        hooks.openCheckIn(CheckInRequest{2, QStringLiteral("修改开房操作"), sel->room, sel->room, sel->typeCode});
}

void RoomActions::NbkyfClick()
{
    const auto sel = selectedFor(QStringLiteral("kf_skcz"), 1);
    if (!sel) return;
    if (sel->stateText != kOccupied) {
        showInfo(roomMsg::OnlyOccupiedDeposit);
        return;
    }
    QSqlQuery q = newQuery(m_db);
    if (openCount(q, QStringLiteral("select * from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2"),
                  {sel->room, kTrue})
        != 1) {
        showError(roomMsg::StayIncomplete);
        return;
    }
    if (hooks.openDeposit) hooks.openDeposit(sel->room, fieldText(q, QStringLiteral("ktdjxx_xh")));
}

void RoomActions::NthctClick()
{
    const auto sel = selectedFor(QStringLiteral("kf_ctcz"), 3);
    if (!sel) return;
    QSqlQuery q = newQuery(m_db);
    if (openCount(q, openStayKeySql(), {sel->room, kTrue}) != 1) {
        showError(roomMsg::TabLost);
        return;
    }
    if (sel->stateText == kOccupied && hooks.openRoomChange)
        hooks.openRoomChange(sel->room, fieldText(q, QStringLiteral("ktdjxx_xh")));
}

void RoomActions::N12Click()
{
    if (hooks.openHousekeeping) hooks.openHousekeeping();
}

void RoomActions::N7Click()
{
    const auto sel = selectedFor(QStringLiteral("kf_fwzx"), 4);
    if (!sel) return;
    CleaningRequest c;
    c.lfjh = sel->room;
    QSqlQuery q = newQuery(m_db);
    if (openCount(q, QStringLiteral("select * from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2"),
                  {sel->room, kTrue})
        == 1) {
        c.lxm = fieldText(q, QStringLiteral("ktdjxx_bkxm"));
        c.lkhbh = fieldText(q, QStringLiteral("ktdjxx_detailbh"));
        c.lzjbh = fieldText(q, QStringLiteral("ktdjxx_zjbh"));
        c.lzjlx = fieldText(q, QStringLiteral("ktdjxx_zjlx"));
        c.ldh = fieldText(q, QStringLiteral("ktdjxx_lxdh"));
    }
    if (sel->stateText == kToClean) c.elx = 1;
    if (hooks.openCleaning) hooks.openCleaning(c);
}

void RoomActions::runMenuItem(RoomMenuItem item)
{
    auto pass = [this](const std::function<void(const std::optional<SelectedRoom>&)>& hook) {
        if (hook) hook(selected());
    };
    switch (item) {
    case RoomMenuItem::CheckIn: NktClick(); break;
    case RoomMenuItem::Checkout: NsyjzClick(); break;
    case RoomMenuItem::Order: NzjxfClick(); break;
    case RoomMenuItem::ModifyCheckIn: NktupdClick(); break;
    case RoomMenuItem::Deposit: NbkyfClick(); break;
    case RoomMenuItem::RoomChange: NthctClick(); break;
    case RoomMenuItem::Housekeeping: N12Click(); break;
    case RoomMenuItem::Cleaning: N7Click(); break;
    case RoomMenuItem::DoorCard: pass(hooks.issueDoorCard); break;
    case RoomMenuItem::CancelCheckIn: pass(hooks.cancelCheckIn); break;
    case RoomMenuItem::MergeBills: pass(hooks.mergeBills); break;
    case RoomMenuItem::SplitBills: pass(hooks.splitBills); break;
    case RoomMenuItem::MakeAvailable: pass(hooks.makeAvailable); break;
    case RoomMenuItem::PrintList: pass(hooks.printList); break;
    }
}

bool RoomActions::menuItemAvailable(RoomMenuItem item) const
{
    switch (item) {
    // both write to the database before their windows open
    case RoomMenuItem::Order:
    case RoomMenuItem::Checkout: return true;
    case RoomMenuItem::CheckIn:
    case RoomMenuItem::ModifyCheckIn: return bool(hooks.openCheckIn);
    case RoomMenuItem::Deposit: return bool(hooks.openDeposit);
    case RoomMenuItem::RoomChange: return bool(hooks.openRoomChange);
    case RoomMenuItem::Housekeeping: return bool(hooks.openHousekeeping);
    case RoomMenuItem::Cleaning: return bool(hooks.openCleaning);
    case RoomMenuItem::DoorCard: return bool(hooks.issueDoorCard);
    case RoomMenuItem::CancelCheckIn: return bool(hooks.cancelCheckIn);
    case RoomMenuItem::MergeBills: return bool(hooks.mergeBills);
    case RoomMenuItem::SplitBills: return bool(hooks.splitBills);
    case RoomMenuItem::MakeAvailable: return bool(hooks.makeAvailable);
    case RoomMenuItem::PrintList: return bool(hooks.printList);
    }
    return false;
}

void RoomActions::remindersDoubleClick()
{
    if (!rightAllows(m_session.account, QStringLiteral("kf_fzgj"), 1)) return;
    N15Click();
}

void RoomActions::N15Click()
{
    const QDate today = Clock::today();
    if (hooks.openReminders) hooks.openReminders(today, today);
}

} // namespace lume::desk

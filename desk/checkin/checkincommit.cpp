// The check-in commit and the modify check-in.
#include "desk/checkin/checkincommit.h"

#include <QDebug>
#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>
#include <functional>

#include "hotel/catalogue/paymentmethods.h"
#include "hotel/edits/references.h"
#include "hotel/numbering/numbers.h"
#include "hotel/numbering/paymentmoment.h"
#include "hotel/rooms/roomstatements.h"
#include "hotel/venue/layout.h"
#include "desk/checkin/bulkwrite.h"
#include "foundation/db/onetransaction.h"
#include "desk/checkin/roompricing.h"
#include "desk/checkin/workrows.h"
#include "desk/domain/recipes.h"
#include "desk/domain/rowlocks.h"
#include "foundation/base/clock.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "foundation/db/transaction.h"

namespace lume::desk::checkin {

namespace {

const QString kTrue = QStringLiteral("true");
const QString kSystemCaption = QStringLiteral("系统提示");
QString blankIfEmpty(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral(" ") : s.trimmed(); }

// The reminder's moment; none (NULL) without a reminder date.
QString reminderMoment(const RegistrationFields& f)
{
    if (!f.reminderDate.isValid()) return QString();
    return f.reminderDate.toString(QStringLiteral("yyyy-MM-dd")) + u' '
           + f.reminderTime.toString(QStringLiteral("HH:mm:ss"));
}

// The checks a new check-in and a modify share, in the window's order, and
// the blanks they fill.
Outcome checkRegistration(RegistrationFields& f, const QList<RoomRow>& rooms, int guests)
{
    if (guests == 0)
        return Outcome::refuse(QStringLiteral("B"), QStringLiteral("您还没有登记客人信息！"), QStringLiteral("exm1"));
    if (rooms.isEmpty())
        return Outcome::refuse(QStringLiteral("info"), QStringLiteral("您没有添加要开的房间！"), QString(),
                               kSystemCaption);
    if (f.guestCount.trimmed().isEmpty()) f.guestCount = QStringLiteral("1");
    if (f.reservationNo.trimmed().isEmpty()) f.reservationNo = QStringLiteral(" ");
    if (f.deposit.trimmed().isEmpty()) f.deposit = QStringLiteral("0");
    if (f.agentBooked && f.agentName.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("info"), QStringLiteral("您选择了代定房时必须输入一个“营销经理”！"),
                               QStringLiteral("eddr"), kSystemCaption);
    // What the stay, its reminder and its deposit line keep, checked before
    // any statement so the database never refuses a typed text.
    QList<TypedText> texts{{QStringLiteral("宾客来源"), f.source.trimmed(), 50, QStringLiteral("ely")},
                           {QStringLiteral("收款方式"), f.paymentMethod.trimmed(), 50, QStringLiteral("efkfs")},
                           {QStringLiteral("付款单号"), f.voucherNo.trimmed(), 50, QStringLiteral("efkdh")},
                           {QStringLiteral("预定编号"), f.reservationNo.trimmed(), 40, QStringLiteral("eydbh")},
                           {QStringLiteral("营销经理"), f.staffName.trimmed(), 50, QStringLiteral("exsyg")},
                           {QStringLiteral("留言提醒"), f.reminderText.trimmed(), 255, QStringLiteral("etx")},
                           {QStringLiteral("备注信息"), f.remark.trimmed(), 255, QStringLiteral("ebz")},
                           {QStringLiteral("代定人"), f.agentName.trimmed(), 50, QStringLiteral("eddr")},
                           {QStringLiteral("联系电话"), f.agentPhone.trimmed(), 30, QStringLiteral("eddrdh")}};
    texts << guestTexts(f.mainGuest);
    const TypedTextProblem p = checkTypedTexts(texts);
    if (!p.ok()) return Outcome::refuse(QStringLiteral("info"), p.message, p.field, kSystemCaption);
    return Outcome{};
}

// One automatic item configured for a room type, with its catalogue values.
struct AutoItem {
    QString type;
    bool perGuest = false;
    QString code, name, category, categoryName, unit, chargeMode, plan;
    Money price, cost;
    int64_t quantity = 0;      // thousandths
    bool recipe = false, isSet = false;
    QString department, warehouse;
};

// The automatic items of the stays' room types, read as the settings
// program writes them, with their catalogue values and production place;
// the items held for key share, as every line written for one holds it.
QList<AutoItem> readAutoItems(StatementRunner& run, const QStringList& types, const QString& plan)
{
    QList<AutoItem> out;
    run.exec(QStringLiteral("select Ctlx_bh,Ctlx_zdjdfs from ctlxkf where Ctlx_zdjdbj=:a1 "
                            "and Ctlx_bh = any(cast(:a2 as text[])) order by Ctlx_bh"),
             {QStringLiteral("Y"), textArrayLiteral(types)});
    QSqlQuery& q = run.query();
    QList<QPair<QString, bool>> withItems;
    while (q.next()) withItems << qMakePair(q.value(0).toString(), q.value(1).toString().trimmed() == u"R");
    QList<QPair<AutoItem, TypeAutoItem>> configured;
    QStringList codes;
    for (const auto& [type, perGuest] : withItems) {
        run.addCounted(1);
        for (const TypeAutoItem& i : typeAutoItems(q, Department::Rooms, type)) {
            AutoItem a;
            a.type = type;
            a.perGuest = perGuest;
            configured << qMakePair(a, i);
            if (!codes.contains(i.code)) codes << i.code;
        }
    }
    if (codes.isEmpty()) return out;
    run.exec(QStringLiteral(
                 "select Cpzl_bm,cpzl_mc,Cpzl_lx,Cpxl_mc,Cpzl_jjdw,Cpzl_dwjg,Cpzl_cb,Cpzl_jjfs,Cpzl_jffa,Cpzl_cfbj,"
                 "Cpzl_tcbj,Cpfamx_cphc,Cpfamx_ck "
                 "from cpzl join cpxl on Cpxl_bh=Cpzl_lx left join cpfamx on Cpfamx_bh=:a1 and Cpfamx_cpxl=Cpzl_lx "
                 "where Cpzl_bm = any(cast(:a2 as text[])) order by Cpzl_bm for key share of cpzl"),
             {plan, textArrayLiteral(codes)});
    QHash<QString, AutoItem> catalogue;
    while (q.next()) {
        AutoItem a;
        a.code = q.value(0).toString();
        a.name = q.value(1).toString();
        a.category = q.value(2).toString();
        a.categoryName = q.value(3).toString();
        a.unit = q.value(4).toString();
        a.price = Money::fromVariant(q.value(5));
        a.cost = Money::fromVariant(q.value(6));
        a.chargeMode = q.value(7).toString();
        a.plan = q.value(8).toString();
        a.recipe = q.value(9).toString().trimmed() == u"Y";
        a.isSet = q.value(10).toString().trimmed() == u"Y";
        const bool planned = !q.isNull(11);
        a.department = planned ? q.value(11).toString() : QStringLiteral("1001");
        a.warehouse = planned ? q.value(12).toString() : QStringLiteral("1001");
        catalogue.insert(a.code, a);
    }
    // An item gone from the catalogue (or its category) adds nothing.
    for (const auto& [typeItem, configuredItem] : configured) {
        const auto found = catalogue.constFind(configuredItem.code);
        if (found == catalogue.constEnd()) continue;
        AutoItem a = *found;
        a.type = typeItem.type;
        a.perGuest = typeItem.perGuest;
        a.quantity = quantityOf(configuredItem.quantity);
        out << a;
    }
    return out;
}

// The rows of one consumption line insert, column by column.
class LineColumns {
public:
    LineColumns()
        : m_cols(bulkColumns({"Xfxx_xh", "Xfxx_ktlsh", "Xfxx_ctbh", "Xfxx_xmbh", "Xfxx_xmmc", "Xfxx_xmlxbh",
                              "Xfxx_xmlxmc", "Xfxx_dw", "Xfxx_xmdj", "Xfxx_dzbl", "Xfxx_dzdj", "Xfxx_xfsl",
                              "Xfxx_xfje", "Xfxx_yfje", "Xfxx_cpbm", "Xfxx_cpck", "Xfxx_llcb", "Xfxx_jjfs",
                              "Xfxx_jffa", "xfxx_xflx"}))
    {
    }
    void add(const QStringList& v) { appendRow(m_cols, v); }
    // The values every line of a check-in shares.
    QList<BulkColumn> columns(const CheckInContext& ctx, const QString& now) const
    {
        QList<BulkColumn> c = m_cols;
        const int n = c.first().values.size();
        auto same = [&](const char* name, const QString& v) {
            c << BulkColumn{QString::fromLatin1(name), QStringList(QList<QString>(n, v))};
        };
        const QString blank = QStringLiteral(" ");
        const QString no = QStringLiteral("N");
        same("Xfxx_csbh", blank);
        same("Xfxx_fwsbh", blank);
        same("Xfxx_yxygbh", blank);
        same("Xfxx_xmzt", blank);
        same("Xfxx_kwyq", blank);
        same("Xfxx_cpzt", blank);
        same("Xfxx_cpbz", blank);
        same("Xfxx_dctime", now);
        same("Xfxx_xfsc", QStringLiteral("0小时0分"));
        same("Xfxx_zcbs", no);
        same("Xfxx_tcbs", no);
        same("Xfxx_tcsl", QStringLiteral("0"));
        same("Xfxx_xzbm", ctx.department);
        same("Xfxx_gzzd", ctx.siteCode);
        same("Xfxx_czy", ctx.operatorCode);
        same("Xfxx_stopjf", no);
        same("Xfxx_ysbj", no);
        same("xfxx_yijie", no);
        return c;
    }

private:
    QList<BulkColumn> m_cols;
};

// Room-charge and extra-bed lines are not looked up in the production plan:
// they carry these fixed department and warehouse codes.
const QString kRoomLineDepartment = QStringLiteral("1001");
const QString kRoomLineWarehouse = QStringLiteral("1001");

// Fresh keys from the database sequence, one statement for all of them.
QStringList drawKeys(StatementRunner& run, int n)
{
    run.exec(QStringLiteral("select nextval('newid_seq') from generate_series(1, cast(:a1 as integer))"),
             {QString::number(n)});
    QStringList keys;
    const QDateTime moment = Clock::now();
    while (run.query().next()) keys << composeNewId(moment, run.query().value(0).toLongLong());
    if (keys.size() != n) throw DbError(QStringLiteral("keys not drawn"));
    return keys;
}

void addReminder(WriteBatch& writes, const CheckInContext& ctx, const RegistrationFields& f, const QString& lastRoom)
{
    writes.add(
        QStringLiteral("insert into khtx(khtx_bh,khtx_txnr,khtx_txlxmc,khtx_txlx,khtx_date,khtx_time,khtx_sysdate,"
                       "Khtx_txbj,khtx_czy,khtx_txdatetime,khtx_dh,khtx_txdx) "
                       "values(%1,%2,%3,%4,%5,%6,cast(%7 as date),%8,%9,cast(%10 as timestamp),%11,%12)"),
        {f.registrationNo, f.reminderText.trimmed(), QStringLiteral("当次提醒"), QStringLiteral("C"),
         f.reminderDate.toString(QStringLiteral("yyyy-MM-dd")), f.reminderTime.toString(QStringLiteral("HH:mm:ss")),
         Clock::today().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("Y"), ctx.operatorCode,
         reminderMoment(f), f.mainGuest.phone.trimmed(), lastRoom});
}

// A registration read back and checked for a commit.
struct Checked {
    Outcome outcome;
    RegistrationFields f;
    QList<RoomRow> rooms;
    int guestCount = 0;
};
Checked checkForCommit(const CheckInContext& ctx, const RegistrationFields& input, const Outcome& failed)
{
    Checked c;
    c.f = input;
    c.rooms = loadRooms(ctx.db, c.f.registrationNo);
    c.outcome = checkRegistration(c.f, c.rooms, guestCountOf(ctx.db, c.f.registrationNo));
    if (!c.outcome.ok) return c;
    bool ok = false;
    c.guestCount = c.f.guestCount.trimmed().toInt(&ok);
    if (!ok) c.outcome = failed;
    return c;
}

// The stays written hold every row they name until the commit, through the
// map, so the settings program cannot delete a billing plan under the stays
// that name it: its deletion waits and then sees them. The message when one
// is gone (a plan's names the first room charged by it); empty when every
// row stands. Taken after the writes, where the database's own check at the
// commit would hold them too: a plan's delete locks nothing of the desk's,
// so a hold this late closes no circle with it.
QString staysHoldTheirNames(QSqlQuery& q, const QStringList& stays, const QList<RoomRow>& rooms)
{
    hotel::edits::NamedField plan{QStringLiteral("ktdjxx_jffsbh"), QString(),
                                  QStringLiteral("房间 [%1] 的计费方式已被删除，请重新选择！")};
    for (const RoomRow& r : rooms)
        if (!plan.shown.contains(r.planCode.trimmed())) plan.shown.insert(r.planCode.trimmed(), r.roomName);
    return hotel::edits::namedRowsGone(q, QStringLiteral("kfdjxx"), QStringLiteral("ktdjxx_xh"), stays, {plan});
}

// The writes of one new check-in inside its transaction, step by step: the
// numbers, the rooms occupied, the automatic items, each room's stay and
// lines, and every write of the registration as one statement.
struct NewCheckInWrite {
    const CheckInContext& ctx;
    const RegistrationFields& f;
    const QList<RoomRow>& rooms;
    const int guestCount;
    const Money deposit;
    CommitResult& result;
    StatementRunner& run;
    QSqlQuery& q;
    const QString now = dateTimeText(Clock::now());
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const int n = int(rooms.size());

    QStringList keys{};
    QHash<QString, QString> reservationOf{};   // the arrival entry of each room
    QList<AutoItem> items{};
    QMultiMap<QString, RecipeRow> recipes{};
    QList<BulkColumn> stay = bulkColumns({"ktdjxx_xh", "ktdjxx_ctbh", "Ktdjxx_ctlx", "Ktdjxx_zdbj", "Ktdjxx_ydbh",
                                          "Ktdjxx_yzts", "Ktdjxx_yfk", "Ktdjxx_zdf", "Ktdjxx_zdfmc", "Ktdjxx_mrf",
                                          "Ktdjxx_pf", "Ktdjxx_hzc", "Ktdjxx_bmf", "Ktdjxx_ylsj", "Ktdjxx_zkbl",
                                          "Ktdjxx_zkblmc", "Ktdjxx_ysfj", "Ktdjxx_dzfj", "Ktdjxx_jffs",
                                          "Ktdjxx_jffsbh", "Ktdjxx_xfje", "Ktdjxx_jcf"});
    LineColumns lines{};
    QList<BulkColumn> recipeCols = bulkColumns({"XfxxCf_xfxx_xh", "XfxxCf_ktlsh", "XfxxCf_xmbh", "XfxxCf_xfsl",
                                                "XfxxCf_tcbs", "XfxxCf_Ynck", "XfxxCf_cfbh", "XfxxCf_CfSl",
                                                "XfxxCf_YlCf", "XfxxCf_Ylcfsl"});
    QMap<QPair<QString, QString>, int64_t> stockOut{};   // (material, warehouse) -> thousandths
    QList<BulkColumn> unions = bulkColumns({"Us_Xh", "Us_Main", "Us_Cong", "Us_Time"});
    QStringList arrived{};

    void drawRowKeys() { keys = drawKeys(run, n + 1); }

    // The deposit line's moment is taken under the operator's shift lock: a
    // handover counts the line or comes before it. Taken before the counter,
    // as the settlement takes its moment, so that the counter is held for
    // the write alone.
    QString depositMoment = now;
    void takeDepositMoment()
    {
        depositMoment = dateTimeText(hotel::paymentMoment(q, ctx.operatorCode, Clock::now()));
        run.addCounted(1);
    }

    // Once written, the stays hold what they name and the deposit line its
    // method, so neither is deleted under them; false with the refusal when
    // one was deleted meanwhile.
    bool writtenRowsHold()
    {
        const QString gone = staysHoldTheirNames(q, result.stayKeys, rooms);
        run.addCounted(1);
        if (!gone.isEmpty()) {
            result.outcome = Outcome::refuse(QStringLiteral("err"), gone);
            return false;
        }
        const QString methodGone = hotel::catalogue::paymentLinesHold(q, QStringLiteral("zdfkmxkf"),
                                                                      QStringLiteral("zdfkmx_bh"), {keys.at(n)});
        run.addCounted(1);
        if (!methodGone.isEmpty()) {
            result.outcome = Outcome::refuse(QStringLiteral("info"), methodGone, QStringLiteral("efkfs"), kSystemCaption);
            return false;
        }
        return true;
    }

    // The counter comes last in the desk's lock order: drawn after the rooms
    // are taken and the rows built, it is held only for the final write, and
    // a check-in refused for its room never waits for the counter.
    void drawBillNumber()
    {
        result.billNumber = drawCheckInBillNumber(q);
        run.addCounted(3);   // lock, read and store the counter
    }

    // Occupy the rooms: only an available or reserved room without an open
    // stay changes, so a room another station took meanwhile is left out and
    // refuses the whole registration. The rooms are locked in key order
    // first, as a move or a settlement locks them: in the registration's
    // order, a check-in of two rooms could hold one a move waits for while
    // waiting for the other the move holds.
    bool occupyRooms()
    {
        QStringList roomCodes;
        for (const RoomRow& r : rooms) roomCodes << r.room;
        // The running amount follows from the lines once they are written.
        run.exec(roomsHeldInKeyOrder(QStringLiteral("Ctxx_bh=any(cast(:a8 as text[]))"))
                     + QStringLiteral(
                     "update ctxxkf c set Ctxx_ktdate=:a1,Ctxx_xfje=0,Ctxx_xfsc=:a2,Ctxx_lbrs=0,"
                     "Ctxx_bz=:a3,Ctxx_zt=:a4,Ctxx_ktcd=:a5,ctxx_bkxm=:a6,ctxx_bkxb=:a7 "
                     "from held where c.Ctxx_bh=held.Ctxx_bh and ")
                     + roomChangeCondition(QStringLiteral("c"), {RoomState::Available, RoomState::Reserved})
                     + QStringLiteral(" returning c.Ctxx_bh"),
                 {now, QStringLiteral("0小时0分"), f.remark.trimmed(), QStringLiteral("0"), ctx.timeSlot,
                  f.mainGuest.name.trimmed(), f.mainGuest.sex.trimmed(), textArrayLiteral(roomCodes)});
        QSet<QString> occupied;
        while (q.next()) occupied << q.value(0).toString();
        for (const RoomRow& r : rooms) {
            if (!occupied.contains(r.room)) {
                result.outcome = Outcome::refuse(QStringLiteral("err"), QStringLiteral("房间 [") + r.roomName +
                                                                            QStringLiteral("] 已开房，开房失败！"));
                return false;
            }
        }
        return true;
    }

    // The items every room type adds by itself, and their recipes.
    void readRoomTypeItems()
    {
        for (const ArrivalRoom& a : f.arrival)
            if (!reservationOf.contains(a.room)) reservationOf.insert(a.room, a.reservation);

        QStringList types;
        for (const RoomRow& r : rooms)
            if (!types.contains(r.type)) types << r.type;
        items = readAutoItems(run, types, ctx.productionPlan);
        QStringList plainRecipes, setRecipes;
        for (const AutoItem& a : items) {
            if (!a.recipe) continue;
            QStringList& list = a.isSet ? setRecipes : plainRecipes;
            if (!list.contains(a.code)) list << a.code;
        }
        if (!plainRecipes.isEmpty() || !setRecipes.isEmpty()) run.addCounted(1);
        recipes = readRecipes(q, plainRecipes, setRecipes);
    }

    // The stay of room `i`, its room charge and extra bed, its automatic
    // items with their recipes and the stock they take.
    void addRoom(int i)
    {
        const RoomRow& r = rooms.at(i);
        const QString idx = QString::number(i);
        const QString stayKey = QStringLiteral("kfdj") + keys.at(i) + idx;
        result.stayKeys << stayKey;
        const QString mark = n == 1 ? QStringLiteral(" ") : (i == 0 ? QStringLiteral("Y") : QStringLiteral("N"));
        const QString reservation = reservationOf.value(r.room);
        if (!reservation.isEmpty()) arrived << reservation;
        const QString reservationNo = reservation.isEmpty() ? blankIfEmpty(f.reservationNo) : reservation;
        appendRow(stay, {stayKey, r.room, r.type, mark, reservationNo, QString::number(r.days),
                         i == 0 ? deposit.toString() : QStringLiteral("0"), r.chargeMode, r.chargeModeName,
                         flag(r.extraBed), flag(r.sharing), flag(r.breakfast), flag(r.confidential),
                         dateTimeText(r.departure), r.rate.isEmpty() ? QStringLiteral("0") : r.rate, r.rateName,
                         r.listPrice.toString(), r.price.toString(), r.planName, r.planCode, r.price.toString(),
                         r.extraBedCharge.toString()});
        if (i > 0) appendRow(unions, {keys.at(n) + idx, result.stayKeys.first(), stayKey, now});

        // Room charge and extra bed: a day of the room at its price.
        const auto roomLine = [&](const QString& key, const QString& name, const ChargeLine& c) {
            lines.add({key, stayKey, r.room, r.room, name, r.type, r.typeName, QStringLiteral("天"),
                       c.unitPrice.toString(), c.rate, c.discounted.toString(), QStringLiteral("1"),
                       c.discounted.toString(), c.discount.toString(), kRoomLineDepartment, kRoomLineWarehouse,
                       QStringLiteral("0"), r.chargeMode, r.planCode, QStringLiteral("F")});
        };
        roomLine(QStringLiteral("kfxf") + keys.at(i) + idx, QStringLiteral("房间费"), roomChargeLine(r));
        if (r.extraBed)
            roomLine(QStringLiteral("jc") + keys.at(i) + idx, QStringLiteral("加床费"),
                     ChargeLine{r.extraBedCharge, QStringLiteral("1"), r.extraBedCharge, Money()});

        int itemNo = 0;
        for (const AutoItem& a : items) {
            if (a.type != r.type) continue;
            const QString lineKey = QStringLiteral("kf") + keys.at(i) + QString::number(++itemNo);
            const int64_t q3 = a.perGuest ? a.quantity * guestCount : a.quantity;
            const Money amount = a.price.multipliedBy(quantityText(q3));
            lines.add({lineKey, stayKey, r.room, a.code, a.name, a.category, a.categoryName, a.unit,
                       a.price.toString(), QStringLiteral("1"), a.price.toString(), quantityText(q3), amount.toString(),
                       QStringLiteral("0"), a.department, a.warehouse, a.cost.toString(), a.chargeMode, a.plan,
                       QStringLiteral("S")});
            if (!a.recipe) continue;
            for (auto it = recipes.constFind(a.code); it != recipes.cend() && it.key() == a.code; ++it) {
                const RecipeRow& rr = it.value();
                appendRow(recipeCols, recipeRowValues(rr, lineKey, stayKey, q3));
                const int64_t used = stockUsed(rr, a.isSet, q3);
                if (used == 0) continue;
                stockOut[{rr.material, a.warehouse}] += used;
            }
        }
    }

    // The stays' columns, with the header values every stay shares (the
    // bill's number among them), one column each.
    QList<BulkColumn> stayColumns() const
    {
        QList<BulkColumn> all = stay;
        const QString staffCode = f.staffCode.trimmed().isEmpty() ? QStringLiteral("*") : f.staffCode.trimmed();
        const QList<QPair<const char*, QString>> shared = {
            {"Ktdjxx_jdrs", QString::number(guestCount)},
            {"Ktdjxx_fws", staffCode},
            {"Ktdjxx_xfzt_e", kTrue},
            {"Ktdjxx_xfzt", QStringLiteral("正在消费")},
            {"Ktdjxx_jdrq", today},
            {"Ktdjxx_jdsj", now},
            {"Ktdjxx_czy", ctx.operatorCode},
            {"Ktdjxx_gzzd", ctx.siteCode},
            {"Ktdjxx_ktbz", f.remark.trimmed()},
            {"Ktdjxx_sd", ctx.timeSlot},
            {"Ktdjxx_bklx", f.guestType.trimmed()},
            {"Ktdjxx_bkly", f.source.trimmed()},
            {"Ktdjxx_bkxm", f.mainGuest.name.trimmed()},
            {"Ktdjxx_xb", f.mainGuest.sex.trimmed()},
            {"Ktdjxx_lxdh", f.mainGuest.phone.trimmed()},
            {"Ktdjxx_zjlx", f.mainGuest.idType.trimmed()},
            {"Ktdjxx_zjbh", f.mainGuest.idNumber.trimmed()},
            {"Ktdjxx_dwmc", f.mainGuest.company.trimmed()},
            {"Ktdjxx_dz", f.mainGuest.address.trimmed()},
            {"Ktdjxx_xsyg", f.staffName.trimmed()},
            {"Ktdjxx_fkfs", f.paymentMethod.trimmed()},
            {"Ktdjxx_fkdh", f.voucherNo.trimmed()},
            {"Ktdjxx_ly", f.reminderText.trimmed()},
            {"Ktdjxx_lytstime", reminderMoment(f)},
            {"Ktdjxx_bz", f.remark.trimmed()},
            {"Ktdjxx_detailbh", f.registrationNo},
            {"Ktdjxx_bh", result.billNumber},
            {"ktdjxx_hybh", f.payerCode.trimmed()},
            {"Ktdjxx_hyxm", f.payerName.trimmed()},
            {"Ktdjxx_ddf", f.agentBooked ? QStringLiteral("Y") : QStringLiteral("N")},
            {"Ktdjxx_ddrxm", f.agentName.trimmed()},
            {"Ktdjxx_ddrdh", f.agentPhone.trimmed()},
        };
        for (const auto& s : shared)
            all << BulkColumn{QString::fromLatin1(s.first), QStringList(QList<QString>(n, s.second))};
        return all;
    }

    // Every write of the registration in one statement; its text does not
    // depend on the bill's number.
    WriteBatch registration() const
    {
        WriteBatch writes;
        writes.insertRows(QStringLiteral("kfdjxx"), stayColumns());
        writes.insertRows(QStringLiteral("Xfxxkf"), lines.columns(ctx, now));
        writes.insertRows(QStringLiteral("XfxxCfkf"), recipeCols);
        if (!stockOut.isEmpty()) {
            QStringList materials, warehouses, amounts;
            for (auto it = stockOut.cbegin(); it != stockOut.cend(); ++it) {
                materials << it.key().first;
                warehouses << it.key().second;
                amounts << quantityText(it.value());
            }
            writes.add(
                QStringLiteral("update ckkc set Ckkc_kcsl=Ckkc_kcsl-cast(u.q as numeric) "
                               "from unnest(cast(%1 as text[]), cast(%2 as text[]), cast(%3 as text[])) as u(m, w, q) "
                               "where Ckkc_wlbh=u.m and Ckkc_ckbh=u.w"),
                {textArrayLiteral(materials), textArrayLiteral(warehouses), textArrayLiteral(amounts)});
        }
        writes.insertRows(QStringLiteral("UnionSplit"), unions);
        if (!arrived.isEmpty())
            writes.add(QStringLiteral(
                           "update ydjlkf set Ydjl_ctzt=cast(%1 as integer) where Ydjl_Bh = any(cast(%2 as text[]))"),
                       {QStringLiteral("2"), textArrayLiteral(arrived)});
        writes.add(QStringLiteral("Insert into cust select * from cust_temp where cust_khbh=%1"), {f.registrationNo});
        writes.add(QStringLiteral("Insert into kfzl select * from kfzl_temp where kfzl_khbh=%1"), {f.registrationNo});
        if (!f.reminderText.trimmed().isEmpty()) addReminder(writes, ctx, f, rooms.last().room);
        writes.add(
            QStringLiteral("insert into zdfkmxkf(zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,"
                           "zdfkmx_fksm,zdfkmx_fksj,zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,zdfkmx_lx) "
                           "values(%1,%2,%3,cast(%4 as numeric),%5,%6,%7,cast(%8 as timestamp),%9,%10,%11,%12,%13)"),
            {keys.at(n), result.billNumber, f.paymentMethod.trimmed(), deposit.toString(), QStringLiteral(" "),
             QStringLiteral(" "), QStringLiteral("开房预付押金"), depositMoment, ctx.operatorCode, rooms.first().room,
             f.paymentMethod.trimmed(), f.mainGuest.name, QStringLiteral("收取押金")});
        return writes;
    }

    // Made ready before the counter is drawn: a session's first check-in
    // does not hold the counter every check-in waits for while it prepares
    // its write (its first runs still plan it: the check-in leaves the
    // choice of plan to the server).
    void prepareRegistration()
    {
        const WriteBatch writes = registration();
        prepareKept(q, writes.sql(), writes.values());
    }

    void writeRegistration()
    {
        run.runKept(registration());
        // The rooms show their stays' lines (room charge, extra bed and the
        // type's automatic items), as after every other change of lines.
        QStringList roomCodes;
        for (const RoomRow& r : rooms) roomCodes << r.room;
        writeRoomAmounts(q, roomCodes, result.stayKeys);
        run.addCounted(1);
    }
};

} // namespace

CommitResult commitNewCheckIn(const CheckInContext& ctx, const RegistrationFields& input,
                              const BeforeCommit& beforeCommit)
{
    CommitResult result;
    result.outcome = rightOutcome(ctx, GuardedAction::CheckIn);
    if (!result.outcome.ok) return result;
    const Outcome failed = Outcome::refuse(QStringLiteral("err"), QStringLiteral("开房失败"));
    Checked checked = checkForCommit(ctx, input, failed);
    result.outcome = checked.outcome;
    if (!result.outcome.ok) return result;
    const RegistrationFields& f = checked.f;
    const QList<RoomRow>& rooms = checked.rooms;
    const int guestCount = checked.guestCount;
    // the window takes only a plain amount of nothing or more; the logic holds to it too
    const std::optional<Money> typed = typedDeposit(f.deposit, &result.outcome);
    if (!typed) return result;
    const Money deposit = *typed;
    for (const RoomRow& r : rooms) result.rooms << r.room;

    QSqlQuery q = newQuery(ctx.db);
    StatementRunner run(q);
    QString error;
    const TxEnd end = runTransaction(ctx.db, "check-in commit", [&] {
        NewCheckInWrite w{ctx, f, rooms, guestCount, deposit, result, run, q};
        w.drawRowKeys();
        if (!w.occupyRooms()) return false;
        w.readRoomTypeItems();
        for (int i = 0; i < w.n; ++i) w.addRoom(i);
        w.takeDepositMoment();
        w.prepareRegistration();
        w.drawBillNumber();
        w.writeRegistration();
        return w.writtenRowsHold();
    }, beforeCommit, &error);
    result.statements = run.count();
    // a row the stays or their lines name, deleted meanwhile, is refused by
    // the database at the commit with the map's message, which is told as it stands
    if (end == TxEnd::Failed) {
        result.outcome = failed;
        result.outcome.message = shownFailure(error, failed.message);
    }
    if (end != TxEnd::Committed) {
        result.billNumber.clear();
        result.stayKeys.clear();
    }
    return result;
}

void clearRegistrationWorkRows(const QSqlDatabase& db, const QString& registrationNo)
{
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("delete from cust_temp where cust_khbh=:a1"), {registrationNo});
    mustExec(q, QStringLiteral("delete from kfzl_temp where kfzl_khbh=:a1"), {registrationNo});
}

LoadedStay loadForModify(const CheckInContext& ctx, const QString& room)
{
    LoadedStay out;
    QSqlQuery q = newQuery(ctx.db);
    mustOpen(q,
             QStringLiteral("select * from kfdjxx left join ygxx on Ygxx_bh=Ktdjxx_fws "
                            "left join ctlxkf on ctlx_bh=Ktdjxx_ctlx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2"),
             {room, kTrue});
    if (!q.next()) return out;
    auto t = [&](const char* c) { return fieldText(q, QString::fromLatin1(c)); };
    auto v = [&](const char* c) { return q.value(q.record().indexOf(QString::fromLatin1(c))); };
    RegistrationFields& f = out.fields;
    f.registrationNo = t("ktdjxx_detailbh");
    f.billNumber = t("ktdjxx_bh");
    f.guestType = t("ktdjxx_bklx");
    f.payerCode = t("ktdjxx_hybh");
    f.payerName = t("ktdjxx_hyxm");
    f.source = t("ktdjxx_bkly");
    f.deposit = Money::fromVariant(v("ktdjxx_yfk")).toString();
    f.paymentMethod = t("ktdjxx_fkfs");
    f.voucherNo = t("ktdjxx_fkdh");
    f.reservationNo = t("ktdjxx_ydbh");
    f.guestCount = t("ktdjxx_jdrs");
    f.staffCode = t("ygxx_bh");
    f.staffName = t("ktdjxx_xsyg");
    f.reminderText = t("ktdjxx_ly");
    const QDateTime reminder = v("ktdjxx_lytstime").toDateTime();
    f.reminderDate = reminder.date();
    f.reminderTime = reminder.time();
    f.remark = t("ktdjxx_bz");
    f.agentBooked = t("ktdjxx_ddf").trimmed() == u"Y";
    f.agentName = t("ktdjxx_ddrxm");
    f.agentPhone = t("ktdjxx_ddrdh");
    f.mainGuest = GuestEntry{t("ktdjxx_bkxm"), t("ktdjxx_xb"), t("ktdjxx_zjlx"), t("ktdjxx_zjbh"),
                             t("ktdjxx_lxdh"), t("ktdjxx_dwmc"), t("ktdjxx_dz")};
    RoomRow r;
    r.key = t("ktdjxx_xh");
    r.registrationNo = f.registrationNo;
    r.room = t("ktdjxx_ctbh");
    r.roomName = r.room;
    r.type = t("ktdjxx_ctlx");
    r.typeName = t("ctlx_mc").isEmpty() ? r.type : t("ctlx_mc");
    r.chargeMode = t("ktdjxx_zdf");
    r.chargeModeName = t("ktdjxx_zdfmc");
    r.listPrice = Money::fromVariant(v("ktdjxx_ysfj"));
    r.rateName = t("ktdjxx_zkblmc");
    r.rate = t("ktdjxx_zkbl");
    r.price = Money::fromVariant(v("ktdjxx_dzfj"));
    r.planName = t("ktdjxx_jffs");
    r.planCode = t("ktdjxx_jffsbh");
    r.days = v("ktdjxx_yzts").toInt();
    r.deposit = Money::fromVariant(v("ktdjxx_yfk"));
    r.departure = v("ktdjxx_ylsj").toDateTime();
    r.extraBed = t("ktdjxx_mrf").trimmed() == u"Y";
    r.confidential = t("ktdjxx_bmf").trimmed() == u"Y";
    r.sharing = t("ktdjxx_pf").trimmed() == u"Y";
    r.breakfast = t("ktdjxx_hzc").trimmed() == u"Y";
    // The current operator owns the work rows, so the window's clean-up finds them.
    r.owner = ctx.operatorCode;
    r.made = v("ktdjxx_jdsj").toDateTime();
    r.extraBedCharge = Money::fromVariant(v("ktdjxx_jcf"));
    if (q.next()) return out;   // more than one open stay: nothing to modify
    out.found = true;
    out.stayKey = r.key;

    clearRegistrationWorkRows(ctx.db, f.registrationNo);
    StatementRunner run(q);
    run.insertRows(QStringLiteral("kfzl_temp"), roomColumns({r}));
    run.exec(QStringLiteral("insert into cust_temp select * from cust where cust_khbh=:a1"), {f.registrationNo});
    return out;
}

CommitResult commitModify(const CheckInContext& ctx, const RegistrationFields& input, const QString& stayKey,
                          const QString& boardRoom, const BeforeCommit& beforeCommit)
{
    CommitResult result;
    result.outcome = rightOutcome(ctx, GuardedAction::ModifyCheckIn);
    if (!result.outcome.ok) return result;
    const Outcome failed = Outcome::refuse(QStringLiteral("err"), QStringLiteral("修改房间失败!"));
    Checked checked = checkForCommit(ctx, input, failed);
    if (checked.outcome.ok && stayKey.isEmpty())
        checked.outcome =
            Outcome::refuse(QStringLiteral("err"), QStringLiteral("查找开房信息异常,请尝试重新修改台头操作!"));
    result.outcome = checked.outcome;
    if (!result.outcome.ok) return result;
    const RegistrationFields& f = checked.f;
    const QList<RoomRow>& rooms = checked.rooms;
    const int guestCount = checked.guestCount;
    for (const RoomRow& r : rooms) result.rooms << r.room;

    QSqlQuery q = newQuery(ctx.db);
    StatementRunner run(q);
    Outcome refusal;   // a refusal told as it stands, not as the failure
    QString error;
    const TxEnd end = runTransaction(ctx.db, "modify check-in", [&] {
        // the rooms first, in the desk's lock order, before their stays and lines
        QStringList lockedRooms;
        for (const RoomRow& r : rooms) lockedRooms << r.room;
        lockRooms(q, lockedRooms);
        run.addCounted(1);
        const QString staffCode = f.staffCode.trimmed().isEmpty() ? QStringLiteral("*") : f.staffCode.trimmed();

        // Per room: the terms of its row and the values of its room-charge line.
        QStringList codes, modes, modeNames, extraBeds, sharing, breakfast, confidential, departures, rates, rateNames,
            listPrices, prices, planNames, planCodes, days, unitPrices, lineRates, discounts;
        for (const RoomRow& r : rooms) {
            const ChargeLine line = roomChargeLine(r);
            codes << r.room;
            modes << r.chargeMode;
            modeNames << r.chargeModeName;
            extraBeds << flag(r.extraBed);
            sharing << flag(r.sharing);
            breakfast << flag(r.breakfast);
            confidential << flag(r.confidential);
            departures << dateTimeText(r.departure);
            rates << (r.rate.isEmpty() ? QStringLiteral("0") : r.rate);
            rateNames << r.rateName;
            listPrices << r.listPrice.toString();
            prices << r.price.toString();
            planNames << r.planName;
            planCodes << r.planCode;
            days << QString::number(r.days);
            unitPrices << line.unitPrice.toString();
            lineRates << line.rate;
            discounts << line.discount.toString();
        }
        const QString rows = QStringLiteral(
            "unnest(cast(:b1 as text[]), cast(:b2 as text[]), cast(:b3 as text[]), cast(:b4 as text[]), "
            "cast(:b5 as text[]), cast(:b6 as text[]), cast(:b7 as text[]), cast(:b8 as text[]), cast(:b9 as text[]), "
            "cast(:c1 as text[]), cast(:c2 as text[]), cast(:c3 as text[]), cast(:c4 as text[]), cast(:c5 as text[]), "
            "cast(:c6 as text[]), cast(:c7 as text[]), cast(:c8 as text[]), cast(:c9 as text[])) "
            "as u(room, kffs, kffsmc, mrf, pf, hzc, bmf, ylsj, zkbl, zkblmc, ysfj, zkfj, jffs, jffsbh, ts, xmdj, dzbl, "
            "yfje)");
        const QStringList arrays = {
            textArrayLiteral(codes),        textArrayLiteral(modes),      textArrayLiteral(modeNames),
            textArrayLiteral(extraBeds),    textArrayLiteral(sharing),    textArrayLiteral(breakfast),
            textArrayLiteral(confidential), textArrayLiteral(departures), textArrayLiteral(rates),
            textArrayLiteral(rateNames),    textArrayLiteral(listPrices), textArrayLiteral(prices),
            textArrayLiteral(planNames),    textArrayLiteral(planCodes),  textArrayLiteral(days),
            textArrayLiteral(unitPrices),   textArrayLiteral(lineRates),  textArrayLiteral(discounts)};
        auto bindRows = [&](QSqlQuery& query) {
            const char* names[] = {":b1", ":b2", ":b3", ":b4", ":b5", ":b6", ":b7", ":b8", ":b9",
                                   ":c1", ":c2", ":c3", ":c4", ":c5", ":c6", ":c7", ":c8", ":c9"};
            for (int i = 0; i < 18; ++i) query.bindValue(QString::fromLatin1(names[i]), arrays.at(i));
        };
        auto execBound = [&](const QString& sql, const QStringList& a) {
            q.prepare(sql);
            for (int i = 0; i < a.size(); ++i) q.bindValue(QStringLiteral(":a%1").arg(i + 1), a.at(i));
            bindRows(q);
            run.addCounted(1);
            if (!q.exec()) throw queryError(q);
        };

        // The stays of the listed rooms; the deposit is the deposit dialog's
        // and the checkout's, so a modify leaves it as it is.
        execBound(
            QStringLiteral(
                "update kfdjxx s set Ktdjxx_jdrs=cast(:a1 as integer),Ktdjxx_fws=:a2,Ktdjxx_ktbz=:a3,Ktdjxx_bh=:a4,"
                "Ktdjxx_bklx=:a5,Ktdjxx_bkly=:a6,Ktdjxx_bkxm=:a7,Ktdjxx_xb=:a8,Ktdjxx_lxdh=:a9,Ktdjxx_zjlx=:a10,"
                "Ktdjxx_zjbh=:a11,Ktdjxx_dwmc=:a12,Ktdjxx_dz=:a13,Ktdjxx_xsyg=:a14,Ktdjxx_fkfs=:a15,"
                "Ktdjxx_fkdh=:a16,Ktdjxx_ly=:a17,Ktdjxx_lytstime=cast(:a18 as timestamp),Ktdjxx_bz=:a19,"
                "ktdjxx_hybh=:a20,Ktdjxx_hyxm=:a21,Ktdjxx_ddf=:a22,Ktdjxx_ddrxm=:a23,Ktdjxx_ddrdh=:a24,"
                "Ktdjxx_yzts=cast(u.ts as integer),Ktdjxx_zdf=u.kffs,Ktdjxx_zdfmc=u.kffsmc,Ktdjxx_mrf=u.mrf,"
                "Ktdjxx_pf=u.pf,Ktdjxx_hzc=u.hzc,Ktdjxx_bmf=u.bmf,Ktdjxx_ylsj=cast(u.ylsj as timestamp),"
                "Ktdjxx_zkbl=cast(u.zkbl as numeric),Ktdjxx_zkblmc=u.zkblmc,Ktdjxx_ysfj=cast(u.ysfj as numeric),"
                "Ktdjxx_dzfj=cast(u.zkfj as numeric),Ktdjxx_jffs=u.jffs,Ktdjxx_jffsbh=u.jffsbh from ") +
                rows + QStringLiteral(" where s.ktdjxx_ctbh=u.room and s.Ktdjxx_xfzt_e='true'"),
            {QString::number(guestCount), staffCode, f.remark.trimmed(), f.billNumber.trimmed(), f.guestType.trimmed(),
             f.source.trimmed(), f.mainGuest.name.trimmed(), f.mainGuest.sex.trimmed(), f.mainGuest.phone.trimmed(),
             f.mainGuest.idType.trimmed(), f.mainGuest.idNumber.trimmed(), f.mainGuest.company.trimmed(),
             f.mainGuest.address.trimmed(), f.staffName.trimmed(), f.paymentMethod.trimmed(), f.voucherNo.trimmed(),
             f.reminderText.trimmed(), reminderMoment(f), f.remark.trimmed(), f.payerCode.trimmed(),
             f.payerName.trimmed(), f.agentBooked ? QStringLiteral("Y") : QStringLiteral("N"), f.agentName.trimmed(),
             f.agentPhone.trimmed()});
        // The room-charge line not yet taken by the night audit, by its own
        // key: the extra-bed line of the same stay and room keeps its price.
        execBound(
            QStringLiteral(
                "update Xfxxkf x set Xfxx_dw=:a1,Xfxx_dzbl=cast(u.dzbl as numeric),Xfxx_xmdj=cast(u.xmdj as numeric),"
                "Xfxx_dzdj=cast(u.zkfj as numeric),Xfxx_xfje=cast(u.zkfj as numeric),Xfxx_xfsl=1,"
                "Xfxx_yfje=cast(u.yfje as numeric),Xfxx_jffa=u.jffsbh from ") +
                rows +
                QStringLiteral(" join kfdjxx s on s.ktdjxx_ctbh=u.room and s.Ktdjxx_xfzt_e='true' "
                               "where x.Xfxx_ktlsh=s.ktdjxx_xh and x.Xfxx_xmbh=u.room and x.Xfxx_ysbj=:a2 "
                               "and x.Xfxx_xh like :a3"),
            {QStringLiteral("天"), QStringLiteral("N"), QStringLiteral("kfxf%")});
        run.exec(QStringLiteral("update ctxxkf  set Ctxx_lbrs=:a1,Ctxx_bz=:a2,Ctxx_zt=:a3,ctxx_bkxm=:a4,ctxx_bkxb=:a5 "
                                "where Ctxx_bh=:a6"),
                 {QString::number(guestCount), f.remark.trimmed(), QStringLiteral("0"), f.mainGuest.name.trimmed(),
                  f.mainGuest.sex.trimmed(), boardRoom});
        // The guests are replaced; a new reminder replaces the old one. The
        // deletes run first, so the inserts that follow do not meet the rows
        // they replace.
        run.exec(QStringLiteral("delete from cust where cust_khbh=:a1"), {f.registrationNo});
        if (!f.reminderText.trimmed().isEmpty())
            run.exec(QStringLiteral("delete from khtx  where khtx_bh=:a1"), {f.registrationNo});
        WriteBatch writes;
        writes.add(QStringLiteral("Insert into cust select * from cust_temp where cust_khbh=%1"), {f.registrationNo});
        if (!f.reminderText.trimmed().isEmpty()) addReminder(writes, ctx, f, rooms.last().room);
        run.run(writes);
        const QString gone = staysHoldTheirNames(q, {stayKey}, rooms);
        run.addCounted(1);
        if (!gone.isEmpty()) {
            refusal = Outcome::refuse(QStringLiteral("err"), gone);
            return false;
        }
        return true;
    }, beforeCommit, &error);
    result.statements = run.count();
    if (end == TxEnd::Committed) {
        result.stayKeys << stayKey;
    } else {
        // what the database refused at the commit (a named row deleted meanwhile) is told as it stands
        result.outcome = refusal.ok ? failed : refusal;
        if (refusal.ok) result.outcome.message = shownFailure(error, failed.message);
    }
    return result;
}

} // namespace lume::desk::checkin

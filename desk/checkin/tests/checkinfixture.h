// Shared fixtures of the check-in tests: a station's context, the member, unit
// and automatic items the demonstration hotel lacks, a prepared registration
// and a snapshot of every table a commit writes.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QTest>
#include <QStringList>

#include "desk/checkin/checkincontext.h"
#include "desk/checkin/registration.h"
#include "hotel/venue/layout.h"
#include "testsupport/desksession.h"
#include "testsupport/sqlfixture.h"

namespace checkinfixture {

using namespace lume::desk::checkin;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

// The moment the tests run at.
inline const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// The two ways a test shows a change is all or nothing: a statement the
// database refuses, and an exception thrown after every statement succeeded.
inline void failureKinds()
{
    QTest::addColumn<bool>("refusedStatement");
    QTest::newRow("a statement the database refuses") << true;
    QTest::newRow("an exception after every statement") << false;
}

// The codes a room type names for no billing plan (blank, "无", and "*",
// the venue page's default for a new type), one row each.
inline void noPlanCodes()
{
    QTest::addColumn<QString>("plan");
    QTest::newRow("blank") << QString();
    QTest::newRow("none") << lume::kNoPlan;
    QTest::newRow("no billing") << lume::kNoBilling;
}

// Gives the type of `room` the whole-day plan `plan`.
inline bool billRoomsTypeBy(const QSqlDatabase& db, const QString& room, const QString& plan)
{
    return exec(db, "update ctlxkf set ctlx_qtjf=:a1 where ctlx_bh=(select ctxx_lx from ctxxkf where ctxx_bh=:a2)",
                {plan, room});
}

inline CheckInContext station(const QSqlDatabase& db, const QString& op = QStringLiteral("8888"))
{
    return CheckInContext{db, op, QStringLiteral("操作员") + op, QStringLiteral("1001"), QStringLiteral("1001"),
                          QStringLiteral("1001"), QStringLiteral("100"), QStringLiteral("2024-03-05"),
                          lume::test::deskSession(db)->account};
}

// A member M001 (level discount 0.8), a unit U01 charged by agreed price
// (150 for the standard room type "1"), a unit U02 charged by rate 0.9, and
// the standard room's automatic items: toiletries per guest with a recipe of
// two "M1" from warehouse 1001, and a bottle of water per room.
inline bool seedPayersAndItems(const QSqlDatabase& db)
{
    return insertRow(db, "dzfa", {{"Dzfa_bh", "D1"}, {"Dzfa_mc", "会员八折"}, {"Dzfa_dzbl", "0.8"}}) &&
           insertRow(db, "hyjb", {{"hyjb_bh", "J1"}, {"hyjb_mc", "金卡"}, {"hyjb_dzfa", "D1"}}) &&
           insertRow(db, "hy",
                     {{"hy_bh", "M001"},
                      {"hy_mc", "王会员"},
                      {"hy_jbbh", "J1"},
                      {"hy_zt", "正常"},
                      {"hy_xb", "女"},
                      {"hy_zjlx", "身份证"},
                      {"hy_zjbh", "M-ID"},
                      {"hy_sj", "139"}}) &&
           insertRow(db, "hy", {{"hy_bh", "M002"}, {"hy_mc", "李挂失"}, {"hy_jbbh", "J1"}, {"hy_zt", "挂失"}}) &&
           insertRow(db, "xydw",
                     {{"xydw_xh", "X1"},
                      {"Xydw_bh", "U01"},
                      {"Xydw_dwmc", "甲公司"},
                      {"Xydw_enddate", "2024-12-31"},
                      {"Xydw_zt", "正常"},
                      {"Xydw_yhfsbj", "0"},
                      {"Xydw_begindate", "2024-01-01"},
                      {"Xydw_lxr", "赵"}}) &&
           insertRow(db, "xyfj",
                     {{"Xyfj_xybh", "U01"}, {"Xyfj_fjlxbh", "1"}, {"Xyfj_xyfj", "150"}, {"Xyfj_dzbl", "1"}}) &&
           insertRow(db, "xydw",
                     {{"xydw_xh", "X2"},
                      {"Xydw_bh", "U02"},
                      {"Xydw_dwmc", "乙公司"},
                      {"Xydw_enddate", "2024-12-31"},
                      {"Xydw_zt", "正常"},
                      {"Xydw_yhfsbj", "1"},
                      {"Xydw_begindate", "2023-01-01"},
                      {"Xydw_lxr", "钱"}}) &&
           insertRow(db, "xyfj",
                     {{"Xyfj_xybh", "U02"}, {"Xyfj_fjlxbh", "1"}, {"Xyfj_xyfj", "288"}, {"Xyfj_dzbl", "0.9"}}) &&
           exec(db, "update ctlxkf set Ctlx_zdjdfs='R', Ctlx_zdjdbj='Y' where ctlx_bh='1'") &&
           insertRow(db, "zdjdspkf", {{"Zdjdsp_bh", "1009"}, {"Zdjdsp_ctlx", "1"}, {"Zdjdsp_sl", "1"}}) &&
           exec(db, "update cpzl set Cpzl_cfbj='Y' where Cpzl_bm='1009'") &&
           insertRow(db, "wl", {{"Wl_bh", "M1"}, {"Wl_mc", "矿泉水原料"}}) &&
           insertRow(db, "cpcf", {{"Cpcf_bh", "C1"}, {"Cpcf_cpbh", "1009"}, {"Cpcf_cfbh", "M1"}, {"Cpcf_sl", "2"}}) &&
           insertRow(db, "ckkc", {{"Ckkc_ckbh", "1001"}, {"Ckkc_wlbh", "M1"}, {"Ckkc_kcsl", "100"}});
}

// A reservation `key` of booking P1 for `room` on `date` and time slot `slot`,
// by a woman who paid 100 ahead. A slot the database lacks is made, begun
// late in the evening so that the slot of the day's earlier hours stays.
inline bool booking(const QSqlDatabase& db, const QString& key, const QString& room, const QString& date,
                    const QString& slot, const QString& state = "1")
{
    return exec(db,
                "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) select cast(:a1 as varchar),cast(:a2 as varchar),"
                "'23:'||(59-(select count(*) from bcxxkf)) where not exists (select 1 from bcxxkf where cdxx_bh=:a3)",
                {slot, slot, slot})
           && insertRow(db, "ydjlkf",
                     {{"Ydjl_Bh", key}, {"Ydjl_PydBh", "P1"}, {"Ydjl_ctid", room}, {"Ydjl_ctmc", room},
                      {"Ydjl_ctlxid", "1"}, {"Ydjl_ctlxmc", "标准间"}, {"Ydjl_ctzt", state}, {"Ydjl_SdDate", date},
                      {"Ydjl_Ydrq", date}, {"Ydjl_sd", slot}, {"Ydjl_khmc", "预订人"}, {"Ydjl_dh", "137"},
                      {"Ydjl_xb", "女"}, {"Ydjl_yj", "100"}});
}

// Arrival rooms as "room/reservation".
inline QStringList roomsOf(const QList<ArrivalRoom>& rooms)
{
    QStringList out;
    for (const ArrivalRoom& r : rooms) out << r.room + u'/' + r.reservation;
    return out;
}

// A registration of `rooms` (board room first, the others added with the
// standard terms) with `guests` guests, ready to commit.
inline RegistrationFields prepare(const CheckInContext& ctx, const QStringList& rooms, int guests = 2)
{
    RegistrationFields f;
    f.registrationNo = newRegistrationNumber(ctx);
    const QString type = scalar(ctx.db, "select ctxx_lx from ctxxkf where ctxx_bh=:a1", {rooms.first()});
    startNewRegistration(ctx, f.registrationNo, BoardRoom{rooms.first(), rooms.first(), type}, {});
    if (rooms.size() > 1) {
        QList<ArrivalRoom> more;
        for (int i = 1; i < rooms.size(); ++i)
            more << ArrivalRoom{rooms.at(i), rooms.at(i),
                                scalar(ctx.db, "select ctxx_lx from ctxxkf where ctxx_bh=:a1", {rooms.at(i)}),
                                QString()};
        // Further rooms as the arrival list adds them (keys NewId + index).
        const QString reg = f.registrationNo;
        startNewRegistration(ctx, reg, BoardRoom{}, more);
    }
    for (int g = 0; g < guests; ++g) {
        GuestEntry e;
        e.name = QStringLiteral("客人%1").arg(g + 1);
        e.idNumber = QStringLiteral("ID%1").arg(g + 1);
        e.phone = QStringLiteral("1380000000%1").arg(g);
        addGuest(ctx, f.registrationNo, e);
        if (g == 0) f.mainGuest = e;
    }
    f.guestCount = QString::number(guests);
    f.deposit = QStringLiteral("300");
    f.paymentMethod = QStringLiteral("现金");
    f.source = QStringLiteral("散客");
    f.reminderText = QStringLiteral("叫早");
    f.reminderDate = QDate(2024, 3, 6);
    f.reminderTime = QTime(7, 0, 0);
    f.remark = QStringLiteral("备注");
    return f;
}

// The given tables, as one text per table.
inline QStringList snapshotOf(const QSqlDatabase& db, const QStringList& tables)
{
    QStringList out;
    for (const QString& t : tables)
        out << t + u'='
                   + scalar(db, QStringLiteral("select coalesce(md5(string_agg(t::text, '|' order by t::text)), '-') "
                                               "from %1 t").arg(t));
    return out;
}

// Every table a commit writes, as one text per table.
inline QStringList snapshot(const QSqlDatabase& db)
{
    return snapshotOf(db, {"kfdjxx", "xfxxkf", "xfxxcfkf", "ckkc", "ctxxkf", "cust", "kfzl", "khtx", "zdfkmxkf",
                           "zdbhkf", "unionsplit", "ydjlkf", "bhjs", "kfzl_temp", "cust_temp"});
}

} // namespace checkinfixture

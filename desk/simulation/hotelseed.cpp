// The hotel the simulated day runs in: the demonstration hotel with more
// rooms, stored-value members, vouchers, a unit, recipes with stock, and the
// stations' operators.
#include <QSqlError>
#include <QSqlQuery>

#include "desk/simulation/hotelday.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"

namespace lume::simulation {

using lume::test::exec;
using lume::test::insertRow;

namespace {

// Every simulated member starts with this much stored value.
const char* const kStartingBalance = "5000";

// A day of 20 rooms adds nothing, because greatest(0,20-58) leaves generate_series(1,0) empty. A
// day of 200 adds 142 rooms, C601 to C742. The count is bound as text, hence the cast.
bool addRooms(const QSqlDatabase& db, int rooms)
{
    // The demonstration hotel has 58 rooms; further ones are standard rooms.
    return exec(db,
                "insert into ctxxkf (ctxx_bh,Ctxx_mc,Ctxx_lx,Ctxx_qy,Ctxx_zt) "
                "select 'C'||(600+g),'C'||(600+g),'1','12','1' from generate_series(1,greatest(0,cast(:a1 as int)-58)) g",
                {QString::number(rooms)});
}

// Twelve stored-value members M001…M012 of level JM, holding count card JC.
bool addMembers(const QSqlDatabase& db)
{
    // The plan DM comes first, then the level JM that names it, then the members that name JM. The
    // && chain stops at the first failing insert and leaves the earlier rows in place.
    // seedHeadOffice runs the same statements, so a member starts with 5000 in the branch and at
    // the head office alike.
    return insertRow(db, "dzfa", {{"Dzfa_bh", "DM"}, {"Dzfa_mc", "会员九折"}, {"Dzfa_dzbl", "0.9"}})
           && insertRow(db, "hyjb", {{"hyjb_bh", "JM"}, {"hyjb_mc", "储值卡"}, {"hyjb_dzfa", "DM"}})
           && insertRow(db, "jsjc", {{"jsjc_bh", "JC"}, {"jsjc_mc", "五次卡"}, {"Jsjc_kkje", "100"}})
           && exec(db,
                   "insert into hy (hy_bh,hy_mc,hy_jbbh,hy_lxbh,hy_zt,hy_kye,hy_sj,hy_mm,hy_ckbh) "
                   "select 'M'||lpad(g::text,3,'0'),'会员'||g,'JM','cz','正常',cast(:a1 as numeric),'139'||g,' ','JC' "
                   "from generate_series(1,12) g",
                   {QString::fromLatin1(kStartingBalance)});
}

bool addMembersAndVouchers(const QSqlDatabase& db)
{
    // The vouchers V0001 to V0400 carry a face value of 50 each. Station::settle draws its voucher
    // numbers from this same range with the same four-digit padding, so a change to the count or
    // the format here has to be made there as well.
    return addMembers(db)
           && exec(db,
                   "insert into Djqgl (Djqglbh,Djqglzt,Djqglyxrq,Djqglmz) "
                   "select 'V'||lpad(g::text,4,'0'),'1','2099-12-31',50 from generate_series(1,400) g");
}

// Plan P9: 0.9 on a whole stay, offered at settlement.
bool addPlan(const QSqlDatabase& db)
{
    // Station::settle applies this plan by its code P9, so the code must stay the same in both
    // places.
    return insertRow(db, "dzfa",
                     {{"Dzfa_bh", "P9"}, {"Dzfa_mc", "九折"}, {"Dzfa_dzbl", "0.9"}, {"Dzfa_zt", "Y"}, {"Dzfa_ts", "Y"}});
}

bool addUnit(const QSqlDatabase& db)
{
    // Station::checkIn takes its agreement prices from U01. Room types 1 and 2 get an agreed price
    // of 150 and 200; no other type has a row here. The dates 2000-01-01 to 2099-12-31 keep the
    // agreement current on whatever day the simulation runs.
    return insertRow(db, "xydw",
                     {{"xydw_xh", "X1"}, {"Xydw_bh", "U01"}, {"Xydw_dwmc", "甲公司"}, {"Xydw_enddate", "2099-12-31"},
                      {"Xydw_zt", "正常"}, {"Xydw_yhfsbj", "0"}, {"Xydw_begindate", "2000-01-01"}, {"Xydw_lxr", "赵"}})
           && insertRow(db, "xyfj",
                        {{"Xyfj_xybh", "U01"}, {"Xyfj_fjlxbh", "1"}, {"Xyfj_xyfj", "150"}, {"Xyfj_dzbl", "1"}})
           && insertRow(db, "xyfj",
                        {{"Xyfj_xybh", "U01"}, {"Xyfj_fjlxbh", "2"}, {"Xyfj_xyfj", "200"}, {"Xyfj_dzbl", "1"}});
}

// Water takes one M1 from stock, tea one M2 and a towel two M3.
bool addRecipesAndStock(const QSqlDatabase& db)
{
    // The three items are flagged first, then given a recipe row each, and the stock rows come
    // last. Station::order draws all three, so orders touch shared stock rows: by these rows, 3 of
    // item 1011 need 6 of M3.
    return exec(db, "update cpzl set Cpzl_cfbj='Y' where Cpzl_bm in ('1011','1012','1016')")
           && exec(db, "insert into wl (Wl_bh,Wl_mc,Wl_jjdw,Wl_dwjg) values ('M1','矿泉水','瓶',1),"
                       "('M2','茶叶','包',2),('M3','毛巾','条',5)")
           && insertRow(db, "cpcf", {{"Cpcf_bh", "R1"}, {"Cpcf_cpbh", "1012"}, {"Cpcf_cfbh", "M1"}, {"Cpcf_sl", "1"}})
           && insertRow(db, "cpcf", {{"Cpcf_bh", "R2"}, {"Cpcf_cpbh", "1016"}, {"Cpcf_cfbh", "M2"}, {"Cpcf_sl", "1"}})
           && insertRow(db, "cpcf", {{"Cpcf_bh", "R3"}, {"Cpcf_cpbh", "1011"}, {"Cpcf_cfbh", "M3"}, {"Cpcf_sl", "2"}})
           && exec(db, "insert into ckkc (Ckkc_ckbh,Ckkc_wlbh,Ckkc_kcsl) values ('1001','M1',100000),"
                       "('1001','M2',100000),('1001','M3',100000)");
}

// Every eighth room of the day is booked for today's first slot, one booking
// each, its room shown reserved.
bool addReservations(const QSqlDatabase& db, int rooms)
{
    // Station puts the same clock's date and kBookedSlot into its session, and bookedCheckIn looks
    // bookings up by both. A booking seeded under another date or slot would not be found.
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // Rooms are numbered by code, in the same order and with the same limit as dayRooms, so the
    // bookings fall on rooms the stations work with. Of 20 rooms, numbers 4, 12 and 20 are booked;
    // of 200 rooms, 25 are. The update afterwards marks the rooms named in ydjlkf.
    return exec(db,
                "with r as (select ctxx_bh,ctxx_lx,row_number() over (order by ctxx_bh) n from ctxxkf "
                "order by ctxx_bh limit cast(:a1 as int)) "
                "insert into ydjlkf (Ydjl_Bh,Ydjl_PydBh,Ydjl_ctid,Ydjl_ctmc,Ydjl_ctlxid,Ydjl_ctlxmc,Ydjl_ctzt,"
                "Ydjl_SdDate,Ydjl_Ydrq,Ydjl_sd,Ydjl_khmc,Ydjl_dh,Ydjl_xb,Ydjl_yj) select 'R'||n,'P'||n,ctxx_bh,ctxx_bh,"
                "ctxx_lx,'标准间','1',cast(:a2 as date),cast(:a2 as date),:a3,'预订人'||n,'137','女',0 from r "
                "where n%8=4",
                {QString::number(rooms), today, QString::fromLatin1(kBookedSlot)})
           && exec(db, "update ctxxkf set ctxx_zt='3' where ctxx_bh in (select Ydjl_ctid from ydjlkf)");
}

bool addOperators(const QSqlDatabase& db, int stations)
{
    // The table gets the digest, while the stations put the plain kOperatorPassword into their
    // session and their handover request. One digest serves all the operators.
    const QString digest = PasswordDigest(kOperatorPassword);
    const QString full(80, u'2');
    // A group granting every right: every rights column of czqx filled with "2".
    QSqlQuery q(db);
    // The columns are read from the catalog, so a rights column added to the table later is filled
    // too. The code and name columns are left out, since overwriting czqx_bh would make the later
    // updates miss the row.
    if (!q.exec(QStringLiteral("select column_name from information_schema.columns where table_name='czqx' "
                               "and column_name not in ('czqx_bh','czqx_mc') and data_type like 'character%'")))
        return false;
    QStringList columns;
    while (q.next()) columns << q.value(0).toString();
    // The group's row must exist before the updates below, which would otherwise match nothing and
    // still succeed. A column of 10 characters gets ten of the eighty digits, and one without a
    // declared length gets all eighty.
    QList<QPair<QString, QString>> row{{"czqx_bh", "DAY"}, {"czqx_mc", "模拟全权"}};
    if (!insertRow(db, "czqx", row)) return false;
    for (const QString& c : columns)
        if (!exec(db, QStringLiteral("update czqx set %1=left(:a1, (select coalesce(character_maximum_length,80) from "
                                     "information_schema.columns where table_name='czqx' and column_name=:a2)) "
                                     "where czqx_bh='DAY'").arg(c),
                  {full, c}))
            return false;
    for (int s = 0; s < stations; ++s)
        for (const QString& code : {firstOperator(s), secondOperator(s)})
            if (!insertRow(db, "czy",
                           {{"czy_bh", code}, {"czy_mc", QStringLiteral("前台") + code}, {"czy_mm", digest},
                            {"czy_qx", "DAY"}, {"czy_zt", "Y"}, {"czy_qd", "100000"}, {"czy_dz", "0.5"}}))
                return false;
    return true;
}

} // namespace

// The station number is raised by one and padded to two digits: station 0 works as 701 and hands
// over to 801, station 7 works as 708 and hands over to 808. The leading digit keeps the two
// operators of a station apart.
QString firstOperator(int station) { return QStringLiteral("7%1").arg(station + 1, 2, 10, QLatin1Char('0')); }
QString secondOperator(int station) { return QStringLiteral("8%1").arg(station + 1, 2, 10, QLatin1Char('0')); }

QStringList dayRooms(const QSqlDatabase& db, int rooms)
{
    // A failed query gives an empty list and no warning. A station with an empty list finds no
    // room in any state, so its room operations are skipped.
    QStringList out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select ctxx_bh from ctxxkf order by ctxx_bh limit :a1"));
    q.bindValue(QStringLiteral(":a1"), rooms);
    if (q.exec())
        while (q.next()) out << q.value(0).toString();
    return out;
}

// Top-ups of 500.00 credit 600.00; count card JC sells 5 uses of JX and 30
// days of JY per unit of 100.00, held by every member.
bool addMemberMoneyRules(const QSqlDatabase& db)
{
    // The table param is emptied so that the row inserted next is its single one. The last
    // statement builds its rows from the members of level JM, such as M001-JX and M001-JY, 24 in
    // all for twelve members. It must therefore run after addMembers; with no members it would
    // insert nothing and still report success.
    return exec(db, "delete from param", {})
           && insertRow(db, "param", {{"param_zdff", "B"}, {"param_zdbl", "1"}, {"param_xg", "N"}})
           && insertRow(db, "zdff", {{"zdff_bh", "Z500"}, {"zdff_czje", "500"}, {"zdff_zdjj", "600"}})
           && lume::test::insertItem(db, "JX", "计次项目") && lume::test::insertItem(db, "JY", "计时项目")
           && insertRow(db, "jsjcmx",
                        {{"jsjcmx_xh", "JC1"}, {"jsjcmx_bh", "JC"}, {"jsjcmx_cpbh", "JX"}, {"Jsjcmx_xsxc", "Y"},
                         {"Jsjcmx_zsl", "5"}})
           && insertRow(db, "jsjcmx",
                        {{"jsjcmx_xh", "JC2"}, {"jsjcmx_bh", "JC"}, {"jsjcmx_cpbh", "JY"}, {"Jsjcmx_xsxc", "N"},
                         {"Jsjcmx_ts", "30"}})
           && exec(db,
                   "insert into hyjcmx (hyjcmx_bh,hyjcmx_hybh,hyjcmx_xmbm,hyjcmx_total,hyjcmx_YNcx) "
                   "select hy_bh||'-'||i,hy_bh,i,0,case when i='JX' then 'Y' else 'N' end from hy, "
                   "(values ('JX'),('JY')) v(i) where hy_jbbh='JM'",
                   {});
}

bool seedHeadOffice(const QSqlDatabase& office)
{
    const bool ok = addMembers(office);
    if (!ok) qWarning("the head office of the day could not be seeded");
    return ok;
}

bool joinChain(const QSqlDatabase& db, const QString& office)
{
    const lume::test::TestServer server = lume::test::testServer();
    // The journal keeps what the queue forgets once a row is uploaded; it is
    // written in the queuing transaction, so a rolled-back operation leaves
    // no line in it either.
    QSqlQuery q(db);
    // The steps build on one another: the table, then the function that fills it, then the trigger
    // that calls the function. Queue rows inserted before the trigger exists are missing from the
    // journal, so this has to run before any station works. A repeated VA_id would break the
    // journal's primary key and fail the insert into the queue.
    const bool ok =
        insertRow(db, "LsSet",
                  {{"LS_Softmc", "kf"}, {"LS_QyLs", "Y"}, {"LS_SqlIp", server.serverName() + u'/' + office},
                   {"Ls_SqlMm", server.password}, {"LS_FdBs", kChainBranchId}})
        && q.exec(QStringLiteral("create table day_chain_journal (va_id bigint primary key, va_zdh varchar(40), "
                                 "va_fdbs varchar(10), va_jzlx integer)"))
        && q.exec(QStringLiteral("create function day_chain_journal_row() returns trigger language plpgsql as $$ "
                                 "begin insert into day_chain_journal values (new.VA_id,new.VA_zdh,new.VA_fdbs,"
                                 "new.VA_jzlx); return new; end $$"))
        && q.exec(QStringLiteral("create trigger day_chain_journal after insert on VirtualActionkf for each row "
                                 "execute function day_chain_journal_row()"));
    if (!ok) qWarning("the day's branch could not join the chain: %s", qPrintable(q.lastError().text()));
    return ok;
}

bool seedHotel(const QSqlDatabase& db, int rooms, int stations)
{
    // The order matters: rooms come before the reservations that pick among them, and members
    // before the count-card rows made from them. The first failure ends the chain, and the rows
    // already written are not taken back here.
    const bool ok = addRooms(db, rooms) && addMembersAndVouchers(db) && addMemberMoneyRules(db) && addPlan(db) && addUnit(db) && addRecipesAndStock(db)
                    && addReservations(db, rooms) && addOperators(db, stations);
    if (!ok) qWarning("the hotel of the day could not be seeded");
    return ok;
}

} // namespace lume::simulation

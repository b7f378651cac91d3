// Benchmark of the check-in commit: a registration of 10 rooms with 2 guests
// each and one of a single room, committed by the check-in logic and by the
// bare set-wise SQL that writes the same rows.
//
// bench_checkin [--iterations N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "hotel/numbering/numbers.h"
#include "desk/bench/benchsql.h"
#include "desk/bench/median.h"

#include "desk/checkin/checkincommit.h"
#include "desk/checkin/tests/checkinfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/testdatabase.h"

using namespace lume::desk::checkin;

namespace {

// The literals in bareCommit are written to suit this date: the wake-up call at 07:00 on 6 March
// 2024 falls on the morning after it. Moving this date means moving those literals too.
const QDateTime kStart(QDate(2024, 3, 5), QTime(12, 30, 0));

// The rows of one registration written by hand: the same tables and values,
// each table in one statement straight from the work rows.
bool bareCommit(const QSqlDatabase& db, const RegistrationFields& f)
{
    // One id serves the whole registration, and the row keys join it to the room's index i:
    // 'kfdj'+id+i for a stay, 'kfxf'+id+i for its room charge, 'kf'+id+i+'_'+item for an item
    // line. Later statements can therefore name earlier rows without reading a key back, as the
    // UnionSplit insert does with 'kfdj'+id+'0' for the main room.
    const QString id = lume::NewId(db);
    // Goes into Ctxx_ktdate alone. Where the inserts stamp the present moment they use the
    // server's localtimestamp and current_date, which lume::Clock does not move.
    const QString now = lume::Clock::now().toString("yyyy-MM-dd HH:mm:ss");
    // Numbers the work rows from 0 and counts them in n. Among keys with the same first 25
    // characters the shorter comes first, so an ending of 2 precedes one of 10, which plain text
    // order would reverse. Room 0 is the main one: it alone carries the 300 deposit, and is marked
    // 'Y' against the others' 'N', or ' ' when n is 1. Each statement built on this prefix must
    // bind the registration number as :a1.
    const QString rooms = QStringLiteral(
        "with k as (select *, row_number() over (order by left(kfzl_bh,25), length(kfzl_bh), kfzl_bh) - 1 as i, "
        "count(*) over () as n from kfzl_temp where kfzl_khbh=:a1) ");
    // transaction() is not const, hence the copy; a copied QSqlDatabase refers to the same
    // connection, so the query made from `db` runs inside this transaction.
    QSqlDatabase d = db;
    if (!d.transaction()) return false;
    QSqlQuery q(db);
    // The first failure skips the rest. The order matters: the XfxxCfkf insert reads the item
    // lines just written to Xfxxkf, and the stock update reads XfxxCfkf. Their pattern 'kf'+id+'%'
    // finds the item lines but not the room charges, whose keys begin 'kfxf'. Stock is summed per
    // material first, because PostgreSQL's update ... from changes a target row once however many
    // source rows match: two lines using 2 and 3 must arrive as one 5. The factor 2 on item
    // quantities is the guests per room.
    bool ok =
        run(q, "select * from zdbhkf for update") &&
        run(q,
            "update zdbhkf set zdh_jsrq=cast(:a1 as date), "
            "zdh_bh=left(zdh_bh,10)||lpad((cast(right(zdh_bh,4) as integer)+1)::text,4,'0')",
            {lume::Clock::today().toString("yyyy-MM-dd")}) &&
        run(q,
            rooms +
                "update ctxxkf c set Ctxx_ktdate=:a2,Ctxx_xfje=k.kfzl_zkfj,Ctxx_xfsc='0小时0分',Ctxx_lbrs=0,"
                "Ctxx_bz='备注',Ctxx_zt='0',Ctxx_ktcd='1',ctxx_bkxm='客人1',ctxx_bkxb='男' from k "
                "where c.Ctxx_bh=k.kfzl_fjh and c.Ctxx_zt in ('1','3')",
            {f.registrationNo, now}) &&
        run(q,
            rooms +
                "insert into kfdjxx (ktdjxx_xh,ktdjxx_ctbh,Ktdjxx_ctlx,Ktdjxx_jdrs,Ktdjxx_fws,Ktdjxx_zdbj,"
                "Ktdjxx_xfzt_e,Ktdjxx_xfzt,Ktdjxx_ydbh,Ktdjxx_jdrq,Ktdjxx_jdsj,Ktdjxx_czy,Ktdjxx_gzzd,Ktdjxx_ktbz,"
                "Ktdjxx_sd,Ktdjxx_bklx,Ktdjxx_bkly,Ktdjxx_bkxm,Ktdjxx_xb,Ktdjxx_lxdh,Ktdjxx_zjlx,Ktdjxx_zjbh,"
                "Ktdjxx_dwmc,Ktdjxx_dz,Ktdjxx_yzts,Ktdjxx_xsyg,Ktdjxx_fkfs,Ktdjxx_yfk,Ktdjxx_fkdh,Ktdjxx_ly,"
                "Ktdjxx_lytstime,Ktdjxx_bz,Ktdjxx_zdf,Ktdjxx_zdfmc,Ktdjxx_mrf,Ktdjxx_pf,Ktdjxx_hzc,Ktdjxx_bmf,"
                "Ktdjxx_ylsj,Ktdjxx_zkbl,Ktdjxx_zkblmc,Ktdjxx_ysfj,Ktdjxx_dzfj,Ktdjxx_jffs,Ktdjxx_jffsbh,"
                "Ktdjxx_detailbh,Ktdjxx_xfje,Ktdjxx_bh,ktdjxx_hybh,Ktdjxx_hyxm,Ktdjxx_jcf,Ktdjxx_ddf,"
                "Ktdjxx_ddrxm,Ktdjxx_ddrdh) "
                "select 'kfdj'||:a2||i,kfzl_fjh,kfzl_fjlx,2,'*',case when n=1 then ' ' when i=0 then 'Y' else 'N' end,"
                "'true','正在消费',' ',current_date,localtimestamp(0),'8888','1001','备注','100','普通散客','散客',"
                "'客人1','男','13800000000','身份证','ID1','','',kfzl_ts,'','现金',case when i=0 then 300 else 0 end,"
                "'','叫早',timestamp '2024-03-06 07:00:00','备注',kfzl_kffs,kfzl_kffsmc,kfzl_mrf,kfzl_pf,kfzl_hzc,"
                "kfzl_bmf,kfzl_ylsj,kfzl_dzbl,kfzl_dzblmc,kfzl_ysfj,kfzl_zkfj,kfzl_jffs,kfzl_jffsbh,kfzl_khbh,"
                "kfzl_zkfj,'JZ202403050001','*','*',kfzl_jcf,'N','','' from k",
            {f.registrationNo, id}) &&
        run(q,
            rooms +
                "insert into Xfxxkf (Xfxx_xh,Xfxx_ktlsh,Xfxx_ctbh,Xfxx_xmbh,Xfxx_xmmc,Xfxx_xmlxbh,Xfxx_xmlxmc,"
                "Xfxx_dw,Xfxx_xmdj,Xfxx_dzbl,Xfxx_dzdj,Xfxx_xfsl,Xfxx_xfje,Xfxx_yfje,Xfxx_cpbm,Xfxx_cpck,Xfxx_llcb,"
                "Xfxx_jjfs,Xfxx_jffa,xfxx_xflx,Xfxx_csbh,Xfxx_fwsbh,Xfxx_yxygbh,Xfxx_xmzt,Xfxx_kwyq,Xfxx_cpzt,"
                "Xfxx_cpbz,Xfxx_dctime,Xfxx_xfsc,Xfxx_zcbs,Xfxx_tcbs,Xfxx_tcsl,Xfxx_xzbm,Xfxx_gzzd,Xfxx_czy,"
                "Xfxx_stopjf,Xfxx_ysbj,xfxx_yijie) "
                "select 'kfxf'||:a2||i,'kfdj'||:a2||i,kfzl_fjh,kfzl_fjh,'房间费',kfzl_fjlx,kfzl_fjlxmc,'天',"
                "kfzl_zkfj,1,kfzl_zkfj,1,kfzl_zkfj,kfzl_ysfj-kfzl_zkfj,'1001','1001',0,kfzl_kffs,kfzl_jffsbh,'F',"
                "' ',' ',' ',' ',' ',' ',' ',localtimestamp(0),'0小时0分','N','N',0,'1001','1001','8888','N','N','N' "
                "from k union all "
                "select 'kf'||:a2||i||'_'||z.Zdjdsp_bh,'kfdj'||:a2||i,kfzl_fjh,c.Cpzl_bm,c.cpzl_mc,c.Cpzl_lx,x.Cpxl_mc,"
                "c.Cpzl_jjdw,c.Cpzl_dwjg,1,c.Cpzl_dwjg,z.Zdjdsp_sl*2,c.Cpzl_dwjg*z.Zdjdsp_sl*2,0,"
                "coalesce(m.Cpfamx_cphc,'1001'),coalesce(m.Cpfamx_ck,'1001'),c.Cpzl_cb,c.Cpzl_jjfs,c.Cpzl_jffa,'S',"
                "' ',' ',' ',' ',' ',' ',' ',localtimestamp(0),'0小时0分','N','N',0,'1001','1001','8888','N','N','N' "
                "from k join zdjdspkf z on z.Zdjdsp_ctlx=kfzl_fjlx join cpzl c on c.Cpzl_bm=z.Zdjdsp_bh "
                "join cpxl x on x.Cpxl_bh=c.Cpzl_lx left join cpfamx m on m.Cpfamx_bh='1001' and "
                "m.Cpfamx_cpxl=c.Cpzl_lx",
            {f.registrationNo, id}) &&
        run(q,
            "insert into XfxxCfkf (XfxxCf_xfxx_xh,XfxxCf_ktlsh,XfxxCf_xmbh,XfxxCf_xfsl,XfxxCf_tcbs,XfxxCf_Ynck,"
            "XfxxCf_cfbh,XfxxCf_CfSl,XfxxCf_YlCf,XfxxCf_Ylcfsl) "
            "select x.Xfxx_xh,x.Xfxx_ktlsh,c.Cpzl_bm,x.Xfxx_xfsl,c.Cpzl_tcbj,c.Cpzl_yclbj,' ',0,f.Cpcf_cfbh,f.Cpcf_sl "
            "from Xfxxkf x join cpzl c on c.Cpzl_bm=x.Xfxx_xmbh join cpcf f on f.Cpcf_cpbh=c.Cpzl_bm "
            "where x.Xfxx_xh like :a1 and c.Cpzl_cfbj='Y'",
            {"kf" + id + "%"}) &&
        run(q,
            "update ckkc set Ckkc_kcsl=Ckkc_kcsl-u.q from (select f.XfxxCf_YlCf as m, "
            "sum(f.XfxxCf_Ylcfsl*f.XfxxCf_xfsl) as q "
            "from XfxxCfkf f where f.XfxxCf_xfxx_xh like :a1 group by f.XfxxCf_YlCf) u "
            "where Ckkc_wlbh=u.m and Ckkc_ckbh='1001'",
            {"kf" + id + "%"}) &&
        run(q,
            rooms +
                "insert into UnionSplit (Us_Xh,Us_Main,Us_Cong,Us_Time) "
                "select :a2||'u'||i,'kfdj'||:a2||'0','kfdj'||:a2||i,localtimestamp(0) from k where i>0",
            {f.registrationNo, id}) &&
        run(q, "Insert into cust select * from cust_temp where cust_khbh=:a1", {f.registrationNo}) &&
        run(q, "Insert into kfzl select * from kfzl_temp where kfzl_khbh=:a1", {f.registrationNo}) &&
        run(q,
            "insert into khtx(khtx_bh,khtx_txnr,khtx_txlxmc,khtx_txlx,khtx_date,khtx_time,khtx_sysdate,Khtx_txbj,"
            "khtx_czy,khtx_txdatetime,khtx_dh,khtx_txdx) values(:a1,'叫早','当次提醒','C','2024-03-06','07:00:00',"
            "current_date,'Y','8888','2024-03-06 07:00:00','13800000000','B300')",
            {f.registrationNo}) &&
        run(q,
            "insert into zdfkmxkf(zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,zdfkmx_djqh,zdfkmx_fksm,"
            "zdfkmx_fksj,zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,zdfkmx_lx) values(:a1,:a2,'现金',300,' ',' ',"
            "'开房预付押金',localtimestamp(0),'8888','B300','现金','客人1','收取押金')",
            {id, "JZ" + id});
    // Ending the transaction counts as part of the bare time, since the caller's timer runs until
    // this returns.
    return endTransaction(d, ok);
}

// Frees the rooms again and drops the work rows, outside the timing.
bool reset(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // Empties both work tables whole, not by registration number, so a registration has to be
    // prepared anew after each reset.
    return closeStaysAndFreeRooms(q) && run(q, "delete from kfzl_temp") &&
           run(q, "delete from cust_temp");
}

// Asks for two guests per room in total, 20 for the ten rooms and 2 for the single one. The count
// set to "2" has to agree with the literal 2 that bareCommit writes as each stay's head count and
// multiplies item quantities by.
RegistrationFields prepared(const CheckInContext& ctx, const QStringList& rooms)
{
    RegistrationFields f = checkinfixture::prepare(ctx, rooms, 2 * int(rooms.size()));
    f.guestCount = QStringLiteral("2");
    return f;
}

} // namespace

// Exits with 2 when the database or its seed data cannot be set up, with 1 when a commit or a
// reset fails during the rounds, and with 0 once the figures are printed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int iterations = benchIterations(app);

    lume::test::TestDatabase tdb(QStringLiteral("bench_checkin"));
    if (!tdb.isValid()) {
        std::fprintf(stderr, "no test database: %s\n", qPrintable(tdb.error()));
        return 2;
    }
    const QSqlDatabase db = tdb.db();
    if (!checkinfixture::seedPayersAndItems(db)) return 2;
    // Set before any registration is prepared or committed, as bareCommit takes its bill date and
    // room time from this clock.
    lume::Clock::set(kStart, true);
    const CheckInContext ctx = checkinfixture::station(db);
    const QStringList ten = {"B300", "B301", "B302", "B303", "B304", "B305", "B306", "B307", "B308", "B309"};
    const QStringList single = {"B310"};

    std::vector<double> commitMs, bareMs;
    // Overwritten in each round, so the last round's counts are the ones printed.
    int statements1 = 0, statements10 = 0;
    // These rounds do the full work but are not recorded: 40 iterations make 43 rounds.
    const int warmUp = 3;
    for (int i = 0; i < warmUp + iterations; ++i) {
        double commit = 0, bare = 0;
        // Goes by address, which avoids copying the lists and lets the statement count below tell
        // the two registrations apart.
        for (const QStringList* rooms : {&ten, &single}) {
            // Prepared before the timer starts, so writing up the registration is in neither
            // side's time.
            RegistrationFields f = prepared(ctx, *rooms);
            QElapsedTimer t;
            t.start();
            const CommitResult r = commitNewCheckIn(ctx, f);
            commit += t.nsecsElapsed() / 1e6;
            if (!r.outcome.ok) {
                std::fprintf(stderr, "commit refused: %s\n", qPrintable(r.outcome.message));
                return 1;
            }
            (rooms == &ten ? statements10 : statements1) = r.statements;
            // Both sides take the same rooms. bareCommit sets a room's state to '0' and only
            // updates rooms in state '1' or '3', so they must be freed before it runs.
            if (!reset(db)) return 1;

            // The reset has just emptied the work tables that bareCommit selects from; without
            // this it would find no rooms to write.
            f = prepared(ctx, *rooms);
            t.restart();
            if (!bareCommit(db, f)) return 1;
            bare += t.nsecsElapsed() / 1e6;
            if (!reset(db)) return 1;
        }
        // Each recorded figure is one round's sum over both registrations, so the two vectors stay
        // equal in length and pair up by round.
        if (i >= warmUp) {
            commitMs.push_back(commit);
            bareMs.push_back(bare);
        }
    }
    // The median is taken of the rounds' sums, not per registration, so the ten-room commit weighs
    // most in it. A ratio above 1 means the check-in logic is slower: 30 ms against 20 ms prints
    // 1.50.
    const double commit = median(commitMs);
    const double bare = median(bareMs);
    std::printf("10 rooms with 2 guests each, then 1 room; iterations %d (medians of both together)\n", iterations);
    std::printf("check-in commit %.2f ms, bare sql %.2f ms, ratio %.2f, statements %d for 1 room, %d for 10 rooms\n",
                commit, bare, commit / bare, statements1, statements10);
    return 0;
}

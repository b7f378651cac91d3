// Benchmark of the room board's refresh: a fresh database with many rooms of
// one business point, half of them occupied and some booked for the current
// slot; one full refresh (reservation work, counts, elapsed texts, fill of
// every tile) timed against the same statements sent bare.
//
// bench_board [--rooms N] [--iterations N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "desk/bench/median.h"
#include "desk/bench/boardrefresh.h"

#include "foundation/base/clock.h"
#include "desk/board/boarddata.h"
#include "desk/domain/session.h"
#include "desk/board/timeslots.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"

using namespace lume::desk;

namespace {

const QDateTime kStart(QDate(2024, 3, 5), QTime(12, 30, 0));

bool run(const QSqlDatabase& db, const QString& sql, const QStringList& params = {})
{
    QSqlQuery q(db);
    const bool ok = sendBare(q, sql, params);
    if (!ok) std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return ok;
}

QString roomNo(int i) { return QStringLiteral("R%1").arg(i, 5, 10, QChar(u'0')); }

// The check-ins of the even rooms, and three closed stays per room before.
bool checkIns(const QSqlDatabase& db, int rooms)
{
    using namespace lume::test;
    for (int i = 2; i <= rooms; i += 2) {
        StayOptions o;
        o.slot = QStringLiteral("-");   // the hotel's slots are the bench's own: the stays name none
        StayRoom& r = o.rooms.first();
        r.room = roomNo(i);
        r.key = QStringLiteral("K%1").arg(i, 6, 10, QChar(u'0'));
        r.chargeMode = i % 6 == 0 ? "1" : "2";
        r.confidential = i % 10 == 0;
        r.sharing = i % 14 == 0;
        r.price = lume::Money::fromFen(i % 12 == 0 ? 10000 : (i % 400) * 100);
        r.departure = kStart.addSecs((i % 16 == 0 ? -3 : 3) * 3600);
        o.guests = {Guest{.name = QStringLiteral("客人%1").arg(i)}};
        o.openedAt = kStart.addSecs(-60 * (i % 4000));
        o.guestType = i % 8 == 0 ? "VIP会员" : i % 8 == 4 ? "协议单位" : "普通散客";
        o.deposit = lume::Money::fromFen(i % 12 == 0 ? 10000 : 50000);
        if (!registerStay(db, o).ok) return false;
    }
    for (int i = 1; i <= rooms * 3; ++i) {
        StayOptions o;
        o.slot = QStringLiteral("-");
        o.rooms.first().room = roomNo(1 + i % rooms);
        o.rooms.first().key = QStringLiteral("H%1").arg(i, 6, 10, QChar(u'0'));
        o.openedAt = kStart.addSecs(-3600 * i);
        o.deposit = lume::Money::fromFen(30000);
        o.open = false;
        if (!registerStay(db, o).ok) return false;
    }
    return run(db, QStringLiteral("analyze"));
}

// Rooms R0001… of point 1001: even numbers occupied with one open stay each
// (hourly, member, overdue, deposit used up in turn), every twentieth
// available room booked for today's current slot, a few to be cleaned, out
// of service or pre-settled; closed stays and bookings of other slots and
// days as history.
bool fillDatabase(const QSqlDatabase& db, int rooms)
{
    const QString n = QString::number(rooms);
    const QString now = kStart.toString("yyyy-MM-dd HH:mm:ss");
    const QStringList steps = {
        "delete from kfdjxx", "delete from ydjlkf", "delete from ctxxkf", "delete from ctlxkf",
        "delete from ctqykf", "delete from yydqykf", "delete from bcxxkf",
        "insert into ctlxkf (ctlx_Bh,ctlx_mc) values ('1','标准间'),('2','三人间')",
        "insert into ctqykf (ctqy_bh,ctqy_mc) values ('11','一楼'),('12','二楼'),('21','别馆')",
        "insert into yydkf (yyd_bh,yyd_mc) values ('2002','营业二点')",
        "insert into yydqykf (yydqy_yydbh,yydqy_qybh) values ('1001','11'),('1001','12'),('2002','21')",
        "insert into bcxxkf (cdxx_bh,cdxx_mc,cdxx_begin) values "
        "('1','早班','05:00'),('2','中班','11:00'),('3','晚班','17:00'),('4','夜班','23:00')",
        "insert into ctxxkf (Ctxx_bh,Ctxx_mc,Ctxx_lx,Ctxx_qy,Ctxx_zt)"
        " select 'R'||lpad(i::text,5,'0'),'R'||lpad(i::text,5,'0'),(1+i%2)::text,case when i%4<2 then '11' else '12' end,"
        "  case when i%20=3 then '2' when i%20=5 then '4' when i%20=7 then '5' else '1' end"
        " from generate_series(1," + n + ") i",
        "insert into ctxxkf (Ctxx_bh,Ctxx_mc,Ctxx_lx,Ctxx_qy,Ctxx_zt)"
        " select 'X'||i,'X'||i,'1','21','0' from generate_series(1,20) i",
        "insert into ydjlkf (Ydjl_Bh,Ydjl_ctid,Ydjl_ctzt,Ydjl_Ydrq,Ydjl_sd,ydjl_khmc,ydjl_dh,ydjl_ydsj)"
        " select 'Y'||i,'R'||lpad(i::text,5,'0'),1,date '" + now.left(10) + "','2','订客'||i,'139'||lpad(i::text,8,'0'),'14:00:00'"
        " from generate_series(1," + n + ") i where i%20=1",
        "insert into ydjlkf (Ydjl_Bh,Ydjl_ctid,Ydjl_ctzt,Ydjl_Ydrq,Ydjl_sd,ydjl_khmc)"
        " select 'Z'||i,'R'||lpad(i::text,5,'0'),1,date '" + now.left(10) + "'+(i%3),(1+i%4)::text,'旁人'"
        " from generate_series(1," + n + ") i where i%10=9",
    };
    for (const QString& s : steps)
        if (!run(db, s)) return false;
    return checkIns(db, rooms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rooms = 1000;
    int iterations = 40;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--rooms") rooms = qMax(2, args[i + 1].toInt());
        if (args[i] == u"--iterations") iterations = qMax(1, args[i + 1].toInt());
    }

    lume::test::TestDatabase tdb(QStringLiteral("bench_board"));
    if (!tdb.isValid()) {
        std::fprintf(stderr, "no test database: %s\n", qPrintable(tdb.error()));
        return 2;
    }
    const QSqlDatabase db = tdb.db();
    if (!fillDatabase(db, rooms)) return 2;

    Session session(db);
    session.connection.siteCode = QStringLiteral("1001");
    // Each refresh runs a minute after the one before, as the board's timer
    // does, so every elapsed text changes and is written again.
    int minute = 0;
    auto nextMinute = [&minute]() { lume::Clock::set(kStart.addSecs(60 * minute++)); };

    std::vector<double> refreshMs, bareMs;
    int tiles = 0;
    int reserved = 0;
    const int warmUp = 3;
    for (int i = 0; i < warmUp + iterations; ++i) {
        nextMinute();
        QElapsedTimer t;
        t.start();
        const BoardRefresh r = refreshBoard(session, BoardFilter{});
        const double ms = t.nsecsElapsed() / 1e6;
        if (!r.reservationsOk || !r.counts.ok || !r.elapsedOk || !r.fill.ok) {
            std::fprintf(stderr, "refresh failed\n");
            return 1;
        }
        tiles = int(r.fill.tiles.size());
        reserved = int(std::count_if(r.fill.tiles.begin(), r.fill.tiles.end(),
                                     [](const BoardTile& tile) { return !tile.label7.isEmpty(); }));

        nextMinute();
        const QString slot = session.currentTimeSlot;
        const QDateTime now = lume::Clock::now();
        t.restart();
        if (!bareRefresh(db, slot, now)) return 1;
        const double bare = t.nsecsElapsed() / 1e6;
        if (i >= warmUp) {
            refreshMs.push_back(ms);
            bareMs.push_back(bare);
        }
    }
    if (tiles != rooms) {
        std::fprintf(stderr, "the board shows %d tiles of %d rooms\n", tiles, rooms);
        return 1;
    }
    const double refresh = median(refreshMs);
    const double bare = median(bareMs);
    std::printf("rooms %d, occupied %d, reserved in the slot %d, iterations %d (medians)\n", rooms, rooms / 2,
                reserved, iterations);
    std::printf("board refresh %.2f ms, bare sql %.2f ms, ratio %.2f\n", refresh, bare, refresh / bare);
    return 0;
}

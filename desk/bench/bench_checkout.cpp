// Benchmark of the checkout transaction: a stay of 5 lines and one of 50
// lines settled in cash by the settlement logic and by the bare SQL that
// writes the same rows.
//
// bench_checkout [--iterations N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hotel/numbering/numbers.h"
#include "desk/bench/baresettle.h"
#include "desk/bench/benchsql.h"
#include "desk/bench/median.h"

#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"

using namespace lume;
using namespace lume::desk::settlement;

namespace {

const QDateTime kStart(QDate(2024, 3, 5), QTime(12, 30, 0));

// A stay of `room` with `count` lines of 5.00 and no deposit.
QString stayWithLines(const QSqlDatabase& db, const QString& room, int count)
{
    test::StayOptions o;
    o.rooms = {test::StayRoom{.room = room}};
    o.openingLines = false;
    const test::StayKeys keys = test::registerStay(db, o);
    if (!keys.ok) return {};
    QList<test::Line> lines;
    for (int i = 0; i < count; ++i) lines << test::Line{.item = "1012", .price = Money::fromFen(500)};
    if (test::addLines(db, keys.stay(), lines).size() != count) return {};
    return keys.stay();
}

// The round trips `f` makes on the connection: libpq's trace of what the
// client sends, counting each message the client then waits on (a simple
// query, or the sync ending an extended one).
template <typename F>
int roundTrips(const QSqlDatabase& db, F&& f)
{
    PGconn* conn = *static_cast<PGconn* const*>(db.driver()->handle().constData());
    FILE* trace = std::tmpfile();
    if (!conn || !trace) return -1;
    PQtrace(conn, trace);
    f();
    PQuntrace(conn);
    std::rewind(trace);
    int n = 0;
    char buf[4096];
    bool lineStart = true;
    while (std::fgets(buf, sizeof buf, trace)) {
        const std::string l(buf);
        // "[time]\tF\tlength\tQuery\t…": F for what the client sends
        const bool sent = l.rfind("F\t", 0) == 0 || l.find("\tF\t") != std::string::npos;
        if (lineStart && sent && (l.find("\tQuery\t") != std::string::npos || l.find("\tSync") != std::string::npos))
            ++n;
        lineStart = !l.empty() && l.back() == '\n';
    }
    std::fclose(trace);
    return n;
}

// Closes the stays and frees the rooms again, outside the timing.
bool reset(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return closeStaysAndFreeRooms(q);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int iterations = benchIterations(app);

    test::TestDatabase tdb(QStringLiteral("bench_checkout"));
    if (!tdb.isValid()) {
        std::fprintf(stderr, "no test database: %s\n", qPrintable(tdb.error()));
        return 2;
    }
    const QSqlDatabase db = tdb.db();
    Clock::set(kStart, true);
    auto session = test::deskSession(db);
    session->account.code = QStringLiteral("888");

    std::vector<double> settleMs, bareMs;
    int statements5 = 0, statements50 = 0;
    const int warmUp = 3;
    for (int i = 0; i < warmUp + iterations; ++i) {
        double settled = 0, bare = 0;
        for (int lines : {5, 50}) {
            const QString room = lines == 5 ? QStringLiteral("B301") : QStringLiteral("B302");
            if (stayWithLines(db, room, lines).isEmpty()) return 1;
            LoadResult load = loadSettlement(*session, room);
            if (!load.ok) {
                std::fprintf(stderr, "load failed: %s\n", qPrintable(load.message));
                return 1;
            }
            CheckoutRequest req;
            req.cash = Money::fromFen(500 * lines);
            QElapsedTimer t;
            t.start();
            const CheckoutResult r = settle(*session, load.draft, req);
            settled += t.nsecsElapsed() / 1e6;
            if (!r.ok) {
                std::fprintf(stderr, "settlement refused: %s\n", qPrintable(r.message));
                return 1;
            }
            (lines == 5 ? statements5 : statements50) = r.statements;
            if (!reset(db)) return 1;

            const QString stay = stayWithLines(db, room, lines);
            if (stay.isEmpty()) return 1;
            t.restart();
            if (!bareSettle(db, stay, room)) return 1;
            bare += t.nsecsElapsed() / 1e6;
            if (!reset(db)) return 1;
        }
        if (i >= warmUp) {
            settleMs.push_back(settled);
            bareMs.push_back(bare);
        }
    }
    const double settled = median(settleMs);
    const double bare = median(bareMs);

    // One more round, untimed, with the round trips counted.
    int trips[2] = {0, 0}, bareTrips[2] = {0, 0}, openingTrips[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const int lines = k == 0 ? 5 : 50;
        const QString room = k == 0 ? QStringLiteral("B301") : QStringLiteral("B302");
        if (stayWithLines(db, room, lines).isEmpty()) return 1;
        LoadResult load;
        openingTrips[k] = roundTrips(db, [&] { load = loadSettlement(*session, room); });
        CheckoutRequest req;
        req.cash = Money::fromFen(500 * lines);
        bool ok = load.ok;
        trips[k] = roundTrips(db, [&] { ok = ok && settle(*session, load.draft, req).ok; });
        if (!ok || !reset(db)) return 1;
        const QString stay = stayWithLines(db, room, lines);
        bareTrips[k] = roundTrips(db, [&] { ok = bareSettle(db, stay, room); });
        if (!ok || !reset(db)) return 1;
    }
    std::printf("a stay of 5 lines, then one of 50; iterations %d, interleaved (medians of both together)\n", iterations);
    std::printf("checkout %.2f ms, bare sql %.2f ms, ratio %.2f, statements %d for 5 lines, %d for 50 lines, "
                "round trips %d and %d (bare sql %d and %d)\n",
                settled, bare, settled / bare, statements5, statements50, trips[0], trips[1], bareTrips[0], bareTrips[1]);
    std::printf("the settlement window's opening: round trips %d and %d\n", openingTrips[0], openingTrips[1]);
    return 0;
}

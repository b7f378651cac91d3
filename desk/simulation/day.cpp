// The coordinator of the simulated day: a fresh database, a solo run for
// each operation's median, then the stations racing as processes with kills
// and a server restart, the handovers, and the books checked at the end.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "desk/simulation/hotelday.h"
#include "foundation/db/datacontrol.h"
#include "hotel/chain/chainlink.h"
#include "testsupport/testdatabase.h"

namespace lume::simulation {

namespace {

void say(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

struct LoggedOp {
    int number = 0;
    QString name;
    double ms = 0;
    QString status;
    QString message;
    QString note;
    QString upload;   // why its upload to the head office was left waiting
    bool first = false;   // the first of its kind on its station's server session
};

// The operations a station's log holds, and its board's differences.
QList<LoggedOp> readLog(const QString& path, QStringList* board = nullptr)
{
    QList<LoggedOp> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList p = in.readLine().split(u'\t');
        if (p.value(0) == u"board") {
            if (board && !p.value(1).isEmpty()) *board << p.value(1).split(u';');
            continue;
        }
        if (p.size() < 6) continue;
        out << LoggedOp{p[0].toInt(), p[1], p[2].toDouble() / 1000.0, p[3], p[4], p[5], p.value(8), p.value(9) == u"first"};
    }
    return out;
}

double percentile(QList<double> values, double share)
{
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const int i = qBound(0, int(std::ceil(share * values.size())) - 1, int(values.size()) - 1);
    return values.at(i);
}

// One station process; restarted after a kill with the operations left.
struct StationProcess {
    int station = 0;
    int from = 0;
    int end = 0;           // one past its last operation
    QList<int> kills;      // operation numbers it is killed in, ascending
    int killed = 0;
    std::shared_ptr<QProcess> process;
};

class Day {
public:
    explicit Day(const DayShape& shape) : m_shape(shape) {}

    int run()
    {
        QElapsedTimer clock;
        say(QStringLiteral("hotel day: seed %1, %2 stations, %3 rooms, %4 operations")
                .arg(m_shape.seed)
                .arg(m_shape.stations)
                .arg(m_shape.rooms)
                .arg(m_shape.operations)
            + (m_shape.chain ? QStringLiteral(", a branch of a chain") : QString()));
        std::unique_ptr<lume::test::TestDatabase> fresh;
        QSqlDatabase db;
        if (m_shape.database.isEmpty()) {
            fresh = std::make_unique<lume::test::TestDatabase>(QStringLiteral("hotel_day"));
            if (!fresh->isValid()) {
                say(QStringLiteral("hotel day: no database: ") + fresh->error());
                return 2;
            }
            m_database = fresh->name();
            db = fresh->db();
        } else {
            m_database = m_shape.database;
            db = lume::test::openAdminConnection(QStringLiteral("hotel_day"), m_database);
        }
        if (!seedHotel(db, m_shape.rooms, m_shape.stations)) return 2;
        std::unique_ptr<lume::test::TestDatabase> freshOffice;
        if (m_shape.chain && !setUpHeadOffice(db, freshOffice)) return 2;
        QTemporaryDir temp;
        m_dir = m_shape.workDir.isEmpty() ? temp.path() : m_shape.workDir;
        QDir().mkpath(m_dir);

        // Alone: each operation's median without any race.
        const int soloBase = 1000000;
        StationProcess solo{0, soloBase, soloBase + m_shape.soloOperations, {}, 0, {}};
        startStation(solo, QStringLiteral("--solo"));
        solo.process->waitForFinished(-1);

        clock.start();
        m_coordinatorDb = db;
        runRace();
        const double seconds = clock.elapsed() / 1000.0;
        // the shifts end once every station stopped taking money
        QList<StationProcess> ends;
        for (int s = 0; s < m_shape.stations; ++s) ends << StationProcess{s, m_perStation * (s + 1), m_perStation * (s + 1), {}, 0, {}};
        for (StationProcess& e : ends) startStation(e, QStringLiteral("--handover"));
        for (StationProcess& e : ends) e.process->waitForFinished(-1);

        // the head office back, what waits goes up by hand, as the chain monitor uploads it
        if (m_shape.chain) {
            headOfficeReachable(true);
            m_finalDrain = drain(db);
        }
        const int rc = report(db, seconds);
        if (m_shape.chain) closeHeadOffice(db);
        return rc;
    }

private:
    // The head office: a fresh database unless the shape names one, seeded
    // with the day's members, and the branch joined to it.
    bool setUpHeadOffice(const QSqlDatabase& db, std::unique_ptr<lume::test::TestDatabase>& fresh)
    {
        if (m_shape.officeDatabase.isEmpty()) {
            fresh = std::make_unique<lume::test::TestDatabase>(QStringLiteral("hotel_day_office"));
            if (!fresh->isValid()) {
                say(QStringLiteral("hotel day: no head-office database: ") + fresh->error());
                return false;
            }
            m_office = fresh->name();
            if (!seedHeadOffice(fresh->db())) return false;
        } else {
            m_office = m_shape.officeDatabase;
            QSqlDatabase office = lume::test::openAdminConnection(QStringLiteral("hotel_day_office"), m_office);
            const bool seeded = office.isOpen() && seedHeadOffice(office);
            office.close();
            if (!seeded) return false;
        }
        // the name goes into statements that take no parameter
        if (!QRegularExpression(QStringLiteral("^[a-z_][a-z0-9_]*$")).match(m_office).hasMatch()) {
            say(QStringLiteral("hotel day: no usable head-office database name: ") + m_office);
            return false;
        }
        return joinChain(db, m_office);
    }

    // The head office refuses new connections and loses the ones it has, as
    // a head office whose server went down; or it takes them again.
    bool headOfficeReachable(bool reachable)
    {
        bool ok = false;
        {
            QSqlDatabase admin = lume::test::openAdminConnection(QStringLiteral("hotel_day_admin"));
            QSqlQuery q(admin);
            ok = q.exec(QStringLiteral("alter database %1 allow_connections %2")
                            .arg(m_office, reachable ? QStringLiteral("true") : QStringLiteral("false")));
            if (ok && !reachable) {
                q.prepare(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity where "
                                         "datname=:a1 and pid<>pg_backend_pid()"));
                q.bindValue(QStringLiteral(":a1"), m_office);
                ok = q.exec();
            }
            if (!ok) say(QStringLiteral("hotel day: the head office's reach could not be changed: ") + q.lastError().text());
            q.clear();
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("hotel_day_admin"));
        return ok;
    }

    // The chain monitor's manual upload: what waited, and the failures.
    struct Drain {
        int waiting = 0;
        int failures = 0;
        bool emptied = false;
    };
    // The coordinator's connection may have met the server's restart.
    static void reopenWhenLost(QSqlDatabase db)
    {
        if (QSqlQuery(db).exec(QStringLiteral("select 1"))) return;
        db.close();
        for (int tries = 0; tries < 100 && !db.open(); ++tries) QThread::msleep(100);
    }

    Drain drain(const QSqlDatabase& db)
    {
        reopenWhenLost(db);
        Drain d;
        hotel::chain::UploadContext c;
        c.local = db;
        c.queue = hotel::chain::ChainQueue{hotel::chain::readChainSettings(db, QStringLiteral("kf")),
                                           hotel::chain::kDeskQueue};
        try {
            d.waiting = hotel::chain::queuedRows(db, c.queue.table);
            hotel::chain::drainQueue(c, &d.failures);
            d.emptied = hotel::chain::queuedRows(db, c.queue.table) == 0;
        } catch (const DbError& e) {
            say(QStringLiteral("hotel day: the upload queue could not be read: ") + e.message());
        }
        return d;
    }

    // The last queue row the branch committed, by its journal.
    qint64 lastQueued()
    {
        reopenWhenLost(m_coordinatorDb);
        QSqlQuery q(m_coordinatorDb);
        return q.exec(QStringLiteral("select coalesce(max(va_id),0) from day_chain_journal")) && q.next()
                   ? q.value(0).toLongLong()
                   : 0;
    }

    void closeHeadOffice(const QSqlDatabase& db)
    {
        const QString name = hotel::chain::headOfficeConnectionName(db);
        if (QSqlDatabase::contains(name)) QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }

    QString logPath(int station, bool solo) const
    {
        return m_dir + (solo ? QStringLiteral("/solo.log") : QStringLiteral("/station-%1.log").arg(station));
    }

    void startStation(StationProcess& p, const QString& mode = QString())
    {
        QStringList args{QStringLiteral("--station"), QString::number(p.station), QStringLiteral("--database"),
                         m_database, QStringLiteral("--rooms"), QString::number(m_shape.rooms),
                         QStringLiteral("--stations"), QString::number(m_shape.stations), QStringLiteral("--seed"),
                         QString::number(m_shape.seed), QStringLiteral("--from"), QString::number(p.from),
                         QStringLiteral("--count"), QString::number(p.end - p.from), QStringLiteral("--log"),
                         logPath(p.station, mode == u"--solo")};
        if (!mode.isEmpty()) args << mode;
        if (!p.kills.isEmpty()) args << QStringLiteral("--kill-at") << QString::number(p.kills.first());
        if (p.station < 2 && m_auditAt[p.station] >= p.from && m_auditAt[p.station] < p.end)
            args << QStringLiteral("--audit-at") << QString::number(m_auditAt[p.station]);
        p.process = std::make_shared<QProcess>();
        p.process->setProcessChannelMode(QProcess::SeparateChannels);
        p.process->setStandardErrorFile(m_dir + QStringLiteral("/station-%1.err").arg(p.station), QIODevice::Append);
        p.process->start(m_shape.program, args);
        p.process->waitForStarted(-1);
    }

    void runRace()
    {
        QRandomGenerator rng(m_shape.seed);
        m_perStation = qMax(1, m_shape.operations / m_shape.stations);
        QList<StationProcess> stations;
        for (int s = 0; s < m_shape.stations; ++s)
            stations << StationProcess{s, m_perStation * s, m_perStation * (s + 1), {}, 0, {}};
        // the night audit: two stations at the middle of their work, at once
        m_auditAt[0] = m_perStation / 2;
        m_auditAt[1] = m_shape.stations > 1 ? m_perStation + m_perStation / 2 : -1;
        for (int k = 0; k < m_shape.kills; ++k) {
            StationProcess& p = stations[int(rng.bounded(m_shape.stations))];
            const int at = p.from + 2 + int(rng.bounded(qMax(1, m_perStation - 4)));
            if (!p.kills.contains(at)) p.kills << at;
        }
        for (StationProcess& p : stations) std::sort(p.kills.begin(), p.kills.end());
        for (StationProcess& p : stations) startStation(p);

        bool restarted = !m_shape.serverRestart;
        // the head office out of reach from 30 % of the operations until 60 %
        // and an operation queued an upload meanwhile
        enum class Outage { Before, During, After } outage = m_shape.chain ? Outage::Before : Outage::After;
        for (;;) {
            bool running = false;
            for (StationProcess& p : stations) {
                if (!p.process) continue;
                if (p.process->state() != QProcess::NotRunning && !p.process->waitForFinished(10)) {
                    running = true;
                    continue;
                }
                const QString out = QString::fromUtf8(p.process->readAllStandardOutput());
                const bool crashed = p.process->exitStatus() == QProcess::CrashExit;
                p.process.reset();
                if (!crashed) continue;
                // killed in a transaction: it carries on after the operation it died in
                int at = -1;
                for (const QString& line : out.split(u'\n'))
                    if (line.startsWith(u"KILL ")) at = line.mid(5).toInt();
                if (at < 0) {
                    say(QStringLiteral("station %1 died without being killed").arg(p.station));
                    ++m_unexpectedDeaths;
                    at = p.from;
                    if (!p.kills.isEmpty() && p.kills.first() <= at) at = p.kills.first();
                }
                ++m_kills;
                say(QStringLiteral("station %1 killed in operation %2, restarted").arg(p.station).arg(at));
                while (!p.kills.isEmpty() && p.kills.first() <= at) p.kills.removeFirst();
                m_killedOps << at;
                p.from = qMax(p.from, at + 1);
                if (p.from < p.end) {
                    startStation(p);
                    running = true;
                }
            }
            if (!restarted && progress() >= m_shape.operations * 2 / 5) {
                restarted = true;
                say(QStringLiteral("restarting the database server"));
                const int rc = QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), m_shape.restartCommand});
                m_restarts += rc == 0 ? 1 : 0;
                say(rc == 0 ? QStringLiteral("database server restarted") : QStringLiteral("server restart failed"));
            }
            if (outage == Outage::Before && progress() >= m_shape.operations * 3 / 10) {
                outage = Outage::During;
                m_outageFrom = progress();
                m_journalBeforeOutage = lastQueued();
                m_outageTaken = headOfficeReachable(false);
                say(m_outageTaken ? QStringLiteral("the head office is out of reach")
                                  : QStringLiteral("the head office could not be taken out of reach"));
            } else if (outage == Outage::During
                       && ((progress() >= m_shape.operations * 6 / 10 && lastQueued() > m_journalBeforeOutage)
                           || !running)) {
                outage = Outage::After;
                m_outageTo = progress();
                m_queuedInOutage = lastQueued() - m_journalBeforeOutage;
                if (headOfficeReachable(true)) {
                    // an operator sees the waiting rows in the monitor and uploads them while the day goes on
                    m_midDayDrain = drain(m_coordinatorDb);
                    say(QStringLiteral("the head office is back; %1 waiting rows uploaded by hand, %2 failures")
                            .arg(m_midDayDrain.waiting)
                            .arg(m_midDayDrain.failures));
                }
            }
            if (!running) break;
            QThread::msleep(20);
        }
    }

    int progress() const
    {
        int n = 0;
        for (int s = 0; s < m_shape.stations; ++s) {
            QFile f(logPath(s, false));
            if (f.open(QIODevice::ReadOnly)) n += f.readAll().count('\n');
        }
        return n;
    }

    int report(QSqlDatabase db, double seconds)
    {
        QMap<QString, QList<double>> race, alone;
        QMap<QString, QList<double>> raceWarm, aloneWarm;   // without each session's first of a kind
        QMap<QString, int> refusals;
        QStringList reversed, cancelled, board;
        int operations = 0, refused = 0, failed = 0;
        QMap<QString, int> failures;
        QMap<QString, int> uploadsHeld;   // why, and how many operations
        for (const LoggedOp& op : readLog(logPath(0, true))) {
            if (op.status == u"done") alone[op.name] << op.ms;
            if (op.status == u"done" && !op.first) aloneWarm[op.name] << op.ms;
            if (op.note.startsWith(u"reversed=")) reversed << op.note.mid(9);
            if (op.note.startsWith(u"cancelled=")) cancelled << op.note.mid(10);
        }
        for (int s = 0; s < m_shape.stations; ++s) {
            QStringList stationBoard;
            for (const LoggedOp& op : readLog(logPath(s, false), &stationBoard)) {
                ++operations;
                if (op.status == u"done") race[op.name] << op.ms;
                if (op.status == u"done" && !op.first) raceWarm[op.name] << op.ms;
                if (op.status == u"refused") {
                    ++refused;
                    ++refusals[op.name + QStringLiteral(": ") + op.message];
                } else if (op.status == u"failed") {
                    ++failed;
                    ++failures[op.name + QStringLiteral(": ") + op.message.left(160)];
                }
                if (op.note.startsWith(u"reversed=")) reversed << op.note.mid(9);
                if (op.note.startsWith(u"cancelled=")) cancelled << op.note.mid(10);
                if (!op.upload.isEmpty()) ++uploadsHeld[op.upload];
            }
            for (const QString& b : stationBoard) board << QStringLiteral("station %1 board: %2").arg(s).arg(b);
        }
        say(QStringLiteral("refused operations by message:"));
        for (auto it = refusals.cbegin(); it != refusals.cend(); ++it)
            say(QStringLiteral("  %1 × %2").arg(it.value(), 5).arg(it.key()));
        if (!failures.isEmpty()) say(QStringLiteral("failed operations (connection lost or an error):"));
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            say(QStringLiteral("  %1 × %2").arg(it.value(), 5).arg(it.key()));

        // Each operation's percentiles under the race against the same
        // percentiles alone. p99 is compared with p99 only where both runs
        // have at least kFairSamples samples: with fewer, p99 is merely the
        // slowest sample, and a median taken from a handful of samples mixes
        // fast and slow outcomes.
        constexpr int kFairSamples = 50;
        // p99 in the race over p99 alone, or 0 where either has too few samples
        const auto fairRatio = [](const QList<double>& raced, const QList<double>& solo) {
            const double soloP99 = percentile(solo, 0.99);
            return raced.size() >= kFairSamples && solo.size() >= kFairSamples && soloP99 > 0
                       ? percentile(raced, 0.99) / soloP99
                       : 0.0;
        };
        const auto ratioText = [](double ratio, int width) {
            return ratio > 0 ? QStringLiteral("%1").arg(ratio, width, 'f', 1) : QStringLiteral("%1").arg(QStringLiteral("-"), width);
        };
        say(QStringLiteral("operation            n    p50 ms   p99 ms  solo n  solo p50  solo p99  p99/solo p99  p50/solo p50"));
        QString worstOp;
        // the slowest of the operations whose p99 means something (a night
        // audit or a handover, once or a few times a day, has none), or of
        // them all on a day too short for any: (fair, p99), compared in turn
        std::pair<bool, double> worst{false, 0.0};
        double worstRatio = 0, medianRatioSum = 0;
        int medianRatios = 0;
        QString worstRatioOp;
        for (auto it = race.cbegin(); it != race.cend(); ++it) {
            const QList<double> solo = alone.value(it.key());
            const double p99 = percentile(*it, 0.99);
            const double soloMedian = percentile(solo, 0.5);
            const double soloP99 = percentile(solo, 0.99);
            const double ratio = fairRatio(*it, solo);
            const double medianRatio = soloMedian > 0 ? percentile(*it, 0.5) / soloMedian : 0;
            if (medianRatio > 0) {
                medianRatioSum += medianRatio;
                ++medianRatios;
            }
            say(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                    .arg(it.key(), -16)
                    .arg(it->size(), 5)
                    .arg(percentile(*it, 0.5), 9, 'f', 1)
                    .arg(p99, 8, 'f', 1)
                    .arg(solo.size(), 7)
                    .arg(soloMedian, 9, 'f', 1)
                    .arg(soloP99, 9, 'f', 1)
                    .arg(ratioText(ratio, 13))
                    .arg(medianRatio, 13, 'f', 1));
            if (const std::pair<bool, double> rank{ratio > 0, p99}; rank > worst) {
                worst = rank;
                worstOp = it.key();
            }
            if (ratio > worstRatio) {
                worstRatio = ratio;
                worstRatioOp = it.key();
            }
        }
        if (!worstRatioOp.isEmpty())
            say(QStringLiteral("highest p99/solo p99 (operations with %1 samples or more): %2").arg(kFairSamples).arg(worstRatioOp));
        if (medianRatios > 0)
            say(QStringLiteral("race p50/solo p50, mean over the operations: %1")
                    .arg(medianRatioSum / medianRatios, 0, 'f', 1));
        // The race starts eight server sessions, and eight more after the
        // restart and one per kill, where the solo run starts one: the first
        // operation of each kind on a session reads cold caches and prepares
        // its statements. The same figures without those operations tell the
        // stations' waits for one another apart from the sessions' starts.
        double warmWorstRatio = 0;
        QString warmWorstOp;
        say(QStringLiteral("without each session's first operation of its kind:"));
        say(QStringLiteral("operation            n   p99 ms  solo n  solo p99  p99/solo p99"));
        for (auto it = raceWarm.cbegin(); it != raceWarm.cend(); ++it) {
            const QList<double> solo = aloneWarm.value(it.key());
            const double p99 = percentile(*it, 0.99);
            const double ratio = fairRatio(*it, solo);
            say(QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(it.key(), -16)
                    .arg(it->size(), 5)
                    .arg(p99, 8, 'f', 1)
                    .arg(solo.size(), 7)
                    .arg(percentile(solo, 0.99), 9, 'f', 1)
                    .arg(ratioText(ratio, 13)));
            if (ratio > warmWorstRatio) {
                warmWorstRatio = ratio;
                warmWorstOp = it.key();
            }
        }
        if (!warmWorstOp.isEmpty())
            say(QStringLiteral("without them, highest p99/solo p99: %1 (%2); %3's: %4")
                    .arg(warmWorstRatio, 0, 'f', 1)
                    .arg(warmWorstOp)
                    .arg(worstOp)
                    .arg(ratioText(fairRatio(raceWarm.value(worstOp), aloneWarm.value(worstOp)), 0)));

        // the coordinator's own connection may have met the restart: a new one
        db.close();
        for (int tries = 0; tries < 100 && !db.open(); ++tries) QThread::msleep(100);
        QStringList books = checkBooks(db, reversed, cancelled);
        books << board;
        if (m_unexpectedDeaths > 0) books << QStringLiteral("%1 stations died unexpectedly").arg(m_unexpectedDeaths);
        say(QStringLiteral("kills %1, server restarts %2, failed operations %3").arg(m_kills).arg(m_restarts).arg(failed));
        if (m_shape.chain) {
            say(QStringLiteral("head office out of reach from operation %1 to %2 of the race, %3 rows queued "
                               "meanwhile; uploads left queued over the day: %4 behind an older row, %5 head office out of reach, "
                               "%6 failed")
                    .arg(m_outageFrom)
                    .arg(m_outageTo)
                    .arg(m_queuedInOutage)
                    .arg(uploadsHeld.value(QStringLiteral("waiting")))
                    .arg(uploadsHeld.value(QStringLiteral("unreachable")))
                    .arg(uploadsHeld.value(QStringLiteral("failed"))));
            say(QStringLiteral("uploaded by hand: %1 rows when the head office came back (%2 failures), %3 rows "
                               "after the day (%4 failures); queue empty: %5")
                    .arg(m_midDayDrain.waiting)
                    .arg(m_midDayDrain.failures)
                    .arg(m_finalDrain.waiting)
                    .arg(m_finalDrain.failures)
                    .arg(m_finalDrain.emptied ? QStringLiteral("yes") : QStringLiteral("no")));
            if (!m_outageTaken) books << QStringLiteral("the head office was never out of reach");
            else if (m_queuedInOutage == 0)
                books << QStringLiteral("the head office was out of reach but no operation queued an upload meanwhile");
        }
        for (const QString& d : books) say(QStringLiteral("BOOKS: ") + d);
        say(QStringLiteral("seed %1").arg(m_shape.seed));
        // the slowest operation with enough samples against itself alone, then the highest ratio of any
        say(QStringLiteral("hotel day: %1 operations by %2 stations in %3 s, refused %4, worst p99 %5 ms (%6), "
                           "its p99/solo p99 %7, highest p99/solo p99 %8 (%9), books balance: %10")
                .arg(operations)
                .arg(m_shape.stations)
                .arg(seconds, 0, 'f', 1)
                .arg(refused)
                .arg(worst.second, 0, 'f', 1)
                .arg(worstOp)
                .arg(ratioText(fairRatio(race.value(worstOp), alone.value(worstOp)), 0))
                .arg(worstRatio, 0, 'f', 1)
                .arg(worstRatioOp.isEmpty() ? QStringLiteral("-") : worstRatioOp)
                .arg(books.isEmpty() ? QStringLiteral("yes") : QStringLiteral("NO")));
        return books.isEmpty() ? 0 : 1;
    }

    DayShape m_shape;
    QString m_database;
    QString m_dir;
    int m_perStation = 1;
    int m_auditAt[2] = {-1, -1};
    int m_kills = 0;
    int m_restarts = 0;
    int m_unexpectedDeaths = 0;
    QList<int> m_killedOps;
    // the chain day
    QSqlDatabase m_coordinatorDb;
    QString m_office;
    int m_outageFrom = -1, m_outageTo = -1;
    bool m_outageTaken = false;
    qint64 m_journalBeforeOutage = 0, m_queuedInOutage = 0;
    Drain m_midDayDrain, m_finalDrain;
};

} // namespace

int runDay(const DayShape& shape)
{
    return Day(shape).run();
}

} // namespace lume::simulation

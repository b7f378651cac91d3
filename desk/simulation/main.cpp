// hotel_day: the simulated hotel day. Without options the short day on the
// server named by PGHOST/PGPORT/PGUSER/PGPASSWORD; --full the full day on a
// private server of its own that it restarts once (--server-log FILE: that
// server logs every lock wait past 20 ms, naming the station, into FILE;
// desk/simulation/lockwaits.py names both sides of each by statement);
// --chain runs the day as a branch of a chain whose head office, a second
// database on the same server, is out of reach for a stretch of the day;
// --station runs one station (started by the day itself).
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

#include "desk/simulation/hotelday.h"

using namespace lume::simulation;

namespace {

QString option(const QStringList& args, const char* name, const QString& fallback = QString())
{
    const int i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

// The private server of the full day, made and restarted with the
// repository's cluster functions.
class PrivateServer {
public:
    bool start()
    {
        if (!m_dir.isValid()) return false;
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther);
        m_password = QString::number(QRandomGenerator::system()->generate64(), 36);
        QProcess p;
        // a free port may be taken before the server binds it: a few tries
        p.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 script(QStringLiteral("pg_cluster_init \"$1/cluster\" \"$2\" >&2 || exit 1; for try in 1 2 3; do "
                                       "port=$(pg_free_port) && pg_cluster_start \"$1/cluster\" \"$port\" fast >&2 "
                                       "&& echo \"$port\" && exit 0; done; exit 1")),
                 QStringLiteral("day"), m_dir.path(), m_password});
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s", p.readAllStandardError().constData());
            return false;
        }
        m_port = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        qputenv("PGHOST", "127.0.0.1");
        qputenv("PGPORT", m_port.toUtf8());
        qputenv("PGUSER", "sa");
        qputenv("PGPASSWORD", m_password.toUtf8());
        m_started = true;
        return true;
    }
    // Lock waits past 20 ms in the server's log, each line with the waiting
    // process and its station (the cluster's own line prefix names them),
    // kept across the restart.
    bool logLockWaits()
    {
        return QProcess::execute(
                   QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                    QStringLiteral("alter system set log_lock_waits=on"), QStringLiteral("-c"),
                    QStringLiteral("alter system set deadlock_timeout='20ms'"), QStringLiteral("-c"),
                    QStringLiteral("select pg_reload_conf()")})
               == 0;
    }
    void keepLog(const QString& path) const
    {
        QFile::remove(path);
        QFile::copy(m_dir.path() + QStringLiteral("/cluster/server.log"), path);
    }
    // The command the day runs to restart the server while stations work.
    QString restartCommand() const
    {
        return QStringLiteral(". '%1/scripts/pgcluster.sh' && pg_cluster_stop '%2/cluster' && "
                              "pg_cluster_start '%2/cluster' %3 fast")
            .arg(sourceDir(), m_dir.path(), m_port);
    }
    ~PrivateServer()
    {
        if (m_started)
            QProcess::execute(QStringLiteral("bash"),
                              {QStringLiteral("-c"), script(QStringLiteral("pg_cluster_stop \"$1/cluster\"")),
                               QStringLiteral("day"), m_dir.path()});
    }

private:
    static QString sourceDir()
    {
        const QString fromEnv = qEnvironmentVariable("LUME_SOURCE_DIR");
        return fromEnv.isEmpty() ? QStringLiteral(LUME_DAY_SOURCE_DIR) : fromEnv;
    }
    static QString script(const QString& body)
    {
        return QStringLiteral(". '%1/scripts/pgcluster.sh' && ").arg(sourceDir()) + body;
    }
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/lume-day.XXXXXX")};
    QString m_password;
    QString m_port;
    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.contains(QStringLiteral("--station"))) {
        StationRun run;
        run.station = option(args, "--station").toInt();
        run.database = option(args, "--database");
        run.rooms = option(args, "--rooms", QStringLiteral("20")).toInt();
        run.stations = option(args, "--stations", QStringLiteral("2")).toInt();
        run.from = option(args, "--from").toInt();
        run.count = option(args, "--count").toInt();
        run.killAt = option(args, "--kill-at", QStringLiteral("-1")).toInt();
        run.auditAt = option(args, "--audit-at", QStringLiteral("-1")).toInt();
        run.seed = option(args, "--seed").toULongLong();
        run.logPath = option(args, "--log");
        run.solo = args.contains(QStringLiteral("--solo"));
        run.handOverAtEnd = args.contains(QStringLiteral("--handover"));
        return runStation(run);
    }

    DayShape shape;
    const bool full = args.contains(QStringLiteral("--full"));
    if (full) {
        shape.stations = 8;
        shape.rooms = 200;
        shape.operations = 20000;
        // enough that each operation, the rarest included, has some fifty
        // samples alone to compare the race's with
        shape.soloOperations = 5000;
        shape.kills = 5;
        shape.serverRestart = true;
    }
    shape.stations = option(args, "--stations", QString::number(shape.stations)).toInt();
    shape.rooms = option(args, "--rooms", QString::number(shape.rooms)).toInt();
    shape.operations = option(args, "--operations", QString::number(shape.operations)).toInt();
    shape.kills = option(args, "--kills", QString::number(shape.kills)).toInt();
    const QString seed = option(args, "--seed");
    shape.seed = seed.isEmpty() ? QRandomGenerator::system()->bounded(1000000u) : seed.toULongLong();
    shape.program = QCoreApplication::applicationFilePath();
    shape.workDir = option(args, "--work-dir");
    shape.database = option(args, "--database");
    shape.chain = args.contains(QStringLiteral("--chain"));
    shape.officeDatabase = option(args, "--office-database");

    PrivateServer server;
    if (full && !args.contains(QStringLiteral("--no-private-server"))) {
        if (!server.start()) {
            std::fprintf(stderr, "hotel day: the private server could not be started\n");
            return 2;
        }
        shape.restartCommand = server.restartCommand();
        if (!option(args, "--server-log").isEmpty() && !server.logLockWaits())
            std::fprintf(stderr, "hotel day: lock waits are not logged\n");
    } else {
        shape.serverRestart = false;
    }
    const int rc = runDay(shape);
    if (!option(args, "--server-log").isEmpty()) server.keepLog(option(args, "--server-log"));
    return rc;
}

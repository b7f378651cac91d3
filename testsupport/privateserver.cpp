// A test's own PostgreSQL server, controlled with initdb and pg_ctl.
#include "testsupport/privateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "setup/core/scriptbatches.h"

namespace lume::test {

namespace {

// Builds a PostgreSQL cluster in a temporary folder and runs it on a free local port. The
// constructor runs initdb, starts a detached watchdog shell and then calls start(); m_valid is set
// only if the server came up. initdb and pg_ctl both go through runAsOwner, which switches to the
// postgres user when the test runs as root and leaves a reason in m_error on failure. start() and
// stop() keep m_running in step with what pg_ctl reports, and the destructor relies on it.
// createDatabase works through connections made by open().
constexpr int kCommandTimeoutMs = 90000;

// The newest installed server's binaries, as scripts/pgcluster.sh finds them.
QString serverBinaries()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Compared as version numbers, 16 ranks above 9.6; compared as text, 9.6 would win.
        const QVersionNumber n = QVersionNumber::fromString(v);
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        // A folder without pg_ctl has no server in it and is passed over. The first folder that
        // has one is taken whatever its name parses to.
        if (QFile::exists(bin + QStringLiteral("/pg_ctl")) && (best.isEmpty() || n > bestVersion)) {
            best = bin;
            bestVersion = n;
        }
    }
    return best;
}

int freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, which frees the port for the
    // server; a result of 0 means none was found, and the constructor then skips that attempt.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool asRoot() { return ::geteuid() == 0; }

// The server refuses to run as root: its files belong to the postgres user.
bool giveToOwner(const QString& path)
{
    // Without root the files already belong to the user who will run the server. With root only
    // the path itself changes hands, not what lies below it, so the password file needs a call of
    // its own.
    if (!asRoot()) return true;
    const passwd* pw = ::getpwnam("postgres");
    return pw && ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

QString randomPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString p;
    // sizeof counts the closing zero too: the array has 57 bytes, so bounded(56) gives the indexes
    // 0 to 55 and the zero is never picked.
    for (int i = 0; i < 20; ++i) p += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return p;
}

} // namespace

PrivateServer::PrivateServer()
{
    m_bin = serverBinaries();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL server binaries not found");
        return;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lume-pgown-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString dir = m_dir->path();
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    if (!giveToOwner(dir)) {
        m_error = QStringLiteral("cannot give the folder to the postgres user");
        return;
    }
    m_data = dir + QStringLiteral("/data");
    m_password = randomPassword();

    // initdb reads the password from a file, since an argument would show in the process list.
    const QString pwFile = dir + QStringLiteral("/pw");
    {
        // The end of this block closes the file and so writes out its buffer before initdb reads
        // it.
        QFile f(pwFile);
        // The permissions are narrowed while the file is still empty, before the password goes in.
        if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
            m_error = QStringLiteral("cannot write the password file");
            return;
        }
        f.write(m_password.toUtf8() + '\n');
    }
    giveToOwner(pwFile);
    // sa becomes the superuser, and scram-sha-256 makes the server ask for the password, which is
    // why address() and open() both carry m_password.
    const bool made = runAsOwner(m_bin + QStringLiteral("/initdb"),
                                 {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QStringLiteral("sa"),
                                  QStringLiteral("--pwfile=") + pwFile, QStringLiteral("-E"), QStringLiteral("UTF8"),
                                  QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-A"),
                                  QStringLiteral("scram-sha-256")},
                                 kCommandTimeoutMs);
    // Removed before the result is looked at, so the password file goes after a failed initdb as
    // well.
    QFile::remove(pwFile);
    if (!made) return;

    // Should this process die without the destructor, the watchdog stops the
    // server and removes the folder once the process is gone.
    QStringList owner;
    if (asRoot()) owner = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")};
    // The watchdog must start after initdb: its loop also ends when the data folder is missing, so
    // an earlier start would go straight on to removing the whole folder.
    QProcess watchdog;
    watchdog.setProgram(QStringLiteral("sh"));
    // The word after the script becomes $0, and the next four become pid, ctl, data and dir. After
    // shift 4, "$@" holds only the runuser prefix, or nothing without root, so pg_ctl runs as the
    // right user either way. kill -0 sends no signal and only asks whether the process exists.
    // After a normal end the data folder is gone, so no stop is tried.
    watchdog.setArguments(QStringList{
        QStringLiteral("-c"),
        QStringLiteral("pid=$1 ctl=$2 data=$3 dir=$4; shift 4; "
                       "while kill -0 \"$pid\" 2>/dev/null && [ -d \"$data\" ]; do sleep 1; done; "
                       "if [ -f \"$data/postmaster.pid\" ]; then \"$@\" \"$ctl\" -D \"$data\" -m immediate -w stop; fi; "
                       "rm -rf \"$dir\""),
        QStringLiteral("lume-pg-watchdog"), QString::number(QCoreApplication::applicationPid()),
        m_bin + QStringLiteral("/pg_ctl"), m_data, dir} + owner);
    // The detached shell would otherwise inherit the test's own streams and hold them open, and a
    // runner that reads the output to its end would wait for it.
    watchdog.setStandardInputFile(QProcess::nullDevice());
    watchdog.setStandardOutputFile(QProcess::nullDevice());
    watchdog.setStandardErrorFile(QProcess::nullDevice());
    if (!watchdog.startDetached()) {
        m_error = QStringLiteral("cannot start the watchdog");
        return;
    }

    // The port is free when probed; another program may take it before the
    // server does, so a refused start tries another.
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        m_port = freePort();
        if (m_port > 0) start();
    }
    m_valid = m_running;
}

// Tries the fast stop first. If that fails, immediate mode drops the server without a clean
// shutdown, which costs nothing as the cluster is deleted anyway.
PrivateServer::~PrivateServer()
{
    // The folder goes with this object: the server must be down before.
    if (m_running && !stop())
        pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

TestServer PrivateServer::address() const
{
    TestServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.user = QStringLiteral("sa");
    s.password = m_password;
    return s;
}

bool PrivateServer::runAsOwner(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    // A command that asks for input gets end of file instead of waiting for the terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    if (asRoot())
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
    else
        p.start(program, args);
    // The timeout counts for the start and for the run separately. After a kill the second wait
    // lets the process end before p is destroyed.
    if (!p.waitForStarted(timeoutMs) || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        m_error = program + QStringLiteral(" did not finish");
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError())
                  + QString::fromLocal8Bit(p.readAllStandardOutput());
        return false;
    }
    return true;
}

bool PrivateServer::pgCtl(const QStringList& args)
{
    return runAsOwner(m_bin + QStringLiteral("/pg_ctl"), QStringList{QStringLiteral("-D"), m_data} + args,
                      kCommandTimeoutMs);
}

bool PrivateServer::start()
{
    // A restart after stop() uses the same m_port, so programs find the server at the address they
    // had before.
    if (m_running) return true;
    const QString dir = m_dir->path();
    // The three settings turned off give up durability after a crash for speed. -k puts the Unix
    // socket into the test's folder, as the default place may not be writable for this user.
    const QString options = QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -k %2 -c fsync=off "
                                           "-c full_page_writes=off -c synchronous_commit=off")
                                .arg(m_port)
                                .arg(dir);
    // pg_ctl's own limit of 60 s is shorter than kCommandTimeoutMs (90 s), so a slow start ends
    // with pg_ctl's message in m_error and not with a killed pg_ctl.
    m_running = pgCtl({QStringLiteral("-o"), options, QStringLiteral("-l"), dir + QStringLiteral("/server.log"),
                       QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
    return m_running;
}

bool PrivateServer::stop()
{
    if (!m_running) return true;
    if (!pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("-t"),
                QStringLiteral("60"), QStringLiteral("stop")}))
        return false;
    // Cleared only after pg_ctl reports success; after a failed stop it stays true and the
    // destructor tries again.
    m_running = false;
    return true;
}

QSqlDatabase PrivateServer::open(const QString& connectionName, const QString& database) const
{
    // A known name is used again. The false keeps database() from opening it with its old settings
    // before the new ones are set below.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(m_port);
    db.setUserName(QStringLiteral("sa"));
    db.setPassword(m_password);
    db.setDatabaseName(database);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The result is not returned: callers ask isOpen() and lastError(), as createDatabase does.
    db.open();
    return db;
}

bool PrivateServer::createDatabase(const QString& name)
{
    // Read before anything is created, so a script that cannot be read leaves no database behind.
    const QString script = readSchemaScript(&m_error);
    if (script.isEmpty()) return false;
    // The server folds the unquoted name in "create database" to lower case but takes a
    // connection's database name literally, so both use the folded form.
    const QString lower = name.toLower();
    const QString admin = QStringLiteral("lume_private_admin");
    const QString build = QStringLiteral("lume_private_build");
    bool ok = false;
    {
        // The block destroys db and q before removeDatabase, which otherwise warns that the
        // connection is still in use. The connection goes to "postgres" because the new database
        // does not exist yet.
        QSqlDatabase db = open(admin, QStringLiteral("postgres"));
        QSqlQuery q(db);
        ok = db.isOpen()
             && q.exec(QStringLiteral("create database ") + lower + QStringLiteral(" encoding 'UTF8' template template0"));
        if (!ok) m_error = db.isOpen() ? q.lastError().text() : db.lastError().text();
        q.clear();
        db.close();
    }
    QSqlDatabase::removeDatabase(admin);
    if (!ok) return false;
    {
        QSqlDatabase db = open(build, lower);
        ok = db.isOpen() && setup::buildDatabase(db, script, &m_error);
        if (!db.isOpen()) m_error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(build);
    return ok;
}

} // namespace lume::test

// movelume-cli: creates a suite database without the wizard, for scripts.
//   movelume-cli SERVER PASSWORD [CATALOGUE]
//   movelume-cli --references SERVER PASSWORD [CATALOGUE]
// The second installs (again) the database's own hold of the map of
// references in an existing database, one made before it had them.
// SERVER as query.ini holds it ("host" or "host:port"); a PASSWORD of "-"
// is taken from the environment variable LUME_DB_PASSWORD, or from standard
// input when that is not set, so it need not show in the process list.
// CATALOGUE: letters, digits and underscores. The schema script data.dll is
// read from the program's own folder. Prints one line (two when it removed a
// database an interrupted run left unfinished). Exit status: 0 created,
// 1 server refused, 2 database already there, 3 not created (or, with
// --references, not installed), 4 test connection refused, 64 wrong arguments.
#include <QCoreApplication>
#include <QTextStream>

#include "setup/core/creation.h"

namespace {

enum Exit { Created = 0, NoServer = 1, Exists = 2, NotCreated = 3, NoConnection = 4, Usage = 64 };

int fail(const lume::setup::StepResult& r, int code)
{
    QString line = r.message;
    if (!r.detail.isEmpty()) line += QStringLiteral(" (") + r.detail.simplified() + u')';
    QTextStream(stderr) << line.simplified() << Qt::endl;
    return code;
}

// "-" reads the password from the environment variable LUME_DB_PASSWORD,
// or, when that is not set, from the first line of standard input.
QString readPassword(const QString& argument)
{
    if (argument != QLatin1String("-")) return argument.trimmed();
    if (qEnvironmentVariableIsSet("LUME_DB_PASSWORD")) return qEnvironmentVariable("LUME_DB_PASSWORD").trimmed();
    return QTextStream(stdin).readLine().trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("movelume-cli"));
    QStringList args = app.arguments().mid(1);
    const bool referencesOnly = !args.isEmpty() && args.first() == QLatin1String("--references");
    if (referencesOnly) args.removeFirst();
    if (args.size() < 2 || args.size() > 3) {
        QTextStream(stderr) << "usage: movelume-cli [--references] SERVER PASSWORD [CATALOGUE]" << Qt::endl;
        return Usage;
    }
    const QString server = args[0].trimmed();
    const QString catalogue = args.size() > 2 ? args[2].trimmed() : lume::setup::kDefaultCatalogue;
    if (const lume::setup::StepResult named = lume::setup::checkCatalogueName(catalogue); !named.ok())
        return fail(named, Usage);
    const QString password = readPassword(args[1]);

    lume::setup::DatabaseCreator creator(catalogue);
    if (referencesOnly) {
        const lume::setup::StepResult r = creator.installReferences(server, password);
        if (!r.ok()) return fail(r, r.kind == lume::setup::StepResult::Refused ? NoConnection : NotCreated);
        QTextStream(stdout) << QStringLiteral("%1数据库的引用约束已安装。").arg(catalogue) << Qt::endl;
        return Created;
    }
    lume::setup::StepResult r = creator.connectServer(server, password);
    if (!r.ok()) return fail(r, NoServer);
    const lume::setup::StepResult made =
        creator.createDatabase(QCoreApplication::applicationDirPath() + QStringLiteral("/data.dll"));
    if (!made.ok()) return fail(made, made.kind == lume::setup::StepResult::Refused ? Exists : NotCreated);
    r = creator.testConnection(server, password);
    if (!r.ok()) return fail(r, NoConnection);
    if (!made.note.isEmpty()) QTextStream(stdout) << made.note << Qt::endl;
    QTextStream(stdout) << QStringLiteral("创建并初始化%1数据库成功！").arg(catalogue) << Qt::endl;
    return Created;
}

// The data module and query.ini.
#include "foundation/db/datamodule.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume {

namespace {

const QString kQuery = QStringLiteral("query");
const QString kSite = QStringLiteral("aGzzbh");

} // namespace

QString queryIniPath() { return appPath(QStringLiteral("query.ini")); }

QueryIniState readQueryIni(const QString& path, ConnectionValues* values)
{
    const QFileInfo fi(path);
    // Existence is tested first because a folder named query.ini exists too: it passes here and
    // becomes Unreadable at the isFile test, not Missing.
    if (!fi.exists()) return QueryIniState::Missing;
    // A trial open for reading finds a permission problem before the keys are read, so defaults
    // are not mistaken for stored settings.
    QFile probe(path);
    if (!fi.isFile() || !probe.open(QIODevice::ReadOnly)) return QueryIniState::Unreadable;
    probe.close();
    const IniFile ini(path, true);
    // A null `values` is allowed: the caller then learns only the state.
    if (values) {
        values->server = ini.readString(kQuery, QStringLiteral("servername"), QStringLiteral("."));
        values->password = ini.readString(kQuery, QStringLiteral("serverpass"));
        values->siteCode = ini.readString(kSite, QStringLiteral("sitcode"));
    }
    return QueryIniState::Read;
}

bool writeQueryIni(const QString& path, const ConnectionValues& values)
{
    IniFile ini(path, true);
    return ini.writeValues({{kQuery, QStringLiteral("servername"), values.server.trimmed()},
                            {kQuery, QStringLiteral("serverpass"), values.password.trimmed()},
                            {kSite, QStringLiteral("sitcode"), values.siteCode.trimmed()}});
}

DataModule::DataModule(const QString& connectionName) : m_connection(connectionName)
{
    // Qt replaces a connection when its name is added again, so an existing one of this name is
    // kept and used.
    if (!QSqlDatabase::contains(m_connection)) QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
}

DataModule::~DataModule()
{
    {
        // The inner block ends the life of `db` before removeDatabase, which needs every handle
        // and query on the connection gone. The false stops the lookup from opening a closed
        // connection.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase DataModule::adocon() const { return QSqlDatabase::database(m_connection, false); }

QSqlQuery DataModule::newQuery() const { return lume::newQuery(adocon()); }

bool DataModule::connectWithValues()
{
    // QSqlDatabase handles share one connection, so opening this local one also opens what later
    // adocon() calls return.
    QSqlDatabase db = adocon();
    return ConnectDatabase(db, m_values.catalogue, m_values.server, m_values.password);
}

StartOutcome DataModule::create(const std::function<void()>& openConnectionWindow, const QString& catalogue)
{
    m_values.catalogue = catalogue;
    m_values.server = QStringLiteral("(local)");

    // Reading into a copy leaves m_values at "(local)" when the file is missing or unreadable. A
    // file without servername gives "." instead.
    ConnectionValues ini = m_values;
    switch (readQueryIni(queryIniPath(), &ini)) {
    case QueryIniState::Missing:
        // The user writes the file there and starts the program again.
        if (openConnectionWindow) openConnectionWindow();
        return StartOutcome::SettingsShownMustEnd;
    case QueryIniState::Unreadable:
        // Connecting with made-up defaults could reach a server nobody chose.
        showInfo(QStringLiteral("数据库连接失败！"), QStringLiteral("提示"));
        return StartOutcome::ConnectionFailedMustEnd;
    case QueryIniState::Read:
        break;
    }
    // Taken over before connecting, so connection() holds the file's values even when the
    // connection fails.
    m_values = ini;

    if (!connectWithValues()) {
        showInfo(QStringLiteral("数据库连接失败！"), QStringLiteral("提示"));
        return StartOutcome::ConnectionFailedMustEnd;
    }
    return StartOutcome::Connected;
}

} // namespace lume

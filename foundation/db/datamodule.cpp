// The data module and query.ini.
#include "foundation/db/datamodule.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/auth/runvalues.h"
#include "foundation/db/datacontrol.h"

namespace lume {

namespace {

DataModule* g_instance = nullptr;

const QString kQuery = QStringLiteral("query");
const QString kSite = QStringLiteral("aGzzbh");

} // namespace

QString queryIniPath() { return appPath(QStringLiteral("query.ini")); }

QueryIniState readQueryIni(const QString& path, QueryIniValues* values)
{
    const QFileInfo fi(path);
    if (!fi.exists()) return QueryIniState::Missing;
    QFile probe(path);
    if (!fi.isFile() || !probe.open(QIODevice::ReadOnly)) return QueryIniState::Unreadable;
    probe.close();
    const IniFile ini(path, true);
    QueryIniValues v;
    v.server = ini.readString(kQuery, QStringLiteral("servername"), QStringLiteral("."));
    v.password = ini.readString(kQuery, QStringLiteral("serverpass"));
    v.siteCode = ini.readString(kSite, QStringLiteral("sitcode"));
    if (values) *values = v;
    return QueryIniState::Read;
}

bool writeQueryIni(const QString& path, const QueryIniValues& values)
{
    IniFile ini(path, true);
    return ini.writeValues({{kQuery, QStringLiteral("servername"), values.server.trimmed()},
                            {kQuery, QStringLiteral("serverpass"), values.password.trimmed()},
                            {kSite, QStringLiteral("sitcode"), values.siteCode.trimmed()}});
}

DataModule::DataModule(const QString& connectionName) : m_connection(connectionName)
{
    if (!QSqlDatabase::contains(m_connection)) QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    g_instance = this;
}

DataModule::~DataModule()
{
    if (g_instance == this) g_instance = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

DataModule* DataModule::instance() { return g_instance; }

QSqlDatabase DataModule::adocon() const { return QSqlDatabase::database(m_connection, false); }

QSqlQuery DataModule::newQuery() const { return lume::newQuery(adocon()); }

bool DataModule::connectWithRunValues()
{
    QSqlDatabase db = adocon();
    return ConnectDatabase(db, run().DatabaseName, run().ServerName, run().ServerPassword);
}

StartOutcome DataModule::create(const std::function<void()>& openConnectionWindow, const QString& catalogue)
{
    RunValues& v = run();
    v.BusinessLineCode = QStringLiteral("kf");
    v.DatabaseName = catalogue;
    v.ServerName = QStringLiteral("(local)");

    QueryIniValues ini;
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
    v.ServerName = ini.server;
    v.ServerPassword = ini.password;
    v.SiteCode = ini.siteCode;

    if (!connectWithRunValues()) {
        showInfo(QStringLiteral("数据库连接失败！"), QStringLiteral("提示"));
        return StartOutcome::ConnectionFailedMustEnd;
    }
    return StartOutcome::Connected;
}

QSqlDatabase programConnection()
{
    if (g_instance) return g_instance->adocon();
    const QString name = QString::fromLatin1(DataModule::DefaultConnection);
    if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name, false);
    return QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
}

} // namespace lume

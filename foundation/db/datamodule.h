// The front desk's data module: the program's one database connection, the
// connection settings of query.ini, and the start-up steps that connect or
// tell the program to end.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace lume {

// query.ini (program folder): section query, keys servername and serverpass;
// section aGzzbh, key sitcode. The catalogue is not stored.
struct QueryIniValues {
    QString server = QStringLiteral(".");
    QString password;
    QString siteCode;
};

enum class QueryIniState {
    Missing,      // no file
    Unreadable,   // there, but cannot be read (permissions, a folder)
    Read,
};

// appPath("query.ini")
QString queryIniPath();
// Reads the three keys with their defaults ("." and two empty texts).
QueryIniState readQueryIni(const QString& path, QueryIniValues* values);
// Writes the three keys trimmed, the file private to its owner (it holds the
// password). False when the file could not be written.
bool writeQueryIni(const QString& path, const QueryIniValues& values);

// What the start-up steps decided; the program ends (exit code 0) unless connected.
enum class StartOutcome {
    Connected,
    SettingsShownMustEnd,      // query.ini was missing: the connection window was shown
    ConnectionFailedMustEnd,   // "数据库连接失败！" was shown
};

class DataModule {
public:
    static constexpr const char* DefaultConnection = "adocon";

    // Adds the connection `connectionName` (closed) and becomes the program's
    // data module until it is destroyed.
    explicit DataModule(const QString& connectionName = QString::fromLatin1(DefaultConnection));
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // The program's data module, or nullptr before one exists.
    static DataModule* instance();

    QSqlDatabase adocon() const;
    const QString& connectionName() const { return m_connection; }
    // A query on the connection that reads numeric columns exactly; windows
    // make their own rather than share one.
    QSqlQuery newQuery() const;

    // The creation steps: sets the run's business line, catalogue and server
    // defaults, reads query.ini, connects. A missing query.ini runs
    // `openConnectionWindow` (modal) and the program must end; a failed
    // connection, or a query.ini that cannot be read, shows "数据库连接失败！"
    // and the program must end. `catalogue` is the database the run opens
    // (the front desk always opens "OSkfdata").
    StartOutcome create(const std::function<void()>& openConnectionWindow = {},
                        const QString& catalogue = QStringLiteral("OSkfdata"));

    // ConnectDatabase with the run's DatabaseName, ServerName and ServerPassword.
    bool connectWithRunValues();

private:
    QString m_connection;
};

// The program's connection: the data module's, or the connection named
// DataModule::DefaultConnection (added closed when there is none yet).
QSqlDatabase programConnection();

} // namespace lume

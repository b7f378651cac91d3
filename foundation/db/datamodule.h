// The front desk's data module: the program's one database connection, the
// connection settings of query.ini, and the start-up steps that connect or
// tell the program to end.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace lume {

// What a program connects with: server, the server's sa password, catalogue
// and the work station (site code). query.ini (program folder) stores all
// but the catalogue: section query, keys servername and serverpass; section
// aGzzbh, key sitcode.
struct ConnectionValues {
    QString server = QStringLiteral("(local)");
    QString password;
    QString catalogue = QStringLiteral("OSkfdata");
    QString siteCode;
};

enum class QueryIniState {
    Missing,      // no file
    Unreadable,   // there, but cannot be read (permissions, a folder)
    Read,
};

// appPath("query.ini")
QString queryIniPath();
// Reads the three keys with their defaults ("." and two empty texts) into
// `values` when the file was read; the catalogue is left as it is.
QueryIniState readQueryIni(const QString& path, ConnectionValues* values);
// Writes the three keys trimmed, the file private to its owner (it holds the
// password). False when the file could not be written.
bool writeQueryIni(const QString& path, const ConnectionValues& values);

// What the start-up steps decided; the program ends (exit code 0) unless connected.
enum class StartOutcome {
    Connected,
    SettingsShownMustEnd,      // query.ini was missing: the connection window was shown
    ConnectionFailedMustEnd,   // "数据库连接失败！" was shown
};

// Data module (TFdm).
class DataModule {
public:
    static constexpr const char* DefaultConnection = "adocon";

    // Adds the connection `connectionName` (closed); removes it when destroyed.
    explicit DataModule(const QString& connectionName = QString::fromLatin1(DefaultConnection));
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    QSqlDatabase adocon() const;
    const QString& connectionName() const { return m_connection; }
    // A query on the connection that reads numeric columns exactly; windows
    // make their own rather than share one.
    QSqlQuery newQuery() const;

    // The values the program connects with.
    ConnectionValues& connection() { return m_values; }
    const ConnectionValues& connection() const { return m_values; }

    // The creation steps: sets the catalogue and the server's default, reads
    // query.ini into the connection values, connects. A missing query.ini runs
    // `openConnectionWindow` (modal) and the program must end; a failed
    // connection, or a query.ini that cannot be read, shows "数据库连接失败！"
    // and the program must end. `catalogue` is the database the run opens
    // (the front desk always opens "OSkfdata").
    StartOutcome create(const std::function<void()>& openConnectionWindow = {},
                        const QString& catalogue = QStringLiteral("OSkfdata"));

    // ConnectDatabase with the connection values.
    bool connectWithValues();

private:
    QString m_connection;
    ConnectionValues m_values;
};

} // namespace lume

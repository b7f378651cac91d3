// Creation of a suite database.
#include "setup/core/creation.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "foundation/base/inifile.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/transaction.h"
#include "setup/core/scriptbatches.h"

namespace lume::setup {

namespace {

std::atomic<int> g_creatorSeq{0};

StepResult result(StepResult::Kind kind, const QString& message, const QString& detail = QString())
{
    StepResult r;
    r.kind = kind;
    r.message = message;
    r.detail = detail;
    return r;
}

QSqlDatabase connection(const QString& name)
{
    return QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
}

void closeConnection(const QString& name)
{
    if (!QSqlDatabase::contains(name)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString errorText(const QSqlError& e)
{
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("unknown error") : t;
}

// The script as it stands in the program folder; UTF-8 like the other
// files the suite writes.
bool readScript(const QString& path, QString* script, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString());
        return false;
    }
    *script = QString::fromUtf8(f.readAll());
    return true;
}

} // namespace

DatabaseCreator::DatabaseCreator(const QString& catalogue) : m_catalogue(catalogue.trimmed())
{
    const int n = ++g_creatorSeq;
    m_serverConnection = QStringLiteral("movelume_server_%1").arg(n);
    m_buildConnection = QStringLiteral("movelume_build_%1").arg(n);
    m_testConnection = QStringLiteral("movelume_test_%1").arg(n);
}

DatabaseCreator::~DatabaseCreator()
{
    closeConnection(m_buildConnection);
    closeConnection(m_testConnection);
    closeConnection(m_serverConnection);
}

StepResult DatabaseCreator::connectServer(const QString& server, const QString& password)
{
    QSqlDatabase db = connection(m_serverConnection);
    if (!ConnectDatabase(db, QStringLiteral("postgres"), server, password))
        return result(StepResult::Refused, QStringLiteral("连接SQLServer失败！"), errorText(db.lastError()));
    m_server = server;
    m_password = password;
    return {};
}

bool DatabaseCreator::serverConnected() const
{
    return QSqlDatabase::contains(m_serverConnection) && QSqlDatabase::database(m_serverConnection, false).isOpen();
}

StepResult DatabaseCreator::createDatabase(const QString& scriptPath, const std::function<void(CreationPhase)>& phase)
{
    if (!serverConnected()) return result(StepResult::Refused, QStringLiteral("连接SQLServer失败！"));
    if (m_catalogue.isEmpty()) return result(StepResult::Error, QStringLiteral("no catalogue name"));
    QSqlDatabase server = QSqlDatabase::database(m_serverConnection, false);
    const QString dbName = databaseNameFor(m_catalogue);

    QSqlQuery q(server);
    q.prepare(QStringLiteral("select datname from pg_database where lower(datname) = lower(:pname)"));
    q.bindValue(QStringLiteral(":pname"), dbName);
    if (!q.exec()) return result(StepResult::Error, errorText(q.lastError()));
    if (q.next())
        return result(StepResult::Refused, QStringLiteral("当前SQLSERVER中已存在此数据库，不能重复创建！"));
    q.finish();

    // Read the script before creating anything, so a missing script leaves no
    // empty database behind to block the next attempt.
    QString script;
    QString fileError;
    if (!readScript(scriptPath, &script, &fileError)) return result(StepResult::Error, fileError);

    const QString quoted = server.driver()->escapeIdentifier(dbName, QSqlDriver::TableName);
    if (!q.exec(QStringLiteral("create database ") + quoted + QStringLiteral(" encoding 'UTF8' template template0")))
        return result(StepResult::Error, errorText(q.lastError()));

    // From here every failure drops the database again: a half-made one
    // would only make the existence test refuse the next attempt.
    auto undo = [&](StepResult r) {
        QString dropError;
        if (r.kind == StepResult::Error) r.message += u'\n';
        if (dropDatabase(&dropError)) {
            r.message += QStringLiteral("已删除未建成的数据库%1，可以重新创建。").arg(m_catalogue);
        } else {
            r.message += QStringLiteral("未能删除未建成的数据库%1，请在服务器上删除后重新创建。").arg(m_catalogue);
            r.detail += QStringLiteral("\n") + dropError;
        }
        return r;
    };

    QString failure;
    const bool connected = buildIn(script, phase, &failure);
    closeConnection(m_buildConnection);
    if (!connected) return undo(result(StepResult::Error, failure));
    if (!failure.isEmpty()) return undo(result(StepResult::Failed, QStringLiteral("创建数据库失败！"), failure));
    return {};
}

bool DatabaseCreator::buildIn(const QString& script, const std::function<void(CreationPhase)>& phase, QString* failure)
{
    QSqlDatabase build = connection(m_buildConnection);
    if (!ConnectDatabase(build, m_catalogue, m_server, m_password)) {
        *failure = errorText(build.lastError());
        return false;
    }
    Transaction tx(build);
    if (!tx.isActive()) {
        *failure = tx.lastError();
        return true;
    }
    {
        QSqlQuery batchQuery(build);
        for (const QString& batch : splitBatches(script)) {
            if (!batchQuery.exec(batch)) {
                *failure = errorText(batchQuery.lastError()) + QStringLiteral("\n") + batch.left(300);
                return true;
            }
        }
    }
    if (phase) phase(CreationPhase::Initialising);
    if (!seedRows(build, m_catalogue, failure)) {
        if (failure->isEmpty()) *failure = QStringLiteral("seed rows");
        return true;
    }
    if (!tx.commit()) *failure = tx.lastError();
    return true;
}

bool DatabaseCreator::dropDatabase(QString* error)
{
    QSqlDatabase server = QSqlDatabase::database(m_serverConnection, false);
    QSqlQuery q(server);
    const QString quoted = server.driver()->escapeIdentifier(databaseNameFor(m_catalogue), QSqlDriver::TableName);
    if (q.exec(QStringLiteral("drop database ") + quoted)) return true;
    *error = errorText(q.lastError());
    return false;
}

StepResult DatabaseCreator::testConnection(const QString& server, const QString& password)
{
    QSqlDatabase db = connection(m_testConnection);
    if (!ConnectDatabase(db, m_catalogue, server, password))
        return result(StepResult::Refused, QStringLiteral("连接！%1数据库失败！").arg(m_catalogue),
                      errorText(db.lastError()));
    return {};
}

bool recordConnection(const QString& path, const QString& server, const QString& password)
{
    IniFile ini(path, true);
    const bool a = ini.writeString(QStringLiteral("query"), QStringLiteral("servername"), server);
    const bool b = ini.writeString(QStringLiteral("query"), QStringLiteral("serverpass"), password);
    return a && b;
}

} // namespace lume::setup

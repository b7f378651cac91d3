// Data access over QPSQL.
#include "foundation/db/datacontrol.h"
#include "foundation/db/likepattern.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <libpq-fe.h>

#include "foundation/db/pghandle.h"

#include "foundation/db/connectionstate.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/transaction.h"

namespace lume {

ServerAddress parseServerName(const QString& server)
{
    ServerAddress a;
    QString s = server.trimmed();
    const int colon = s.lastIndexOf(u':');
    if (colon > 0 && !s.contains(u']') && s.count(u':') == 1) {
        bool ok = false;
        const int p = s.mid(colon + 1).toInt(&ok);
        if (ok && p > 0 && p < 65536) {
            a.port = p;
            s = s.left(colon);
        }
    }
    if (s.isEmpty() || s == u"." || s.compare(u"(local)", Qt::CaseInsensitive) == 0)
        s = QStringLiteral("127.0.0.1");
    a.host = s;
    return a;
}

QString databaseNameFor(const QString& catalogue) { return catalogue.trimmed().toLower(); }

bool ConnectDatabase(QSqlDatabase& con, const QString& catalogue, const QString& server,
                     const QString& password, const QString& options)
{
    if (con.isOpen()) con.close();
    const ServerAddress a = parseServerName(server);
    con.setHostName(a.host);
    con.setPort(a.port);
    con.setDatabaseName(databaseNameFor(catalogue));
    con.setUserName(QStringLiteral("sa"));
    con.setPassword(password);
    con.setConnectOptions(QStringLiteral("connect_timeout=5") + (options.isEmpty() ? QString() : u';' + options));
    con.setNumericalPrecisionPolicy(QSql::HighPrecision);
    connectionState::note(con);
    const bool ok = con.open();
    if (!ok) con.close();
    // A connection the caller chose anew is not a lost one, open or not.
    if (QSqlDriver* d = con.driver()) d->setProperty("lumeLost", false);
    return ok;
}

QSqlQuery newQuery(const QSqlDatabase& db)
{
    connectionState::note(db);
    connectionState::ensureUsable(db.driver());
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return q;
}

static bool driverInTransaction(const QSqlDriver* driver)
{
    if (!driver || !driver->isOpen()) return false;
    PGconn* conn = pgConnection(driver);
    if (!conn) return false;
    const PGTransactionStatusType st = PQtransactionStatus(conn);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
}

bool inTransaction(const QSqlDatabase& db) { return db.isOpen() && driverInTransaction(db.driver()); }

bool inTransaction(const QSqlQuery& query) { return driverInTransaction(query.driver()); }

// ---- Lost connections ----------------------------------------------------------

namespace {

// Dynamic properties of the driver object (see connectionstate.h).
constexpr const char* kConnectionName = "lumeConnection";
constexpr const char* kLost = "lumeLost";          // closed after the loss, not yet reopened
constexpr const char* kGuards = "lumeGuards";
constexpr const char* kFailedAt = "lumeReopenFailedAt";
constexpr const char* kPrepared = "lumeSessionsPrepared";   // prepareSession ran on it: a reopened one runs it too
constexpr qint64 kRetryPauseMs = 1000;

// The properties are bookkeeping, not the driver's state: writing them
// through a query's const driver is safe.
QSqlDriver* mutableDriver(const QSqlDriver* d) { return const_cast<QSqlDriver*>(d); }

qint64 steadyMs()
{
    static QElapsedTimer clock;
    static const bool started = (clock.start(), true);
    Q_UNUSED(started);
    return clock.elapsed();
}

bool driverLost(const QSqlDriver* driver)
{
    if (!driver) return false;
    if (driver->property(kLost).toBool()) return true;
    PGconn* conn = pgConnection(driver);
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

// Close and open with the connection's own settings; the new server session
// is made ready as the login made the lost one.
bool reopen(const QSqlDriver* driver)
{
    const QString name = driver->property(kConnectionName).toString();
    if (name.isEmpty() || !QSqlDatabase::contains(name)) return false;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.driver() != driver) return false;
    db.close();
    const bool ok = db.open();
    if (!ok) db.close();
    mutableDriver(driver)->setProperty(kLost, !ok);
    mutableDriver(driver)->setProperty(kFailedAt, ok ? QVariant() : QVariant(steadyMs()));
    if (ok && driver->property(kPrepared).toBool()) prepareSession(db);
    return ok;
}

} // namespace

namespace connectionState {

void note(const QSqlDatabase& db)
{
    QSqlDriver* d = db.driver();
    if (d && d->property(kConnectionName).toString() != db.connectionName())
        d->setProperty(kConnectionName, db.connectionName());
}

bool ensureUsable(const QSqlDriver* driver)
{
    if (!driverLost(driver)) return true;
    if (openGuards(driver) > 0) return false;
    const QVariant failedAt = driver->property(kFailedAt);
    if (failedAt.isValid() && steadyMs() - failedAt.toLongLong() < kRetryPauseMs) return false;
    return reopen(driver);
}

void guardOpened(const QSqlDriver* driver)
{
    if (driver) mutableDriver(driver)->setProperty(kGuards, openGuards(driver) + 1);
}

void guardClosed(const QSqlDriver* driver)
{
    if (driver) mutableDriver(driver)->setProperty(kGuards, qMax(0, openGuards(driver) - 1));
}

int openGuards(const QSqlDriver* driver) { return driver ? driver->property(kGuards).toInt() : 0; }

} // namespace connectionState

bool connectionLost(const QSqlDatabase& db) { return driverLost(db.driver()); }

bool connectionLost(const QSqlQuery& query) { return driverLost(query.driver()); }

bool reconnect(QSqlDatabase db)
{
    connectionState::note(db);
    const QSqlDriver* driver = db.driver();
    if (!driverLost(driver)) return db.isOpen();
    if (connectionState::openGuards(driver) > 0) return false;
    return reopen(driver);
}

namespace {

// Reads `sql` as the routines bind it: each :name placeholder outside quotes
// and past "::" casts goes to holder(name), every other character to plain(c).
template <typename Plain, typename Holder>
void walkPlaceholders(const QString& sql, Plain plain, Holder holder)
{
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            plain(c);
            continue;
        }
        if (c == u'\'' || c == u'"') quote = c;
        if (c == u':' && i + 1 < sql.size() && sql[i + 1] == u':') {
            plain(c);
            plain(sql[++i]);
            continue;
        }
        qsizetype j = i + 1;
        if (c == u':')
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_')) ++j;
        if (j == i + 1) {
            plain(c);
            continue;
        }
        holder(sql.mid(i + 1, j - i - 1));
        i = j - 1;
    }
}

// The :name placeholders of an SQL text as written.
QSet<QString> placeholders(const QString& sql)
{
    QSet<QString> names;
    walkPlaceholders(sql, [](QChar) {}, [&](const QString& name) { names.insert(name); });
    return names;
}

bool sendableText(const QString& v) { return !v.contains(QChar(u'\0')); }

bool prepareAndBind(QSqlQuery& query, const QString& sql, const QStringList& values, bool unkeptAsNull = false)
{
    QSet<QString> supplied;
    for (int i = 0; i < values.size(); ++i) supplied.insert(QStringLiteral("a%1").arg(i + 1));
    const QSet<QString> used = placeholders(sql);
    for (const QString& name : used)
        if (!supplied.contains(name.toLower())) return false;   // an unbound parameter
    if (used.isEmpty()) return true;
    if (!query.prepare(sql)) return false;
    // Bound by the name as the text spells it (":A1" as well as ":a1"): the
    // driver matches names exactly and would leave another spelling NULL.
    for (const QString& name : used) {
        const QString& v = values[name.mid(1).toInt() - 1];
        if (unkeptAsNull && !sendableText(v))
            query.bindValue(u':' + name, QVariant(QMetaType::fromType<QString>()));
        else
            query.bindValue(u':' + name, v.isNull() ? QStringLiteral("") : v);
    }
    return true;
}

// A read naming a text holding NUL, which the server refuses in any
// statement ("unterminated quoted string") and no column keeps. Other
// control characters go to the server as they are: no column keeps them
// either, so they find nothing there, and the code's own lists are joined
// by one (chr(31)).
bool readOfUnkeptText(const QString& sql, const QStringList& values)
{
    static const QRegularExpression read(QStringLiteral("^\\s*(select|with)\\b"), QRegularExpression::CaseInsensitiveOption);
    bool unkept = false;
    for (const QString& name : placeholders(sql)) {
        const int i = name.mid(1).toInt() - 1;
        if (i >= 0 && i < values.size() && !sendableText(values[i])) unkept = true;
    }
    return unkept && read.match(sql).hasMatch();
}

// Such a read matches no row: it is answered with its own columns and no
// rows, those texts bound as NULL, so every search of every window finds
// nothing for them rather than failing.
bool runFindingNothing(QSqlQuery& query, const QString& sql, const QStringList& values)
{
    QString inner = sql.trimmed();
    while (inner.endsWith(u';')) inner.chop(1);
    const QString nothing = QStringLiteral("select * from (") + inner + QStringLiteral("\n) as unkept_text where false");
    if (!prepareAndBind(query, nothing, values, true)) return false;
    return query.exec();
}

bool runReused(QSqlQuery& query, const QString& sql, const QStringList& values, bool* ran);

bool run(QSqlQuery& query, const QString& sql, const QStringList& values)
{
    if (!connectionState::ensureUsable(query.driver())) return false;
    query.finish();
    query.clear();
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (readOfUnkeptText(sql, values)) return runFindingNothing(query, sql, values);
    if (placeholders(sql).isEmpty() && values.isEmpty()) return query.exec(sql);
    bool ran = false;
    if (const bool ok = runReused(query, sql, values, &ran); ran) return ok;
    if (!prepareAndBind(query, sql, values)) return false;
    if (placeholders(sql).isEmpty()) return query.exec(sql);
    return query.exec();
}

std::atomic<StatementFailureWatcher> g_failureWatcher{nullptr};

void tellFailure(const QSqlQuery& query, const QString& sql)
{
    if (const StatementFailureWatcher w = g_failureWatcher.load()) w(sql, query.lastError().text());
}

bool watched(const QSqlQuery& query, const QString& sql, bool ok)
{
    if (!ok) tellFailure(query, sql);
    return ok;
}

} // namespace

StatementFailureWatcher watchStatementFailures(StatementFailureWatcher watcher)
{
    return g_failureWatcher.exchange(watcher);
}

bool OpenSQL(QSqlQuery& query, const QString& sql)
{
    if (!connectionState::ensureUsable(query.driver())) return watched(query, sql, false);
    query.finish();
    query.clear();
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return watched(query, sql, query.exec(sql));
}

bool OpenWithParams(QSqlQuery& query, const QString& sql, const QStringList& values)
{
    return watched(query, sql, run(query, sql, values));
}

bool ExecWithParams(QSqlQuery& query, const QString& sql, const QStringList& values)
{
    return watched(query, sql, run(query, sql, values));
}

bool ExecTolerated(QSqlQuery& query, const QString& sql, const QStringList& values)
{
    return undoneAloneOnFailure(query, [&] { return run(query, sql, values); });
}

void ExecSQLText(QSqlQuery& query, const QString& sql) { ExecTolerated(query, sql); }

void mustOpen(QSqlQuery& query, const QString& sql, const QStringList& values)
{
    if (run(query, sql, values)) return;
    throw queryError(query, sql);
}

QString refusalText(const QSqlError& error)
{
    if (error.nativeErrorCode() != QLatin1String(kReferenceRefusal)) return {};
    // the server's text: "ERROR:  <message>" and maybe lines of context after it
    QString text = error.databaseText().section(u'\n', 0, 0).trimmed();
    const qsizetype colon = text.indexOf(QLatin1String(":  "));
    if (text.startsWith(QLatin1String("ERROR")) && colon > 0) text = text.mid(colon + 3);
    return text.trimmed();
}

QString failureMessage(const std::exception& e, const QString& message)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    if (db && db->connectionLost()) return kServerUnreachable;
    if (db && !db->refusal().isEmpty()) return db->refusal();
    qWarning("%s: %s", qPrintable(message), e.what());
    return message;
}

DbError queryError(const QSqlQuery& query, const QString& sql)
{
    tellFailure(query, sql);
    if (connectionLost(query)) return DbError::lostConnection();
    if (const QString refusal = refusalText(query.lastError()); !refusal.isEmpty())
        return DbError::refusedBy(query.lastError().text(), refusal);
    if (query.lastError().isValid()) return DbError(query.lastError().text());
    if (!query.driver() || !query.driver()->isOpen()) return DbError(QStringLiteral("database not open: ") + sql);
    return DbError(QStringLiteral("unbound parameter in: ") + sql);
}

void mustExec(QSqlQuery& query, const QString& sql, const QStringList& values)
{
    mustOpen(query, sql, values);
}

// ---- Kept statements -------------------------------------------------------------

namespace {

constexpr const char* kKeptOn = "lumeKeptOn";   // the server session the statements below live in
constexpr const char* kKept = "lumeKept";       // SQL text -> name of its prepared statement
constexpr const char* kReused = "lumeReused";   // the texts run through runReused, the last used last
// Statements a session keeps for them: more than the desk's day of
// operations uses (about 160 texts), so that a station does not prepare its
// statements again and again, each time two round trips more, often under
// its locks. Bounded still: each holds memory of the server's session.
constexpr qsizetype kReusedLimit = 256;

// The text with :a1…:aN as $1…$N, and N; empty when its placeholders are not
// exactly :a1…:aN (then it runs the ordinary way).
QString positionalText(const QString& sql, int* count)
{
    const QSet<QString> used = placeholders(sql);
    for (int i = 1; i <= used.size(); ++i) {
        bool found = false;
        for (const QString& name : used) found = found || name.toLower() == QStringLiteral("a%1").arg(i);
        if (!found) return QString();
    }
    *count = int(used.size());
    QString out;
    out.reserve(sql.size());
    walkPlaceholders(sql, [&](QChar c) { out += c; }, [&](const QString& name) { out += u'$' + name.mid(1); });
    return out;
}

// Which server session a driver is in now: a connection opened again is a
// new session without the statements of the old one.
QString sessionOf(const QSqlDriver* driver)
{
    PGconn* conn = pgConnection(driver);
    if (!conn) return QString();
    return QString::number(quintptr(conn)) + u':' + QString::number(PQbackendPID(conn));
}

// What the driver keeps for its server session, emptied when the session
// is another one than it was kept for (a connection opened again).
QVariantHash keptFor(QSqlDriver* driver)
{
    const QString session = sessionOf(driver);
    if (driver->property(kKeptOn).toString() != session) {
        driver->setProperty(kKeptOn, session);
        driver->setProperty(kKept, QVariantHash());
        driver->setProperty(kReused, QStringList());
    }
    return driver->property(kKept).toHash();
}

// The positional text of a kept statement and its count of values, worked
// out once per thread.
std::pair<QString, int> keptText(const QString& sql)
{
    thread_local QHash<QString, std::pair<QString, int>> positional;
    auto known = positional.constFind(sql);
    if (known == positional.cend()) {
        int n = 0;
        const QString t = positionalText(sql, &n);
        known = positional.insert(sql, {t, n});
    }
    return *known;
}

// The values of an execute, " (v1, v2…)", or nothing for none.
QString argumentList(const QStringList& args)
{
    return args.isEmpty() ? QString() : QStringLiteral(" (") + args.join(QStringLiteral(", ")) + u')';
}

// The name under which the session keeps `sql` (its text with $1…$N
// `text`), prepared now when the session has not kept it yet.
QString keptName(QSqlQuery& query, const QString& sql, const QString& text)
{
    QSqlDriver* driver = mutableDriver(query.driver());
    QVariantHash kept = keptFor(driver);
    QString name = kept.value(sql).toString();
    if (!name.isEmpty()) return name;
    static std::atomic<int> keptSeq{0};
    name = QStringLiteral("lume_kept_%1").arg(++keptSeq);
    if (!query.exec(QStringLiteral("prepare ") + name + QStringLiteral(" as ") + text)) throw queryError(query, sql);
    kept.insert(sql, name);
    driver->setProperty(kKept, kept);
    return name;
}

// Runs `sql`, whose text with $1…$N is `text`, as the session's kept
// statement with `args`, each already formatted by the driver.
void runKept(QSqlQuery& query, const QString& sql, const QString& text, const QStringList& args)
{
    QSqlDriver* driver = mutableDriver(query.driver());
    keptFor(driver);
    const QString argList = argumentList(args);
    query.finish();
    query.clear();
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    for (int attempt = 0;; ++attempt) {
        const QString name = keptName(query, sql, text);
        if (query.exec(QStringLiteral("execute ") + name + argList)) return;
        // Gone from the session (deallocated behind our back): prepared
        // again, and run again where no transaction has seen the failure.
        if (query.lastError().nativeErrorCode() != QStringLiteral("26000")) throw queryError(query, sql);
        QVariantHash kept = driver->property(kKept).toHash();
        kept.remove(sql);
        driver->setProperty(kKept, kept);
        if (attempt > 0 || inTransaction(query)) throw queryError(query, sql);
    }
}

// A value as the driver formats every bound value of its own prepared
// statements: a text the server converts to the parameter's type, or NULL.
QString keptArgument(const QSqlDriver* driver, const QVariant& value)
{
    QSqlField field(QString(), QMetaType(QMetaType::QString));
    if (!value.isNull()) field.setValue(value.toString());
    return driver->formatValue(field);
}

// The first `count` of `values` as keptArgument gives them, an empty text
// for a null one.
QStringList keptArguments(const QSqlDriver* driver, const QStringList& values, int count)
{
    QStringList args;
    for (int i = 0; i < count; ++i) args << keptArgument(driver, values[i].isNull() ? QStringLiteral("") : values[i]);
    return args;
}

// The text as the driver would prepare it, each placeholder :aN in turn
// a new $k (a value used twice is two parameters, typed where each stands),
// and for each $k the index of its value; empty when a placeholder is not
// :aN of a supplied value.
std::pair<QString, QList<int>> occurrenceText(const QString& sql, qsizetype valueCount)
{
    thread_local QHash<QString, std::pair<QString, QList<int>>> known;
    if (auto it = known.constFind(sql); it != known.cend()) {
        for (int i : it->second)
            if (i >= valueCount) return {};
        return *it;
    }
    QString out;
    out.reserve(sql.size());
    QList<int> order;
    bool usable = true;
    walkPlaceholders(sql, [&](QChar c) { out += c; }, [&](const QString& name) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (name.size() < 2 || name[0].toLower() != u'a' || !ok || n < 1) usable = false;
        order << n - 1;
        out += u'$' + QString::number(order.size());
    });
    const std::pair<QString, QList<int>> made = usable ? std::pair{out, order} : std::pair<QString, QList<int>>{};
    if (known.size() < 4096) known.insert(sql, made);
    for (int i : made.second)
        if (i >= valueCount) return {};
    return made;
}


// A statement with values, kept prepared by the session like a kept one,
// so that running it again costs one round trip: the driver's own way
// prepares, executes and deallocates it, three round trips every time. The
// session keeps the last kReusedLimit texts; an older one is deallocated.
// The same text and values reach the server as the driver's way sends them.
// *ran is false when the text cannot be run this way (then nothing was sent).
bool runReused(QSqlQuery& query, const QString& sql, const QStringList& values, bool* ran)
{
    *ran = false;
    PGconn* conn = pgConnection(query.driver());
    if (!conn) return false;
    const auto [text, order] = occurrenceText(sql, values.size());
    if (text.isEmpty() || order.isEmpty()) return false;
    *ran = true;
    QSqlDriver* driver = mutableDriver(query.driver());
    QStringList args;
    args.reserve(order.size());
    for (int i : order) args << keptArgument(driver, values[i].isNull() ? QStringLiteral("") : values[i]);
    const QString argList = argumentList(args);
    const QString key = QStringLiteral("reused:") + sql;
    for (int attempt = 0;; ++attempt) {
        QVariantHash kept = keptFor(driver);
        QStringList used = driver->property(kReused).toStringList();
        QString name = kept.value(key).toString();
        if (name.isEmpty()) {
            // the oldest make room, unless the transaction has failed (the
            // server would refuse the deallocation); they go at a later run
            while (used.size() >= kReusedLimit && PQtransactionStatus(conn) != PQTRANS_INERROR) {
                const QString old = kept.take(used.takeFirst()).toString();
                if (!old.isEmpty()) query.exec(QStringLiteral("deallocate ") + old);
            }
            static std::atomic<int> reusedSeq{0};
            name = QStringLiteral("lume_reused_%1").arg(++reusedSeq);
            if (!query.exec(QStringLiteral("prepare ") + name + QStringLiteral(" as ") + text)) {
                driver->setProperty(kKept, kept);
                driver->setProperty(kReused, used);
                return false;
            }
            kept.insert(key, name);
        } else {
            used.removeOne(key);
        }
        used << key;
        driver->setProperty(kKept, kept);
        driver->setProperty(kReused, used);
        if (query.exec(QStringLiteral("execute ") + name + argList)) return true;
        // Gone from the session, or planned for tables since changed: made
        // again and run again where no transaction has seen the failure.
        const QString code = query.lastError().nativeErrorCode();
        if (code != QStringLiteral("26000") && code != QStringLiteral("0A000")) return false;
        if (attempt > 0 || inTransaction(query)) return false;
        kept.remove(key);
        used.removeOne(key);
        driver->setProperty(kKept, kept);
        driver->setProperty(kReused, used);
        if (code == QStringLiteral("0A000")) query.exec(QStringLiteral("deallocate ") + name);
    }
}

} // namespace

void mustExecOncePerSession(QSqlQuery& query, const QString& sql)
{
    if (!pgConnection(query.driver())) return mustExec(query, sql);
    if (!connectionState::ensureUsable(query.driver())) throw queryError(query, sql);
    QSqlDriver* driver = mutableDriver(query.driver());
    const QString key = QStringLiteral("once:") + sql;   // beside the kept statements' texts
    if (keptFor(driver).contains(key)) return;
    mustExec(query, sql);
    QVariantHash kept = keptFor(driver);
    kept.insert(key, true);
    driver->setProperty(kKept, kept);
}

void loadTableDescriptions(QSqlQuery& query)
{
    // Planning a read of a table loads its description and its indexes';
    // a read of no rows plans it and reads nothing.
    mustExecOncePerSession(query, QStringLiteral(
                                      "do $$ declare t record; begin for t in select tablename from pg_tables "
                                      "where schemaname = 'public' order by tablename loop "
                                      "execute format('select * from public.%I limit 0', t.tablename); "
                                      "end loop; end $$"));
}

namespace {

struct SessionSteps {
    QMutex lock;
    QList<std::pair<QString, SessionStep>> steps;
};

SessionSteps& sessionSteps()
{
    static SessionSteps s;
    return s;
}

} // namespace

void addSessionPreparation(const QString& name, SessionStep step)
{
    SessionSteps& s = sessionSteps();
    const QMutexLocker locked(&s.lock);
    for (auto& named : s.steps)
        if (named.first == name) {
            named.second = std::move(step);
            return;
        }
    s.steps.append({name, std::move(step)});
}

void prepareSession(const QSqlDatabase& db)
{
    QSqlDriver* driver = db.driver();
    if (!driver || !db.isOpen() || !pgConnection(driver) || inTransaction(db)) return;
    connectionState::note(db);
    driver->setProperty(kPrepared, true);
    QList<std::pair<QString, SessionStep>> steps;
    {
        SessionSteps& s = sessionSteps();
        const QMutexLocker locked(&s.lock);
        steps = s.steps;
    }
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    try {
        loadTableDescriptions(q);
        for (const auto& [name, step] : steps) step(q);
    } catch (const DbError& e) {
        qWarning("session not made ready: %s", e.what());
    }
}

void mustOpenKept(QSqlQuery& query, const QString& sql, const QStringList& values)
{
    const auto [text, count] = keptText(sql);
    if (text.isEmpty() || count > values.size() || !pgConnection(query.driver()) || readOfUnkeptText(sql, values)) {
        mustOpen(query, sql, values);
        return;
    }
    if (!connectionState::ensureUsable(query.driver())) throw queryError(query, sql);
    runKept(query, sql, text, keptArguments(query.driver(), values, count));
}

void prepareKept(QSqlQuery& query, const QString& sql, const QStringList& values)
{
    const auto [text, count] = keptText(sql);
    if (text.isEmpty() || count > values.size() || !pgConnection(query.driver()) || readOfUnkeptText(sql, values))
        return;
    if (!connectionState::ensureUsable(query.driver())) throw queryError(query, sql);
    query.finish();
    query.clear();
    if (keptFor(mutableDriver(query.driver())).contains(sql)) return;
    const QString name = keptName(query, sql, text);
    // planned too, by this explanation, which runs nothing; the plan is the
    // one kept for every value (a generic plan) only where the transaction
    // plans generically, as the settlement does; else the run plans again
    if (!query.exec(QStringLiteral("explain execute ") + name
                    + argumentList(keptArguments(query.driver(), values, count))))
        throw queryError(query, sql);
    query.finish();
}

void mustOpenKeptValues(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& v : values) texts << v.toString();
    if (readOfUnkeptText(sql, texts)) {
        if (runFindingNothing(query, sql, texts)) return;
        throw queryError(query, sql);
    }
    const auto [text, count] = keptText(sql);
    if (text.isEmpty() || count > values.size())
        throw DbError(QStringLiteral("a kept statement names its values :a1…:aN: ") + sql);
    if (!connectionState::ensureUsable(query.driver()) || !pgConnection(query.driver())) throw queryError(query, sql);
    QStringList args;
    for (int i = 0; i < count; ++i) args << keptArgument(query.driver(), values[i]);
    runKept(query, sql, text, args);
}

QString fieldText(const QSqlQuery& query, const QString& column)
{
    const int i = query.record().indexOf(column);
    if (i < 0) return QString();
    return query.value(i).toString();
}

QString containsPattern(const QString& text)
{
    QString escaped;
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace lume

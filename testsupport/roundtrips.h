// The round trips a piece of work makes on a connection, for the benchmarks
// that print them beside their timings and the tests that bound them.
#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The round trips `f` makes on the connection: libpq's trace of what the
// client sends, counting each message the client then waits on (a simple
// query, or the sync ending an extended one). With LUME_TRACE_DUMP naming a
// file, the trace (with its times) is appended to it, to see each statement.
template <typename F>
int roundTrips(const QSqlDatabase& db, F&& f)
{
    PGconn* conn = *static_cast<PGconn* const*>(db.driver()->handle().constData());
    FILE* trace = std::tmpfile();
    if (!conn || !trace) return -1;
    PQtrace(conn, trace);
    f();
    PQuntrace(conn);
    std::rewind(trace);
    int n = 0;
    char buf[4096];
    bool lineStart = true;
    FILE* dump = std::getenv("LUME_TRACE_DUMP") ? std::fopen(std::getenv("LUME_TRACE_DUMP"), "a") : nullptr;
    while (std::fgets(buf, sizeof buf, trace)) {
        if (dump) std::fputs(buf, dump);
        const std::string l(buf);
        // "[time]\tF\tlength\tQuery\t…": F for what the client sends
        const bool sent = l.rfind("F\t", 0) == 0 || l.find("\tF\t") != std::string::npos;
        if (lineStart && sent && (l.find("\tQuery\t") != std::string::npos || l.find("\tSync") != std::string::npos))
            ++n;
        lineStart = !l.empty() && l.back() == '\n';
    }
    if (dump) std::fclose(dump);
    std::fclose(trace);
    return n;
}

// The texts of the simple queries `f` sends on the connection, in order (the
// statements the session keeps are sent as such: "prepare …", "execute …").
template <typename F>
QStringList sentQueries(const QSqlDatabase& db, F&& f)
{
    QStringList out;
    PGconn* conn = *static_cast<PGconn* const*>(db.driver()->handle().constData());
    FILE* trace = std::tmpfile();
    if (!conn || !trace) return out;
    PQtrace(conn, trace);
    f();
    PQuntrace(conn);
    std::rewind(trace);
    char buf[4096];
    bool lineStart = true;
    while (std::fgets(buf, sizeof buf, trace)) {
        const std::string l(buf);
        const bool sent = l.rfind("F\t", 0) == 0 || l.find("\tF\t") != std::string::npos;
        const std::size_t at = l.find("\tQuery\t");
        if (lineStart && sent && at != std::string::npos) out << QString::fromStdString(l.substr(at + 7));
        lineStart = !l.empty() && l.back() == '\n';
    }
    std::fclose(trace);
    return out;
}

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
#include <utility>
#include <vector>

// The messages the client sends while `f` runs on the connection, each as
// the start of its line in libpq's trace ("[time]\tF\tlength\tQuery\t…");
// false when the connection cannot be traced. With LUME_TRACE_DUMP naming a
// file, the whole trace (with its times) is appended to it.
template <typename F>
bool sentMessages(const QSqlDatabase& db, F&& f, std::vector<std::string>* sent)
{
    PGconn* conn = *static_cast<PGconn* const*>(db.driver()->handle().constData());
    FILE* trace = std::tmpfile();
    if (!conn || !trace) return false;
    PQtrace(conn, trace);
    f();
    PQuntrace(conn);
    std::rewind(trace);
    char buf[4096];
    bool lineStart = true;
    FILE* dump = std::getenv("LUME_TRACE_DUMP") ? std::fopen(std::getenv("LUME_TRACE_DUMP"), "a") : nullptr;
    while (std::fgets(buf, sizeof buf, trace)) {
        if (dump) std::fputs(buf, dump);
        const std::string l(buf);
        // F for what the client sends
        if (lineStart && (l.rfind("F\t", 0) == 0 || l.find("\tF\t") != std::string::npos)) sent->push_back(l);
        lineStart = !l.empty() && l.back() == '\n';
    }
    if (dump) std::fclose(dump);
    std::fclose(trace);
    return true;
}

// The round trips `f` makes on the connection: each message the client then
// waits on (a simple query, or the sync ending an extended one).
template <typename F>
int roundTrips(const QSqlDatabase& db, F&& f)
{
    std::vector<std::string> sent;
    if (!sentMessages(db, std::forward<F>(f), &sent)) return -1;
    int n = 0;
    for (const std::string& l : sent)
        if (l.find("\tQuery\t") != std::string::npos || l.find("\tSync") != std::string::npos) ++n;
    return n;
}

// The texts of the simple queries `f` sends on the connection, in order (the
// statements the session keeps are sent as such: "prepare …", "execute …").
template <typename F>
QStringList sentQueries(const QSqlDatabase& db, F&& f)
{
    std::vector<std::string> sent;
    QStringList out;
    if (!sentMessages(db, std::forward<F>(f), &sent)) return out;
    for (const std::string& l : sent)
        if (const std::size_t at = l.find("\tQuery\t"); at != std::string::npos)
            out << QString::fromStdString(l.substr(at + 7));
    return out;
}

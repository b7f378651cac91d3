// The one clock the programs read, so tests can set "now".
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace lume {

class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Tests: pin the clock to a moment; it then moves on with real time from there
    // only when `running` is true.
    static void set(const QDateTime& moment, bool running = false);
    static void reset();
};

// A date-time as the programs write it, "yyyy-MM-dd HH:mm:ss"; empty when invalid.
QString dateTimeText(const QDateTime& t);

// The system's time zone by name: the zone /etc/localtime links to (the
// part after "zoneinfo/"), else the first line of /etc/timezone; empty when
// neither tells. The paths are parameters for tests.
QByteArray systemZoneName(const QString& localtimeLink = QStringLiteral("/etc/localtime"),
                          const QString& timezoneFile = QStringLiteral("/etc/timezone"));

} // namespace lume

// The one clock the programs read, so tests can set "now".
#pragma once

#include <QDate>
#include <QDateTime>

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

} // namespace lume

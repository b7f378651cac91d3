// The injectable clock.
#include "foundation/base/clock.h"

#include <QElapsedTimer>

namespace lume {

namespace {
struct ClockState {
    bool pinned = false;
    bool running = false;
    QDateTime moment;
    QElapsedTimer since;
};
ClockState& state()
{
    static ClockState s;
    return s;
}
} // namespace

QDateTime Clock::now()
{
    const ClockState& s = state();
    if (!s.pinned) return QDateTime::currentDateTime();
    return s.running ? s.moment.addMSecs(s.since.elapsed()) : s.moment;
}

void Clock::set(const QDateTime& moment, bool running)
{
    ClockState& s = state();
    s.pinned = true;
    s.running = running;
    s.moment = moment;
    s.since.start();
}

void Clock::reset() { state().pinned = false; }

QString dateTimeText(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

} // namespace lume

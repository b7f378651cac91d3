// The injectable clock.
#include "foundation/base/clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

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
// With TZ unset, the C library looks at /etc/localtime again on every
// conversion to local time, and the database driver converts each timestamp
// it reads: a year's report spent a sixth of its time there. Naming the
// system's own zone before anything runs changes no result and lets the
// library keep the zone it read. Every program reads the clock, so this
// runs in each of them.
const bool kZoneNamed = [] {
    if (std::getenv("TZ")) return false;
    const QByteArray zone = systemZoneName();
    if (zone.isEmpty()) return false;
    return ::setenv("TZ", zone.constData(), 0) == 0;
}();

} // namespace

QByteArray systemZoneName(const QString& localtimeLink, const QString& timezoneFile)
{
    const QString target = QFileInfo(localtimeLink).symLinkTarget();
    const QString marker = QStringLiteral("zoneinfo/");
    const qsizetype at = target.lastIndexOf(marker);
    if (at >= 0 && QFileInfo::exists(target)) return target.mid(at + marker.size()).toUtf8();
    QFile f(timezoneFile);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray name = f.readLine().trimmed();
        if (!name.isEmpty() && QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromUtf8(name)))
            return name;
    }
    return QByteArray();
}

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

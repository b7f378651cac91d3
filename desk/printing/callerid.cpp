// Caller-ID polling.
#include "desk/printing/callerid.h"

#include <QSqlQuery>
#include <QTimer>

#include "foundation/base/messageservice.h"

namespace lume::desk {

// Polls the caller-ID box on a timer and announces each new call by signal. Every pass reads the
// lines in turn, cleans the received number and looks up the customer by it. The box is held by
// reference and must outlive the monitor.
QString normalizeCallerNumber(const QString& number)
{
    if (number.size() < 3) return number;
    const QString head = number.left(3);
    if (number.startsWith(u'0')
        && (head.contains(QLatin1String("13")) || head.contains(QLatin1String("15")) || head.contains(QLatin1String("18"))))
        return number.mid(1);
    return number;
}

QString customerNameForPhone(const QSqlDatabase& db, const QString& number)
{
    QSqlQuery q(db);
    // Two rows are enough to tell a unique match from a shared number, which gives no name.
    q.prepare(QStringLiteral("select cust_xm from cust_cy where cust_lxdh = :a1 limit 2"));
    q.bindValue(QStringLiteral(":a1"), number);
    if (!q.exec() || !q.next()) return QString();
    const QString name = q.value(0).toString();
    return q.next() ? QString() : name;
}

CallerIdMonitor::CallerIdMonitor(QSqlDatabase db, CallerIdBox& box, QObject* parent)
    : QObject(parent), m_db(db), m_box(box)
{
}

bool CallerIdMonitor::start(QTimer* timer)
{
    const int initialised = m_box.init();
    if (initialised == 0) showError(QStringLiteral("初始化来电设备错误，检查USB来电设备是否安装!"));
    m_box.setType(1);
    m_lineCount = m_box.lineCount();
    // Gives up only when both initialisation and line count failed.
    if (m_lineCount < 0 && initialised == 0) return false;
    connect(timer, &QTimer::timeout, this, [this, timer] {
        // Stopped during the pass, so a slow device cannot make passes overlap; start() reuses the
        // caller's interval.
        timer->stop();
        pollOnce();
        timer->start();
    });
    timer->start();
    return true;
}

void CallerIdMonitor::pollOnce()
{
    m_lineCount = m_box.lineCount();
    for (int line = 0; line < m_lineCount; ++line) {
        QByteArray buffer;
        const int r = m_box.receive(line, &buffer);
        if (r == 0) continue;
        if (r == -1) {
            // Twelve rising tones, 1170 to 2600 Hz, and the remaining lines are skipped.
            for (int k = 9; k <= 20; ++k) Q_EMIT beep(130 * k, 20);
            Q_EMIT notice(QStringLiteral("信息提示"), QStringLiteral("检查4路主叫号码接收盒是否安装!"));
            return;
        }
        // The number ends at the first zero byte, or after 16 bytes.
        const int end = buffer.indexOf('\0');
        const QString number =
            normalizeCallerNumber(QString::fromLatin1(buffer.left(end < 0 ? 16 : std::min(end, 16)))).trimmed();
        Q_EMIT notice(QStringLiteral("来电提醒"), number + QStringLiteral("  ") + customerNameForPhone(m_db, number));
    }
}

} // namespace lume::desk

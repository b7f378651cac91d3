// The group text send and its settings.
#include "membership/members/grouptext.h"

#include <QRegularExpression>

#include "foundation/base/inifile.h"
#include "foundation/platform/poledisplay.h"

namespace lume::membership {

// The second line is added only when `skipped` is above zero, so a list with nothing to skip asks
// a single question.
QString groupTextMsg::question(int numbers, int skipped)
{
    QString text = QStringLiteral("将对列表中的") + QString::number(numbers) + QStringLiteral("个业主发送短信，确定发送吗？");
    if (skipped > 0) text += QStringLiteral("\n（另有%1个号码不是手机号码，将跳过）").arg(skipped);
    return text;
}

// Sent and failed are always told, even as 0, while the unsent part appears only when the send
// stopped early with numbers left over.
QString groupTextMsg::summary(int sent, int failed, int unsent, int skipped)
{
    QString text = QStringLiteral("短信发送完毕：成功%1条，失败%2条").arg(sent).arg(failed);
    if (unsent > 0) text += QStringLiteral("，未发送%1条").arg(unsent);
    text += QStringLiteral("，跳过%1个号码。").arg(skipped);
    return text;
}

TextModemSettings readTextModemSettings(const QString& iniPath)
{
    const IniFile ini(iniPath);
    TextModemSettings s;
    s.centre = ini.readString(QStringLiteral("zx"), QStringLiteral("zx_phone")).trimmed();
    s.port = ini.readString(QStringLiteral("dk"), QStringLiteral("dk_com")).trimmed();
    // The value of zq_long is not kept. Since all three texts are trimmed first, an entry of
    // blanks only counts as missing and leaves `complete` false.
    s.complete = !ini.readString(QStringLiteral("zq"), QStringLiteral("zq_long")).trimmed().isEmpty()
                 && !s.centre.isEmpty() && !s.port.isEmpty();
    return s;
}

// The match ignores case and surrounding blanks: " com3 " captures "3" and asks serialDevicePath
// for port 3, while "/dev/ttyUSB0" does not match and comes back trimmed.
QString modemDevice(const QString& port)
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(port.trimmed());
    return m.hasMatch() ? serialDevicePath(m.captured(1).toInt()) : port.trimmed();
}

bool takesMobile(const QString& mobile) { return mobile.trimmed().startsWith(QStringLiteral("13")); }

TextRecipients textRecipients(const QList<TextRecipient>& members)
{
    TextRecipients out;
    for (const TextRecipient& m : members) {
        // The number is cut to 11 characters and then trimmed again, because the cut can leave a
        // blank at the end. "13800000000 home" is sent to as "13800000000". Repeated numbers are
        // kept, so each gets its own message.
        if (takesMobile(m.mobile))
            out.numbers << m.mobile.trimmed().left(11).trimmed();
        else
            out.skipped << m;
    }
    return out;
}

// `m_total` keeps the starting count because next() empties `m_queue` as it goes, and stop() needs
// it to work out what was left unsent.
GroupTextSend::GroupTextSend(const TextModemSettings& settings, const QStringList& numbers, const QString& text)
    : m_settings(settings), m_queue(numbers), m_text(text), m_total(int(numbers.size()))
{
    connect(&m_modem, &GsmModem::status, this, [this](const QString&, const QString& text, const QString& number) {
        emit logLine(number + text);
    });
    connect(&m_modem, &GsmModem::error, this, [this](const QString&, const QString& text) {
        emit logLine(text);
        // The modem cannot send: what is left stays unsent.
        stop();
    });
    // A few seconds of silence after a write are noted only: a network may
    // take most of a minute to take a message. The modem's own time limit
    // for a command ends the send (error above, naming the port).
    connect(&m_modem, &GsmModem::timedOut, this, [this] { emit logLine(groupTextMsg::Timeout); });
    // The signal also arrives for a message that failed, so failed() decides which counter rises.
    // Either way the next number follows from here, which keeps one message in flight at a time.
    connect(&m_modem, &GsmModem::sent, this, [this] {
        if (m_modem.failed())
            ++m_failed;
        else
            ++m_sent;
        next();
    });
}

// With an empty list the first next() already ends the send, so finished() is emitted before
// start() returns. Connect to it first.
bool GroupTextSend::start()
{
    const QString device = modemDevice(m_settings.port);
    if (!m_modem.open(device)) {
        m_error = groupTextMsg::PortFailed.arg(m_settings.port, m_modem.port().errorText());
        m_modem.close();
        return false;
    }
    m_modem.setMessageCentre(m_settings.centre);
    m_modem.setRetryLimit(1);
    next();
    return true;
}

void GroupTextSend::next()
{
    // After stop() the modem is closed, so a late `sent` must not hand it another number.
    if (m_done) return;
    if (m_queue.isEmpty()) {
        stop();
        return;
    }
    m_modem.setDestination(m_queue.takeFirst());
    m_modem.setText(m_text);
    m_modem.sendText(true);
}

void GroupTextSend::stop()
{
    if (m_done) return;
    // Set before the modem is closed, so that a signal arriving meanwhile cannot run the ending
    // twice. Of 10 numbers with 6 sent and 1 failed, 3 then count as unsent.
    m_done = true;
    // The message in flight, if any, and the numbers still queued.
    m_unsent = m_total - m_sent - m_failed;
    m_modem.close();
    emit finished();
    // Deletion waits for the event loop because stop() can run inside a signal of `m_modem`, which
    // is a member and would be destroyed while still emitting.
    deleteLater();
}

} // namespace lume::membership

// One text to every member of the member list through the GSM modem: the
// modem settings of dx.ini, which mobile numbers are sent to, and the send
// itself, one number after the other as the modem finishes each message.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "foundation/platform/gsmmodem.h"

namespace lume::membership {

namespace groupTextMsg {
inline const QString Caption = QStringLiteral("提示信息");
inline const QString EmptyText = QStringLiteral("请输入要发送的短信内容！");
inline const QString NoSettings = QStringLiteral("请先在系统设置中的其它系统设置中进行短信群发设置！");
inline const QString NoNumbers = QStringLiteral("列表中没有可以接收短信的手机号码！");
inline const QString PortFailed = QStringLiteral("打开短信猫端口%1失败：%2");
inline const QString Timeout = QStringLiteral("超时");
inline const QString Skipped = QStringLiteral("不是手机号码,跳过");
QString question(int numbers, int skipped);
QString summary(int sent, int failed, int unsent, int skipped);
} // namespace groupTextMsg

// dx.ini: the message centre ([zx] zx_phone) and the modem's port ([dk]
// dk_com); [zq] zq_long only has to be present.
struct TextModemSettings {
    QString centre;
    QString port;
    bool complete = false;
};
TextModemSettings readTextModemSettings(const QString& iniPath);

// The device file of a modem port as dx.ini names it: "COM3" is COM port 3
// (see serialDevicePath), any other text a device path as it stands.
QString modemDevice(const QString& port);

// Whether the mobile check takes a member's number: trimmed, it begins with
// "13". Other mobile prefixes are refused as the check has always done.
bool takesMobile(const QString& mobile);

struct TextRecipient {
    QString member;   // card number
    QString mobile;   // as listed
};
struct TextRecipients {
    QStringList numbers;            // first 11 characters, trimmed, in list order
    QList<TextRecipient> skipped;
};
TextRecipients textRecipients(const QList<TextRecipient>& members);

// A running group send. It owns the modem for its duration, releases the
// port when the last number is done (so the next send can open it again), or
// when the modem leaves a command past its time limit (the numbers left then
// count as unsent), and deletes itself after finished().
class GroupTextSend : public QObject {
    Q_OBJECT
public:
    GroupTextSend(const TextModemSettings& settings, const QStringList& numbers, const QString& text);

    // Opens the modem and hands it the first number; false with errorText()
    // when the port cannot be opened (nothing is sent then).
    bool start();
    QString errorText() const { return m_error; }
    GsmModem& modem() { return m_modem; }

    int sentCount() const { return m_sent; }
    int failedCount() const { return m_failed; }
    int unsentCount() const { return m_unsent; }

signals:
    void logLine(const QString& line);
    void finished();

private:
    void next();
    void stop();

    TextModemSettings m_settings;
    QStringList m_queue;
    QString m_text;
    GsmModem m_modem;
    QString m_error;
    int m_total;
    int m_sent = 0;
    int m_failed = 0;
    int m_unsent = 0;
    bool m_done = false;
};

} // namespace lume::membership

// Text messages through a GSM modem on a serial port: the AT dialogue that
// brings the modem into PDU mode, UCS2 messages of at most 70 characters sent
// part after part with retries, incoming messages and caller numbers. The
// modem's output is parsed line by line as the serial reader delivers it, on
// the owner's thread; commands whose echo was seen wait in a pending list and
// each final result is paired with the oldest of them.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "foundation/platform/serialreader.h"

namespace lume {

inline constexpr int TextPartLength = 70;

// A message part ready for "AT+CMGS=": the PDU in upper-case hexadecimal and
// the length to announce (the octets after the service-centre fields).
struct SubmitPdu {
    QString pdu;
    int length = 0;
};

// The digits in swapped pairs, an odd count filled with "F" ("8613" -> "6831").
QString swappedDigits(const QString& digits);
// SMS-SUBMIT in UCS2 to "86" + `number`, valid for 24 hours, status report
// requested, through service centre `centre` (digits with the country code).
SubmitPdu buildSubmitPdu(const QString& centre, const QString& number, const QString& text);

struct IncomingText {
    QString sender;
    QString time;   // "yy-MM-dd HH:mm:ss"
    QString text;
};
// An SMS-DELIVER PDU as the modem hands it over (+CMT); a PDU that cannot be
// read gives empty sender and time.
IncomingText decodeDeliverPdu(const QString& pdu);

namespace modemText {
inline const QString Ready = QStringLiteral("初始化完毕");
inline const QString Sent = QStringLiteral("发送成功");
inline const QString Retry = QStringLiteral("发送失败,重试");
inline const QString Failed = QStringLiteral("发送失败");
inline const QString Caller = QStringLiteral("来电显示");
inline const QString NoSimCard = QStringLiteral("未发现SM卡");
inline const QString NoTextService = QStringLiteral("不支持短信服务");
inline const QString NoIncoming = QStringLiteral("不支持接收短信");
// A command without its final result in time; %1 the port.
inline const QString NoAnswer = QStringLiteral("短信猫(%1)无响应，已关闭端口");
} // namespace modemText

class GsmModem : public QObject {
    Q_OBJECT
public:
    // Milliseconds a command written may wait for its final result: a
    // message part waits on the network, which can take most of a minute.
    static constexpr int DefaultCommandTimeout = 60000;

    explicit GsmModem(QObject* parent = nullptr);

    // Opens the port and starts the dialogue with "AT"; false when the port
    // cannot be opened (port().errorText() says why).
    bool open(const QString& device);
    // Releases the port; the modem object may be opened again.
    void close();
    SerialReader& port() { return m_port; }

    void setMessageCentre(const QString& centre) { m_centre = centre; }
    const QString& messageCentre() const { return m_centre; }
    void setDestination(const QString& number) { m_destination = number; }
    const QString& destination() const { return m_destination; }
    void setText(const QString& text) { m_text = text; }
    void setRetryLimit(int limit) { m_retryLimit = limit; }
    // Every command gets this long for its final result ("OK" or an error),
    // echoed or not; past it the modem is taken for silent: error() names
    // the port (modemText::NoAnswer), the port is released and the message
    // in flight ends unsent.
    void setCommandTimeout(int ms);
    // Whether the last finished message failed.
    bool failed() const { return m_failed; }
    // Whether the dialogue has reached the point where messages can be sent.
    bool ready() const { return m_ready; }

    // Sends the next part; with `newMessage` the whole text from its start.
    // Before the dialogue is through, the message waits for it, so that no
    // command of the dialogue lands inside a PDU.
    void sendText(bool newMessage);

    // The line parser; the port's received bytes come here.
    void receive(const QByteArray& chunk);

signals:
    void commandDone(const QString& command);
    void sent();
    void error(const QString& port, const QString& text);
    void status(const QString& port, const QString& text, const QString& number);
    void timedOut(const QString& port);
    void messageReceived(const QString& sender, const QString& time, const QString& text);

private:
    void write(const QByteArray& bytes);
    void sendPart();
    void finishMessage(bool failed);
    void handleResult(const QString& command, const QString& result);
    void commandTimedOut();
    bool handleResponse(const QByteArray& response, qsizetype consumed);

    SerialReader m_port;
    QTimer* m_commandTimer;
    int m_unanswered = 0;   // commands written whose final result has not come
    QByteArray m_buffer;
    QString m_remainder;
    QStringList m_pending;
    QByteArray m_currentPdu;
    int m_retries = 0;
    QString m_centre;
    QString m_destination;
    QString m_text;
    int m_retryLimit = 0;
    bool m_failed = false;
    bool m_ready = false;
    bool m_dialogueOver = false;
    bool m_waiting = false;    // a message waits for the dialogue
    bool m_sending = false;    // a message is between its first part and its end
};

} // namespace lume

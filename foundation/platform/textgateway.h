// The web text-message gateway client: the mobile-number test, the request
// address with its encoded values, and one GET whose reply is examined,
// either waited for or handed to a callback so a window goes on meanwhile.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QObject;

namespace lume {

// Exactly 11 characters that read as a 64-bit whole number (a leading sign passes).
bool isMobileNumber(const QString& text);

// The gateway's address: kfSysSet.ini, section dx, key DxWgdz (scheme and
// host, e.g. "http://sms.example.com"); empty when not set.
QString gatewayBase();

// base + "/sendSms.asp?username=…&password=…&destaddr=…&content=…", every
// value's GBK bytes percent-encoded.
QUrl gatewayRequest(const QString& base, const QString& user, const QString& password, const QString& mobile,
                    const QString& text);

struct GatewayReply {
    bool ok = false;
    QString error;     // why it failed
    QString body;
};

// One GET; a network error, an HTTP status outside 2xx or no answer within
// `timeoutMs` is a failure.
GatewayReply sendGatewayRequest(const QUrl& url, int timeoutMs = 15000);

// The same GET without waiting: `done` runs later in the event loop of the
// calling thread with the examined reply, unless `context` is gone by then.
void sendGatewayRequestLater(const QUrl& url, QObject* context, std::function<void(const GatewayReply&)> done,
                             int timeoutMs = 15000);

} // namespace lume

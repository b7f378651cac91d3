// Text messages to members after a checkout, through the web text-message
// gateway: the message text, the mobile-number test and the gateway request.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include "desk/domain/session.h"
#include "desk/settlement/checkout.h"

namespace lume::desk::settlement {

// Exactly 11 characters that read as a 64-bit whole number (a leading sign passes).
bool isMobileNumber(const QString& text);

// "尊敬的会员,您的卡号为…的储值卡成功消费…元,当前储值卡余额为…元" with the
// signature after it (`signatureAfter`) or before it; in chain mode without
// the balance.
QString storedValueMessage(const QString& card, Money amount, const QString& balance, const QString& signature,
                           bool signatureAfter, bool chain);

// The gateway's address: kfSysSet.ini, section dx, key DxWgdz (scheme and
// host, e.g. "http://sms.example.com"); empty when not set.
QString gatewayBase();

// base + "/sendSms.asp?username=…&password=…&destaddr=…&content=…", every
// value percent-encoded as UTF-8.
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

// After the commit: one message per stored-value payment to the member's
// mobile; a wrong number or a failed request is shown (naming the card) and
// the next message still goes out. The bill is never touched.
void sendCheckoutMessages(Session& session, const QList<CardUse>& uses);

} // namespace lume::desk::settlement

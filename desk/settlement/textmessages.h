// Text messages to members after a checkout, through the web text-message
// gateway: the message text, the mobile-number test and the gateway request.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include "foundation/platform/textgateway.h"

#include "desk/domain/session.h"
#include "desk/settlement/checkout.h"

namespace lume::desk::settlement {

// The gateway client lives in foundation/platform; the desk names it here.
using lume::GatewayReply;
using lume::gatewayBase;
using lume::gatewayRequest;
using lume::isMobileNumber;
using lume::sendGatewayRequest;

// "尊敬的会员,您的卡号为…的储值卡成功消费…元,当前储值卡余额为…元" with the
// signature after it (`signatureAfter`) or before it; in chain mode without
// the balance.
QString storedValueMessage(const QString& card, Money amount, const QString& balance, const QString& signature,
                           bool signatureAfter, bool chain);

// After the commit: one message per stored-value payment to the member's
// mobile; a wrong number or a failed request is shown (naming the card) and
// the next message still goes out. The bill is never touched.
void sendCheckoutMessages(Session& session, const QList<CardUse>& uses);

} // namespace lume::desk::settlement

// The guest's confirmation text.
#include "reservations/bookings/confirmation.h"

#include <QTime>

#include "foundation/platform/textgateway.h"
#include "reservations/domain/slots.h"

namespace lume::reservations {

QString confirmationText(const QDate& date, const QString& time, const TextMessageSettings& sms)
{
    // A time that timeOfDay cannot read counts as midnight, so the guest is still given a text,
    // one ending in 00时00分, and no error is raised here.
    const auto t = timeOfDay(time);
    const QDateTime arrival(date, t.value_or(QTime(0, 0)));
    const QString text = QStringLiteral("尊敬的客户,您已成功预订房间,预抵时间:") +
                         arrival.toString(QStringLiteral("yyyy年MM月dd日HH时mm分"));
    // Position 0 puts the signature in front; every other value puts it behind.
    return sms.signaturePosition == 0 ? sms.signature + text : text + sms.signature;
}

void sendConfirmation(const RunValues& run, const QString& phone, const QString& text, QObject* context,
                      const std::function<void(const ConfirmationResult&)>& done)
{
    // Here and for a bad mobile, `done` runs before this function returns, so a caller must have
    // whatever `done` uses ready before the call.
    if (!run.sms.on() || text.isEmpty()) {
        done(ConfirmationResult{});
        return;
    }
    const QString mobile = phone.trimmed();
    if (!isMobileNumber(mobile)) {
        done(ConfirmationResult{ConfirmationResult::BadMobile, kBadMobile});
        return;
    }
    const QUrl url = gatewayRequest(gatewayBase(), run.sms.account, run.sms.password, mobile, text);
    // The reply comes after this function has returned, so the lambda holds its own copy of
    // `done`; capturing the reference could leave it dangling.
    sendGatewayRequestLater(url, context, [done](const GatewayReply& reply) {
        if (reply.ok)
            done(ConfirmationResult{ConfirmationResult::Sent, {}});
        else
            done(ConfirmationResult{ConfirmationResult::Failed,
                                    QStringLiteral("预订确认短信发送失败：") + reply.error});
    });
}

} // namespace lume::reservations

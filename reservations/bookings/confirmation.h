// The confirmation text a guest gets after a booking was saved: its wording,
// and its sending through the suite's gateway client without waiting for it.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "reservations/domain/runvalues.h"

class QObject;

namespace lume::reservations {

// "尊敬的客户,您已成功预订房间,预抵时间:2011年01月03日18时30分" with the
// signature in front (position 0) or behind it.
QString confirmationText(const QDate& date, const QString& time, const TextMessageSettings& sms);

inline const QString kBadMobile = QStringLiteral("客户的手机号不存在或输入有误，短信通知失败！");

// What became of a confirmation.
struct ConfirmationResult {
    enum Kind { NotSent, BadMobile, Sent, Failed };
    Kind kind = NotSent;
    QString message;   // what the user is told; empty when nothing is
};

// After a save: nothing when messages are off; a wrong mobile is answered at
// once; otherwise the request goes out and `done` runs when the gateway has
// answered (or failed), unless `context` is gone. The booking is never touched.
void sendConfirmation(const RunValues& run, const QString& phone, const QString& text, QObject* context,
                      const std::function<void(const ConfirmationResult&)>& done);

} // namespace lume::reservations

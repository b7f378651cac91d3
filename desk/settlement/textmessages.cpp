// Text messages after checkout through the web gateway.
#include "desk/settlement/textmessages.h"

#include <QSqlQuery>
#include <QVariant>
#include <optional>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::settlement {

namespace {

// "100", "12.5": the amount without trailing zeros.
QString generalAmount(Money m)
{
    // The text has two decimals, so the loop stops at the point at the latest: "100.00" becomes
    // "100." and then "100". Without the decimals it would eat the zeros of the yuan.
    QString t = m.toString();
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

} // namespace

QString storedValueMessage(const QString& card, Money amount, const QString& balance, const QString& signature,
                           bool signatureAfter, bool chain)
{
    QString text = QStringLiteral("尊敬的会员,您的卡号为") + card + QStringLiteral("的储值卡成功消费") +
                   generalAmount(amount) + u'元';
    // The balance is printed as handed in, without the shortening the amount gets.
    if (!chain) text += QStringLiteral(",当前储值卡余额为") + balance.trimmed() + u'元';
    return signatureAfter ? text + signature : signature + text;
}

void sendCheckoutMessages(Session& session, const QList<CardUse>& uses)
{
    if (uses.isEmpty() || session.sms.DxSet_QyJzdx.trimmed() != u"Y") return;
    const bool chain = session.chain.on();
    const QString base = gatewayBase();
    QSqlDatabase members = session.db;
    bool reachable = true;
    if (chain) {
        // the cards' owners are the head office's; out of its reach no member is found
        hotel::chain::HeadOffice office(session.chain, hotel::chain::headOfficeConnectionName(session.db));
        // A failed connection does not end the function: each card must still be reported to the
        // operator.
        reachable = office.connect();
        members = office.db();
    }
    // Stays empty when the head office is out of reach, which skips the lookup for every card.
    std::optional<QSqlQuery> q;
    if (reachable) q = newQuery(members);
    for (const CardUse& use : uses) {
        QString text, mobile;
        // Exactly one row must match; a failed query, no row or a duplicate card leaves the mobile
        // empty. The balance read here is the one after the commit.
        if (q && OpenWithParams(*q, QStringLiteral("select Hy_Bh,hy_mc,hy_kye,hy_sj from hy where Hy_Bh=:a1"), {use.card})
            && q->size() == 1 && q->next()) {
            text = storedValueMessage(use.card, use.amount, Money::fromVariant(q->value(2)).toString(),
                                      session.sms.DxSet_Dxhz, session.sms.DxSet_DxQhzbs != 0, chain);
            mobile = q->value(3).toString().trimmed();
        }
        // An empty mobile fails this test too, so an unknown member and a bad number end in the
        // same notice.
        if (!isMobileNumber(mobile)) {
            showInfo(QStringLiteral("会员【") + use.card + QStringLiteral("】的手机号不存在或输入有误，短信通知失败！"));
            continue;
        }
        const GatewayReply reply = sendGatewayRequest(
            gatewayRequest(base, session.sms.DxSet_Yhmc, session.sms.DxSet_Yhmm, mobile, text));
        if (!reply.ok)
            showWarning(QStringLiteral("会员【") + use.card + QStringLiteral("】的短信发送失败：") + reply.error);
    }
}

} // namespace lume::desk::settlement

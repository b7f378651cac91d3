// Text messages after checkout through the web gateway.
#include "desk/settlement/textmessages.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlQuery>
#include <QTimer>
#include <QUrlQuery>
#include <QVariant>

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::settlement {

namespace {

// "100", "12.5": the amount without trailing zeros.
QString generalAmount(Money m)
{
    QString t = m.toString();
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

} // namespace

bool isMobileNumber(const QString& text)
{
    if (text.size() != 11) return false;
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

QString storedValueMessage(const QString& card, Money amount, const QString& balance, const QString& signature,
                           bool signatureAfter, bool chain)
{
    QString text = QStringLiteral("尊敬的会员,您的卡号为") + card + QStringLiteral("的储值卡成功消费") +
                   generalAmount(amount) + u'元';
    if (!chain) text += QStringLiteral(",当前储值卡余额为") + balance.trimmed() + u'元';
    return signatureAfter ? text + signature : signature + text;
}

QString gatewayBase()
{
    return IniFile(appPath(QStringLiteral("kfSysSet.ini"))).readString(QStringLiteral("dx"), QStringLiteral("DxWgdz")).trimmed();
}

QUrl gatewayRequest(const QString& base, const QString& user, const QString& password, const QString& mobile,
                    const QString& text)
{
    QUrl url(base.endsWith(u'/') ? base.chopped(1) + QStringLiteral("/sendSms.asp")
                                 : base + QStringLiteral("/sendSms.asp"));
    // Keys in the gateway's order; each value fully percent-encoded.
    const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    url.setQuery(QStringLiteral("username=") + enc(user) + QStringLiteral("&password=") + enc(password) +
                     QStringLiteral("&destaddr=") + enc(mobile) + QStringLiteral("&content=") + enc(text),
                 QUrl::StrictMode);
    return url;
}

GatewayReply sendGatewayRequest(const QUrl& url, int timeoutMs)
{
    GatewayReply out;
    if (!url.isValid() || url.host().isEmpty()) {
        out.error = QStringLiteral("短信网关地址未设置");
        return out;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        out.error = QStringLiteral("短信网关无应答");
    } else {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = QString::fromUtf8(reply->readAll());
        if (reply->error() != QNetworkReply::NoError && status == 0)
            out.error = reply->errorString();
        else if (status < 200 || status > 299)
            out.error = QStringLiteral("短信网关拒绝了请求(HTTP %1)").arg(status);
        else
            out.ok = true;
    }
    reply->deleteLater();
    return out;
}

void sendCheckoutMessages(Session& session, const QList<CardUse>& uses)
{
    if (uses.isEmpty() || session.sms.DxSet_QyJzdx.trimmed() != u"Y") return;
    const bool chain = session.chainMode == u"Y";
    const QString base = gatewayBase();
    QSqlQuery q = newQuery(session.db);
    for (const CardUse& use : uses) {
        QString text, mobile;
        if (OpenWithParams(q, QStringLiteral("select Hy_Bh,hy_mc,hy_kye,hy_sj from hy where Hy_Bh=:a1"), {use.card})
            && q.size() == 1 && q.next()) {
            text = storedValueMessage(use.card, use.amount, Money::fromVariant(q.value(2)).toString(),
                                      session.sms.DxSet_Dxhz, session.sms.DxSet_DxQhzbs != 0, chain);
            mobile = q.value(3).toString().trimmed();
        }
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

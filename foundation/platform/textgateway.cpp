// The web text-message gateway client.
#include "foundation/platform/textgateway.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <optional>

#include "foundation/base/appdir.h"
#include "foundation/base/gbk.h"
#include "foundation/base/inifile.h"

namespace lume {

namespace {

// What a finished (or given up) reply means for the sender.
GatewayReply examine(QNetworkReply* reply)
{
    GatewayReply out;
    // Only the waiting sender can get here with an unfinished reply, when its own timer ended the
    // loop first; the other one calls from the finished signal.
    if (!reply->isFinished()) {
        reply->abort();
        out.error = QStringLiteral("短信网关无应答");
        return out;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = QString::fromUtf8(reply->readAll());
    // Status 0 means no HTTP answer came, so the network's own error text is used. A 404 also sets
    // a network error but has a status, and is reported as HTTP 404.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        out.error = reply->errorString();
    else if (status < 200 || status > 299)
        out.error = QStringLiteral("短信网关拒绝了请求(HTTP %1)").arg(status);
    else
        out.ok = true;
    return out;
}

// Returns nothing when the request may go out. An unset base leaves only the path "/sendSms.asp",
// which has no host and is refused here before any network use.
std::optional<GatewayReply> refuseUnset(const QUrl& url)
{
    if (url.isValid() && !url.host().isEmpty()) return std::nullopt;
    GatewayReply out;
    out.error = QStringLiteral("短信网关地址未设置");
    return out;
}

} // namespace

bool isMobileNumber(const QString& text)
{
    if (text.size() != 11) return false;
    bool ok = false;
    // Eleven digits can exceed a 32-bit int, hence the 64-bit conversion.
    text.toLongLong(&ok);
    return ok;
}

QString gatewayBase()
{
    return IniFile(appPath(QStringLiteral("kfSysSet.ini"))).readString(QStringLiteral("dx"), QStringLiteral("DxWgdz")).trimmed();
}

QUrl gatewayRequest(const QString& base, const QString& user, const QString& password, const QString& mobile,
                    const QString& text)
{
    // One trailing slash of the base is dropped, so that the path does not begin with two.
    QUrl url(base.endsWith(u'/') ? base.chopped(1) + QStringLiteral("/sendSms.asp")
                                 : base + QStringLiteral("/sendSms.asp"));
    // Keys in the gateway's order; each value's GBK bytes fully
    // percent-encoded, as the gateway reads its query.
    const auto enc = [](const QString& v) { return QString::fromLatin1(gbk::encode(v).toPercentEncoding()); };
    // The values are already encoded, an "&" in the text as %26 and a "%" as %25, so they cannot
    // split the query; strict mode takes the string without trying to repair it.
    url.setQuery(QStringLiteral("username=") + enc(user) + QStringLiteral("&password=") + enc(password) +
                     QStringLiteral("&destaddr=") + enc(mobile) + QStringLiteral("&content=") + enc(text),
                 QUrl::StrictMode);
    return url;
}

GatewayReply sendGatewayRequest(const QUrl& url, int timeoutMs)
{
    if (auto refused = refuseUnset(url)) return *refused;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out counts time without progress, so a slowly trickling reply could
    // outlast it. This timer bounds the whole wait, at 16 seconds for the default 15000.
    QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
    // Other events of this thread are handled during the wait, so the caller's objects may change
    // before this returns.
    loop.exec();
    const GatewayReply out = examine(reply);
    reply->deleteLater();
    return out;
}

void sendGatewayRequestLater(const QUrl& url, QObject* context, std::function<void(const GatewayReply&)> done,
                             int timeoutMs)
{
    if (auto refused = refuseUnset(url)) {
        // Even a refusal arrives through the event loop, so the callback does not run before this
        // function has returned.
        QTimer::singleShot(0, context, [done, r = *refused] { done(r); });
        return;
    }
    // The manager lives as long as its one request.
    auto* manager = new QNetworkAccessManager();
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager->get(request);
    QPointer<QObject> guard(context);
    QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, guard, done] {
        // The reply is read before it is given up, and both objects go by deleteLater because this
        // runs inside the reply's own signal.
        const GatewayReply out = examine(reply);
        reply->deleteLater();
        manager->deleteLater();
        if (guard) done(out);
    });
}

} // namespace lume

// A text-message gateway on 127.0.0.1 for tests: records each request's path
// and query and answers with a fixed HTTP status.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include "foundation/base/gbk.h"

namespace lume::test {

class LocalGateway : public QObject {
public:
    explicit LocalGateway(int status) : m_status(status)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_buffer[s] += s->readAll();
                    if (!m_buffer[s].contains("\r\n\r\n")) return;
                    const QByteArray line = m_buffer[s].left(m_buffer[s].indexOf("\r\n"));
                    targets << QString::fromLatin1(line.split(' ').value(1));
                    const QByteArray body = m_status == 200 ? "0" : "refused";
                    s->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QStringList targets;

    // The value of `key` in a recorded target's query, read as the gateway
    // reads it: percent-encoded GBK bytes.
    static QString queryValue(const QString& target, const QString& key)
    {
        const QString query = target.section(u'?', 1);
        for (const QString& pair : query.split(u'&'))
            if (pair.section(u'=', 0, 0) == key)
                return gbk::decode(QByteArray::fromPercentEncoding(pair.section(u'=', 1).toLatin1()));
        return QString();
    }

private:
    int m_status;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffer;
};

} // namespace lume::test

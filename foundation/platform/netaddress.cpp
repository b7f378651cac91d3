// This station's address on the LAN and the bus's broadcast address.
#include "foundation/platform/netaddress.h"

#include <QHostAddress>
#include <QHostInfo>

namespace lume {

// Resolves a host name, cut to 100 characters, to its first IPv4 address with a blocking lookup,
// and derives a broadcast address by text alone.
QString LocalIPAddressOf(const QString& hostName)
{
    if (!hostName.trimmed().isEmpty()) {
        const QHostInfo info = QHostInfo::fromName(hostName.left(100));
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}

QString LocalIPAddress() { return LocalIPAddressOf(QHostInfo::localHostName()); }

QString BroadcastAddress(const QString& address)
{
    const int dot = address.indexOf(u'.', 4);
    return (dot < 0 ? QString() : address.left(dot + 1)) + QStringLiteral("0.255");
}

} // namespace lume

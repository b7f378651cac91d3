// This station's address on the LAN and the bus's broadcast address.
#pragma once

#include <QString>

namespace lume {

// The first IPv4 address of this host's name; "127.0.0.1" when it does not resolve.
QString LocalIPAddress();
// The same for a given host name (empty: does not resolve).
QString LocalIPAddressOf(const QString& hostName);
// The address up to the first "." at position 5 or later, then "0.255".
QString BroadcastAddress(const QString& address);

} // namespace lume

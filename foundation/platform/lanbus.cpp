// The front desk's LAN message bus. Datagrams arrive through the socket's
// readyRead on the GUI thread, so every value of the bus is read and written
// there; the waits of the discovery and the login keep that loop running.
#include "foundation/platform/lanbus.h"

#include <QEventLoop>
#include <QNetworkDatagram>
#include <QScopeGuard>
#include <QTimer>

#include "foundation/base/messageservice.h"
#include "foundation/platform/netaddress.h"

namespace lume {

namespace {
// These codes are compared as exact strings with what other stations send, so changing one cuts
// this station off from those still using the old value. A probe and its answer share "2011" and
// differ only in their argument.
const QString kProbe = QStringLiteral("2011");
const QString kChanged = QStringLiteral("2001");
const QString kOpening = QStringLiteral("2002");
const QString kSettling = QStringLiteral("2003");
const QString kLocking = QStringLiteral("2005");
const QString kDataServer = QStringLiteral("2626");
} // namespace

LanBus::LanBus(QObject* parent) : QObject(parent)
{
    connect(&m_listener, &QUdpSocket::readyRead, this, &LanBus::readPending);
}

QString LanBus::broadcastHostFor(const QString& address)
{
    int dot = -1;
    for (int i = 0; i < 3; ++i) {
        dot = address.indexOf(u'.', dot + 1);
        if (dot < 0) return QString();
    }
    return address.left(dot + 1) + QStringLiteral("255");
}

bool LanBus::open()
{
    if (!m_addressSet) m_address = LocalIPAddress();
    const QString configured = qEnvironmentVariable("LUME_BUS_ADDRESS").trimmed();
    // Worked out before the early return below, so calling open() again refreshes the address and
    // the destination while the existing binding stays.
    m_destination = configured.isEmpty() ? broadcastHostFor(m_address) : configured;
    if (m_listener.state() == QAbstractSocket::BoundState) return true;
    // Sharing the port lets several programs on one machine listen on it together.
    return m_listener.bind(QHostAddress::AnyIPv4, stationPort(),
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
}

bool LanBus::isListening() const { return m_listener.state() == QAbstractSocket::BoundState; }

QString LanBus::stationAddress() const { return m_address; }

// The flag keeps open() from replacing this address and makes handle() compare senders with it.
// The destination is not recomputed here, so call this before open().
void LanBus::setStationAddress(const QString& address)
{
    m_address = address;
    m_addressSet = true;
}

void LanBus::setOperatorSource(std::function<QString()> source) { m_operatorSource = std::move(source); }

// The source is called anew for each probe, so a login or logout takes effect at once.
QString LanBus::currentOperator() const { return m_operatorSource ? m_operatorSource() : QString(); }

namespace {
quint16 portFromEnvironment(const char* name, quint16 fallback)
{
    bool ok = false;
    const uint port = qEnvironmentVariable(name).toUInt(&ok);
    // Text that is no number, 0 and values such as 70000 fall back to the default; the range test
    // precedes the cast, which would otherwise wrap 70000 to 4464.
    return ok && port > 0 && port < 65536 ? quint16(port) : fallback;
}
} // namespace

quint16 LanBus::stationPort() { return portFromEnvironment("LUME_BUS_STATION_PORT", DefaultStationPort); }
quint16 LanBus::dataServerPort() { return portFromEnvironment("LUME_BUS_SERVER_PORT", DefaultDataServerPort); }

// All senders reuse m_packet, so a null argument leaves the previous one in place.
bool LanBus::send(const QString& command, const QString* argument, quint16 port)
{
    m_packet.setHeader(0);
    m_packet.setCommand(command);
    if (argument) m_packet.setArgument(*argument);
    m_packet.setSenderAddress(m_address);
    m_packet.setSecondAddress(BroadcastAddress(m_address));
    // QHostAddress only parses literal addresses and looks up no names; an empty destination or a
    // host name gives a null address and the send fails.
    const QHostAddress host(m_destination);
    if (host.isNull()) return false;
    return m_sender.writeDatagram(m_packet.bytes(), host, port) == BusPacket::Size;
}

bool LanBus::probeDuplicateLogin(const QString& operatorCode)
{
    // Cleared before sending, because answers arrive later through the event loop and an old one
    // would look like a reply to this probe.
    m_duplicateLoginReply.clear();
    return send(kProbe, &operatorCode, stationPort());
}

bool LanBus::announceChange() { return send(kChanged, nullptr, stationPort()); }

bool LanBus::announceCheckIn(const QString& room)
{
    m_packet.setArgument(QString());
    return send(kOpening, &room, stationPort());
}

bool LanBus::announceCheckout(const QString& room) { return send(kSettling, &room, stationPort()); }

bool LanBus::announceRoomLock(const QString& room) { return send(kLocking, &room, stationPort()); }

QString LanBus::dataServerCommand() { return kDataServer; }

bool LanBus::askDataServer(const QString& catalogue) { return send(kDataServer, &catalogue, dataServerPort()); }

void LanBus::readPending()
{
    // One readyRead may stand for several datagrams, so the queue is drained completely.
    while (m_listener.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_listener.receiveDatagram();
        if (!datagram.isValid()) continue;
        handle(BusPacket::fromDatagram(datagram.data()));
    }
}

void LanBus::handle(const BusPacket& packet)
{
    const QString command = packet.command();
    const QString argument = packet.argument();
    const QString sender = packet.senderAddress();
    if (command == kProbe) {
        const QString own = m_addressSet ? m_address : LocalIPAddress();
        // A broadcast also returns to its sender; without this test a station would answer its own
        // probe and report itself as a duplicate.
        if (sender != own) {
            // One bar is added on each receipt: a probe for "007" is stored as "007|" by the
            // station that gets it, whose answer "007|" becomes "007||" at the prober. The answer
            // no longer equals the bare code, so it does not set off another answer there.
            m_duplicateLoginReply = argument + u'|';
            const QString me = currentOperator();
            if (!me.isEmpty() && me == argument) {
                const QString answer = argument + u'|';
                send(kProbe, &answer, stationPort());
            }
        }
    } else if (command == kDataServer) {
        m_dataServerReply = argument;
        // The flag is only ever set here, so a later answer naming another catalogue cannot undo a
        // match; discover() clears it.
        if (argument == m_catalogue) m_catalogueAnswered = true;
    }
    Q_EMIT packetHandled(command, sender, argument);
}

LanBus::Discovery LanBus::discover()
{
    // The question box runs its own loop while the minute timer keeps firing;
    // one discovery at a time keeps the questions from piling up.
    if (m_discovering) return Discovery::Busy;
    m_discovering = true;
    // Resets the flag on every way out, including after the question box, so that later calls are
    // not stuck at Busy.
    const auto done = qScopeGuard([this] { m_discovering = false; });

    // Cleared before asking, so an answer to an earlier request does not count as one to this.
    m_catalogueAnswered = false;
    askDataServer(m_catalogue);
    QEventLoop wait;
    QTimer::singleShot(DiscoveryWaitMs, &wait, &QEventLoop::quit);
    // Datagrams are handled inside this loop, which is how the flag can change. It runs the full
    // second even when the answer comes early, and a failed send simply ends in the question
    // below.
    wait.exec();
    if (m_catalogueAnswered) return Discovery::Found;
    return askYesNo(QStringLiteral("运行此系统前请确认先运行【数据服务器程序】！"))
               ? Discovery::GoOn
               : Discovery::EndProgram;
}

} // namespace lume

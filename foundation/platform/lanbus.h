// The front desk's LAN message bus: the station's sender and listener on UDP
// port 6668, the duplicate-login probe and the data-server discovery.
#pragma once

#include <functional>

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include "foundation/platform/buspacket.h"

namespace lume {

class LanBus : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultStationPort = 6668;
    static constexpr quint16 DefaultDataServerPort = 6565;
    // The ports in use: the defaults, unless LUME_BUS_STATION_PORT or
    // LUME_BUS_SERVER_PORT name others (tests, so that a desk running on the
    // same machine cannot answer them).
    static quint16 stationPort();
    static quint16 dataServerPort();
    static constexpr int DiscoveryWaitMs = 1000;

    // What the discovery concluded.
    enum class Discovery {
        Found,        // the data server answered with our catalogue
        GoOn,         // no such answer; the operator chose to go on working
        EndProgram,   // no such answer; the operator chose to end the program
        Busy,         // a discovery was still waiting or asking; nothing done
    };
    Q_ENUM(Discovery)

    explicit LanBus(QObject* parent = nullptr);

    // Works out the station's address and the destination host and starts
    // listening on port 6668. False when the port could not be bound; the
    // senders work either way.
    bool open();
    bool isListening() const;

    // The /24 broadcast host of an address: its first three parts and "255";
    // empty when the address has fewer than three dots.
    static QString broadcastHostFor(const QString& address);
    // LUME_BUS_ADDRESS when set, otherwise broadcastHostFor(the station's address).
    QString destinationHost() const { return m_destination; }
    // The address this station writes into its packets.
    QString stationAddress() const;

    // Plays another station on the same machine: the address written into
    // the packets and compared with the sender of a "2011"; and where the
    // logged-in operator is read (nobody by default: a station answers
    // probes only while someone is logged in).
    void setStationAddress(const QString& address);
    void setOperatorSource(std::function<QString()> source);

    // The catalogue the discovery asks for ("OSkfdata").
    void setCatalogue(const QString& catalogue) { m_catalogue = catalogue; }
    QString catalogue() const { return m_catalogue; }
    // The last catalogue a data server answered with.
    QString dataServerReply() const { return m_dataServerReply; }

    // Senders. False when the datagram could not go out (no destination
    // host, or the socket refused it); every caller may ignore that.
    // The duplicate-login probe; forgets the answers to earlier probes first,
    // so only answers to this one count.
    bool probeDuplicateLogin(const QString& operatorCode);   // "2011"
    // "2001": the board changed, others refresh (the previous argument stays).
    bool announceChange();
    bool announceCheckIn(const QString& room);       // "2002": a room being opened
    bool announceCheckout(const QString& room);      // "2003": a room being settled
    bool announceRoomLock(const QString& room);      // "2005": a room taken by a check-in
    bool askDataServer(const QString& catalogue);    // "2626" to the data server

    // The command code the data server is asked and answers with.
    static QString dataServerCommand();

    // The discovery: asks the data server for the catalogue, waits a second
    // while events go on, and when no answer in that wait names the catalogue
    // asks the operator whether to go on (another answer, forged or from
    // another hotel's server, does not hide the right one). The caller ends
    // the program on EndProgram.
    Discovery discover();

    // The last answer to a duplicate-login probe; "<code>||" when another
    // station has <code> logged in.
    const QString& duplicateLoginReply() const { return m_duplicateLoginReply; }

    // Rooms other stations announce they are opening or settling. Nothing on
    // the bus fills them; the board empties them and the check-in and
    // settlement windows compare against them.
    QString remoteOpeningRooms;
    QString remoteSettlingRoom;

    // The packet buffer the station sends from (it lasts for the run).
    const BusPacket& lastPacket() const { return m_packet; }

Q_SIGNALS:
    // After a received packet has been handled (whatever its command).
    void packetHandled(const QString& command, const QString& senderAddress, const QString& argument);

private:
    bool send(const QString& command, const QString* argument, quint16 port);
    void readPending();
    void handle(const BusPacket& packet);
    QString currentOperator() const;

    QUdpSocket m_listener;
    QUdpSocket m_sender;
    BusPacket m_packet;
    QString m_address;          // worked out at open, or the one a test set
    bool m_addressSet = false;  // set by setStationAddress
    QString m_destination;
    std::function<QString()> m_operatorSource;
    QString m_duplicateLoginReply;
    QString m_catalogue = QStringLiteral("OSkfdata");
    QString m_dataServerReply;
    bool m_catalogueAnswered = false;
    bool m_discovering = false;
};

} // namespace lume

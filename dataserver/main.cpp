// Minimal data server: answers every "2626" question on UDP port 6565 with a
// "2626" packet to the stations' port 6668 naming its catalogue.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTextStream>
#include <QUdpSocket>

#include "foundation/platform/netaddress.h"
#include "foundation/platform/lanbus.h"
#include "foundation/platform/buspacket.h"

using lume::LanBus;
using lume::BusPacket;

namespace {

// Where the answer goes: LUME_BUS_ADDRESS when set, otherwise the /24
// broadcast host of the asking station's address (its packet's own field,
// or the datagram's source when that field holds no address).
QHostAddress answerHost(const BusPacket& question, const QHostAddress& source)
{
    // Trimming makes a value of spaces count as unset. A configured text that is not an IP address
    // gives a null host, and main then skips the question; the asking station's address is not
    // tried instead.
    const QString configured = qEnvironmentVariable("LUME_BUS_ADDRESS").trimmed();
    if (!configured.isEmpty()) return QHostAddress(configured);
    QString host = LanBus::broadcastHostFor(question.senderAddress());
    if (QHostAddress(host).isNull()) {
        bool ok = false;
        // ok turns false for a source with no IPv4 form; the null host returned then tells main to
        // send nothing.
        const quint32 v4 = source.toIPv4Address(&ok);
        if (!ok) return {};
        host = LanBus::broadcastHostFor(QHostAddress(v4).toString());
    }
    return QHostAddress(host);
}

} // namespace

// Parses the options, binds the listener, then leaves the work to the event loop. The answering
// lambda holds references to locals of main, which is sound because it runs only inside
// app.exec(), while they still exist.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dataserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Answers the front desk's data-server discovery."));
    parser.addHelpOption();
    const QCommandLineOption catalogueOption({QStringLiteral("c"), QStringLiteral("catalogue")},
                                             QStringLiteral("The catalogue to name (default OSkfdata)."),
                                             QStringLiteral("name"), QStringLiteral("OSkfdata"));
    parser.addOption(catalogueOption);
    // For --help or an unknown option, process() ends the program itself, so the port is not
    // touched in those cases.
    parser.process(app);
    const QString catalogue = parser.value(catalogueOption);

    QTextStream out(stdout);
    QTextStream err(stderr);
    QUdpSocket listener;
    // The share and reuse flags let another socket on the same machine bind this port too, as far
    // as the platform allows it.
    if (!listener.bind(QHostAddress::AnyIPv4, LanBus::dataServerPort(),
                       QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        err << "dataserver: cannot listen on port " << LanBus::dataServerPort() << ": "
            << listener.errorString() << Qt::endl;
        return 1;
    }
    // Read once at start and put into every answer, so a change of the machine's address shows
    // only after a restart.
    const QString ownAddress = lume::LocalIPAddress();
    QUdpSocket sender;
    // Every discovery question gets the catalogue as its answer.
    const auto answerQuestions = [&] {
        // One readyRead can stand for several datagrams, and Qt may not signal again while one is
        // left unread, so the queue is emptied on each call.
        while (listener.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = listener.receiveDatagram();
            const BusPacket question = BusPacket::fromDatagram(datagram.data());
            // The datagram is already taken off the queue here, so skipping it cannot stall the
            // loop. Answers carry this same command but go to the station port, not the one
            // listened on.
            if (question.command() != LanBus::dataServerCommand()) continue;
            const QHostAddress host = answerHost(question, datagram.senderAddress());
            if (host.isNull()) continue;
            BusPacket answer;
            answer.setSenderAddress(ownAddress);
            answer.setSecondAddress(lume::BroadcastAddress(ownAddress));
            answer.setCommand(LanBus::dataServerCommand());
            answer.setArgument(catalogue);
            sender.writeDatagram(answer.bytes(), host, LanBus::stationPort());
        }
    };
    QObject::connect(&listener, &QUdpSocket::readyRead, answerQuestions);
    out << "dataserver: listening on port " << LanBus::dataServerPort() << " for " << catalogue << Qt::endl;
    return app.exec();
}

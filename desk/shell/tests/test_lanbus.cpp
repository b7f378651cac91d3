// The LAN bus on the loopback broadcast address: packet bytes as another
// program sees them, the duplicate-login probe, and the data-server discovery
// against the real dataserver program.
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QUdpSocket>

#include <memory>

#include "foundation/platform/netaddress.h"
#include "foundation/db/routines.h"
#include "foundation/platform/lanbus.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testmain.h"

using lume::LanBus;
using lume::test::FakeMessages;

Q_DECLARE_METATYPE(LanBus::Discovery)

namespace {

// Stations played in this process write documentation addresses into their
// packets; nothing is ever sent to them.
QString station(int n) { return QStringLiteral("203.0.113.%1").arg(n); }

// The process id keeps operator codes and catalogues of test programs running at the same time
// apart; process 4711 probes with "P4711", say.
QString tag() { return QString::number(QCoreApplication::applicationPid()); }

// GBK takes one byte for an ASCII character and two for a Chinese one, so "贵宾楼101" becomes 3 × 2 +
// 3 = 9 bytes. Lengths in the packet count these bytes, not characters.
QByteArray gbkBytes(const QString& text)
{
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

// The variable has to be set before the program starts. Unset, it gives a null address here, and
// the comparison in destinationFromEnvironmentOrStation loses its meaning.
QHostAddress busAddress() { return QHostAddress(qEnvironmentVariable("LUME_BUS_ADDRESS")); }

// A packet as another program builds it, byte by byte.
QByteArray rawPacket(const QString& sender, const QString& command, const QByteArray& argument)
{
    // Starts from 220 zero bytes, so the fields that are not put below stay empty with length 0.
    QByteArray p(220, '\0');
    auto put = [&p](int offset, const QByteArray& bytes) {
        // A field is a length byte followed by its text: "2011" at offset 67 stores 4 there and
        // the digits at 68 to 71. The replace swaps equal lengths, so the packet keeps its 220
        // bytes as long as the text fits behind its offset.
        p[offset] = char(bytes.size());
        p.replace(offset + 1, bytes.size(), bytes);
    };
    put(4, sender.toLatin1());
    put(67, command.toLatin1());
    put(72, argument);
    return p;
}

// The length byte goes through quint8 because a plain char may be signed and would turn lengths
// above 127 negative. mid() stops at the end of the data when a datagram is shorter than its
// length byte claims.
QByteArray fieldBytes(const QByteArray& d, int offset) { return d.mid(offset + 1, quint8(d.at(offset))); }

// Every datagram on a port, as a plain socket receives it.
class RawListener {
public:
    explicit RawListener(quint16 port)
    {
        // Both flags let this socket share the port with the LanBus objects of the same process;
        // with an exclusive bind the second one to open would fail.
        bound = socket.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        // One readyRead can stand for several datagrams, so the handler reads until none is
        // pending. It runs only while events are processed, which is why the tests wait with qWait
        // or QTRY macros before they look at the received list.
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) received << socket.receiveDatagram().data();
        });
    }
    // Datagrams whose sender and command fields (and argument, when given)
    // are the given ones.
    QList<QByteArray> from(const QString& sender, const QString& command, const QString& argument = QString()) const
    {
        QList<QByteArray> hits;
        for (const QByteArray& d : received)
            if (d.size() >= 72 && fieldBytes(d, 4) == sender.toLatin1() && fieldBytes(d, 67) == command.toLatin1()
                && (argument.isNull() || fieldBytes(d, 72) == argument.toLatin1()))
                hits << d;
        return hits;
    }
    QByteArray waitFor(const QString& sender, const QString& command, int timeoutMs = 3000)
    {
        // qWait processes events, which lets the handler above fill the list between two looks. A
        // datagram that has already arrived is found at once, without waiting.
        QDeadlineTimer deadline(timeoutMs);
        while (from(sender, command).isEmpty() && !deadline.hasExpired()) QTest::qWait(10);
        const QList<QByteArray> hits = from(sender, command);
        // Hits are in order of arrival, so this is the newest match. After a timeout the result is
        // an empty array, which callers have to tell apart from a packet.
        return hits.isEmpty() ? QByteArray() : hits.last();
    }

    QUdpSocket socket;
    bool bound = false;
    QList<QByteArray> received;
};

void sendRaw(const QByteArray& datagram)
{
    QUdpSocket s;
    // A failed QCOMPARE in a helper leaves only the helper. The test is marked as failed, but its
    // caller carries on.
    QCOMPARE(s.writeDatagram(datagram, busAddress(), LanBus::stationPort()), qint64(datagram.size()));
}

// Waits until `bus` has handled a packet from `sender` with `command`.
bool waitHandled(QSignalSpy& spy, const QString& sender, const QString& command, int timeoutMs = 3000)
{
    QDeadlineTimer deadline(timeoutMs);
    // The spy is searched before the first wait, so a packet handled before the call counts too.
    // Callers that need a fresh one clear the spy first.
    do {
        for (const QList<QVariant>& args : spy)
            if (args.at(0).toString() == command && args.at(1).toString() == sender) return true;
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    return false;
}

// Proves that `to` has handled every packet `from` sent so far: a "2001" from
// the same socket arrives after them.
bool handledAllFrom(LanBus& from, const QString& fromAddress, QSignalSpy& toHandled)
{
    // Without the clear, a "2001" recorded earlier would end the wait too soon. The spy has to
    // watch the receiving bus, and fromAddress has to be the station address set on the sending
    // one.
    toHandled.clear();
    return from.announceChange() && waitHandled(toHandled, fromAddress, "2001");
}

// Left unscoped so that the values convert to the int columns of the data table. Nothing falls
// into the default branch of perform() and sends no packet.
enum Action { Probe, Changed, Opening, Settling, Locking, Discover, Nothing };

void perform(LanBus& bus, int action, const QString& argument)
{
    switch (action) {
    case Probe: QVERIFY(bus.probeDuplicateLogin(argument)); break;
    case Changed: QVERIFY(bus.announceChange()); break;
    case Opening: QVERIFY(bus.announceCheckIn(argument)); break;
    case Settling: QVERIFY(bus.announceCheckout(argument)); break;
    case Locking: QVERIFY(bus.announceRoomLock(argument)); break;
    case Discover: QVERIFY(bus.askDataServer(argument)); break;
    default: break;
    }
}

void checkField(const QByteArray& d, int offset, int capacity, const QByteArray& text)
{
    // Length, text and the unused rest are checked one by one. For "12" in the 100-byte argument
    // field that means a length of 2, the two digits and 98 zero bytes, so remains of an earlier,
    // longer text are caught.
    QCOMPARE(int(quint8(d.at(offset))), int(text.size()));
    QCOMPARE(d.mid(offset + 1, text.size()), text);
    QCOMPARE(d.mid(offset + 1 + text.size(), capacity - text.size()), QByteArray(capacity - text.size(), '\0'));
}

QString dataServerProgram()
{
    // LUME_BIN_DIR names the folder of the built programs; without it, a bin folder next to the
    // test program's own folder is used.
    const QString dir = qEnvironmentVariable("LUME_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
    return dir + "/dataserver";
}

} // namespace

class TestLanBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void packetBytes_data();
    void packetBytes();
    void destinationHost_data();
    void destinationHost();
    void destinationFromEnvironmentOrStation();
    void probe_data();
    void probe();
    void probeFromOwnAddressIgnored_data();
    void probeFromOwnAddressIgnored();
    void refusalDoesNotOutliveTheOtherLogin_data();
    void refusalDoesNotOutliveTheOtherLogin();
    void receivedDatagrams_data();
    void receivedDatagrams();
    void discoveryWithoutDataServer_data();
    void discoveryWithoutDataServer();
    void discoveryWithDataServer_data();
    void discoveryWithDataServer();
    void discoveryRunsOneAtATime();

private:
    std::unique_ptr<FakeMessages> m_messages;
};

void TestLanBus::init()
{
    // Runs before each data row, so messages and queued answers of one row do not reach the next.
    m_messages = std::make_unique<FakeMessages>();
}

// Dropping the fake here means it is gone before init() builds another; assigning over it would
// leave both alive for a moment.
void TestLanBus::cleanup() { m_messages.reset(); }

void TestLanBus::packetBytes_data()
{
    QTest::addColumn<QString>("address");
    // The before action is sent first from the same bus, so a row can show what an earlier packet
    // leaves behind in the next one.
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("beforeArgument");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("argumentBytes");

    // 60 characters make 120 bytes in GBK, 20 more than the argument field holds.
    const QString long50 = QString(60, QChar(0x623F));   // 房 × 60
    QTest::newRow("2011 probe") << station(41) << int(Nothing) << "" << int(Probe) << "888" << "2011" << QByteArray("888");
    // announceChange() takes no argument, and the bytes of the packet before it stay in place:
    // after locking 8101, the "2001" packet still carries "8101".
    QTest::newRow("2001 repeats the previous argument") << station(42) << int(Locking) << "8101" << int(Changed) << "" << "2001" << QByteArray("8101");
    QTest::newRow("2001 as the first packet") << station(43) << int(Nothing) << "" << int(Changed) << "" << "2001" << QByteArray();
    QTest::newRow("2002 opening") << station(44) << int(Locking) << "ABCDEFGHIJKLMNOP" << int(Opening) << "8201" << "2002" << QByteArray("8201");
    // The earlier argument has 16 letters and the new one two, so 14 old bytes have to be zeroed;
    // checkField would find them behind the "12".
    QTest::newRow("2003 after a longer argument") << station(45) << int(Locking) << "ABCDEFGHIJKLMNOP" << int(Settling) << "12" << "2003" << QByteArray("12");
    QTest::newRow("2005 Chinese room") << station(46) << int(Nothing) << "" << int(Locking) << QString::fromUtf8("贵宾楼101") << "2005" << gbkBytes(QString::fromUtf8("贵宾楼101"));
    QTest::newRow("2005 cut to 100 bytes") << station(47) << int(Nothing) << "" << int(Locking) << long50 << "2005" << gbkBytes(long50).left(100);
    // The leading "A" shifts the text by one byte. The first 100 bytes are then the "A", 49 whole
    // characters and the first half of the 50th, so the cut goes by bytes and does not respect
    // characters.
    QTest::newRow("cut inside a double-byte character") << station(48) << int(Nothing) << "" << int(Locking) << ("A" + long50) << "2005" << gbkBytes("A" + long50).left(100);
    QTest::newRow("2626 discovery") << station(49) << int(Nothing) << "" << int(Discover) << "OSkfdata" << "2626" << QByteArray("OSkfdata");
}

void TestLanBus::packetBytes()
{
    QFETCH(QString, address);
    QFETCH(int, before);
    QFETCH(QString, beforeArgument);
    QFETCH(int, action);
    QFETCH(QString, argument);
    QFETCH(QString, command);
    QFETCH(QByteArray, argumentBytes);

    // Discovery packets go to the data server's port, the others to the station port. The listener
    // has to be bound before the bus sends, since UDP keeps nothing for a late socket.
    RawListener raw(command == "2626" ? LanBus::dataServerPort() : LanBus::stationPort());
    QVERIFY(raw.bound);
    LanBus bus;
    bus.setStationAddress(address);
    QVERIFY(bus.open());
    perform(bus, before, beforeArgument);
    perform(bus, action, argument);

    const QByteArray d = raw.waitFor(address, command);
    QVERIFY2(!d.isEmpty(), "no packet arrived");
    QCOMPARE(d.size(), 220);
    // The fields follow each other without gaps, each one length byte plus its capacity: 4 + 21 =
    // 25, then 46, 67, 72, 173 and 204. The 16 bytes from there to 220 stay zero, as do the first
    // four.
    QCOMPARE(d.left(4), QByteArray(4, '\0'));
    checkField(d, 4, 20, address.toLatin1());
    checkField(d, 25, 20, "203.0.0.255");
    checkField(d, 46, 20, QByteArray());
    checkField(d, 67, 4, command.toLatin1());
    checkField(d, 72, 100, argumentBytes);
    checkField(d, 173, 30, QByteArray());
    QCOMPARE(d.mid(204), QByteArray(16, '\0'));
}

void TestLanBus::destinationHost_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::newRow("class A address") << "10.1.2.3" << "10.1.2.255";
    // The last part is replaced by 255 whatever the real mask is; a text that is not a dotted
    // address gives an empty host.
    QTest::newRow("wide mask still /24") << "172.16.5.4" << "172.16.5.255";
    QTest::newRow("three-digit parts") << "192.168.100.250" << "192.168.100.255";
    QTest::newRow("no address") << "" << "";
    QTest::newRow("not dotted") << "localhost" << "";
}

void TestLanBus::destinationHost()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QCOMPARE(LanBus::broadcastHostFor(address), host);
}

void TestLanBus::destinationFromEnvironmentOrStation()
{
    LanBus onLoopback;
    QVERIFY(onLoopback.open());
    QCOMPARE(onLoopback.destinationHost(), qEnvironmentVariable("LUME_BUS_ADDRESS"));
    // No station address was set on this bus, so it has to work out the machine's own.
    QCOMPARE(onLoopback.stationAddress(), lume::LocalIPAddress());

    // Without the variable the station's own /24 broadcast host is used; this
    // bus only opens, it sends nothing.
    const QByteArray saved = qgetenv("LUME_BUS_ADDRESS");
    qunsetenv("LUME_BUS_ADDRESS");
    LanBus lan;
    lan.setStationAddress("10.20.30.40");
    lan.open();
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the later tests without the variable. It also shows that the host was settled by the end of
    // open() and is not looked up again afterwards.
    qputenv("LUME_BUS_ADDRESS", saved);
    QCOMPARE(lan.destinationHost(), QString("10.20.30.255"));
}

void TestLanBus::probe_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("otherOperator");
    QTest::addColumn<bool>("answered");
    // The other station answers only when its operator equals the probed code; the remaining rows
    // have a different operator there, or an empty one.
    QTest::newRow("888 logged in at the other station") << "888" << "888" << true;
    QTest::newRow("another operator there") << ("P" + tag()) << ("Q" + tag()) << false;
    QTest::newRow("nobody logged in there") << ("P" + tag()) << "" << false;
}

void TestLanBus::probe()
{
    QFETCH(QString, code);
    QFETCH(QString, otherOperator);
    QFETCH(bool, answered);

    RawListener raw(LanBus::stationPort());
    LanBus other, prober;
    other.setStationAddress(station(10));
    other.setOperatorSource([otherOperator] { return otherOperator; });
    prober.setStationAddress(station(20));
    // The prober has the same operator as the code it probes, and its broadcast can come back to
    // itself. It must not take that for a second login.
    prober.setOperatorSource([code] { return code; });   // the login sets it before probing
    QVERIFY(other.open());
    QVERIFY(prober.open());
    QSignalSpy otherHandled(&other, &LanBus::packetHandled);

    QVERIFY(prober.probeDuplicateLogin(code));
    QVERIFY(waitHandled(otherHandled, station(20), "2011"));
    // A received "2011" is stored with a bar added, whether or not it is answered. The probe "888"
    // becomes "888|" at the other station, which sends that back as its answer, and the prober
    // stores "888||". Two bars therefore mean that someone answered.
    QCOMPARE(other.duplicateLoginReply(), code + "|");
    if (answered) {
        QTRY_COMPARE(prober.duplicateLoginReply(), code + "||");
        const QByteArray answer = raw.waitFor(station(10), "2011");
        QCOMPARE(fieldBytes(answer, 72), (code + "|").toLatin1());
    } else {
        // Silence cannot be waited for, so it is proved by order: the other station has handled
        // the probe by now, and its "2001" follows any answer it sent. Once that has arrived, a
        // missing answer was not sent.
        QSignalSpy proberHandled(&prober, &LanBus::packetHandled);
        QVERIFY(handledAllFrom(other, station(10), proberHandled));
        // The plain socket has its own queue, so the same proof is needed for it before its list
        // is searched.
        QVERIFY(!raw.waitFor(station(10), "2001").isEmpty());
        QCOMPARE(prober.duplicateLoginReply(), QString());
        QVERIFY(raw.from(station(10), "2011").isEmpty());
    }
}

void TestLanBus::probeFromOwnAddressIgnored_data()
{
    QTest::addColumn<bool>("setAddress");
    QTest::addColumn<bool>("fromOwnAddress");
    QTest::newRow("own address set for the station") << true << true;
    QTest::newRow("own address worked out by the station") << false << true;
    QTest::newRow("another station's address") << true << false;
}

void TestLanBus::probeFromOwnAddressIgnored()
{
    QFETCH(bool, setAddress);
    QFETCH(bool, fromOwnAddress);

    const QString code = "O" + tag();
    RawListener raw(LanBus::stationPort());
    LanBus bus;
    if (setAddress) bus.setStationAddress(station(30));
    bus.setOperatorSource([code] { return code; });
    QVERIFY(bus.open());
    const QString own = setAddress ? station(30) : lume::LocalIPAddress();
    // The bus goes by the sender text inside the packet. That lets sendRaw play both the station
    // itself and a stranger from one ordinary socket.
    const QString sender = fromOwnAddress ? own : station(31);
    QSignalSpy handled(&bus, &LanBus::packetHandled);

    sendRaw(rawPacket(sender, "2011", code.toLatin1()));
    QVERIFY(waitHandled(handled, sender, "2011"));
    if (fromOwnAddress) {
        // Here the bus is both sender and receiver: its own "2001" comes back over the broadcast
        // address and marks the point by which an answer would have been seen.
        QVERIFY(handledAllFrom(bus, own, handled));
        QVERIFY(!raw.waitFor(own, "2001").isEmpty());
        QCOMPARE(bus.duplicateLoginReply(), QString());
        // The argument has to be part of the search, because the probe sent above also bears the
        // bus's own address and "2011". Only the added bar tells an answer from it.
        QVERIFY(raw.from(own, "2011", code + "|").isEmpty());
    } else {
        QCOMPARE(bus.duplicateLoginReply(), code + "|");
        QCOMPARE(fieldBytes(raw.waitFor(own, "2011"), 72), (code + "|").toLatin1());
    }
}

void TestLanBus::refusalDoesNotOutliveTheOtherLogin_data()
{
    QTest::addColumn<bool>("stillLoggedIn");
    QTest::newRow("the other station logged out") << false;
    QTest::newRow("the other station still logged in") << true;
}

void TestLanBus::refusalDoesNotOutliveTheOtherLogin()
{
    QFETCH(bool, stillLoggedIn);
    const QString code = "R" + tag();
    QString otherOperator = code;
    LanBus other, prober;
    other.setStationAddress(station(50));
    // Captured by reference, so clearing the string later logs the operator out without telling
    // the bus. The string is declared ahead of the buses and outlives them.
    other.setOperatorSource([&otherOperator] { return otherOperator; });
    prober.setStationAddress(station(60));
    prober.setOperatorSource([code] { return code; });
    QVERIFY(other.open());
    QVERIFY(prober.open());
    QSignalSpy otherHandled(&other, &LanBus::packetHandled);

    QVERIFY(prober.probeDuplicateLogin(code));
    QTRY_COMPARE(prober.duplicateLoginReply(), code + "||");   // refused

    if (!stillLoggedIn) otherOperator.clear();
    // The first probe left a matching entry in the spy; without the clear, the wait below would
    // return before the second probe was handled.
    otherHandled.clear();
    QVERIFY(prober.probeDuplicateLogin(code));
    // Looked at straight after the call, before waiting for an answer, so it is
    // probeDuplicateLogin itself that has to drop the old refusal.
    QCOMPARE(prober.duplicateLoginReply(), QString());   // only answers to this probe count
    QVERIFY(waitHandled(otherHandled, station(60), "2011"));
    if (stillLoggedIn) {
        QTRY_COMPARE(prober.duplicateLoginReply(), code + "||");
    } else {
        QSignalSpy proberHandled(&prober, &LanBus::packetHandled);
        QVERIFY(handledAllFrom(other, station(50), proberHandled));
        QCOMPARE(prober.duplicateLoginReply(), QString());
    }
}

void TestLanBus::receivedDatagrams_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("dataServerReply");

    const QString sender = station(70);
    const QByteArray catalogue = ("Cat" + tag()).toLatin1();
    const QByteArray answer = rawPacket(sender, "2626", catalogue);
    QTest::newRow("2626 answer") << answer << QString(catalogue);
    QTest::newRow("longer datagram: first 220 bytes") << (answer + QByteArray(80, 'x')) << QString(catalogue);
    // 73 bytes reach up to and including the argument's length byte at 72; adding the text gives
    // the shortest datagram with a complete argument.
    QTest::newRow("short datagram ending after the argument") << answer.left(73 + catalogue.size()) << QString(catalogue);
    // 72 bytes end with the command at 68 to 71, so there is no length byte to read. The packet
    // still counts as handled, with an empty argument.
    QTest::newRow("short datagram before the argument") << answer.left(72) << QString();
    QTest::newRow("Chinese catalogue") << rawPacket(sender, "2626", gbkBytes(QString::fromUtf8("总店数据"))) << QString::fromUtf8("总店数据");
    QTest::newRow("2001 changes nothing") << rawPacket(sender, "2001", "8101") << "";
    QTest::newRow("2002 changes nothing") << rawPacket(sender, "2002", "8101") << "";
    QTest::newRow("2003 changes nothing") << rawPacket(sender, "2003", "8101") << "";
    QTest::newRow("2005 changes nothing") << rawPacket(sender, "2005", "8101") << "";
    // Even an unknown command has to raise packetHandled, since the test waits for that signal in
    // every row.
    QTest::newRow("unknown command ignored") << rawPacket(sender, "9999", catalogue) << "";
}

void TestLanBus::receivedDatagrams()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, dataServerReply);

    LanBus bus;
    bus.setStationAddress(station(71));
    bus.setOperatorSource([] { return QStringLiteral("8101"); });
    QVERIFY(bus.open());
    // What the packet left behind at the moment it was handled (later
    // packets of other programs may change it again).
    QString replyAfter;
    bool handled = false;
    connect(&bus, &LanBus::packetHandled, this, [&](const QString&, const QString& sender, const QString&) {
        // Only the first packet from the sender of the data rows is taken. Packets of other
        // stations on the bus are skipped, and the reply is read inside the signal before anything
        // else can change it.
        if (sender == station(70) && !handled) {
            replyAfter = bus.dataServerReply();
            handled = true;
        }
    });

    sendRaw(datagram);
    QTRY_VERIFY(handled);
    QCOMPARE(replyAfter, dataServerReply);
    QCOMPARE(bus.duplicateLoginReply(), QString());
    QCOMPARE(bus.remoteOpeningRooms, QString());
    QCOMPARE(bus.remoteSettlingRoom, QString());
}

void TestLanBus::discoveryWithoutDataServer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<LanBus::Discovery>("result");
    QTest::newRow("yes: go on working") << int(lume::MsgYes) << LanBus::Discovery::GoOn;
    QTest::newRow("no: end the program") << int(lume::MsgNo) << LanBus::Discovery::EndProgram;
}

void TestLanBus::discoveryWithoutDataServer()
{
    QFETCH(int, answer);
    QFETCH(LanBus::Discovery, result);

    LanBus bus;
    bus.setCatalogue("NoServer" + tag());
    bus.setStationAddress(station(80));
    QVERIFY(bus.open());
    // Queued ahead of the call, because discover() asks its question before it returns and the
    // test has no chance to answer in between.
    m_messages->queueAnswers({answer});
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(bus.discover(), result);
    // The question may come only after the full wait. The 50 ms allow for a timer that fires
    // slightly early.
    QVERIFY(clock.elapsed() >= LanBus::DiscoveryWaitMs - 50);

    QCOMPARE(m_messages->shown().size(), 1);
    const lume::MessageRequest& q = m_messages->shown().first();
    QCOMPARE(q.text, QString::fromUtf8("运行此系统前请确认先运行【数据服务器程序】！"));
    QCOMPARE(q.caption, QString::fromUtf8("提示"));
    QCOMPARE(q.buttons, int(lume::MsgYes | lume::MsgNo));
}

void TestLanBus::discoveryWithDataServer_data()
{
    QTest::addColumn<QString>("serverCatalogue");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<LanBus::Discovery>("result");
    QTest::newRow("same catalogue: no question") << ("Kf" + tag()) << false << LanBus::Discovery::Found;
    // A server with another catalogue does answer, and its reply is kept, but it does not count as
    // found. No answer is queued, so the result rests on what FakeMessages returns by default.
    QTest::newRow("another catalogue: asked") << ("Other" + tag()) << true << LanBus::Discovery::GoOn;
}

void TestLanBus::discoveryWithDataServer()
{
    QFETCH(QString, serverCatalogue);
    QFETCH(bool, asked);
    QFETCH(LanBus::Discovery, result);

    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(dataServerProgram(), {"--catalogue", serverCatalogue});
    QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
    QByteArray out;
    // Output can arrive in pieces, so it is collected until the word is complete. Discovery must
    // not start earlier, as a packet sent before the server listens is lost.
    QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput()).contains("listening"), 5000);
    // Declared after the process, so it runs first on every later way out, including a failed
    // check, and the server has ended before its QProcess is destroyed.
    const auto stop = qScopeGuard([&server] {
        server.kill();
        server.waitForFinished();
    });

    LanBus bus;
    bus.setCatalogue("Kf" + tag());
    bus.setStationAddress(station(81));
    QVERIFY(bus.open());
    QCOMPARE(bus.discover(), result);
    QCOMPARE(bus.dataServerReply(), serverCatalogue);
    QCOMPARE(m_messages->saw(QString::fromUtf8("运行此系统前请确认先运行【数据服务器程序】！")), asked);
}

void TestLanBus::discoveryRunsOneAtATime()
{
    LanBus bus;
    bus.setCatalogue("NoServer" + tag());
    bus.setStationAddress(station(82));
    QVERIFY(bus.open());
    // Starts with a value the test does not expect, so a nested call that did not run would fail
    // the comparison.
    LanBus::Discovery inner = LanBus::Discovery::Found;
    // Fires while the outer discover() is waiting and processing events, which needs a wait longer
    // than 200 ms. The inner call has to return Busy without a question of its own, hence the
    // single message at the end.
    QTimer::singleShot(200, &bus, [&] { inner = bus.discover(); });
    QCOMPARE(bus.discover(), LanBus::Discovery::GoOn);
    QCOMPARE(inner, LanBus::Discovery::Busy);
    QCOMPARE(m_messages->shown().size(), 1);
}

LUME_TEST_MAIN(TestLanBus)
#include "test_lanbus.moc"

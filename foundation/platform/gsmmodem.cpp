// The GSM modem's AT dialogue, message parts, retries and line parser, and
// the PDUs of 3GPP TS 23.040 that carry the texts.
#include "foundation/platform/gsmmodem.h"

#include <stdexcept>

namespace lume {

namespace {

QString hexOctet(int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

// How many UTF-16 units of `text` the next part takes: at most 70, and never
// half of a surrogate pair.
qsizetype partLength(const QString& text)
{
    if (text.size() <= TextPartLength) return text.size();
    return text.at(TextPartLength - 1).isHighSurrogate() ? TextPartLength - 1 : TextPartLength;
}

QString quoted(const QByteArray& response)
{
    const qsizetype open = response.indexOf('"');
    const qsizetype close = open < 0 ? -1 : response.indexOf('"', open + 1);
    return close < 0 ? QString() : QString::fromLatin1(response.mid(open + 1, close - open - 1));
}

bool isFinalError(const QByteArray& response)
{
    // A modem refuses a message with "+CMS ERROR: n" (or "+CME ERROR: n")
    // as often as with a bare "ERROR"; either ends the command.
    return response == "ERROR" || response.startsWith("+CMS ERROR") || response.startsWith("+CME ERROR");
}

// Which of the echoed commands a final result answers: the oldest, except
// that a message arriving during a send is acknowledged ("AT+CNMA") while the
// send still waits on the network, and the send's own "OK" comes only after
// its "+CMGS:" reference.
qsizetype answeredCommand(const QStringList& pending, const QByteArray& response)
{
    const QString& oldest = pending.first();
    if (response != "OK" || !oldest.contains(QStringLiteral("AT+CMGS=")) || oldest.contains(QStringLiteral("CMGS:")))
        return 0;
    for (qsizetype i = 1; i < pending.size(); ++i)
        if (pending.at(i).endsWith(QStringLiteral("AT+CNMA"))) return i;
    return 0;
}

struct BadPdu : std::runtime_error {
    BadPdu() : std::runtime_error("pdu") {}
};

} // namespace

QString swappedDigits(const QString& digits)
{
    QString d = digits;
    if (d.size() % 2) d += QLatin1Char('F');
    QString out;
    out.reserve(d.size());
    for (qsizetype i = 0; i + 1 < d.size(); i += 2) out += QString(d.at(i + 1)) + d.at(i);
    return out;
}

SubmitPdu buildSubmitPdu(const QString& centre, const QString& number, const QString& text)
{
    const QString sca = swappedDigits(centre);
    const QString destination = QStringLiteral("86") + number;
    QString userData;
    for (const QChar c : text) userData += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    const int userOctets = int(text.size()) * 2;
    SubmitPdu out;
    out.pdu = hexOctet(int(sca.size() / 2) + 1) + QStringLiteral("91") + sca + QStringLiteral("3100")
              + hexOctet(int(destination.size())) + QStringLiteral("91") + swappedDigits(destination)
              + QStringLiteral("00") + QStringLiteral("08") + QStringLiteral("A7") + hexOctet(userOctets) + userData;
    out.length = 8 + int(destination.size() + 1) / 2 + userOctets;
    return out;
}

IncomingText decodeDeliverPdu(const QString& pdu)
{
    auto take = [&](qsizetype pos, qsizetype n) {
        if (pos < 0 || pos + n > pdu.size()) throw BadPdu();
        return pdu.mid(pos, n);
    };
    auto octet = [&](qsizetype pos) {
        bool ok = false;
        const int v = take(pos, 2).toInt(&ok, 16);
        if (!ok) throw BadPdu();
        return v;
    };
    IncomingText r;
    try {
        qsizetype pos = 20;   // a service-centre field of 9 octets and the first octet
        const int digits = octet(pos);
        pos += 4;
        const QString swapped = take(pos, digits + digits % 2);
        pos += swapped.size();
        QString sender;
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2) sender += QString(swapped.at(i + 1)) + swapped.at(i);
        const qsizetype fill = sender.indexOf(QLatin1Char('F'));
        if (fill >= 0) sender.remove(fill, 1);
        pos += 2;   // protocol identifier
        bool ok = false;
        const int scheme = take(pos, 2).toInt(&ok, 10);
        pos += 2;
        const QString stamp = take(pos, 14);
        pos += 14;
        auto pair = [&](int i) { return QString(stamp.at(i + 1)) + stamp.at(i); };
        const QString time = pair(0) + u'-' + pair(2) + u'-' + pair(4) + u' ' + pair(6) + u':' + pair(8) + u':' + pair(10);
        const int length = octet(pos);
        pos += 2;
        QString text;
        if (ok && scheme == 0) {
            const QByteArray bytes = QByteArray::fromHex(pdu.mid(pos).toLatin1());
            for (int i = 0; i < length; ++i) {
                const int bit = i * 7;
                const qsizetype at = bit / 8;
                const int shift = bit % 8;
                if (at >= bytes.size()) break;
                int v = quint8(bytes.at(at)) >> shift;
                if (shift > 1 && at + 1 < bytes.size()) v |= quint8(bytes.at(at + 1)) << (8 - shift);
                text += QChar(v & 0x7f);
            }
        } else if (ok && scheme == 4) {
            text = pdu.mid(pos);
        } else if (ok && scheme == 8) {
            for (int i = 0; i < length / 2; ++i) {
                bool unitOk = false;
                const ushort unit = take(pos + i * 4, 4).toUShort(&unitOk, 16);
                if (!unitOk) throw BadPdu();
                text += QChar(unit);
            }
        }
        const qsizetype zero = text.indexOf(QChar(0));
        if (zero >= 0) text.truncate(zero);
        r.sender = sender;
        r.time = time;
        r.text = text.left(261);
    } catch (const BadPdu&) {
        r = IncomingText();
    }
    return r;
}

GsmModem::GsmModem(QObject* parent) : QObject(parent), m_commandTimer(new QTimer(this))
{
    m_commandTimer->setSingleShot(true);
    m_commandTimer->setInterval(DefaultCommandTimeout);
    connect(m_commandTimer, &QTimer::timeout, this, &GsmModem::commandTimedOut);
    connect(&m_port, &SerialReader::received, this, &GsmModem::receive);
    connect(&m_port, &SerialReader::timedOut, this, [this](const QString& port) { emit timedOut(port); });
}

bool GsmModem::open(const QString& device)
{
    close();
    const bool ok = m_port.open(device);
    write("AT\r");
    return ok;
}

void GsmModem::setCommandTimeout(int ms) { m_commandTimer->setInterval(ms); }

void GsmModem::commandTimedOut()
{
    const QString port = m_port.portName();
    // Released first: the message in flight ends with the port, unsent
    // rather than failed, and nothing more is written.
    close();
    emit error(port, modemText::NoAnswer.arg(port));
}

void GsmModem::close()
{
    m_commandTimer->stop();
    m_unanswered = 0;
    m_port.close();
    m_buffer.clear();
    m_pending.clear();
    m_ready = m_dialogueOver = m_waiting = m_sending = false;
}

void GsmModem::write(const QByteArray& bytes)
{
    if (!m_port.write(bytes)) return;
    // A command (a PDU only completes its AT+CMGS): its final result is due.
    if (bytes.startsWith("AT")) ++m_unanswered;
    m_commandTimer->start();
}

void GsmModem::sendText(bool newMessage)
{
    if (newMessage) {
        m_retries = 0;
        m_remainder = m_text;
    }
    m_sending = true;
    if (!m_port.isOpen() || (m_dialogueOver && !m_ready)) {
        // Ends on the next turn of the event loop, so that an owner starting
        // the next message from sent() never recurses through a whole list.
        QMetaObject::invokeMethod(this, [this] { finishMessage(true); }, Qt::QueuedConnection);
        return;
    }
    if (!m_ready) {
        m_waiting = true;
        return;
    }
    sendPart();
}

void GsmModem::sendPart()
{
    const SubmitPdu part = buildSubmitPdu(m_centre, m_destination, m_remainder.left(partLength(m_remainder)));
    m_currentPdu = part.pdu.toLatin1();
    write("AT+CMGS=" + QByteArray::number(part.length) + '\r');
}

void GsmModem::finishMessage(bool failed)
{
    if (!m_sending) return;
    m_sending = m_waiting = false;
    m_retries = 0;
    emit status(m_port.portName(), failed ? modemText::Failed : modemText::Sent, m_destination);
    m_failed = failed;
    emit sent();
}

void GsmModem::receive(const QByteArray& chunk)
{
    m_buffer += chunk;
    while (m_buffer.contains('\r')) {
        qsizetype feeds = 0;
        while (feeds < m_buffer.size() && m_buffer.at(feeds) == '\n') ++feeds;
        m_buffer.remove(0, feeds);
        const qsizetype cr = m_buffer.indexOf('\r');
        if (cr < 0) break;
        const QByteArray line = m_buffer.left(cr);
        const qsizetype ctrlZ = line.indexOf('\x1a');
        if (ctrlZ >= 0) {
            // The modem's echo of a sent PDU.
            m_buffer.remove(0, ctrlZ + 1);
            continue;
        }
        const bool feedFollows = cr + 1 < m_buffer.size() && m_buffer.at(cr + 1) == '\n';
        if (!line.isEmpty()) {
            if (!feedFollows) {
                // A command's echo.
                m_buffer.remove(0, cr + 1);
                m_pending << QString::fromLatin1(line.trimmed());
                continue;
            }
            // A response without its leading line break.
            if (!handleResponse(line, cr + 2)) break;
            continue;
        }
        if (cr + 1 >= m_buffer.size()) break;   // a lone CR: wait for what follows
        if (!feedFollows) {
            m_buffer.remove(0, 1);   // a CR followed by neither LF nor text: noise
            continue;
        }
        if (m_buffer.size() > 2 && m_buffer.at(2) == '>') {
            write(m_currentPdu + '\x1a');
            m_buffer.remove(0, qMin<qsizetype>(4, m_buffer.size()));
            continue;
        }
        const qsizetype end = m_buffer.indexOf("\r\n", 2);
        if (end < 0) break;
        if (!handleResponse(m_buffer.mid(2, end - 2), end + 2)) break;
    }
}

// One response whose text ends at `consumed` (its closing line break
// included); false when it needs more text.
bool GsmModem::handleResponse(const QByteArray& response, qsizetype consumed)
{
    if (response.startsWith("+CMT") || response.startsWith("+CDS")) {
        const qsizetype end = m_buffer.indexOf("\r\n", consumed);
        if (end < 0) return false;
        const QByteArray pdu = m_buffer.mid(consumed, end - consumed);
        m_buffer.remove(0, end + 2);
        if (response.startsWith("+CMT")) {
            write("AT+CNMA\r");
            const IncomingText in = decodeDeliverPdu(QString::fromLatin1(pdu.trimmed()));
            emit messageReceived(in.sender, in.time, in.text);
        }
        return true;
    }
    m_buffer.remove(0, consumed);
    if (response == "RING") return true;
    if (response.startsWith("+CLIP")) {
        emit status(m_port.portName(), modemText::Caller, quoted(response));
        return true;
    }
    if (response.startsWith("+CSCA")) {
        QString centre = quoted(response);
        if (centre.startsWith(u'+')) centre.remove(0, 1);
        m_centre = centre;
        return true;
    }
    if (response == "OK" || isFinalError(response)) {
        // A final result answers an echoed command (answeredCommand); one
        // that no echo announced (a modem set not to echo) answers nothing,
        // and the time limit runs on. The limit runs on as well while any
        // command written still waits for its result.
        if (!m_pending.isEmpty()) {
            if (m_unanswered > 0) --m_unanswered;
            if (m_unanswered > 0)
                m_commandTimer->start();
            else
                m_commandTimer->stop();
            const QString command = m_pending.takeAt(answeredCommand(m_pending, response));
            handleResult(command, response == "OK" ? QStringLiteral("OK") : QStringLiteral("ERROR"));
            emit commandDone(command);
        }
        return true;
    }
    if (!m_pending.isEmpty()) m_pending.first() += QString::fromLatin1(response.startsWith('+') ? response.mid(1) : response);
    return true;
}

void GsmModem::handleResult(const QString& command, const QString& result)
{
    QString text = command;
    const qsizetype at = text.indexOf(QStringLiteral("AT"));
    if (at > 0) text = text.mid(at);
    const bool ok = result == QStringLiteral("OK");
    auto step = [&](const QByteArray& next, const QString& failure) {
        if (ok) {
            write(next);
            return;
        }
        m_dialogueOver = true;
        emit error(m_port.portName(), failure);
        if (m_waiting) finishMessage(true);
    };
    if (text == QStringLiteral("AT")) {
        step("AT+CSMS=1\r", modemText::NoSimCard);
        return;
    }
    QString key = text;
    if (key.startsWith(QStringLiteral("AT"))) key.remove(0, 2);
    if (key.startsWith(u'+')) key.remove(0, 1);
    key = key.left(4);
    if (key == QStringLiteral("CSMS")) {
        step("AT+CMGF=0\r", modemText::NoTextService);
    } else if (key == QStringLiteral("CMGF")) {
        step("AT+CNMI=2,2,0,1,1\r", modemText::NoTextService);
    } else if (key == QStringLiteral("CNMI")) {
        step("AT+CLIP=1\r", modemText::NoIncoming);
    } else if (key == QStringLiteral("CLIP")) {
        // Caller numbers are not needed for sending: a refusal here still
        // lets the waiting message go, without the notice.
        m_dialogueOver = m_ready = true;
        if (ok) emit status(m_port.portName(), modemText::Ready, QString());
        if (m_waiting) {
            m_waiting = false;
            sendPart();
        }
    } else if (key == QStringLiteral("CMGS")) {
        if (!m_sending) return;
        if (ok) {
            m_retries = 0;
            if (m_remainder.size() > TextPartLength) {
                m_remainder.remove(0, partLength(m_remainder));
                sendPart();
            } else {
                finishMessage(false);
            }
        } else if (m_retries < m_retryLimit) {
            ++m_retries;
            emit status(m_port.portName(), modemText::Retry, m_destination);
            sendPart();
        } else {
            finishMessage(true);
        }
    }
}

} // namespace lume

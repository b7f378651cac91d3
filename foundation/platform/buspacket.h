// The LAN bus packet: 220 bytes of length-prefixed GBK short strings behind a
// little-endian header, the byte layout every station and the data server share.
#pragma once

#include <QByteArray>
#include <QString>

namespace lume {

// LAN bus packet (Tstpacket).
class BusPacket {
public:
    static constexpr int Size = 220;

    // Where each field starts and how many text bytes it holds (after its length byte).
    struct Field {
        int offset;
        int capacity;
    };
    static constexpr int HeaderOffset = 0;
    static constexpr Field SenderAddress{4, 20};
    static constexpr Field SecondAddress{25, 20};
    static constexpr Field Reserved{46, 20};
    static constexpr Field Command{67, 4};
    static constexpr Field Argument{72, 100};
    static constexpr Field DateTime{173, 30};
    static constexpr int TailOffset = 204;   // 16 zero bytes to the end

    BusPacket();   // all zero

    // A received datagram: its first 220 bytes over a zero-filled packet.
    static BusPacket fromDatagram(const QByteArray& datagram);

    const QByteArray& bytes() const { return m_bytes; }

    qint32 header() const;
    void setHeader(qint32 value);

    QString senderAddress() const { return text(SenderAddress); }
    void setSenderAddress(const QString& v) { setText(SenderAddress, v); }
    QString secondAddress() const { return text(SecondAddress); }
    void setSecondAddress(const QString& v) { setText(SecondAddress, v); }
    QString reserved() const { return text(Reserved); }
    void setReserved(const QString& v) { setText(Reserved, v); }
    QString command() const { return text(Command); }
    void setCommand(const QString& v) { setText(Command, v); }
    QString argument() const { return text(Argument); }
    void setArgument(const QString& v) { setText(Argument, v); }
    QString dateTime() const { return text(DateTime); }
    void setDateTime(const QString& v) { setText(DateTime, v); }

    // A field's text: the length byte (never more than the field holds)
    // followed by that many GBK bytes.
    QString text(Field f) const;
    // Writes the text's GBK bytes cut to the field's capacity and zeroes the
    // rest of the field, so no earlier, longer text shows through.
    void setText(Field f, const QString& value);

private:
    QByteArray m_bytes;
};

} // namespace lume

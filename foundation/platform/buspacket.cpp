// The LAN bus packet's byte layout.
#include "foundation/platform/buspacket.h"

#include <QtEndian>

#include "foundation/base/gbk.h"

namespace lume {

// The buffer gets its full 220 bytes here and never changes size, so the fixed field offsets
// always fall inside it.
BusPacket::BusPacket() : m_bytes(Size, '\0') {}

BusPacket BusPacket::fromDatagram(const QByteArray& datagram)
{
    BusPacket p;
    const int n = int(qMin<qsizetype>(datagram.size(), Size));
    std::copy_n(datagram.constData(), n, p.m_bytes.data());
    return p;
}

qint32 BusPacket::header() const { return qFromLittleEndian<qint32>(m_bytes.constData() + HeaderOffset); }

void BusPacket::setHeader(qint32 value) { qToLittleEndian<qint32>(value, m_bytes.data() + HeaderOffset); }

QString BusPacket::text(Field f) const
{
    // Read as unsigned, since a plain char above 127 could turn negative; a length byte of 200 in
    // Command still yields 4 bytes.
    const int len = qMin(int(quint8(m_bytes.at(f.offset))), f.capacity);
    return gbk::decode(m_bytes.mid(f.offset + 1, len));
}

void BusPacket::setText(Field f, const QString& value)
{
    const QByteArray raw = gbk::encode(value).left(f.capacity);
    char* field = m_bytes.data() + f.offset;
    // The extra byte is the length byte: Command clears 67 to 71, stopping before Argument at 72.
    std::fill_n(field, f.capacity + 1, '\0');
    field[0] = char(quint8(raw.size()));
    std::copy_n(raw.constData(), raw.size(), field + 1);
}

} // namespace lume

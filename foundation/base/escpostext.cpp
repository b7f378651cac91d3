// ESC/POS byte stream building.
#include "foundation/base/escpostext.h"

#include "foundation/base/gbk.h"

namespace lume {

// Collects printer bytes in one buffer: text is converted to GBK on the way in, sequences are
// appended untouched. The appending calls return the object, so they chain, and their order is the
// order in the stream.
EscPosText& EscPosText::text(const QString& text)
{
    m_bytes += gbk::encode(text);
    return *this;
}

EscPosText& EscPosText::bytes(const QByteArray& bytes)
{
    m_bytes += bytes;
    return *this;
}

EscPosText& EscPosText::line(const QString& text)
{
    m_bytes += gbk::encode(text);
    m_bytes += '\n';
    return *this;
}

EscPosText& EscPosText::feed(int lines)
{
    if (lines > 0) m_bytes += QByteArray(lines, '\n');
    return *this;
}

EscPosText& EscPosText::repeat(char c, int count)
{
    // Zero or a negative count adds nothing.
    if (count > 0) m_bytes += QByteArray(count, c);
    return *this;
}

EscPosText& EscPosText::barcode(const QString& number)
{
    m_bytes += QByteArray("\x1d\x48\x02\x1d\x68\x32\x1d\x77\x02\x1d\x6b\x05", 12);
    m_bytes += number.toLatin1();
    // The NUL ends the number; without it the printer would take the bytes that follow as barcode
    // data.
    m_bytes += '\0';
    return *this;
}

EscPosText& EscPosText::cut()
{
    m_bytes += QByteArray("\x1d\x56\x31", 3);
    return *this;
}

} // namespace lume

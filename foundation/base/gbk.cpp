// GBK encoding through Qt's ICU-backed string converters.
#include "foundation/base/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lume::gbk {

// Converts between Qt strings and GBK bytes, and measures and cuts text by its byte count. Widths,
// cuts and padding go through encode(), so they agree with the bytes it delivers. Without a GBK
// converter in Qt, both directions fall back to the local 8-bit encoding.
QByteArray encode(const QString& text)
{
    QStringEncoder enc("GBK");
    if (!enc.isValid()) return text.toLocal8Bit();
    QByteArray out = enc.encode(text);
    return out;
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder dec("GBK");
    if (!dec.isValid()) return QString::fromLocal8Bit(bytes);
    return dec.decode(bytes);
}

// A round trip shows the loss: a character replaced by "?" comes back as "?" and differs from the
// original.
bool canEncode(const QString& text) { return decode(encode(text)) == text; }

int byteWidth(const QString& text) { return int(encode(text).size()); }

QString leftWithin(const QString& text, int width)
{
    if (byteWidth(text) <= width) return text;
    QString out;
    int used = 0;
    for (int i = 0; i < text.size();) {
        // a surrogate pair is one character
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        used += byteWidth(ch);
        // With width 3 and two double-byte characters, used goes to 2 and then 4, so only the
        // first is kept.
        if (used > width) break;
        out += ch;
        i += len;
    }
    return out;
}

} // namespace lume::gbk

namespace lume {

QByteArray PadRightTo(const QString& text, int width)
{
    if (width <= 0) return QByteArray();
    QByteArray bytes = gbk::encode(text).left(width);
    if (bytes.size() < width) bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

} // namespace lume

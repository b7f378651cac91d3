// GBK encoding through Qt's ICU-backed string converters.
#include "foundation/base/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lume::gbk {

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

bool canEncode(const QString& text) { return decode(encode(text)) == text; }

int byteWidth(const QString& text) { return int(encode(text).size()); }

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

// GBK bytes for the places where text leaves the program as bytes
// (printers, LAN packets, password digests) and their byte widths.
#pragma once

#include <QByteArray>
#include <QString>

namespace lume::gbk {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
// False when GBK has no bytes for some character of the text (the encoder
// would put "?" in its place).
bool canEncode(const QString& text);
// Width in bytes (single-byte columns) that the text takes in GBK.
int byteWidth(const QString& text);
// The longest start of the text that takes at most `width` GBK bytes, cut
// between whole characters (never half of a double-byte one).
QString leftWithin(const QString& text, int width);

} // namespace lume::gbk

namespace lume {

// Exactly `width` GBK bytes: the text's first bytes, blank-padded on the right.
// A double-byte character at the cut may be split. Empty for width <= 0.
QByteArray PadRightTo(const QString& text, int width);


} // namespace lume

// Receipt-printer codes and byte-width text fitting.
#include "foundation/base/printercodes.h"

#include "foundation/base/gbk.h"

namespace lume {

namespace {

QByteArray code(char a, char b, char c)
{
    // Sized up front because the third byte may be zero, as in the normal-size codes; built from a
    // plain C string, the sequence would end before it.
    QByteArray s(3, '\0');
    s[0] = a;
    s[1] = b;
    s[2] = c;
    return s;
}

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char FS = 0x1c;

// `both` is passed in rather than computed; in each call here it equals height | width, e.g. 0x10
// | 0x20 = 0x30.
void setSizes(ReceiptPrinterCodes& p, char lead, char height, char width, char both)
{
    p.DoubleHeightCode = code(lead, '!', height);
    p.DoubleWidthCode = code(lead, '!', width);
    p.DoubleSizeCode = code(lead, '!', both);
    p.NormalSizeCode = code(lead, '!', 0);
}

void setHanziSizes(ReceiptPrinterCodes& p, char height, char width, char both)
{
    p.HanziDoubleHeightCode = code(FS, '!', height);
    p.HanziDoubleWidthCode = code(FS, '!', width);
    p.HanziDoubleSizeCode = code(FS, '!', both);
    p.HanziNormalSizeCode = code(FS, '!', 0);
}

} // namespace

void PrinterSizeCodes(ReceiptPrinterCodes& p, const QString& model)
{
    if (model == u"通用打印机" || model == u"公达" || model == u"研科") {
        p.PrinterKind = 1;
        setSizes(p, ESC, 0x10, 0x20, 0x30);
    } else if (model == u"爱普生TM210\\220" || model == u"佳博GP-76XX") {
        p.PrinterKind = 2;
        setSizes(p, ESC, 0x10, 0x20, 0x30);
        setHanziSizes(p, 0x08, 0x04, 0x0c);
    } else if (model == u"北洋" || model == u"佳博GP-80XXX" || model == u"芯烨") {
        p.PrinterKind = 1;
        // After GS the height value sits in the low four bits and the width in the high four, so
        // the ESC values cannot be reused.
        setSizes(p, GS, 0x01, 0x10, 0x11);
    } else if (model == u"思普瑞特SP-POS76II") {
        p.PrinterKind = 2;
        setSizes(p, ESC, 0x10, 0x20, 0x30);
        setHanziSizes(p, 0x10, 0x20, 0x30);
    }
}

QByteArray FitTextLeft(const QString& text, int width)
{
    if (width <= 0) return QByteArray();
    const QByteArray bytes = gbk::encode(text);
    if (bytes.size() < width) return bytes + QByteArray(width - bytes.size(), ' ');
    // Walk whole characters: a GBK lead byte (0x81-0xFE) takes its trail byte
    // along, whatever the trail byte's value.
    int end = 0;
    // At least `width` bytes exist here, so at(end) stays in range.
    while (end < width) {
        const uchar c = uchar(bytes.at(end));
        const int len = (c >= 0x81 && c <= 0xfe && end + 1 < bytes.size()) ? 2 : 1;
        // Three double-byte characters at width 5: end goes 2, 4, then 4 + 2 > 5 stops, leaving 4
        // bytes and one blank.
        if (end + len > width) break;
        end += len;
    }
    return bytes.left(end) + QByteArray(width - end, ' ');
}

QByteArray FitTextRight(const QString& text, int width)
{
    if (width <= 0) return QByteArray();
    const QByteArray bytes = gbk::encode(text);
    // At width 8, "12.50" gets three blanks in front.
    if (bytes.size() < width) return QByteArray(width - bytes.size(), ' ') + bytes;
    return bytes.left(width);
}

} // namespace lume

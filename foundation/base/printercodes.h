// Receipt-printer size sequences by printer model, and fitting text to a
// column width in GBK bytes for the printer streams.
#pragma once

#include <QByteArray>
#include <QString>

namespace lume {

// The sequences the printing routines put around large lines; held by whoever
// prints and switched by PrinterSizeCodes. Each is three bytes.
struct ReceiptPrinterCodes {
    // 1: one set of size sequences for all text; 2: Chinese characters need
    // the Hanzi sequences as well.
    int PrinterKind = 1;
    QByteArray DoubleHeightCode = QByteArray("\x1b\x21\x10", 3);
    QByteArray DoubleWidthCode = QByteArray("\x1b\x21\x20", 3);
    QByteArray DoubleSizeCode = QByteArray("\x1b\x21\x30", 3);
    QByteArray NormalSizeCode = QByteArray("\x1b\x21\x00", 3);
    QByteArray HanziDoubleHeightCode = QByteArray("\x1c\x21\x08", 3);
    QByteArray HanziDoubleWidthCode = QByteArray("\x1c\x21\x04", 3);
    QByteArray HanziDoubleSizeCode = QByteArray("\x1c\x21\x0c", 3);
    QByteArray HanziNormalSizeCode = QByteArray("\x1c\x21\x00", 3);
    QByteArray RedInkCode = QByteArray("\x1b\x72\x01", 3);
    QByteArray BlackInkCode = QByteArray("\x1b\x72\x00", 3);
};

// Picks the printer kind and size sequences for the model text (DyjXh of the
// receipt settings), compared exactly. An unknown model changes nothing; a
// kind-1 model leaves the Hanzi sequences as they were.
void PrinterSizeCodes(ReceiptPrinterCodes& codes, const QString& model);

// Exactly `width` bytes, left-aligned and blank-padded, never ending in the
// first half of a double-byte character (such a cut gives a blank instead).
QByteArray FitTextLeft(const QString& text, int width);
// Right-aligned: blanks in front of a shorter text; a text at least `width`
// bytes long is cut to its first `width` bytes, double-byte characters or not.
QByteArray FitTextRight(const QString& text, int width);

} // namespace lume

// Builds the byte stream of a receipt or ticket: GBK text, line feeds and the
// ESC/POS sequences receipt printers take (sizes, colour, barcode, cut).
#pragma once

#include <QByteArray>
#include <QString>

namespace lume {

class EscPosText {
public:
    EscPosText& text(const QString& text);       // GBK bytes of the text
    EscPosText& bytes(const QByteArray& bytes);  // as they are (sequences, fitted columns)
    EscPosText& line(const QString& text = {});  // the text, then LF
    EscPosText& feed(int lines);                 // `lines` LF bytes (none when <= 0)
    EscPosText& repeat(char c, int count);       // a rule of `count` bytes `c`
    // CODE39 barcode: height 50, module width 2, number printed below
    // (GS H 2, GS h 50, GS w 2, GS k 5 number NUL).
    EscPosText& barcode(const QString& number);
    EscPosText& cut();                           // GS V 49: partial cut

    const QByteArray& data() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    void clear() { m_bytes.clear(); }

private:
    QByteArray m_bytes;
};

} // namespace lume

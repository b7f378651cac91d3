// The records the identity-card devices fill: the second-generation reader's
// fixed-width record and the scanner recognition's, read into plain texts.
#pragma once

#include <QByteArray>
#include <QString>

namespace lume {

// What a card says about its holder.
struct IdentityCard {
    QString name;
    QString sex;          // "男", "女", or empty when the card's code is neither
    QString nation;       // nationality code "01" to "58" (reader only)
    QString birth;
    QString address;
    QString number;
    QString issuer;       // reader only
    QString validFrom;    // reader only
    QString validUntil;   // reader only
};

// Sizes of the zero-cleared buffers handed to the devices.
inline constexpr int ReaderRecordSize = 276;
inline constexpr int RecognitionRecordSize = 420;

// The reader's record: name 0/32, sex code 32/4 ("1" male, "0" female),
// nation 36/6, birth 42/18, address 60/72, number 132/38, issuer 170/32,
// valid from 202/18, valid until 220/18 (offset/width in bytes). Each text ends
// at its first zero byte within its width. The texts are GB18030, GBK's
// superset, so rare name characters outside GBK's set come through.
IdentityCard parseReaderRecord(const QByteArray& record);
// The scanner recognition's record: name 0/40, sex text 40/10, address
// 120/200, number 380/40.
IdentityCard parseRecognitionRecord(const QByteArray& record);

// The text of one field as the parsers read it; used to build records too.
QString recordText(const QByteArray& record, int offset, int width);
// Writes `text` into the record's field, cut to the width less its ending zero.
void putRecordText(QByteArray& record, int offset, int width, const QString& text);

} // namespace lume

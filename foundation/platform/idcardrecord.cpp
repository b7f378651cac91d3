// Reading the identity-card devices' records.
#include "foundation/platform/idcardrecord.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lume {

// An offset at or past the end gives an empty text, and mid() clips a field that a short record
// cuts off, so records of any length can be read.
QString recordText(const QByteArray& record, int offset, int width)
{
    if (offset >= record.size()) return {};
    QByteArray field = record.mid(offset, width);
    const int end = field.indexOf('\0');
    // The cut comes before the decoding, so bytes left behind the first zero never reach the text;
    // a field without a zero is used at its full width.
    if (end >= 0) field.truncate(end);
    QStringDecoder decode("GB18030");
    return QString(decode(field)).trimmed();
}

// At most width - 1 bytes are written, for example 31 for a width of 32. Just the text's own bytes
// are overwritten, so the field has to be zero beforehand for its ending zero to be there.
void putRecordText(QByteArray& record, int offset, int width, const QString& text)
{
    QStringEncoder encode("GB18030");
    const QByteArray bytes = QByteArray(encode(text)).left(width - 1);
    if (record.size() < offset + width) record.resize(offset + width, '\0');
    record.replace(offset, bytes.size(), bytes);
}

// The fields follow each other without gaps up to byte 238 (220 + 18); the rest of the 276 bytes
// is not read.
IdentityCard parseReaderRecord(const QByteArray& record)
{
    IdentityCard c;
    c.name = recordText(record, 0, 32);
    const QString sexCode = recordText(record, 32, 4);
    if (sexCode == u"1") c.sex = QStringLiteral("男");
    else if (sexCode == u"0") c.sex = QStringLiteral("女");
    c.nation = recordText(record, 36, 6);
    c.birth = recordText(record, 42, 18);
    c.address = recordText(record, 60, 72);
    c.number = recordText(record, 132, 38);
    c.issuer = recordText(record, 170, 32);
    c.validFrom = recordText(record, 202, 18);
    c.validUntil = recordText(record, 220, 18);
    return c;
}

IdentityCard parseRecognitionRecord(const QByteArray& record)
{
    IdentityCard c;
    c.name = recordText(record, 0, 40);
    const QString sex = recordText(record, 40, 10);
    // The sex comes as text here, not as a code; anything else leaves it empty, as in
    // parseReaderRecord.
    if (sex == u"男" || sex == u"女") c.sex = sex;
    c.address = recordText(record, 120, 200);
    c.number = recordText(record, 380, 40);
    return c;
}

} // namespace lume

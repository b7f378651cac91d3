// Reading the OEM side file.
#include "foundation/base/oemtitle.h"

#include <QFile>
#include <QtEndian>

#include "foundation/base/appdir.h"
#include "foundation/base/gbk.h"

namespace lume {

namespace {

constexpr int kRecord = 20;
const QString kFileName = QStringLiteral("SysCard.DLL");

// Drops trailing bytes of code 32 or less.
void trimTail(QByteArray& b)
{
    while (!b.isEmpty() && uchar(b.back()) <= 32) b.chop(1);
}

} // namespace

QString ReadOEMEntryFrom(const QString& path, int n)
{
    if (n < 1) return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const qint64 first = qint64(n - 1) * 200 + 100;
    if (!f.seek(first * kRecord)) return QString();
    const QByteArray head = f.read(kRecord);
    if (head.size() < kRecord) return QString();
    qint32 length = qFromLittleEndian<qint32>(head.constData() + 4);
    if (length <= 0) return QString();
    length = qMin(length, OemEntryMaxBytes);

    // The entry's bytes as stored, in a buffer of blanks, then trimmed while
    // still scrambled.
    QByteArray stored(OemEntryMaxBytes, ' ');
    if (!f.seek(first * kRecord)) return QString();
    for (int i = 0; i < length; ++i) {
        const QByteArray rec = f.read(kRecord);
        if (rec.isEmpty()) return QString();   // the file ends inside the entry
        stored[i] = rec.at(0);
    }
    trimTail(stored);

    QByteArray plain(OemEntryMaxBytes, ' ');
    for (int i = 0; i < stored.size(); ++i) plain[i] = char(uchar(stored.at(i)) ^ OemKey);
    trimTail(plain);
    return gbk::decode(plain);
}

QString ReadOEMEntry(int n) { return ReadOEMEntryFrom(appPath(kFileName), n); }

QString ReadOEMTitleFrom(const QString& path)
{
    if (!QFile::exists(path)) return QString();
    if (ReadOEMEntryFrom(path, 4) != QLatin1String(OemCheckValue)) return QString();
    return ReadOEMEntryFrom(path, 1);
}

QString ReadOEMTitle() { return ReadOEMTitleFrom(appPath(kFileName)); }

} // namespace lume

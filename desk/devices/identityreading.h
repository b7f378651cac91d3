// Reading a guest's identity card at check-in: the reader's and the scanner's
// steps, their refusals, and the guest photo kept from a scan.
#pragma once

#include <QDateTime>
#include <QString>

#include "foundation/platform/idcardrecord.h"

namespace lume {
class IdCardReader;
class IdCardScanner;
}

namespace lume::desk {

struct IdentityRead {
    bool read = false;     // the card's texts are in `card`
    IdentityCard card;
    QString picture;       // a picture to show, empty: the shown one stays
    bool keepPhoto = false;   // `picture` is the guest's photo file to store
};

// The second-generation reader: checks the module, finds and selects the
// card, reads its record, then its files "wz.txt"/"zp.wlt" in `workFolder` and
// the photo "zp.bmp" unpacked from them (shown only). A refusal shows its
// box and reads nothing.
IdentityRead readWithCardReader(IdCardReader& reader, const QString& workFolder);

enum class ScanKind {
    FirstGeneration,         // 一代身份证(无仿伪): RecogIdcardExALL, mode 3
    FirstGenerationSecure,   // 一代身份证(带防伪): RecogIdcardExALL, mode 1
    SecondGeneration,        // 二代身份证(清华紫光): RecogNewIdcardALL
};

// A scanned card: the scanner writes two images named after `now` in
// `programFolder`; the first becomes the guest's photo in programFolder/photo
// (an existing photo of the same guest is kept) and both are deleted. A
// refusal shows its box and reads nothing.
IdentityRead readWithScanner(IdCardScanner& scanner, ScanKind kind, const QString& programFolder,
                             const QDateTime& now);

// name + number + ".bmp" as a plain file name: no path separators, no "..",
// no control characters.
QString photoFileName(const QString& name, const QString& number);

} // namespace lume::desk

// The password digest.
#include "foundation/auth/passworddigest.h"

#include <QCryptographicHash>

#include "foundation/base/gbk.h"

namespace lume {

// Hashes a password's GBK bytes and tells whether the text survives that encoding; the hashing
// itself never refuses a text.
QString PasswordDigest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(gbk::encode(text), QCryptographicHash::Md5).toHex().toUpper());
}

bool passwordEncodable(const QString& text) { return gbk::canEncode(text); }

} // namespace lume

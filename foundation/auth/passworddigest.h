// The password digest every login of the suite compares with czy_mm.
#pragma once

#include <QString>

namespace lume {

// MD5 of the text's GBK bytes, 32 upper-case hexadecimal digits.
QString PasswordDigest(const QString& text);
// False when GBK cannot represent the text: its digest would stand for "?"
// in place of each unknown character and collide with other passwords.
bool passwordEncodable(const QString& text);

} // namespace lume

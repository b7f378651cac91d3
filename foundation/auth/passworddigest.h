// The password digest every login of the suite compares with czy_mm.
#pragma once

#include <QString>

namespace lume {

// MD5 of the text's GBK bytes, 32 upper-case hexadecimal digits.
QString PasswordDigest(const QString& text);

} // namespace lume

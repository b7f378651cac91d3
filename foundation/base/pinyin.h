// Pinyin initials of Chinese texts: the short search codes kept in the _jp
// columns of items, customers and members.
#pragma once

#include <QByteArray>
#include <QString>

namespace lume {

enum PinyinFlag {
    PinyinWholeSyllables = 1, // whole syllables (upper case) instead of initials
    PinyinUnknownAsQuestion = 2, // a character without a reading gives "?"
    PinyinKeepAll = 4, // keep every single-byte and full-width ASCII character
};

// The search code of a GBK text, which ends at its first zero byte. Letters
// and digits pass in upper case, each Chinese character gives its initial
// (or syllable), numbered symbols give their number, Greek letters their
// transliteration. Cut to maxLength bytes; negative flags or maxLength <= 0
// give an empty result.
QByteArray GetPinyinCode(const QByteArray& gbkText, int flags, int maxLength);

// The same for a QString (encoded to GBK first); the front desk's call.
QString pinyinCode(const QString& text, int flags = 0, int maxLength = 50);

} // namespace lume

// Pinyin initials of GBK texts, from a generated table of syllables per code.
#include "foundation/base/pinyin.h"

#include <cstdint>

#include "foundation/base/gbk.h"

namespace lume {

namespace {

#include "pinyin_table.inc"

constexpr int kFirstLead = 0x81;
constexpr int kFirstTrail = 0x40;
constexpr int kTrailsPerLead = 0xFE - kFirstTrail + 1;

int syllableNumber(unsigned char lead, unsigned char trail)
{
    // Lead 0xFF and trail 0x7F/0xFF are not GBK codes and fall outside the table.
    if (lead < kFirstLead || lead > 0xFE || trail < kFirstTrail || trail > 0xFE) return 0;
    const int n = kPinyinIndex[(lead - kFirstLead) * kTrailsPerLead + (trail - kFirstTrail)];
    return n <= kPinyinSyllableCount ? n : 0;
}

bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// Row 0xA2: numbered symbols. Each run: first trail, count, first number.
QByteArray numberedSymbol(unsigned char trail)
{
    struct Run { int first; int count; };
    static constexpr Run runs[] = {
        {0xA1, 10}, // small Roman numerals
        {0xB1, 20}, // numbers with a full stop
        {0xC5, 20}, // parenthesised numbers
        {0xD9, 10}, // circled numbers
        {0xE5, 10}, // parenthesised Chinese numerals
        {0xF1, 12}, // Roman numerals
    };
    for (const Run& r : runs)
        if (trail >= r.first && trail < r.first + r.count) return QByteArray::number(trail - r.first + 1);
    return {};
}

// Row 0xA6: Greek capitals (0xA1-0xB8) and small letters (0xC1-0xD8).
QByteArray greekLetter(unsigned char trail)
{
    static constexpr const char* names[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH",
                                              "I", "K", "L", "M", "N", "X", "O", "P",
                                              "R", "S", "T", "U", "PH", "KH", "PS", "O"};
    if (trail >= 0xA1 && trail <= 0xB8) return names[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8) return names[trail - 0xC1];
    return {};
}

} // namespace

QByteArray GetPinyinCode(const QByteArray& gbkText, int flags, int maxLength)
{
    if (flags < 0 || maxLength <= 0) return {};
    const bool whole = flags & PinyinWholeSyllables;
    const bool question = flags & PinyinUnknownAsQuestion;
    const bool keepAll = flags & PinyinKeepAll;

    // The text is zero-terminated: nothing after the first zero byte counts.
    const qsizetype len = qstrnlen(gbkText.constData(), size_t(gbkText.size()));
    const auto* s = reinterpret_cast<const unsigned char*>(gbkText.constData());
    QByteArray out;
    qsizetype i = 0;
    while (i < len) {
        const unsigned char c = s[i];
        const unsigned char next = i + 1 < len ? s[i + 1] : 0;
        if (c < 0x81 || next < 0x40) {
            if (keepAll || isAsciiAlnum(c)) out += upper(c);
            ++i;
            continue;
        }
        switch (c) {
        case 0xA2:
            if (next >= 0xA1) out += numberedSymbol(next);
            else if (question) out += '?';
            break;
        case 0xA3:
            // Full-width ASCII keeps its case. Trails below 0xA1 would map to
            // control characters (even a zero byte), so they give nothing.
            if (next >= 0xA1 && next <= 0xFE) {
                const unsigned char ascii = next - 0x80;
                if (keepAll || isAsciiAlnum(ascii)) out += char(ascii);
            }
            break;
        case 0xA6: {
            const QByteArray greek = greekLetter(next);
            if (!greek.isEmpty()) out += greek;
            else if (question) out += '?';
            break;
        }
        default: {
            const int n = syllableNumber(c, next);
            if (n == 0 || kPinyinSyllables[n][0] == '\0') {
                if (question) out += '?';
            } else if (whole) {
                const char* p = kPinyinSyllables[n];
                for (int k = 0; k < 6 && p[k]; ++k) out += upper(uchar(p[k]));
            } else {
                out += upper(uchar(kPinyinSyllables[n][0]));
            }
            break;
        }
        }
        i += 2;
    }
    out.truncate(maxLength);
    return out;
}

QString pinyinCode(const QString& text, int flags, int maxLength)
{
    return gbk::decode(GetPinyinCode(gbk::encode(text), flags, maxLength));
}

} // namespace lume

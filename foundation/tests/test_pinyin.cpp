// Pinyin search codes: initials, whole syllables, symbol rows, flags and cuts.
#include "foundation/base/gbk.h"
#include "foundation/base/pinyin.h"
#include "testsupport/testmain.h"

using lume::GetPinyinCode;
using lume::pinyinCode;

namespace {

// Checks pinyinCode and GetPinyinCode with two data tables and three sweeps over GBK character
// pairs. The text table sends every row through both functions, the byte one by way of
// gbk::encode, so the two must agree. The bytes table goes to GetPinyinCode alone, for sequences
// that ordinary text would not encode to. The sweeps build their pairs with this helper and check
// rules instead of listed answers. Qt Test runs a _data slot before the slot of the same name, so
// column names and types must match in both.
QByteArray code(int lead, int trail)
{
    QByteArray bytes;
    bytes.append(char(lead));
    bytes.append(char(trail));
    return bytes;
}

} // namespace

class TestPinyin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
    void bytes_data();
    void bytes();
    void everyGb2312CharacterHasAnInitial();
    void levelOneInitialsFollowItsPinyinOrder();
    void wholeSyllablesAreShortUpperCaseLetters();
};

void TestPinyin::text_data()
{
    QTest::addColumn<QString>("text");
    // The rows use flags as bits that add up: 1 writes whole syllables, 2 writes ? for a character
    // without a reading, 4 keeps blanks and punctuation. So 3 turns 张※三 into ZHANG?SAN.
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("initials, ASCII passes upper") << "中国 ABC-12" << 0 << 50 << "ZGABC12";
    QTest::newRow("keep all keeps blank and hyphen") << "中国 ABC-12" << 4 << 50 << "ZG ABC-12";
    QTest::newRow("whole syllables") << "中国 ABC-12" << 1 << 50 << "ZHONGGUOABC12";
    QTest::newRow("zhang initial") << "张" << 0 << 50 << "Z";
    QTest::newRow("zhang syllable") << "张" << 1 << 50 << "ZHANG";
    QTest::newRow("a") << "啊" << 1 << 50 << "A";
    QTest::newRow("hotel name") << "北京饭店A座101房" << 0 << 50 << "BJFDAZ101F";
    QTest::newRow("level-2 character") << "岑" << 1 << 50 << "CEN";
    // 丂 is 0x81 0x40 in GBK: its trail byte equals ASCII @, so it must be read as part of the
    // pair.
    QTest::newRow("GBK-only character") << "丂" << 1 << 50 << "KAO";
    QTest::newRow("u-umlaut written v") << "女绿略" << 1 << 50 << "NVLVLVE";
    QTest::newRow("six-letter syllable") << "庄双" << 1 << 50 << "ZHUANGSHUANG";

    // Characters with several readings take the one of their place in
    // GB 2312's pinyin-ordered first level.
    QTest::newRow("chang in changcheng") << "长城" << 0 << 50 << "CC";
    QTest::newRow("xia in xiamen") << "厦门" << 0 << 50 << "XM";
    QTest::newRow("shi") << "什" << 1 << 50 << "SHI";
    QTest::newRow("mainland reading elsewhere") << "行" << 1 << 50 << "XING";

    QTest::newRow("half-width letter upper") << "a" << 0 << 50 << "A";
    // Upper-casing applies to ASCII input only. A full-width letter becomes its ASCII twin with
    // the case it had, unlike the row above.
    QTest::newRow("full-width letter keeps case") << "ａ" << 0 << 50 << "a";
    QTest::newRow("full-width capital and digit") << "Ａ１" << 0 << 50 << "A1";
    QTest::newRow("full-width punctuation dropped") << "！＃" << 0 << 50 << "";
    QTest::newRow("full-width punctuation kept") << "！＃" << 4 << 50 << "!#";
    QTest::newRow("keep all upper-cases ASCII") << "a-b_c" << 4 << 50 << "A-B_C";
    QTest::newRow("ASCII punctuation dropped") << "a-b_c!" << 0 << 50 << "ABC";

    QTest::newRow("circled one") << "①" << 0 << 50 << "1";
    QTest::newRow("parenthesised twenty") << "⒇" << 0 << 50 << "20";
    QTest::newRow("parenthesised one") << "⑴" << 0 << 50 << "1";
    // Numbers are written out and joined without a separator: 1 and 20 give 120, just as 1 and 10
    // give 110 below.
    QTest::newRow("full stop one and twenty") << "⒈⒛" << 0 << 50 << "120";
    QTest::newRow("circled ten") << "⑩" << 0 << 50 << "10";
    QTest::newRow("small roman") << "ⅰⅹ" << 0 << 50 << "110";
    QTest::newRow("roman") << "ⅠⅫ" << 0 << 50 << "112";
    QTest::newRow("Chinese numerals") << "㈠㈩" << 0 << 50 << "110";
    QTest::newRow("euro sign in row A2 gives nothing") << "€" << 2 << 50 << "";

    QTest::newRow("Greek capitals") << "ΑΘΨ" << 0 << 50 << "ATHPS";
    // A Greek letter can give two letters even without flag 1: A, TH, KH and O join to ATHKHO.
    QTest::newRow("Greek small letters upper") << "αθχω" << 0 << 50 << "ATHKHO";
    QTest::newRow("Greek ignores whole flag") << "Φ" << 1 << 50 << "PH";

    QTest::newRow("no reading gives nothing") << "ぁ※" << 0 << 50 << "";
    QTest::newRow("no reading gives ?") << "ぁ※" << 2 << 50 << "??";
    QTest::newRow("ling has no reading") << "〇" << 2 << 50 << "?";
    QTest::newRow("mixed with unknown") << "张※三" << 3 << 50 << "ZHANG?SAN";

    QTest::newRow("cut to three") << "中华人民共和国" << 0 << 3 << "ZHR";
    // maxLength counts letters of the result, not characters of the text, so ZHONG is cut to ZHO.
    QTest::newRow("cut inside a syllable") << "中华人民共和国" << 1 << 3 << "ZHO";
    QTest::newRow("cut to one") << "中华人民共和国" << 0 << 1 << "Z";
    QTest::newRow("length zero") << "中华人民共和国" << 0 << 0 << "";
    QTest::newRow("negative length") << "中华人民共和国" << 0 << -5 << "";
    // -1 has every bit set, so testing bits alone would read it as all flags on; a negative value
    // must give an empty result instead.
    QTest::newRow("negative flags") << "中华人民共和国" << -1 << 50 << "";
    // Sixty characters would give sixty letters, so the result shows the cut at 50.
    QTest::newRow("default length fits fifty") << QString(60, u'张') << 0 << 50 << QString(50, u'Z');
    QTest::newRow("empty") << "" << 0 << 50 << "";
}

void TestPinyin::text()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(pinyinCode(text, flags, maxLength), expected);
    // The expected codes are all ASCII, so toLatin1 loses nothing.
    QCOMPARE(GetPinyinCode(lume::gbk::encode(text), flags, maxLength), expected.toLatin1());
}

void TestPinyin::bytes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray zhong("\xD6\xD0");
    QTest::newRow("lead byte at the end dropped") << QByteArray("AB\xD6") << 0 << QByteArray("AB");
    QTest::newRow("lead byte at the end kept") << QByteArray("AB\xD6") << 4 << QByteArray("AB\xD6");
    // The literal is split because a hex escape takes every hex digit that follows, and "\xD61"
    // would be one escape. The byte 0x31 is too low for a trail byte, so the lead is dropped and
    // the 1 is still read by itself.
    QTest::newRow("lead byte before a low byte") << QByteArray("\xD6" "1") << 0 << QByteArray("1");
    QTest::newRow("lead byte before a low byte kept") << QByteArray("\xD6" "1") << 4 << QByteArray("\xD6" "1");
    // The explicit size 5 keeps the zero byte and CD in the array; without it the constructor
    // would stop at the zero itself and the row would prove nothing.
    QTest::newRow("stops at the zero byte") << QByteArray("AB\0" "CD", 5) << 0 << QByteArray("AB");
    QTest::newRow("zero byte after a lead") << zhong + QByteArray("\xD6\0\xD0", 3) << 0 << QByteArray("Z");
    // If 0x80 counted as a lead byte, it would swallow the A as its trail.
    QTest::newRow("byte 0x80 is single") << QByteArray("\x80" "A") << 4 << QByteArray("\x80" "A");
    // One ? for two bytes: 0xFF does take the following 0x41 as its trail, so no A appears.
    QTest::newRow("lead 0xFF has no reading") << QByteArray("\xFF\x41") << 2 << QByteArray("?");
    QTest::newRow("trail 0x7F has no reading") << QByteArray("\xD6\x7F") << 2 << QByteArray("?");
    QTest::newRow("trail 0xFF has no reading") << QByteArray("\xD6\xFF") << 2 << QByteArray("?");
    QTest::newRow("user area without reading") << QByteArray("\xAA\xA1") << 2 << QByteArray("?");
    QTest::newRow("row A2 low trail gives ?") << QByteArray("\xA2\x50") << 2 << QByteArray("?");
    QTest::newRow("row A2 low trail gives nothing") << QByteArray("\xA2\x50") << 0 << QByteArray();
    // These two gaps give nothing although flag 2 is set, while the low trail byte 0x50 above
    // gives ?.
    QTest::newRow("row A2 gap gives nothing") << QByteArray("\xA2\xAB\xA2\xE3") << 2 << QByteArray();
    // 6 is flags 2 and 4 together, and still neither ? nor a kept character comes out, not even a
    // blank for 0xA0.
    QTest::newRow("row A3 below full-width ASCII") << QByteArray("\xA3\x80\xA3\x90\xA3\xA0") << 6 << QByteArray();
    // In this row the trail byte less 0x80 is the ASCII code: 0xFE gives 0x7E, the tilde.
    QTest::newRow("row A3 last full-width") << QByteArray("\xA3\xFE") << 4 << QByteArray("~");
    // 0xB9 and 0xD9 lie one past the last capital and the last small letter, which the next row
    // checks.
    QTest::newRow("row A6 outside Greek gives ?") << QByteArray("\xA6\xB9\xA6\xD9") << 2 << QByteArray("??");
    QTest::newRow("row A6 last capital and small") << QByteArray("\xA6\xB8\xA6\xD8") << 0 << QByteArray("OO");
}

void TestPinyin::bytes()
{
    QFETCH(QByteArray, text);
    QFETCH(int, flags);
    QFETCH(QByteArray, expected);
    QCOMPARE(GetPinyinCode(text, flags, 50), expected);
}

// Every Chinese character of GB 2312 (levels 1 and 2) must give a letter.
void TestPinyin::everyGb2312CharacterHasAnInitial()
{
    // Failures are gathered and reported together, so one run names every character that lacks a
    // letter.
    QStringList missing;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA) continue; // the end of level 1 is empty
            // Flag 2 makes a character without a reading come back as ?, which then shows in the
            // failure message.
            const QByteArray initial = GetPinyinCode(code(lead, trail), 2, 50);
            if (initial.size() != 1 || initial[0] < 'A' || initial[0] > 'Z')
                missing << QString::asprintf("%02X%02X=%s", lead, trail, initial.constData());
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
}

// Level 1 of GB 2312 is sorted by pinyin, so its initials never go back.
void TestPinyin::levelOneInitialsFollowItsPinyinOrder()
{
    char previous = 'A';
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA) continue;
            // Without flag 2 a missing reading gives an empty array, and at(0) needs at least one
            // byte. The sweep before this one covers the same characters and names those without a
            // letter.
            const char initial = GetPinyinCode(code(lead, trail), 0, 50).at(0);
            QVERIFY2(initial >= previous, qPrintable(QString::asprintf("%02X%02X", lead, trail)));
            previous = initial;
        }
    }
    // Equal neighbours pass the check in the loop, so a constant A would too; the sweep must also
    // end at Z.
    QCOMPARE(previous, 'Z');
}

// Over the whole GBK range, a syllable is one to six upper-case letters and
// the initial is its first letter.
void TestPinyin::wholeSyllablesAreShortUpperCaseLetters()
{
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        // These rows give digits, ASCII characters and Greek spellings, which break the rule
        // below: Θ gives TH even when only initials are asked for.
        if (lead == 0xA2 || lead == 0xA3 || lead == 0xA6) continue;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const QByteArray c = code(lead, trail);
            const QByteArray syllable = GetPinyinCode(c, 1, 50);
            const QByteArray initial = GetPinyinCode(c, 0, 50);
            const QString where = QString::asprintf("%02X%02X", lead, trail);
            QVERIFY2(syllable.size() <= 6, qPrintable(where));
            for (char ch : syllable) QVERIFY2(ch >= 'A' && ch <= 'Z', qPrintable(where));
            // For a pair without a reading left(1) is empty as well, so the initial must then be
            // empty too.
            QCOMPARE(initial, syllable.left(1));
            // 3 adds flag 2 to whole syllables: it may change only the empty results, into ?.
            QCOMPARE(GetPinyinCode(c, 3, 50), syllable.isEmpty() ? QByteArray("?") : syllable);
        }
    }
}

LUME_TEST_MAIN(TestPinyin)
#include "test_pinyin.moc"

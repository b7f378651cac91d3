// Receipt-printer size sequences by model and byte-width text fitting.
#include "foundation/base/gbk.h"
#include "foundation/base/printercodes.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

// Pins the size sequences that PrinterSizeCodes stores in a ReceiptPrinterCodes, and the fitting
// of text to a width by FitTextLeft and FitTextRight. A size row applies its models in turn to one
// object, because what an earlier model set can outlast a later one. The fitting rows count GBK
// bytes, so a Chinese character takes two and a width can end inside one. This helper builds the
// expected sequences from a lead byte, an exclamation mark and the size argument.
QByteArray seq(char lead, char arg)
{
    QByteArray s;
    // Appending single characters keeps an argument of 0 as a real third byte; a C string would
    // end there.
    s.append(lead).append('!').append(arg);
    return s;
}
constexpr char ESC = 0x1b, GS = 0x1d, FS = 0x1c;

QByteArray gbkBytes(const QString& s) { return gbk::encode(s); }

} // namespace

class TestPrinterCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startingCodes();
    void sizeCodesByModel_data();
    void sizeCodesByModel();
    void fitTextLeft_data();
    void fitTextLeft();
    void fitTextRight_data();
    void fitTextRight();
};

void TestPrinterCodes::startingCodes()
{
    const ReceiptPrinterCodes p;
    QCOMPARE(p.PrinterKind, 1);
    QCOMPARE(p.DoubleHeightCode, QByteArray("\x1b\x21\x10", 3));
    // The length 3 is needed because the sequence ends in a zero byte.
    QCOMPARE(p.NormalSizeCode, QByteArray("\x1b\x21\x00", 3));
    QCOMPARE(p.HanziDoubleSizeCode, QByteArray("\x1c\x21\x0c", 3));
    QCOMPARE(p.RedInkCode, QByteArray("\x1b\x72\x01", 3));
    QCOMPARE(p.BlackInkCode, QByteArray("\x1b\x72\x00", 3));
}

void TestPrinterCodes::sizeCodesByModel_data()
{
    QTest::addColumn<QStringList>("models");   // chosen one after the other
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("height");
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<QByteArray>("both");
    QTest::addColumn<QByteArray>("normal");
    QTest::addColumn<QByteArray>("hanziHeight");
    QTest::addColumn<QByteArray>("hanziWidth");
    QTest::addColumn<QByteArray>("hanziBoth");
    QTest::addColumn<QByteArray>("hanziNormal");

    // The digits in each name are the argument in hex, and the double size joins the bits of
    // height and width: 0x10 and 0x20 give 0x30. The GS and FS sets follow the same pattern.
    const QByteArray e10 = seq(ESC, 0x10), e20 = seq(ESC, 0x20), e30 = seq(ESC, 0x30), e00 = seq(ESC, 0);
    const QByteArray g01 = seq(GS, 0x01), g10 = seq(GS, 0x10), g11 = seq(GS, 0x11), g00 = seq(GS, 0);
    const QByteArray f08 = seq(FS, 0x08), f04 = seq(FS, 0x04), f0c = seq(FS, 0x0c), f00 = seq(FS, 0);
    const QByteArray f10 = seq(FS, 0x10), f20 = seq(FS, 0x20), f30 = seq(FS, 0x30);

    // These models end with the same values as a fresh object, as the last row of the table shows.
    for (const char* m : {"通用打印机", "公达", "研科"})
        QTest::newRow(m) << QStringList{m} << 1 << e10 << e20 << e30 << e00 << f08 << f04 << f0c << f00;
    // Only the kind differs from the group above. The doubled backslash stands for a single one in
    // the model's name.
    for (const char* m : {"爱普生TM210\\220", "佳博GP-76XX"})
        QTest::newRow(m) << QStringList{m} << 2 << e10 << e20 << e30 << e00 << f08 << f04 << f0c << f00;
    for (const char* m : {"北洋", "佳博GP-80XXX", "芯烨"})
        QTest::newRow(m) << QStringList{m} << 1 << g01 << g10 << g11 << g00 << f08 << f04 << f0c << f00;
    QTest::newRow("思普瑞特SP-POS76II")
        << QStringList{"思普瑞特SP-POS76II"} << 2 << e10 << e20 << e30 << e00 << f10 << f20 << f30 << f00;

    // 北洋 sets the kind and the four GS codes but leaves the Hanzi codes alone, so f10, f20, f30
    // and f00 remain from the model before it. The order of the list therefore matters.
    QTest::newRow("kind-1 model keeps the Hanzi codes of the last kind-2 model")
        << QStringList{"思普瑞特SP-POS76II", "北洋"} << 1 << g01 << g10 << g11 << g00 << f10 << f20 << f30 << f00;
    QTest::newRow("北洋 after 爱普生") << QStringList{"爱普生TM210\\220", "北洋"} << 1 << g01 << g10 << g11 << g00
                                       << f08 << f04 << f0c << f00;
    // The unknown third name changes nothing, so the result equals that of the first two models
    // alone.
    QTest::newRow("unknown model keeps the last known")
        << QStringList{"思普瑞特SP-POS76II", "北洋", "Epson TM-T88"} << 1 << g01 << g10 << g11 << g00 << f10 << f20
        << f30 << f00;
    // A trailing blank, a slash in place of the backslash and an empty name all fail to match, so
    // the starting values stay.
    QTest::newRow("whole text compared exactly") << QStringList{"北洋 ", "爱普生TM210/220", ""} << 1 << e10 << e20
                                                 << e30 << e00 << f08 << f04 << f0c << f00;
}

void TestPrinterCodes::sizeCodesByModel()
{
    QFETCH(QStringList, models);
    ReceiptPrinterCodes p;
    // All names go to the same object; a fresh one for each would lose the carried-over codes that
    // some rows expect.
    for (const QString& m : models) PrinterSizeCodes(p, m);
    QTEST(p.PrinterKind, "kind");
    QTEST(p.DoubleHeightCode, "height");
    QTEST(p.DoubleWidthCode, "width");
    QTEST(p.DoubleSizeCode, "both");
    QTEST(p.NormalSizeCode, "normal");
    QTEST(p.HanziDoubleHeightCode, "hanziHeight");
    QTEST(p.HanziDoubleWidthCode, "hanziWidth");
    QTEST(p.HanziDoubleSizeCode, "hanziBoth");
    QTEST(p.HanziNormalSizeCode, "hanziNormal");
}

void TestPrinterCodes::fitTextLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("bytes");
    // Two characters fill four bytes. The third would need bytes five and six, so a blank takes
    // the fifth.
    QTest::newRow("four characters to 5: two and a blank") << "四个汉字" << 5 << gbkBytes("四个 ");
    QTest::newRow("four characters to 4") << "四个汉字" << 4 << gbkBytes("四个");
    QTest::newRow("four characters to 8") << "四个汉字" << 8 << gbkBytes("四个汉字");
    QTest::newRow("shorter: padded") << "四个汉字" << 11 << gbkBytes("四个汉字   ");
    QTest::newRow("ascii cut") << "Room A101" << 6 << QByteArray("Room A");
    // A takes one byte and 间 would need two more, three in all, so at width 2 a blank replaces it.
    QTest::newRow("mixed, cut inside a character") << "A间12" << 2 << QByteArray("A ");
    QTest::newRow("mixed, cut after a character") << "A间12" << 3 << gbkBytes("A间");
    // The second byte of 丂 is 0x40, so a cut that judged bytes singly would take it for a
    // character of its own.
    QTest::newRow("trail byte below 0x7F is not a single byte") << "丂丂" << 3 << QByteArray("\x81\x40 ");
    QTest::newRow("zero width") << "四个汉字" << 0 << QByteArray();
    QTest::newRow("negative width") << "abc" << -2 << QByteArray();
}

void TestPrinterCodes::fitTextLeft()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QByteArray, bytes);
    const QByteArray got = FitTextLeft(text, width);
    QCOMPARE(got, bytes);
    // Whatever the text, the result has exactly the width asked for, and a negative width counts
    // as zero.
    QCOMPARE(got.size(), qMax(width, 0));
}

void TestPrinterCodes::fitTextRight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("shorter: blanks in front") << "12.50" << 8 << QByteArray("   12.50");
    QTest::newRow("double-byte padded") << "合计" << 6 << gbkBytes("  合计");
    QTest::newRow("exact width") << "12.50" << 5 << QByteArray("12.50");
    // Unlike FitTextLeft, this one keeps the first five bytes as they are, so the result ends with
    // the lead byte of the third character.
    QTest::newRow("cut in the middle of a character")
        << "四个汉字" << 5 << gbkBytes("四个汉字").left(5);
    QTest::newRow("zero width") << "四个汉字" << 0 << QByteArray();
}

void TestPrinterCodes::fitTextRight()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QByteArray, bytes);
    QCOMPARE(FitTextRight(text, width), bytes);
}

LUME_TEST_MAIN(TestPrinterCodes)
#include "test_printercodes.moc"

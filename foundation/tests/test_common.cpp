// Money, GBK widths, INI files and the system zone the clock names.
#include <QDir>
#include <QFile>
#include <functional>
#include <ctime>
#include <QTemporaryDir>

#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/base/inifile.h"
#include "foundation/base/money.h"
#include "testsupport/fulldisk.h"
#include "testsupport/testmain.h"

using lume::Money;

// A change made to an INI file, for the full-disk table.
using IniChange = std::function<bool(lume::IniFile&)>;
// The metatype lets a QVariant carry an IniChange, which is how addColumn and QFETCH pass the
// lambdas from the data table to the test body.
Q_DECLARE_METATYPE(IniChange)

class TestCommon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, and the test then runs once for each row. Renaming one of the pair separates them.
    void moneyParse_data();
    void moneyParse();
    void moneyArithmeticStaysExact();
    void moneyMultiply_data();
    void moneyMultiply();
    void moneyProductsBeyondRangeAreRefused_data();
    void moneyProductsBeyondRangeAreRefused();
    void gbkWidth();
    void iniCaseInsensitiveAndDefaults();
    void iniSecretFileIsPrivate();
    void iniSeesWritesOfOtherInstances();
    void iniReadsGbkFile();
    void iniWriteOnFullDiskKeepsOldFile_data();
    void iniWriteOnFullDiskKeepsOldFile();
    void systemZoneName_data();
    void systemZoneName();
    void zoneNamedKeepsLocalTime();
};

void TestCommon::moneyParse_data()
{
    // Rows with ok false expect "0.00", so a refused text must give a zero amount as well as clear
    // the flag.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("whole") << "12" << true << "12.00";
    QTest::newRow("one decimal") << "12.5" << true << "12.50";
    QTest::newRow("negative fen") << "-0.05" << true << "-0.05";
    // The double nearest to 0.285 lies slightly below it, so rounding by way of a double could
    // give 0.28. The expected 0.29 needs the decimal digits themselves to be rounded.
    QTest::newRow("third decimal rounds up") << "0.285" << true << "0.29";
    QTest::newRow("third decimal rounds down") << "0.284" << true << "0.28";
    QTest::newRow("blanks around") << "  3.10 " << true << "3.10";
    QTest::newRow("database numeric") << "1234.5600" << true << "1234.56";
    QTest::newRow("empty") << "" << false << "0.00";
    QTest::newRow("letters") << "12a" << false << "0.00";
    QTest::newRow("only a dot") << "." << false << "0.00";
    // This is 9223372036854775807 fen, the largest signed 64-bit value, so the rows after it probe
    // the exact edge of the range.
    QTest::newRow("largest fen") << "92233720368547758.07" << true << "92233720368547758.07";
    QTest::newRow("most negative that fits") << "-92233720368547758.07" << true << "-92233720368547758.07";
    QTest::newRow("one fen beyond 64 bits") << "92233720368547758.08" << false << "0.00";
    // The first two decimals still fit, but the third rounds .075 up to .08, one fen too many. The
    // range has to hold after rounding, not just before it.
    QTest::newRow("rounding up beyond 64 bits") << "92233720368547758.075" << false << "0.00";
    // In fen this is 18446744073709551716, which is 2^64 + 100. Arithmetic that wraps would turn
    // it into a believable 1.00, so the row tells a refusal from a wrap.
    QTest::newRow("2^64 fen and one") << "184467440737095517.16" << false << "0.00";
    QTest::newRow("exponent beyond 64 bits") << "1e300" << false << "0.00";
    // 100000 would fit easily, so it is the exponent notation itself that parse refuses, whatever
    // the size of the number.
    QTest::newRow("exponent") << "1e5" << false << "0.00";
    QTest::newRow("exponent with decimals") << "1.5E2" << false << "0.00";
    // QChar::isDigit is true for full-width and Arabic-Indic digits as well, so a check built on
    // it would let these three rows through. Only ASCII digits count as an amount.
    QTest::newRow("full-width digits") << "\uFF11\uFF12.\uFF15" << false << "0.00";
    QTest::newRow("full-width decimal") << "12.\uFF15" << false << "0.00";
    QTest::newRow("Arabic-Indic digit") << "1\u0663" << false << "0.00";
}

void TestCommon::moneyParse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, formatted);
    bool parsed = false;
    const Money m = Money::parse(text, &parsed);
    QCOMPARE(parsed, ok);
    QCOMPARE(m.toString(), formatted);
}

void TestCommon::moneyArithmeticStaysExact()
{
    // ten payments of 0.10 settle a bill of 1.00 to exactly zero due
    Money due = Money::parse("1.00");
    // Each step takes 10 fen from 100 and ends at 0. The same loop on doubles leaves about
    // 1.4e-16, and the bill would never count as settled.
    for (int i = 0; i < 10; ++i) due -= Money::parse("0.1");
    QVERIFY(due.isZero());
    // The sum is 0.30000000000000004 as a double, so fromDouble has to round to whole fen.
    QCOMPARE(Money::fromDouble(0.1 + 0.2).toString(), QString("0.30"));
    // doubles whose shortest text has an exponent
    QCOMPARE(Money::fromDouble(1e-05).toString(), QString("0.00"));
    // The shortest text of this double is "1e+16", and parse refuses exponents. A conversion that
    // went through that text would lose the amount.
    QCOMPARE(Money::fromDouble(1e16).toString(), QString("10000000000000000.00"));
    QCOMPARE(Money::fromVariant(QVariant(QString("88.80"))).fen(), 8880);
    // An integer variant counts whole units, not fen: 7 becomes 700 fen.
    QCOMPARE(Money::fromVariant(QVariant(7)).fen(), 700);
}

void TestCommon::moneyMultiply_data()
{
    // The factor travels as text, so a rate such as 0.85 reaches multipliedBy as exact decimal
    // digits and not as the nearest double.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("result");
    QTest::newRow("quantity") << "12.50" << "3" << "37.50";
    QTest::newRow("discount rate") << "99.99" << "0.85" << "84.99";   // 84.9915
    // 5 fen times 0.5 is 2.5 fen, which becomes 3. The next row mirrors it: -2.5 becomes -3, so
    // halves move away from zero on both sides.
    QTest::newRow("half fen rounds up") << "0.05" << "0.5" << "0.03";
    QTest::newRow("negative rounds away") << "-0.05" << "0.5" << "-0.03";
    QTest::newRow("fractional quantity") << "30.00" << "1.333" << "39.99";
}

void TestCommon::moneyMultiply()
{
    QFETCH(QString, amount);
    QFETCH(QString, factor);
    QFETCH(QString, result);
    QCOMPARE(Money::parse(amount).multipliedBy(factor).toString(), result);
}

// A product that does not fit 64 bits of fen is refused (zero, not ok),
// never wrapped into another amount.
void TestCommon::moneyProductsBeyondRangeAreRefused_data()
{
    // A product reads "operation amount argument", split at the blanks by the test. "scaled" takes
    // a ratio n/d, "times" a whole count and "factor" a decimal text.
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("result");   // empty: refused
    QTest::newRow("ratio fits") << "scaled 1000.00 11250/10000" << "1125.00";
    // 100000 fen times 18446744073709552 / 100 is 18446744073709552000 fen, or 2^64 + 384. Wrapped
    // to 64 bits it would pass for 3.84.
    QTest::newRow("ratio 184467440737095.52 of 1000.00") << "scaled 1000.00 18446744073709552/100" << "";
    // A zero denominator is refused through the same flag as an overflow.
    QTest::newRow("no denominator") << "scaled 1.00 1/0" << "";
    QTest::newRow("count fits") << "times 92233720368547758.07 1" << "92233720368547758.07";
    // Twice the largest value is 2^64 - 2 fen, which would wrap to -0.02.
    QTest::newRow("count beyond") << "times 92233720368547758.07 2" << "";
    QTest::newRow("negative count beyond") << "times -92233720368547758.07 3" << "";
    QTest::newRow("decimal factor fits") << "factor 100.00 1.5" << "150.00";
    QTest::newRow("decimal factor beyond") << "factor 92233720368547758.07 1.5" << "";
}

void TestCommon::moneyProductsBeyondRangeAreRefused()
{
    QFETCH(QString, product);
    QFETCH(QString, result);
    const QStringList p = product.split(u' ');
    const Money amount = Money::parse(p[1]);
    // Starts true, so a refusal passes only if the call really clears the flag.
    bool ok = true;
    Money m;
    if (p[0] == u"scaled") {
        const QStringList f = p[2].split(u'/');
        m = amount.scaled(f[0].toLongLong(), f[1].toLongLong(), &ok);
    } else if (p[0] == u"times") {
        // The argument type picks the overload: a qlonglong here, the text itself in the last
        // branch.
        m = amount.multipliedBy(p[2].toLongLong(), &ok);
    } else {
        m = amount.multipliedBy(p[2], &ok);
    }
    QCOMPARE(ok, !result.isEmpty());
    QCOMPARE(m.toString(), result.isEmpty() ? QStringLiteral("0.00") : result);
}

void TestCommon::gbkWidth()
{
    // Widths count GBK bytes: one for an ASCII letter, two for each of these Chinese characters.
    QCOMPARE(lume::gbk::byteWidth("abc"), 3);
    QCOMPARE(lume::gbk::byteWidth(QString::fromUtf8("中国")), 4);
    QCOMPARE(lume::gbk::encode(QString::fromUtf8("中")), QByteArray("\xd6\xd0"));
    QCOMPARE(lume::gbk::decode(QByteArray("\xd6\xd0\xb9\xfa")), QString::fromUtf8("中国"));
    // cut between whole characters, never through a double-byte one
    QCOMPARE(lume::gbk::leftWithin(QString::fromUtf8("a中国"), 4), QString::fromUtf8("a中"));
    // "a中国" takes 1 + 2 + 2 = 5 bytes and just fits. With a limit of 4 the last character would
    // reach byte 5, so the cut falls back to 3 bytes.
    QCOMPARE(lume::gbk::leftWithin(QString::fromUtf8("a中国"), 5), QString::fromUtf8("a中国"));
    // A limit of 1 cannot hold even the first double-byte character, so nothing is left.
    QCOMPARE(lume::gbk::leftWithin(QString::fromUtf8("中国"), 1), QString());
}

void TestCommon::iniCaseInsensitiveAndDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kfOpen.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The value is written in the source's own UTF-8 bytes, and blanks surround one equals sign.
    // Reading must cope with both.
    f.write("[Memory]\nZTXSFS = 2\nname=前台\n\n[other]\nx=abc\n");
    f.close();
    lume::IniFile ini(path);
    QCOMPARE(ini.readInteger("memory", "ztxsfs", 0), 2);
    QCOMPARE(ini.readString("MEMORY", "Name"), QString::fromUtf8("前台"));
    QCOMPARE(ini.readInteger("other", "x", 7), 7);          // not a number
    QCOMPARE(ini.readString("none", "x", "def"), QString("def"));
    QVERIFY(ini.writeString("memory", "ZTXSBH", "A"));
    // The key exists in another case, so this must replace its value and not add a second key. The
    // section list below shows the old spelling and position kept, with the new key at the end.
    QVERIFY(ini.writeString("MEMORY", "ztxsfs", "3"));
    // A second instance reads the path anew, which proves the changes reached the file and not
    // only the first object's memory.
    lume::IniFile again(path);
    QCOMPARE(again.readSection("memory"), QStringList({"ZTXSFS", "name", "ZTXSBH"}));
    QCOMPARE(again.readInteger("memory", "ZTXSFS"), 3);
    QVERIFY(again.eraseSection("other"));
    QVERIFY(!again.sectionExists("other"));
}

void TestCommon::iniSecretFileIsPrivate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("query.ini");
    // The second argument asks for a private file. The file does not exist yet, so the write
    // itself has to create it with narrow permissions.
    lume::IniFile ini(path, true);
    QVERIFY(ini.writeString("query", "serverpass", "pw"));
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup),
             QFileDevice::Permissions());
}

void TestCommon::iniSeesWritesOfOtherInstances()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    lume::IniFile a(path);
    lume::IniFile b(path);
    // Reading before the file exists gives instance a a chance to remember "nothing there". The
    // last read fails if it keeps that memory after b has written.
    QCOMPARE(a.readString("s", "k", "none"), QString("none"));
    QVERIFY(b.writeString("s", "k", "v"));
    QCOMPARE(a.readString("s", "k", "none"), QString("v"));
}

void TestCommon::iniReadsGbkFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("g.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The value is stored as GBK bytes, which are not valid UTF-8 here: the first one, 0xBB,
    // cannot start a character. The reader has to find out the encoding from the content.
    f.write("[Qtdysz]\net1=" + lume::gbk::encode(QString::fromUtf8("欢迎光临")) + "\n");
    f.close();
    QCOMPARE(lume::IniFile(path).readString("qtdysz", "et1"), QString::fromUtf8("欢迎光临"));
}

void TestCommon::iniWriteOnFullDiskKeepsOldFile_data()
{
    // secret becomes the second constructor argument of IniFile. change is run twice, on the full
    // disk and again with space, and returns whether the write succeeded.
    QTest::addColumn<bool>("secret");
    QTest::addColumn<IniChange>("change");
    QTest::newRow("one key") << true << IniChange([](lume::IniFile& ini) {
        return ini.writeString("query", "servername", "127.0.0.9:5432");
    });
    // Three values in two sections go out in one call, so a failure must leave none of them
    // behind, neither in the file nor in memory.
    QTest::newRow("server, password and site at once") << true << IniChange([](lume::IniFile& ini) {
        return ini.writeValues({{"query", "servername", "elsewhere"}, {"query", "serverpass", "new"},
                                {"aGzzbh", "sitcode", "1009"}});
    });
    QTest::newRow("a new section") << false << IniChange([](lume::IniFile& ini) {
        return ini.writeInteger("memory", "ZTXSFS", 4);
    });
    // This change makes the content shorter, yet it is expected to fail on a full disk like the
    // others.
    QTest::newRow("a section erased") << false << IniChange([](lume::IniFile& ini) {
        return ini.eraseSection("aGzzbh");
    });
    QTest::newRow("a key deleted") << false << IniChange([](lume::IniFile& ini) {
        return ini.deleteKey("query", "serverpass");
    });
}

// A full disk: the write reports failure, the old file is untouched, and
// what the program reads is what the file holds.
void TestCommon::iniWriteOnFullDiskKeepsOldFile()
{
    QFETCH(bool, secret);
    QFETCH(IniChange, change);
    lume::test::FullDisk disk;
    QVERIFY2(disk.isValid(), qPrintable(disk.error()));
    if (!disk.mounted()) qInfo("no tmpfs of our own: the full disk is a file-size limit");
    const QString path = disk.filePath("settings.ini");
    const QByteArray before = "[query]\nservername=127.0.0.1:5432\nserverpass=old\n\n[aGzzbh]\nsitcode=1001\n\n";
    {
        // The block closes the file, which flushes its buffer, before IniFile reads it and before
        // the disk fills.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(before), before.size());
    }
    lume::IniFile ini(path, secret);
    QCOMPARE(ini.readString("query", "serverpass"), QString("old"));   // cached before the disk fills

    QVERIFY2(disk.fill(), qPrintable(disk.error()));
    QVERIFY(!change(ini));
    // Space comes back here because the repeated change at the end needs it. The checks in between
    // look at what the failed change left.
    disk.release();

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The list holds a copy of the used instance and a new one on the same path. The first shows
    // what is remembered after the failure, the second what the file holds, and both must give the
    // old values.
    for (const lume::IniFile& reader : {ini, lume::IniFile(path)}) {
        QCOMPARE(reader.readSections(), (QStringList{"query", "aGzzbh"}));
        QCOMPARE(reader.readSection("query"), (QStringList{"servername", "serverpass"}));
        QCOMPARE(reader.readString("query", "servername"), QString("127.0.0.1:5432"));
        QCOMPARE(reader.readString("query", "serverpass"), QString("old"));
        QCOMPARE(reader.readString("aGzzbh", "sitcode"), QString("1001"));
        // This is the section the "a new section" row tried to add.
        QVERIFY(!reader.sectionExists("memory"));
    }
    // no temporary file left behind
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});

    // with space again the same change goes through
    QVERIFY(change(ini));
    // The rows leave different contents, so the shared check is only that the file is not empty.
    QVERIFY(QFile(path).size() > 0);
}

void TestCommon::systemZoneName_data()
{
    QTest::addColumn<QString>("linkTo");     // what the localtime link names; empty: no link
    QTest::addColumn<QString>("fileText");   // the timezone file; empty: none
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("link") << "/usr/share/zoneinfo/Asia/Shanghai" << "" << QByteArray("Asia/Shanghai");
    // When both sources name a valid zone, the link wins.
    QTest::newRow("link before file") << "/usr/share/zoneinfo/Asia/Shanghai" << "Etc/UTC\n" << QByteArray("Asia/Shanghai");
    // A link whose target does not exist counts as no answer, and the timezone file is asked next.
    QTest::newRow("link to nothing, file") << "/usr/share/zoneinfo/No/Where" << "Etc/UTC\n" << QByteArray("Etc/UTC");
    QTest::newRow("file only") << "" << "  Asia/Shanghai \n" << QByteArray("Asia/Shanghai");
    // A name without a zone file gives an empty result, not the bad name.
    QTest::newRow("file names no zone") << "" << "Not/AZone\n" << QByteArray();
    QTest::newRow("neither") << "" << "" << QByteArray();
}

void TestCommon::systemZoneName()
{
    QFETCH(QString, linkTo);
    QFETCH(QString, fileText);
    QFETCH(QByteArray, zone);
    // Real zones can be told from invented ones only where the zone files are installed.
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Asia/Shanghai"))) QSKIP("no zone files on this machine");
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("localtime"));
    const QString file = dir.filePath(QStringLiteral("timezone"));
    // QFile::link also makes a link to a missing target, which the "No/Where" row relies on.
    if (!linkTo.isEmpty()) QVERIFY(QFile::link(linkTo, link));
    if (!fileText.isEmpty()) {
        // f closes at the end of this block, so the text is on disk before systemZoneName reads
        // it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fileText.toUtf8());
    }
    QCOMPARE(lume::systemZoneName(link, file), zone);
}

// The zone named at start is the one the machine uses: the same instant
// reads as the same local time with and without it.
void TestCommon::zoneNamedKeepsLocalTime()
{
    const QByteArray named = qgetenv("TZ");
    if (lume::systemZoneName().isEmpty()) QSKIP("the machine names no zone");
    // With any other zone in TZ, the comparison below would set two different zones against each
    // other.
    if (named != lume::systemZoneName()) QSKIP("TZ was set before the program started");
    // The instant is 2023-11-14 22:13:20 UTC, which reads as 06:13:20 on the next day in
    // Asia/Shanghai.
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(1700000000);
    const QString withName = instant.toLocalTime().toString(Qt::ISODate);
    qunsetenv("TZ");
    // Unsetting the variable changes only the environment; tzset makes the C library take up the
    // machine's own zone.
    tzset();
    const QString without = instant.toLocalTime().toString(Qt::ISODate);
    // TZ is restored before the comparison, because a failing QCOMPARE returns at once and would
    // leave later code without the named zone.
    qputenv("TZ", named);
    tzset();
    QCOMPARE(withName, without);
}

LUME_TEST_MAIN(TestCommon)
#include "test_common.moc"

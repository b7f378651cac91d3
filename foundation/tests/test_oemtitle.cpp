// The OEM title from SysCard.DLL files the test writes into the program folder.
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "foundation/base/gbk.h"
#include "foundation/base/oemtitle.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

// Builds scrambled SysCard.DLL images in memory, writes them to a temporary folder and compares
// what the OEM readers return. init() points LUME_HOME at a fresh folder before a test or data
// row, so ReadOEMTitle() and ReadOEMEntry() find the file written there, or none. The title goes
// in as entry 1 and the check value as entry 4; the title is expected only when entry 4 matches
// exactly.
constexpr int kRecord = 20;

// Puts entry n into a file image as the reader expects it: the length at
// bytes 4..7 of the entry's first record, one scrambled byte per record.
void putEntry(QByteArray& file, int n, const QByteArray& plain, int claimedLength = -1)
{
    // Entries start 200 records apart from record 100: entry 1 at byte 2000, entry 4 at record
    // 700, byte 14000.
    const int first = (n - 1) * 200 + 100;
    // An empty entry still gets one record, because its length field lives there. "Ostrand" as
    // entry 1 needs 107 records, 2140 bytes; the file is only ever grown, so entries can be put in
    // any order.
    const int records = first + qMax<int>(plain.size(), 1);
    if (file.size() < records * kRecord) file.append(QByteArray(records * kRecord - file.size(), '\0'));
    qToLittleEndian<qint32>(claimedLength < 0 ? plain.size() : claimedLength, file.data() + first * kRecord + 4);
    for (int i = 0; i < plain.size(); ++i) file[(first + i) * kRecord] = char(uchar(plain.at(i)) ^ OemKey);
}

} // namespace

class TestOemTitle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void title_data();
    void title();
    void noSideFile();
    void entriesReadWhole();

private:
    void writeSideFile(const QByteArray& image);
    QTemporaryDir* m_home = nullptr;
};

void TestOemTitle::init()
{
    m_home = new QTemporaryDir();
    QVERIFY(m_home->isValid());
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
}

void TestOemTitle::cleanup()
{
    qunsetenv("LUME_HOME");
    delete m_home;
    m_home = nullptr;
}

// The QFile closes when this returns, so the bytes are on disk before a reader opens the file.
void TestOemTitle::writeSideFile(const QByteArray& image)
{
    QFile f(m_home->filePath("SysCard.DLL"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(image);
}

void TestOemTitle::title_data()
{
    QTest::addColumn<QByteArray>("titleBytes");
    QTest::addColumn<int>("claimedLength");   // -1: the real length
    QTest::addColumn<QString>("check");
    QTest::addColumn<int>("truncateTo");      // -1: whole file
    QTest::addColumn<QString>("expected");

    const QString ok = QLatin1String(OemCheckValue);
    // The 20-byte phrase repeated and cut to 70 ends in "Ho", so no trailing blank can blur the
    // length limit.
    const QByteArray seventy = QByteArray("Velmora Hotel Group ").repeated(4).left(70);
    QTest::newRow("valid") << QByteArray("Ostrand") << -1 << ok << -1 << "Ostrand";
    QTest::newRow("chinese title in GBK") << gbk::encode("云栖酒店") << -1 << ok << -1 << "云栖酒店";
    QTest::newRow("exactly 70 bytes") << seventy << -1 << ok << -1 << QString::fromLatin1(seventy);
    QTest::newRow("claims more than 70: first 70")
        << seventy + "TAIL" << 200 << ok << -1 << QString::fromLatin1(seventy);
    QTest::newRow("claims fewer than written") << QByteArray("Ostrand") << 3 << ok << -1 << "Ost";
    QTest::newRow("trailing character that scrambles to a blank is lost")
        << QByteArray("Kavrin?") << -1 << ok << -1 << "Kavrin";
    QTest::newRow("trailing blanks dropped") << QByteArray("Pelucca   ") << -1 << ok << -1 << "Pelucca";
    QTest::newRow("empty title") << QByteArray() << 0 << ok << -1 << "";
    QTest::newRow("wrong check value") << QByteArray("Ostrand") << -1 << "LumeOEMTitleFilf" << -1 << "";
    QTest::newRow("check value with a tail") << QByteArray("Ostrand") << -1 << ok + "X" << -1 << "";
    // Entry 4 starts at record 700, so eight of its character records survive along with its full
    // claimed length.
    QTest::newRow("file ends inside the check value")
        << QByteArray("Ostrand") << -1 << ok << (700 + 8) * kRecord << "";
    // Cuts at byte 8000: the title at byte 2000 is whole, but entry 4 at byte 14000 is gone.
    QTest::newRow("file ends before the check value") << QByteArray("Ostrand") << -1 << ok << 400 * kRecord << "";
    QTest::newRow("empty file") << QByteArray("Ostrand") << -1 << ok << 0 << "";
}

void TestOemTitle::title()
{
    QFETCH(QByteArray, titleBytes);
    QFETCH(int, claimedLength);
    QFETCH(QString, check);
    QFETCH(int, truncateTo);
    QFETCH(QString, expected);
    QByteArray image;
    putEntry(image, 1, titleBytes, claimedLength);
    putEntry(image, 4, check.toLatin1());
    // Truncating to 0 still leaves an existing, empty file, unlike noSideFile().
    if (truncateTo >= 0) image.truncate(truncateTo);
    writeSideFile(image);
    QCOMPARE(ReadOEMTitle(), expected);
}

void TestOemTitle::noSideFile()
{
    QCOMPARE(ReadOEMTitle(), QString());
    QCOMPARE(ReadOEMEntry(1), QString());
}

void TestOemTitle::entriesReadWhole()
{
    QByteArray image;
    putEntry(image, 1, "Ostrand");
    putEntry(image, 2, gbk::encode("客房前台"));
    putEntry(image, 4, OemCheckValue);
    writeSideFile(image);
    QCOMPARE(ReadOEMEntry(2), QString("客房前台"));
    QCOMPARE(ReadOEMEntry(4), QString::fromLatin1(OemCheckValue));
    QCOMPARE(ReadOEMEntry(3), QString());   // never written: length 0
    QCOMPARE(ReadOEMEntry(9), QString());   // beyond the end of the file
    // Entry 0 would fall at record -100, before the start of the file.
    QCOMPARE(ReadOEMEntry(0), QString());
    QCOMPARE(ReadOEMTitleFrom(m_home->filePath("SysCard.DLL")), QString("Ostrand"));
}

LUME_TEST_MAIN(TestOemTitle)
#include "test_oemtitle.moc"

// The identity-card records read from committed samples built byte by byte
// from the devices' layouts: every field, a name outside GBK's basic set, a
// field that fills its width with no ending zero, and the sex codes.
#include <QFile>

#include "foundation/platform/idcardrecord.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {
QByteArray sample(const QString& name)
{
    QFile f(lume::test::sourceTree() + QStringLiteral("/foundation/tests/idcards/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class IdCardRecordTest : public QObject {
    Q_OBJECT
private slots:
    void readerRecord_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("fields");   // name, sex, nation, birth, address, number, issuer, from, until
        QTest::newRow("address filling its width")
            << "reader-male.rec"
            << QStringList{"张三", "男", "01", "19800101",
                           "北京市海淀区中关村南大街五号院三号楼二单元一零一室北京理工大学家属院东门",
                           "110108198001010011", "北京市公安局海淀分局", "20100101", "20300101"};
        QTest::newRow("name outside GBK, extension A")
            << "reader-rare-name.rec"
            << QStringList{"刘䶮", "女", "03", "19920315", "广东省广州市越秀区北京路8号", "44010419920315002X",
                           "广州市公安局越秀分局", "20150601", "20250601"};
        QTest::newRow("name outside the basic plane, sex code neither")
            << "reader-odd-sex.rec"
            << QStringList{"王𠮷", "", "58", "20000229", "上海市黄浦区南京东路1号", "310101200002290017",
                           "上海市公安局黄浦分局", "20160101", "长期"};
    }
    void readerRecord()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, fields);
        const QByteArray record = sample(file);
        QCOMPARE(record.size(), ReaderRecordSize);
        const IdentityCard c = parseReaderRecord(record);
        QCOMPARE((QStringList{c.name, c.sex, c.nation, c.birth, c.address, c.number, c.issuer, c.validFrom,
                              c.validUntil}),
                 fields);
    }

    void recognitionRecord()
    {
        const IdentityCard c = parseRecognitionRecord(sample(QStringLiteral("scan-female.rec")));
        QCOMPARE(c.name, QStringLiteral("李四"));
        QCOMPARE(c.sex, QStringLiteral("女"));
        QCOMPARE(c.address, QStringLiteral("江苏省南京市鼓楼区汉口路22号"));
        QCOMPARE(c.number, QStringLiteral("320106198512120028"));
    }

    // A record cut short (a library that filled less) reads what is there.
    void shortRecord()
    {
        const IdentityCard c = parseReaderRecord(sample(QStringLiteral("reader-male.rec")).left(40));
        QCOMPARE(c.name, QStringLiteral("张三"));
        QCOMPARE(c.sex, QStringLiteral("男"));
        QVERIFY(c.number.isEmpty());
    }
};

LUME_TEST_MAIN(IdCardRecordTest)
#include "test_idcardrecord.moc"

// The receipt and ticket layouts read from the database a new hotel starts
// with, and from rows a settings editor may leave behind.
#include <QSqlQuery>

#include "hotel/layouts/layouts.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::TestDatabase;

class TestLayouts : public QObject {
    Q_OBJECT
private slots:
    // Every layout a new database holds prints receipts and tickets, and
    // the default one is among them.
    void everyNamedLayoutIsThere()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        QVERIFY(layoutNames().contains(kDefaultLayoutName));
        for (const QString& name : layoutNames()) {
            QVERIFY2(layoutWidth(t.db(), name).has_value(), qPrintable(name));
            TicketStyle style;
            QVERIFY2(loadTicketStyle(t.db(), name, style), qPrintable(name));
            QVERIFY(style.loaded);
            QVERIFY(style.HZFS > 0);
        }
    }

    void receiptLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("width");
        QTest::newRow("58 mm") << "58  mm小票样式" << 32;
        QTest::newRow("76 mm") << "76  mm小票样式" << 40;
        QTest::newRow("80 mm") << "80  mm小票样式" << 42;
    }
    // The width and the shown fields of each section, in print order; the
    // hidden fields (the signature of the 58 mm footer) stay out.
    void receiptLayout()
    {
        QFETCH(QString, layout);
        QFETCH(int, width);
        TestDatabase t;
        QCOMPARE(layoutWidth(t.db(), layout), std::optional<int>(width));
        QList<LayoutField> all;
        for (int section = 1; section <= 3; ++section) {
            const QList<LayoutField> fields = layoutFields(t.db(), layout, section);
            for (qsizetype i = 1; i < fields.size(); ++i) QVERIFY(fields[i - 1].row <= fields[i].row);
            all << fields;
        }
        QVERIFY(!all.isEmpty());
        for (const LayoutField& f : all) QVERIFY2(f.key != u"qianzi" || layout != u"58  mm小票样式", "hidden field shown");
    }

    void receiptFieldsOfTheSeed()
    {
        TestDatabase t;
        const QList<LayoutField> header = layoutFields(t.db(), "58  mm小票样式", 1);
        const auto guests = std::find_if(header.cbegin(), header.cend(), [](const LayoutField& f) { return f.key == u"rs"; });
        QVERIFY(guests != header.cend());
        QCOMPARE(guests->width, 12);
        QCOMPARE(guests->row, 3);
    }

    // A name with no shown row, and a database that fails, give no layout.
    void missingReceiptLayout()
    {
        TestDatabase t;
        QCOMPARE(layoutWidth(t.db(), "没有的样式"), std::nullopt);
        QVERIFY(layoutFields(t.db(), "没有的样式", 1).isEmpty());
        QVERIFY(exec(t.db(), "update ZdStyle set zdstyle_show='false' where ZdStyle_ycmc='76  mm小票样式'"));
        QCOMPARE(layoutWidth(t.db(), "76  mm小票样式"), std::nullopt);
        QVERIFY(exec(t.db(), "drop table ZdStyle"));
        QCOMPARE(layoutWidth(t.db(), "58  mm小票样式"), std::nullopt);
        QVERIFY(layoutFields(t.db(), "58  mm小票样式", 1).isEmpty());
    }

    // The seeded 58 mm ticket layout column by column.
    void ticketLayoutOfTheSeed()
    {
        TestDatabase t;
        TicketStyle s;
        QVERIFY(loadTicketStyle(t.db(), kDefaultLayoutName, s));
        QCOMPARE(s.HZFS, 32);
        QCOMPARE(s.XMMC, QString("Y"));
        QCOMPARE(s.XMKD, 22);
        QCOMPARE(s.DJ, QString("N"));
        QCOMPARE(s.XFSL, QString("Y"));
        QCOMPARE(s.XFSLKD, 6);
        QCOMPARE(s.DW, QString("Y"));
        QCOMPARE(s.DWKD, 4);
        QCOMPARE(s.KHYQ, QString("Y"));
    }

    void ticketLayoutNotFound_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("name");
        QTest::newRow("no such name") << QString() << "没有的样式";
        QTest::newRow("table gone") << "drop table HcCcDyys" << "58  mm小票样式";
    }
    // Without its row the layout held before stays as it was.
    void ticketLayoutNotFound()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, name);
        TestDatabase t;
        if (!prepare.isEmpty()) QVERIFY(exec(t.db(), prepare));
        TicketStyle s;
        s.loaded = true;
        s.HZFS = 48;
        QVERIFY(!loadTicketStyle(t.db(), name, s));
        QVERIFY(s.loaded);
        QCOMPARE(s.HZFS, 48);
    }
};

LUME_TEST_MAIN(TestLayouts)
#include "test_layouts.moc"

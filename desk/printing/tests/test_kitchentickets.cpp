// Kitchen and dish-check tickets as the printer receives them: each ticket
// kind's bytes against committed golden files, the header layout, and what a
// per-category job prints and records.
#include "desk/printing/kitchentickets.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/platform/rawprinter.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/golden.h"
#include "testsupport/testmain.h"
#include "ticketfixture.h"

using namespace lume;
using namespace lume::desk;
using namespace ticketfixture;
using lume::test::TestDatabase;

namespace {

// Compares with the committed file; LUME_WRITE_GOLDEN=1 writes it first.
void compareGolden(const QByteArray& bytes, const QString& name)
{
    lume::test::compareGolden(bytes, QStringLiteral("desk/printing/tests/golden"), name);
}

// Prints job `id`'s kitchen tickets with the settings the INI files hold now.
TicketRun printKitchenJob(const QSqlDatabase& db, const QString& id, TicketJobSource source = TicketJobSource::Pending,
                          RawPrinter* through = nullptr)
{
    TicketKindSetup setup;
    loadTicketSettings(TicketKind::Kitchen, db, setup);
    RawPrinter printer;
    const ReceiptPrinterCodes codes;
    return TicketJobPrinter(db, through ? *through : printer, codes).print(TicketKind::Kitchen, setup, id, source);
}

// A printer that refuses the documents numbered in `refused` (from 1).
class RefusingPrinter : public RawPrinter {
public:
    explicit RefusingPrinter(QList<int> refused) : m_refused(std::move(refused)) {}
    RawPrintResult print(const QString& printer, const QByteArray& bytes, const QString& documentName) override
    {
        if (m_refused.contains(++m_calls)) return RawPrintResult{false, QStringLiteral("paper out"), printer};
        return RawPrinter::print(printer, bytes, documentName);
    }

private:
    QList<int> m_refused;
    int m_calls = 0;
};

} // namespace

class KitchenTicketsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    // One ticket of each kind in the 58 mm layout (32 bytes a line, name 22,
    // quantity 6, unit 4), printed through the job folder.
    void goldenTickets_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<QString>("jobKind");
        QTest::addColumn<QStringList>("settings");   // key=value of the main section
        QTest::addColumn<QStringList>("categories"); // section:key=value of the per-category file
        QTest::newRow("whole order") << "whole_order.prn" << "zc"
                                     << QStringList{"HcdyQy=1", "HcDyZdzt=倍高"} << QStringList{};
        QTest::newRow("per item") << "per_item.prn" << "tc"
                                  << QStringList{"HcdyQy=1", "HcDyZd=N", "HcDyFd=Y", "HcDyFdzt=倍宽", "HcDyEndNull=2"}
                                  << QStringList{};
        QTest::newRow("per category") << "per_category.prn" << "cc" << QStringList{"HcdyQy=2"}
                                      << QStringList{"2001:QyHcLxDy=Y", "2001:HcDyjmc=热菜", "2001:HcDyZd=Y",
                                                     "2002:QyHcLxDy=N", "2002:HcDyjmc=凉菜", "2002:HcDyZd=Y"};
        QTest::newRow("with barcode") << "barcode.prn" << "ld"
                                      << QStringList{"HcdyQy=1", "HcDyTm=Y", "HcDyQz=Y", "HcDyZdzt=倍高宽",
                                                     "HcDyys=全列样式"}
                                      << QStringList{};
        QTest::newRow("room move") << "room_move.prn" << "zt" << QStringList{"HcdyQy=1", "HcDyFd=Y", "HcDyQz=Y"}
                                   << QStringList{};
    }
    void goldenTickets()
    {
        QFETCH(QString, golden);
        QFETCH(QString, jobKind);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, categories);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        PrintingHome home;
        test::FakeMessages messages;
        const KitchenOrder order = kitchenOrder(db);
        // every column on a 48-byte line, no column titles
        QVERIFY(exec(db, "insert into HcCcDyys values('全列样式', 48, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 12, 'Y', 7, "
                         "'Y', 7, 'Y', 5, 'Y', 7, 'Y', 7, 'Y', 0, 'Y', 'N', 'Y', 3)"));
        QList<QPair<QString, QString>> keys{{"HcDyjmc", "后厨"}};
        for (const QString& kv : settings) keys << qMakePair(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        home.writeIni("kfHcdySet.ini", "HcdySet", keys);
        for (const QString& skv : categories) {
            const QString section = skv.section(u':', 0, 0);
            const QString kv = skv.section(u':', 1);
            home.writeIni("kfFlHcdySet.ini", section, {{kv.section(u'=', 0, 0), kv.section(u'=', 1)}});
        }
        const bool move = jobKind == u"zt";
        queueJob(db, "J1", jobKind, "B301", move ? QStringList{} : order.lines, "2024-03-05 12:29:00", "1001",
                 move ? QStringLiteral("房间:B300  转到  房间:B301") : QStringLiteral(" "));

        const TicketRun run = printKitchenJob(db, "J1");
        QVERIFY(run.ok);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(home.jobFiles().size(), 1);
        compareGolden(home.printed(0), golden);
    }

    // Without the INI file: printing off, the 58 mm layout, one whole-order
    // ticket in normal size, no one-item tickets, four blank lines, no cut,
    // no barcode, no printer.
    void settingsWithoutFile()
    {
        TestDatabase t;
        PrintingHome home;
        TicketKindSetup setup;
        QVERIFY(loadTicketSettings(TicketKind::Kitchen, t.db(), setup));
        const TicketSettings& s = setup.settings;
        QCOMPARE(s.printMode, 0);
        QCOMPARE(s.Dyys, QStringLiteral("58  mm小票样式"));
        QCOMPARE(QStringList({s.DyZd, s.DyZdSl, s.DyZdzt, s.DyFd, s.DyEndNull, s.DyQz, s.DyTm, s.Dyjmc, s.DyBm}),
                 QStringList({"Y", "1", "普通", "N", "4", "N", "N", "", ""}));
        QVERIFY(setup.style.loaded);
        QCOMPARE(setup.style.HZFS, 32);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("added") << "zc" << "增菜单";
        QTest::newRow("returned") << "tc" << "退菜单";
        QTest::newRow("hurry") << "cc" << "催菜单";
        QTest::newRow("room move") << "zt" << "转台单";
        QTest::newRow("missed") << "ld" << "漏打单";
        QTest::newRow("unknown kind") << "xx" << "xx";
    }
    void titles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QCOMPARE(ticketTitle(kind), title);
    }

    // Two header items to a line of 32 bytes: the first padded to 16 when
    // both fit, a longer second one on its own line.
    void headerItemsShareLines_data()
    {
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("fits beside the title") << "8888"
                                               << gbk::encode(QStringLiteral("单据类型:增菜单 操作员:8888 \n"));
        QTest::newRow("too long for the rest of the line")
            << "经理王大明" << gbk::encode(QStringLiteral("单据类型:增菜单 \n操作员:经理王大明 \n"));
    }
    void headerItemsShareLines()
    {
        QFETCH(QString, operatorCode);
        QFETCH(QByteArray, header);
        TicketStyle style;
        style.loaded = true;
        style.HZFS = 32;
        style.DJLX = style.CZY = QStringLiteral("Y");
        TicketHeader h;
        h.title = ticketTitle("zc");
        h.operatorCode = operatorCode;
        TicketSettings settings;
        settings.DyEndNull = "0";
        const QByteArray bytes = composeWholeOrderTicket(h, {}, style, settings, ReceiptPrinterCodes{}, false);
        QVERIFY2(bytes.startsWith(header), bytes.constData());
    }

    // Only the switched-on category prints and is recorded; the done copy
    // holds that category's lines under a new "OLD" key.
    void perCategoryPrintsAndRecordsOneCategory()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        PrintingHome home;
        test::FakeMessages messages;
        const KitchenOrder order = kitchenOrder(db);
        home.writeIni("kfHcdySet.ini", "HcdySet", {{"HcdyQy", "2"}});
        home.writeIni("kfFlHcdySet.ini", "2002", {{"QyHcLxDy", "Y"}, {"HcDyjmc", "凉菜"}, {"HcDyBm", "凉菜间"}});
        queueJob(db, "J1", "zc", "B301", order.lines);
        const TicketRun run = printKitchenJob(db, "J1");
        QVERIFY(run.ok);
        // the category section leaves the whole-order ticket off unless it says so
        QCOMPARE(run.documents, 0);
        home.writeIni("kfFlHcdySet.ini", "2002", {{"HcDyZd", "Y"}});
        const TicketRun second = printKitchenJob(db, "J1");
        QCOMPARE(second.documents, 1);
        QCOMPARE(home.jobFiles(), QStringList{"000001-凉菜.prn"});
        const QString text = gbk::decode(home.printed(0));
        QVERIFY(text.contains(QStringLiteral("拍黄瓜")));
        QVERIFY(!text.contains(QStringLiteral("鲈鱼")));
        QVERIFY(moveJobToDoneTables(db, "J1", second.copies));
        QCOMPARE(scalar(db, "select count(*) from DyjkNewkf"), "0");
        QCOMPARE(scalar(db, "select DyjkBM || '|' || left(DyjkBH, 3) from DyjkOldkf"), "凉菜间|OLD");
        QCOMPARE(scalar(db, "select string_agg(Xfxx_xmmc, ',') from DyjkmxOldkf, Xfxxkf, DyjkOldkf "
                            "where DyjkmxXFXH = Xfxx_xh and Dyjkmx_DyjkBH = DyjkBH"),
                 "拍黄瓜");
    }

    // A reprint reads the done tables and changes no row.
    void reprintFromDoneTables()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        PrintingHome home;
        const KitchenOrder order = kitchenOrder(db);
        home.writeIni("kfHcdySet.ini", "HcdySet", {{"HcdyQy", "1"}, {"HcDyjmc", "后厨"}});
        queueJob(db, "J1", "zc", "B301", order.lines);
        QVERIFY(moveJobToDoneTables(db, "J1", {DoneCopy{}}));
        const QString doneId = scalar(db, "select DyjkBH from DyjkOldkf");
        const QString before = scalar(db, "select md5(string_agg(o::text, ',')) from DyjkmxOldkf o");
        const TicketRun run = printKitchenJob(db, doneId, TicketJobSource::Done);
        QVERIFY(run.ok);
        QCOMPARE(run.documents, 1);
        QVERIFY(gbk::decode(home.printed(0)).contains(QStringLiteral("清蒸鲈鱼")));
        QCOMPARE(scalar(db, "select md5(string_agg(o::text, ',')) from DyjkmxOldkf o"), before);
        QCOMPARE(scalar(db, "select count(*) from DyjkOldkf"), "1");
    }

    // A copy the printer refuses is reported and the next copies still
    // print; the job is done when a copy went out, and stays queued when
    // every copy was refused.
    void refusedCopyGoesOnWithTheNext_data()
    {
        QTest::addColumn<QList<int>>("refused");
        QTest::addColumn<int>("printed");
        QTest::addColumn<bool>("done");
        QTest::newRow("the first of three") << QList<int>{1} << 2 << true;
        QTest::newRow("the middle one") << QList<int>{2} << 2 << true;
        QTest::newRow("all three") << QList<int>{1, 2, 3} << 0 << false;
    }
    void refusedCopyGoesOnWithTheNext()
    {
        QFETCH(QList<int>, refused);
        QFETCH(int, printed);
        QFETCH(bool, done);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        PrintingHome home;
        test::FakeMessages messages;
        const KitchenOrder order = kitchenOrder(db);
        home.writeIni("kfHcdySet.ini", "HcdySet", {{"HcdyQy", "1"}, {"HcDyjmc", "后厨"}, {"HcDyZdSl", "3"}});
        queueJob(db, "J1", "zc", "B301", order.lines);
        RefusingPrinter printer(refused);
        const TicketRun run = printKitchenJob(db, "J1", TicketJobSource::Pending, &printer);
        QCOMPARE(run.ok, done);
        QCOMPARE(run.documents, printed);
        QCOMPARE(home.jobFiles().size(), printed);
        QCOMPARE(messages.texts(), QStringList(refused.size(), QStringLiteral("启动打印机失败！")));
    }

    // Without a printer name nothing prints and the run fails, so the job
    // stays queued.
    void noPrinterNamed()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        PrintingHome home;
        test::FakeMessages messages;
        const KitchenOrder order = kitchenOrder(db);
        home.writeIni("kfHcdySet.ini", "HcdySet", {{"HcdyQy", "1"}});
        queueJob(db, "J1", "zc", "B301", order.lines);
        const TicketRun run = printKitchenJob(db, "J1");
        QVERIFY(!run.ok);
        QCOMPARE(messages.texts(), QStringList{"没有设置打印机！"});
        QCOMPARE(home.jobFiles(), QStringList());
    }
};

LUME_TEST_MAIN(KitchenTicketsTest)
#include "test_kitchentickets.moc"

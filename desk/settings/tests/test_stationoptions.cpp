// The station's option files as the settings window writes them: each mode of
// the receipt options keeps the others' keys, the header's blanks survive,
// a category switched off keeps its options, a device switched off keeps its
// port, and the text-message switch keeps the reservation switch.
#include <QTemporaryDir>
#include <QtTest>

#include "desk/settings/receiptoptions.h"
#include "desk/settings/stationdevices.h"
#include "desk/settings/ticketoptions.h"
#include "foundation/base/inifile.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settings;
using lume::test::exec;
using lume::test::scalar;

// One object runs all the tests, so they share the directory in m_home; init() empties it each
// time, which lets a test rely on a key being absent.
class StationOptionsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

    QString key(const char* file, const char* section, const char* name)
    {
        return IniFile(m_home.filePath(QLatin1String(file))).readString(QLatin1String(section), QLatin1String(name),
                                                                        QStringLiteral("<none>"));
    }

private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        // Points the options code at the temporary directory, so no real station file is read or
        // written.
        qputenv("LUME_HOME", m_home.path().toUtf8());
        // This removes the directory itself along with its contents, so it has to be made again
        // before a test can write there.
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
    }

    void eachModeKeepsTheOthersKeys()
    {
        ReceiptOptions o;
        o.Dykg = 1;
        o.Dyys = QStringLiteral(" 80  mm小票样式 ");
        o.Dyjmc = QStringLiteral("pos80");
        o.et1 = QStringLiteral("        ##大酒楼");
        o.Qyqx = true;
        o.Jskh = QStringLiteral(" 0 ");
        QVERIFY(saveReceiptOptions(o));
        // The header is stored with a dot in front so that its leading blanks aren't lost in the
        // ini file; reading takes the dot off again, as the check on et1 further down shows.
        QCOMPARE(key("kfQtdysz.ini", "Qtdysz", "et1"), QStringLiteral(".        ##大酒楼"));
        // Only the outer blanks go. The double blank inside is part of the layout's name and must
        // stay.
        QCOMPARE(key("kfQtdysz.ini", "Qtdysz", "Dyys"), QStringLiteral("80  mm小票样式"));
        QCOMPARE(key("kfQtdysz.ini", "Qtdysz", "Jskh"), QStringLiteral("0"));
        // Mode 1 doesn't own this key, so its save leaves it unwritten.
        QCOMPARE(key("kfQtdysz.ini", "Qtdysz", "PjdyYl"), QStringLiteral("<none>"));
        // These options are otherwise at their defaults, so a mode that wrote keys that aren't its
        // own would wipe the header and the printer set above. Mode 0 comes last, hence the final
        // Dykg of 0.
        for (int mode : {2, 0}) {
            ReceiptOptions other;
            other.Dykg = mode;
            other.PjdyYl = false;
            QVERIFY(saveReceiptOptions(other));
        }
        const ReceiptOptions back = readReceiptOptions();
        QCOMPARE(back.Dykg, 0);
        QCOMPARE(back.et1, QStringLiteral("        ##大酒楼"));
        QCOMPARE(back.Dyjmc, QStringLiteral("pos80"));
        QVERIFY(back.Qyqx);
        QVERIFY(!back.PjdyYl);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("copies");
        QTest::addColumn<bool>("feed");
        QTest::newRow("empty") << "" << false << false;
        // Zero is where the two checks part: no feed lines is a valid wish, zero copies is not.
        QTest::newRow("zero") << "0" << false << true;
        QTest::newRow("two") << "2" << true << true;
        QTest::newRow("not a number") << "2x" << false << false;
    }
    void counts()
    {
        QFETCH(QString, text);
        QFETCH(bool, copies);
        QFETCH(bool, feed);
        QCOMPARE(validCopies(text), copies);
        QCOMPARE(validFeedLines(text), feed);
    }

    void ticketPagesWriteOnlyTheirFile()
    {
        TicketSettings s;
        s.printMode = 1;
        s.Dyjmc = QStringLiteral("kitchen1");
        s.DyBm = QStringLiteral(" 热菜 ");
        QVERIFY(saveTicketOptions(TicketKind::DishCheck, s));
        // Saving the dish-check page must not create the file of the other ticket kind, not even
        // an empty one.
        QVERIFY(!QFileInfo::exists(m_home.filePath("kfHcdySet.ini")));
        // All 14 keys are written at once, including those left at their defaults here.
        QCOMPARE(IniFile(m_home.filePath("kfCcdySet.ini")).readSection("CcdySet").size(), 14);
        QCOMPARE(key("kfCcdySet.ini", "CcdySet", "CcDyBm"), QStringLiteral("热菜"));
        QCOMPARE(readTicketOptions(TicketKind::DishCheck).printMode, 1);
    }

    void ticketChecks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("wholeCopies");
        QTest::addColumn<int>("check");
        // The copies "x" would be refused in mode 1. With printing off it passes, so leftover text
        // in an unused page doesn't block saving.
        QTest::newRow("off: nothing checked") << 0 << "" << "x" << int(TicketCheck::Ok);
        QTest::newRow("no printer") << 1 << "" << "1" << int(TicketCheck::NoPrinter);
        QTest::newRow("copies not whole") << 1 << "p" << "1.5" << int(TicketCheck::WholeTicketCopies);
        // In mode 2 even an empty printer and empty copies pass this check.
        QTest::newRow("per category: nothing checked") << 2 << "" << "" << int(TicketCheck::Ok);
    }
    void ticketChecks()
    {
        QFETCH(int, mode);
        QFETCH(QString, printer);
        QFETCH(QString, wholeCopies);
        QFETCH(int, check);
        TicketSettings s;
        s.printMode = mode;
        s.Dyjmc = printer;
        s.DyZdSl = wholeCopies;
        QCOMPARE(int(checkTicketOptions(s)), check);
    }

    void aCategorySwitchedOffKeepsItsOptions()
    {
        // There is no file yet, so these are the defaults of a category that was never set up:
        // switched off, but with usable options behind it.
        TicketSettings s = readCategoryTicketOptions(TicketKind::Kitchen, "101");
        QCOMPARE(s.categorySwitch, QStringLiteral("N"));
        QCOMPARE(s.DyEndNull, QStringLiteral("6"));
        QCOMPARE(s.DyZd, QStringLiteral("Y"));
        s.categorySwitch = QStringLiteral("Y");
        s.Dyjmc = QStringLiteral("hot");
        s.DyPpxh = QStringLiteral("厨宝CB-800");
        s.DyTm = QStringLiteral("Y");
        // The last argument tells whether the DyTm option is offered. Here it is, so its "Y" is
        // stored.
        QVERIFY(saveCategoryTicketOptions(TicketKind::Kitchen, "101", s, true));
        QCOMPARE(key("kfFlHcdySet.ini", "101", "HcDyTm"), QStringLiteral("Y"));
        s.categorySwitch = QStringLiteral("N");
        // Switched off, the save writes the switch and leaves the rest. Although the option isn't
        // offered this time, HcDyTm keeps its "Y".
        QVERIFY(saveCategoryTicketOptions(TicketKind::Kitchen, "101", s, false));
        QCOMPARE(key("kfFlHcdySet.ini", "101", "QyHcLxDy"), QStringLiteral("N"));
        QCOMPARE(key("kfFlHcdySet.ini", "101", "HcDyjmc"), QStringLiteral("hot"));
        QCOMPARE(key("kfFlHcdySet.ini", "101", "HcDyTm"), QStringLiteral("Y"));
        QCOMPARE(categorySummary(TicketKind::Kitchen, "101").printed, QStringLiteral("不打印"));
        // not offered: written "N"
        s.categorySwitch = QStringLiteral("Y");
        QVERIFY(saveCategoryTicketOptions(TicketKind::Kitchen, "101", s, false));
        // The settings object still says "Y", but with the category on and the option not offered
        // the file gets "N".
        QCOMPARE(key("kfFlHcdySet.ini", "101", "HcDyTm"), QStringLiteral("N"));
    }

    void devicesSwitchedOffKeepTheirPorts()
    {
        StationDevices d = readStationDevices();
        QCOMPARE(d.Qxzl, QStringLiteral("默认指令"));
        d.QyKx = true;
        d.KxCOM = 3;
        QVERIFY(saveExternalDevices(d).ok());
        d.QyKx = false;
        // A different port goes with the switched-off device, so the 3 found in the file below
        // proves that the port wasn't written.
        d.KxCOM = 1;
        QVERIFY(saveExternalDevices(d).ok());
        QCOMPARE(key("kfSysSet.ini", "xtsz", "QyKx"), QStringLiteral("N"));
        QCOMPARE(key("kfSysSet.ini", "xtsz", "KxCOM"), QStringLiteral("3"));
        // a driver program without a path stops the save at the drawer
        d.QxOpenFs = 1;
        d.QxqdPath = QStringLiteral("  ");
        // A path of blanks counts as none. The refusal comes before the drawer group is written,
        // so the command mode 0 of the earlier saves stays and no path key appears.
        QCOMPARE(saveExternalDevices(d).refusal, QStringLiteral("请选择钱箱驱动文件！"));
        QCOMPARE(key("kfSysSet.ini", "xtsz", "QxOpenFs"), QStringLiteral("0"));
        QCOMPARE(key("kfSysSet.ini", "xtsz", "QxqdPath"), QStringLiteral("<none>"));
    }

    void theDoorLockBrandReadsBack()
    {
        StationDevices d;
        d.QyMS = true;
        d.QyMSBS = QStringLiteral("A1");
        QVERIFY(saveOtherDevices(d, QStringLiteral("标准门锁")).ok());
        // The file holds the initials of the brand's four characters, B, Z, M and S. They come
        // from the brand text passed in, since d.QyMSLX was left empty.
        QCOMPARE(key("kfSysSet.ini", "xtsz", "QyMSLX"), QStringLiteral("BZMS"));
        // The way back: the stored initials are matched against the list and lead to its first
        // entry.
        QCOMPARE(lockBrandIndex({QStringLiteral("标准门锁")}, readStationDevices().QyMSLX), 0);
    }

    void theSmsSwitchKeepsTheRestOfTheAccount()
    {
        lume::test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        // Without a row the first save has to create one, with the whole account from the window.
        QVERIFY(exec(t.db(), "delete from DxSet"));
        SmsSwitch sms{true, QStringLiteral(" corp "), QStringLiteral("pw"), 1, QStringLiteral("【酒店】")};
        QVERIFY(saveSmsSwitch(t.db(), sms).ok());
        // Reads as one row, switch "Y", user "corp" without its blanks, and signature place 1.
        // Rows that differed would form further groups, as the columns are grouped.
        QCOMPARE(scalar(t.db(), "select count(*)||DxSet_QyJzdx||DxSet_Yhmc||DxSet_DxQhzbs from DxSet "
                                "group by DxSet_QyJzdx,DxSet_Yhmc,DxSet_DxQhzbs"),
                 QStringLiteral("1Ycorp1"));
        // Stands in for a change made elsewhere: the reservation switch goes on and the user name
        // is replaced, while sms still holds the old name.
        QVERIFY(exec(t.db(), "update DxSet set DxSet_QyYddx='Y', DxSet_Yhmc='other'"));
        sms.on = false;
        QVERIFY(saveSmsSwitch(t.db(), sms).ok());
        // With the row present, only the switch went to "N". The reservation "Y" and the name
        // "other" survive; writing the window's old account back would have undone them.
        QCOMPARE(scalar(t.db(), "select count(*)||DxSet_QyJzdx||DxSet_QyYddx||DxSet_Yhmc from DxSet "
                                "group by DxSet_QyJzdx,DxSet_QyYddx,DxSet_Yhmc"),
                 QStringLiteral("1NYother"));
    }
};

LUME_TEST_MAIN(StationOptionsTest)
#include "test_stationoptions.moc"

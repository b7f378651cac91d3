// The settings as the desk's operator reaches them from the main window, and
// what the desk does next: the receipt mode and a new layout saved in the
// window shape the next bill settled from the board (drawer bytes first
// exactly when the switch is on, the check-in receipt alike); the business
// rule "结账后清理" leaves the next checked-out room to be cleaned; the data
// maintenance opens with its right.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "desk/board/ui/roomboard.h"
#include "desk/printing/receiptprinter.h"
#include "desk/settings/ui/datamaintenancewindow.h"
#include "desk/settings/ui/devicepages.h"
#include "desk/settings/ui/receiptpage.h"
#include "desk/settings/ui/settingswindow.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/ui/picturebutton.h"
#include "foundation/ui/roomtile.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace settlementfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// The length 5 is passed because the third byte is zero: without it the constructor would stop
// there and keep two bytes, and startsWith(kDrawer) would then compare only those two.
const QByteArray kDrawer("\x1b\x70\x00\x3c\xff", 5);

// Picks an entry as a user would. QComboBox sends activated only for a pick made by hand, not from
// setCurrentIndex, so the signal is sent here as well; a page that listens to it would otherwise
// miss the choice.
void choose(QComboBox* c, int index)
{
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
}

// Reads each print job in the folder, sorted by file name, so first() and last() mean the oldest
// and newest job only as long as job names sort in the order they are written. A file that cannot
// be opened is left out, which shows up as a count that is too small.
QList<QByteArray> jobsIn(const QString& folder)
{
    QList<QByteArray> out;
    QDir d(folder);
    for (const QString& name : d.entryList(QDir::Files, QDir::Name)) {
        QFile f(d.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out << f.readAll();
    }
    return out;
}

// The check-in receipt of a guest checked into `room`; no registration
// when the check-in failed.
printing::CheckInToPrint checkInOf(const QSqlDatabase& db, const char* room)
{
    printing::CheckInToPrint checkIn;
    const auto stay = lume::test::registerStay(
        db, lume::test::StayOptions{.rooms = {lume::test::StayRoom{.room = QString::fromLatin1(room)}}});
    // A failed check-in leaves registration empty while the deposit is filled in all the same, so
    // callers test registration before they print.
    if (stay.ok) checkIn.registration = stay.registration;
    checkIn.deposit = "100";
    return checkIn;
}

// Builds the session of account 888, with the digit 2 in all twelve places of five rights, so that
// only kf_xtwh varies between tests. Its digits come from the caller. The session must outlive the
// windows built on it, so the tests declare it before MainWindow.
std::unique_ptr<Session> deskOperator(const QSqlDatabase& db, const QString& settingsDigits)
{
    auto s = std::make_unique<Session>(db);
    s->account.code = "888";
    s->connection.siteCode = "1001";
    for (const char* c : {"kf_ctcz", "kf_xfcz", "kf_skcz", "kf_fwzx", "kf_fzgj"})
        s->account.rightFlags.insert(QLatin1String(c), QString(12, u'2'));
    s->account.rightFlags.insert(QStringLiteral("kf_xtwh"), settingsDigits);
    return s;
}

} // namespace

class FromTheMainTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;
    // Receives the raw print jobs as files. Like m_home it is replaced before each test, which
    // also deletes the previous directory, so job counts start from zero.
    std::unique_ptr<QTemporaryDir> m_jobs;

    // Checks out `room` from its tile with cash, as a receptionist does.
    bool checkout(MainWindow& main, FakeMessages& messages, const QString& room)
    {
        // Tiles are matched by room name among those the board shows now. A room that is not shown
        // ends the checkout with false before any key is sent.
        RoomTile* tile = nullptr;
        for (RoomTile* t : main.board->visibleTiles())
            if (RoomBoard::roomOf(t) == room) tile = t;
        if (!tile) return false;
        tile->Click();
        messages.clear();
        bool settled = false;
        // Takes the place of the modal display, so nothing blocks: the handler works the window
        // while the key press below is still being handled. deleteLater only takes effect once
        // control is back in an event loop, so the window can still be used after it. Any window
        // other than Fbkmd is dropped untouched, and settled stays false.
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            if (w->objectName() != u"Fbkmd") return;
            auto* cash = w->findChild<QLineEdit*>("EtBkzf");
            // Emptied first, so that the typed 200 replaces whatever amount the field already
            // holds instead of being added to it.
            cash->clear();
            QTest::keyClicks(cash, "200");
            w->findChild<QPushButton*>("btnjz")->click();
            // Says only that the settle button was pressed. Whether the bill went through is for
            // the caller to check, by the print job or by the state of the room's tile.
            settled = true;
        };
        QTest::keyClick(&main, Qt::Key_Minus, Qt::KeypadModifier);
        return settled;
    }

    // Shows the window and waits until it is active and reports itself ready, which may take
    // several turns of the event loop. A failed check here returns from this helper only: the test
    // is marked as failed, but its remaining lines still run.
    void showMain(MainWindow& main)
    {
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(main.isReady());
    }

private slots:
    // Runs before each test and before each data row. The variables are set before any window or
    // receipt printer is used, so settings files and print jobs land in the temporary directories
    // and not in those of the machine.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_jobs = std::make_unique<QTemporaryDir>();
        qputenv("LUME_HOME", m_home->path().toUtf8());
        qputenv("LUME_RAW_PRINTER_DIR", m_jobs->path().toUtf8());
        qputenv("LUME_CALCULATOR", "/nonexistent/calculator");
    }
    // Runs after a failed test too, which a line at the end of the test would not, because QVERIFY
    // returns early. LUME_RAW_PRINTER_DIR_FOR is set by one test alone and must not reach the
    // next; LUME_HOME is simply set again by init.
    void cleanup()
    {
        qunsetenv("LUME_RAW_PRINTER_DIR");
        qunsetenv("LUME_RAW_PRINTER_DIR_FOR");
    }

    // An empty window name stands for a refusal. The digits are those of kf_xtwh: the settings
    // open with 112 and are refused with 221, while the maintenance opens with 211 and is refused
    // with 122. Each refused row has 2 in the places where the opening row has 1, so a check of
    // the wrong digit fails.
    void openedWithTheirRights_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("window");
        QTest::newRow("settings from the tool bar") << "butxtsz" << "112" << "TFqtsz";
        QTest::newRow("settings from the menu") << "mXtsz" << "112" << "TFqtsz";
        QTest::newRow("settings refused") << "mXtsz" << "221" << "";
        QTest::newRow("maintenance") << "mSjcsh" << "211" << "Tfdata";
        QTest::newRow("maintenance refused") << "mSjcsh" << "122" << "";
    }
    void openedWithTheirRights()
    {
        QFETCH(QString, command);
        QFETCH(QString, digits);
        QFETCH(QString, window);
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        FakeMessages messages;
        auto s = deskOperator(t.db(), digits);
        MainWindow main(*s);
        // Stays empty when no window is shown, which is what the refused rows expect.
        QString opened;
        main.modalShower = [&](QWidget* w) {
            opened = w->objectName();
            w->deleteLater();
        };
        messages.clear();
        // The tool bar entry is a PictureButton and the menu entry a QAction, so each is looked up
        // by its own type and set off in its own way.
        if (command == u"butxtsz")
            main.findChild<PictureButton*>(command)->Click();
        else
            main.findChild<QAction*>(command)->trigger();
        QCOMPARE(opened, window);
        // The whole list is compared: a refusal must give exactly one message, and an opened
        // window none.
        QCOMPARE(messages.texts(), window.isEmpty() ? QStringList{"操作权限受限！"} : QStringList{});
    }

    void theNextBillFollowsTheSavedLayoutAndDrawerSwitch_data()
    {
        QTest::addColumn<bool>("drawer");
        QTest::newRow("drawer switch on") << true;
        QTest::newRow("drawer switch off") << false;
    }
    void theNextBillFollowsTheSavedLayoutAndDrawerSwitch()
    {
        QFETCH(bool, drawer);
        Clock::set(kNow, true);
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B312", Money::fromFen(10000)).ok);
        FakeMessages messages;
        auto s = deskOperator(t.db(), "222");
        MainWindow main(*s);
        showMain(main);

        QString preview;
        // A check that fails inside this handler leaves the handler only. The preview is then
        // still empty, and the search for the 44 dashes after the trigger fails as well.
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            auto* window = qobject_cast<settings::SettingsWindow*>(w);
            QVERIFY(window);
            w->show();
            settings::ReceiptPage* r = window->receipt;
            r->printerBox->addItem("pos80");
            choose(r->printModeBox, 1);
            // a layout of 44 bytes a line, without the bill number, under a new name
            choose(r->layoutBox, r->layoutBox->count() - 1);
            r->rowWidthEdit->setText("44");
            // A click toggles the item. It starts ticked in the layout copied here, so this takes
            // the bill number out.
            r->itemBox("zdh")->click();
            // Answers the question for a layout name in place of a dialog, which would wait for a
            // user.
            r->setNameAsker([] { return QStringLiteral("前台宽票"); });
            r->saveLayoutAsButton->click();
            QCOMPARE(messages.last(), QStringLiteral("样式保存成功！"));
            choose(r->layoutBox, r->layoutBox->findText("前台宽票"));
            preview = r->previewText->toPlainText();
            r->printerBox->setCurrentIndex(r->printerBox->findText("pos80"));
            // setChecked puts the switch in the wanted state whatever it was before; a click would
            // only turn it over.
            r->openDrawerBox->setChecked(drawer);
            r->saveButton->click();
            QCOMPARE(messages.last(), QStringLiteral("保存成功！"));
        };
        main.findChild<QAction*>("mXtsz")->trigger();
        // A longer rule would also contain 44 dashes, so this proves a width of at least 44. The
        // printed bill is held to exactly 44 below: a whole line of 44 dashes, and no run of 45
        // anywhere.
        QVERIFY(preview.contains(QString(44, u'-')));
        // The preview is searched with the full-width colon and the printed bill, further down,
        // with the ASCII one. These checks expect absence, so each has to use the spelling of its
        // own text or it would pass without proving anything.
        QVERIFY(!preview.contains(QStringLiteral("单号：")));

        QVERIFY(checkout(main, messages, "B312"));
        const QList<QByteArray> jobs = jobsIn(m_jobs->path());
        QCOMPARE(jobs.size(), 1);
        const QByteArray bill = jobs.first();
        // Comparing with the flag tests both rows: with the switch on the job must begin with the
        // drawer bytes, and with it off it must not.
        QCOMPARE(bill.startsWith(kDrawer), drawer);
        QVERIFY2(bill.contains('\n' + QByteArray(44, '-') + '\n'), bill.constData());
        QVERIFY(!bill.contains(QByteArray(45, '-')));
        QVERIFY(!bill.contains(gbk::encode(QStringLiteral("单号:"))));
        // The item's name must be there in GBK. This shows that the bill has its content in the
        // expected encoding, so the missing bill number above is not just the result of an empty
        // job.
        QVERIFY(bill.contains(gbk::encode(QStringLiteral("矿泉水"))));

        // the check-in receipt obeys the same switch
        const printing::CheckInToPrint checkIn = checkInOf(t.db(), "B301");
        QVERIFY(!checkIn.registration.isEmpty());
        QVERIFY(printing::printCheckInReceipt(t.db(), "888", checkIn));
        const QList<QByteArray> after = jobsIn(m_jobs->path());
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.last().startsWith(kDrawer), drawer);
        Clock::reset();
    }

    // The demo station: its printer "receipts" prints into the job folder; a
    // printer chosen in the settings window takes the next receipt, while
    // the desk keeps running.
    void aChosenPrinterIsUsedAtOnceOnTheDemoDesk()
    {
        // Limits the job folder to the printer named receipts. Other printers are then written to
        // directly, which is how the second receipt can reach the device file.
        qputenv("LUME_RAW_PRINTER_DIR_FOR", "receipts");
        {
            // Written in a block of its own, so the file is flushed and closed before the desk
            // reads it. The layout name has two blanks after 80, as in the list of layouts.
            QFile ini(QDir(m_home->path()).filePath("kfQtdysz.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[Qtdysz]\nDykg=1\nDyjmc=receipts\nDyys=80  mm小票样式\n").toUtf8());
        }
        // A directory apart from the job folder, so what is written to the device is not counted
        // as a job.
        QTemporaryDir devices;
        const QString device = devices.filePath("lp0");
        {
            // An ordinary empty file plays the device; it has to exist before it is printed to.
            QFile f(device);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TestDatabase t;
        FakeMessages messages;
        auto s = deskOperator(t.db(), "222");
        MainWindow main(*s);
        showMain(main);
        const printing::CheckInToPrint checkIn = checkInOf(t.db(), "B301");
        QVERIFY(!checkIn.registration.isEmpty());
        QVERIFY(printing::printCheckInReceipt(t.db(), "888", checkIn));
        QCOMPARE(jobsIn(m_jobs->path()).size(), 1);

        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            auto* window = qobject_cast<settings::SettingsWindow*>(w);
            QVERIFY(window);
            settings::ReceiptPage* r = window->receipt;
            r->printerBox->addItem(device);
            r->printerBox->setCurrentIndex(r->printerBox->findText(device));
            r->saveButton->click();
            QCOMPARE(messages.last(), QStringLiteral("保存成功！"));
        };
        main.findChild<QAction*>("mXtsz")->trigger();
        // The same check-in is printed again in the same running desk. The folder must still hold
        // one job, so the saved printer was read for this receipt and not kept from the start.
        QVERIFY(printing::printCheckInReceipt(t.db(), "888", checkIn));
        QCOMPARE(jobsIn(m_jobs->path()).size(), 1);
        QFile printed(device);
        // Only the lengths of the two receipts are compared; the clock is not fixed in this test.
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // The same receipt as the folder took, now on the chosen printer.
        QCOMPARE(printed.readAll().size(), jobsIn(m_jobs->path()).first().size());
    }

    void cleanAfterCheckoutFromTheRulesPage()
    {
        Clock::set(kNow, true);
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B312", Money::fromFen(10000)).ok);
        QVERIFY(lume::test::exec(t.db(), "delete from kfxtsz"));
        // Only these three columns are given values. The save must set cyxtsz_jz_ctzt in this row
        // and leave the three as they are, -1 included, rather than rewrite them as 1.
        QVERIFY(lume::test::exec(t.db(), "insert into kfxtsz(cyxtsz_jz_qxd,cyxtsz_gy_zd,cyxtsz_gy_time) "
                                         "values(-1,-1,'22:00:00')"));
        FakeMessages messages;
        auto s = deskOperator(t.db(), "222");
        MainWindow main(*s);
        showMain(main);
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            auto* window = qobject_cast<settings::SettingsWindow*>(w);
            QVERIFY(window);
            window->rules->cleaningAfterCheckoutBox->click();
            window->rules->saveButton->click();
        };
        main.findChild<QAction*>("mXtsz")->trigger();
        QCOMPARE(messages.last(), QStringLiteral("保存成功！"));
        // Joining with || yields null as soon as one column is null, so a lost value fails the
        // comparison too.
        QCOMPARE(lume::test::scalar(t.db(), "select cyxtsz_jz_ctzt||','||cyxtsz_jz_qxd||','||cyxtsz_gy_zd||','||"
                                            "cyxtsz_gy_time from kfxtsz"),
                 QStringLiteral("1,-1,-1,22:00:00"));
        QVERIFY(checkout(main, messages, "B312"));
        // The tile is looked up afresh, since the checkout may have changed the tiles on the
        // board.
        RoomTile* tile = nullptr;
        for (RoomTile* x : main.board->visibleTiles())
            if (RoomBoard::roomOf(x) == u"B312") tile = x;
        QVERIFY(tile);
        QCOMPARE(RoomBoard::stateTextOf(tile), QStringLiteral("清理"));
        Clock::reset();
    }

    // The window's periods start as the whole of yesterday, its last second
    // (23:59:59, as typed) included: what is stamped then goes, today's stays.
    void theMaintenancePeriodIncludesItsLastSecond()
    {
        TestDatabase t;
        FakeMessages messages;
        messages.defaultAnswer = MsgYes;
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), true);
        // Puts the clock back on every way out, also when a check returns early, so later tests do
        // not run in 2024.
        const auto reset = qScopeGuard([] { Clock::reset(); });
        // With the clock at 5 March 9:00, yesterday runs from 4 March 00:00:00 to 23:59:59. J1 and
        // J2 sit on its two ends, and J0 and J3 one second outside them, so a limit that is off by
        // one second changes the keys that remain.
        for (const auto& [key, at] : QList<QPair<QString, QString>>{{"J0", "2024-03-03 23:59:59"},
                                                                    {"J1", "2024-03-04 00:00:00"},
                                                                    {"J2", "2024-03-04 23:59:59"},
                                                                    {"J3", "2024-03-05 00:00:00"}})
            QVERIFY(lume::test::insertRow(t.db(), "kfjb", {{"kcjb_bh", key}, {"kcjb_date", at}}));
        auto s = deskOperator(t.db(), "211");
        settings::DataMaintenanceWindow window(*s);
        // Entry 9 of times and dates is the end of the handover period. The seconds matter: an end
        // of 23:59:00 would leave J2 behind.
        QCOMPARE(window.times[9]->time(), QTime(23, 59, 59));
        QCOMPARE(window.dates[9]->date(), QDate(2024, 3, 4));
        window.handoverPeriodBox->click();
        window.clearBusinessButton->click();
        QCOMPARE(lume::test::scalar(t.db(), "select string_agg(kcjb_bh,',' order by kcjb_bh) from kfjb"),
                 QStringLiteral("J0,J3"));
    }

    void theMaintenanceClearsTheHandoversAfterAsking()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(lume::test::insertRow(t.db(), "kfjb", {{"kcjb_bh", "J1"}, {"kcjb_date", "2020-01-01 08:00:00"}}));
        auto s = deskOperator(t.db(), "211");
        MainWindow main(*s);
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            auto* window = qobject_cast<settings::DataMaintenanceWindow*>(w);
            QVERIFY(window);
            window->allHandoversBox->click();
            // The first click is answered with no and must leave the row. The box stays ticked, so
            // the second click needs no new tick; it gets the fake's ordinary answer, and the
            // clearing goes through.
            messages.queueAnswers({MsgNo});
            window->clearBusinessButton->click();
            QCOMPARE(lume::test::scalar(t.db(), "select count(*) from kfjb"), QStringLiteral("1"));
            window->clearBusinessButton->click();
        };
        messages.clear();
        main.findChild<QAction*>("mSjcsh")->trigger();
        QCOMPARE(messages.last(), QStringLiteral("操作成功！"));
        QCOMPARE(messages.shown().first().icon, MsgIcon::Question);
        QCOMPARE(lume::test::scalar(t.db(), "select count(*) from kfjb"), QStringLiteral("0"));
        // One log entry for two clicks: the clearing that was declined leaves no trace in the log.
        QCOMPARE(lume::test::scalar(t.db(), "select count(*) from log where log_czy='888'"), QStringLiteral("1"));
    }

    // Once 数据初始化 has cleared the rooms, the board behind shows none:
    // no F5 is needed to see what is left.
    void theBoardFollowsTheRoomsCleared()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        FakeMessages messages;
        messages.defaultAnswer = MsgYes;
        auto s = deskOperator(t.db(), "211");
        MainWindow main(*s);
        showMain(main);
        // The board must show rooms at first, or finding none at the end would prove nothing.
        QVERIFY(!main.board->visibleTiles().isEmpty());
        // Starts at -1, so a handler that never ran cannot be taken for an empty board.
        int tilesAfter = -1;
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            auto* window = qobject_cast<settings::DataMaintenanceWindow*>(w);
            QVERIFY(window);
            window->roomsBox->click();
            window->clearMasterButton->click();
            // Counted while the maintenance window still exists, so the board must have followed
            // the clearing itself and not the closing of the window.
            tilesAfter = int(main.board->visibleTiles().size());
        };
        messages.clear();
        main.findChild<QAction*>("mSjcsh")->trigger();
        QCOMPARE(messages.last(), QStringLiteral("操作成功！"));
        QCOMPARE(lume::test::scalar(t.db(), "select count(*) from ctxxkf"), QStringLiteral("0"));
        QCOMPARE(tilesAfter, 0);
        QVERIFY(main.board->visibleTiles().isEmpty());
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it; without that include its meta-object code is missing and the test does not link.
LUME_TEST_MAIN(FromTheMainTest)
#include "test_fromthemain.moc"

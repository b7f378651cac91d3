// The stay and guest windows driven through their controls: the check-in
// receipt printed again from the records gives the check-in's own bytes and
// leaves the check-in's work rows alone; the detail tabs; the amount prompt;
// the reminder dialog; the guest page's refusals.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimeEdit>

#include "desk/printing/receiptprinter.h"
#include "desk/printing/tests/printfixture.h"
#include "desk/queries/ui/guestrecordswindow.h"
#include "desk/queries/ui/reminderwindows.h"
#include "desk/queries/ui/staywindows.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::queries;
using printfixture::kLayout;
using printfixture::kNow;

namespace {

QString goldenPath(const QString& name)
{
    return lume::test::sourceTree() + QStringLiteral("/desk/queries/ui/tests/golden/") + name;
}

// A work-table snapshot: every row of kfzl_temp as text.
QString workRows(const QSqlDatabase& db)
{
    return test::scalar(db, "select coalesce(string_agg(t::text, '|' order by kfzl_bh), '') from kfzl_temp t");
}

void selectRow(QTableView* view, int row) { view->setCurrentIndex(view->model()->index(row, 0)); }

int rowOf(const RowsModel& model, const QString& field, const QString& value)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.rows().text(r, field) == value) return r;
    return -1;
}

} // namespace

class StayWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    // Three rooms checked in at noon, the receipt printed then; the next day
    // the records print it again: the same bytes, matching the committed
    // file, and the work rows as they were (none left by the check-in, one
    // left by another station's check-in in progress).
    void reprintGivesTheCheckInReceipt()
    {
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        test::FakeMessages messages;
        printfixture::ProgramFolder home;
        printfixture::PrinterFolder printer;
        home.receiptSettings({{"Dyjmc", "pos80"}, {"Dyys", kLayout}, {"et1", "欢迎光临"}, {"et2", ".   前台"},
                              {"et3", "请保管好押金单"}, {"et4", ""}, {"Qyqx", "Y"}, {"Qyqz", "Y"}});
        test::StayOptions o;
        o.rooms = {test::StayRoom{.room = "B301", .price = Money::fromFen(28800)},
                   test::StayRoom{.room = "B302", .price = Money::fromFen(26800), .nights = 2},
                   test::StayRoom{.room = "B303", .price = Money::fromFen(19900)}};
        o.guests = {test::Guest{.name = "欧阳晓", .sex = "女", .idNumber = "110101199001010022"}};
        o.openedAt = kNow;
        o.deposit = Money::fromFen(50000);
        o.voucher = "FK001";
        o.remark = "靠窗";
        o.salesStaffName = "李经理";
        const test::StayKeys keys = test::registerStay(t.db(), o);
        QVERIFY(keys.ok);
        // the check-in prints while its work rows stand, then clears them
        QVERIFY(test::exec(t.db(), "insert into kfzl_temp select * from kfzl where kfzl_khbh=:a1", {keys.registration}));
        printing::CheckInToPrint original{keys.registration, "欧阳晓", "女", "身份证", "110101199001010022", "500",
                                          "FK001", "现金", "李经理", "靠窗", {}, {}};
        Clock::set(kNow);   // printed the moment the stay was recorded
        QVERIFY(printing::printCheckInReceipt(t.db(), "888", original));
        QVERIFY(test::exec(t.db(), "delete from kfzl_temp where kfzl_khbh=:a1", {keys.registration}));
        QVERIFY(test::exec(t.db(), "insert into kfzl_temp(kfzl_bh,kfzl_khbh,kfzl_fjh,kfzl_user) values('W1','BJ9','B305','999')"));
        const QString before = workRows(t.db());

        Clock::set(kNow.addDays(1), true);
        auto session = test::deskSession(t.db());
        CheckInRecordsWindow w(*session);
        w.setRange(DayRange::days(kNow.date(), kNow.date()));
        w.show();
        QCOMPARE(w.stays().rowCount(), 3);
        auto* grid = w.findChild<QTableView*>("cxGrid2");
        QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int row = rowOf(w.stays(), "ktdjxx_xh", keys.stay());
        QVERIFY(row >= 0);
        selectRow(grid, row);
        w.showDetails(row);
        QCOMPARE(w.details().rooms->rowCount(), 3);
        QCOMPARE(w.details().guests->rowCount(), 1);
        w.findChild<QPushButton*>("TransparentButton21")->click();

        const QList<QByteArray> jobs = printer.jobs();
        QCOMPARE(jobs.size(), 2);
        QFile golden(goldenPath("checkin_reprint.bin"));
        if (qEnvironmentVariableIntValue("LUME_WRITE_GOLDEN") == 1) {
            QVERIFY(golden.open(QIODevice::WriteOnly));
            golden.write(jobs[0]);
            golden.close();
        }
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        QCOMPARE(jobs[0], golden.readAll());
        QCOMPARE(jobs[1], jobs[0]);
        QCOMPARE(workRows(t.db()), before);
        QVERIFY(messages.texts().isEmpty());
    }

    // A click on a stay shows its registration's rooms (the extra-bed mark
    // under its own caption) and companions; a click on an empty list keeps them.
    void departureDetails()
    {
        test::TestDatabase t;
        test::FakeMessages messages;
        test::StayOptions o;
        o.rooms = {test::StayRoom{.room = "B301", .departure = kNow.addSecs(3600), .extraBed = true},
                   test::StayRoom{.room = "B302", .departure = kNow.addSecs(3600)}};
        o.guests = {test::Guest{}, test::Guest{.name = "李四"}};
        o.openedAt = kNow.addDays(-1);
        QVERIFY(test::registerStay(t.db(), o).ok);
        auto session = test::deskSession(t.db());
        DepartureListWindow w(*session, DepartureListWindow::Kind::Expected);
        w.setRange(DayRange::days(kNow.date(), kNow.date()));
        w.find();
        QCOMPARE(w.stays().rowCount(), 2);
        w.showDetails(0);
        const RowsModel& rooms = *w.details().rooms;
        QCOMPARE(rooms.rowCount(), 2);
        const int bed = rooms.columnOf("kfzl_mrf");
        QCOMPARE(rooms.headerData(bed, Qt::Horizontal).toString(), QStringLiteral("加床"));
        QCOMPARE(w.details().guests->rowCount(), 2);
        w.findChild<QLineEdit*>("ekhbh")->setText("S5");
        w.find();
        QCOMPARE(w.stays().rowCount(), 0);
        w.showDetails(0);
        QCOMPARE(w.details().rooms->rowCount(), 2);
    }

    void amountPrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("digits") << "150" << "" << true;
        QTest::newRow("letters and signs dropped") << "-1a2.5" << "" << true;
        QTest::newRow("nothing") << "" << "您输入的金额有误！" << false;
    }
    // The amount prompt takes digits only; an empty amount is refused and
    // the prompt stays.
    void amountPrompt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, hidden);
        test::TestDatabase t;
        test::FakeMessages messages;
        auto session = test::deskSession(t.db());
        InHouseBalanceWindow w(*session, InHouseBalanceWindow::Kind::DepositWarning);
        w.show();
        w.findChild<QComboBox*>("eyjzt")->setCurrentIndex(1);
        auto* panel = w.findChild<QWidget*>("Panel6");
        QVERIFY(panel->isVisible());
        auto* amount = w.findChild<QLineEdit*>("eyjye");
        QCOMPARE(amount->text(), QStringLiteral("0"));
        amount->clear();
        QTest::keyClicks(amount, typed);
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(panel->isHidden(), hidden);
        if (hidden) QVERIFY(amount->text().toLongLong() >= 0 && !amount->text().contains(u'-'));
    }

    // A bound chosen but never confirmed, and not a number, is refused at
    // 查询 with the prompt's message; nothing is listed.
    void unconfirmedBoundRefusedAtFind()
    {
        test::TestDatabase t;
        test::FakeMessages messages;
        test::StayOptions o;
        o.openedAt = kNow;
        QVERIFY(test::registerStay(t.db(), o).ok);
        auto session = test::deskSession(t.db());
        InHouseBalanceWindow w(*session, InHouseBalanceWindow::Kind::Accounts);
        w.setRange(DayRange::days(kNow.date(), kNow.date()));
        w.show();
        w.findChild<QComboBox*>("eyjzt")->setCurrentIndex(1);
        auto* amount = w.findChild<QLineEdit*>("eyjye");
        amount->clear();
        w.find();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("您输入的金额有误！")});
        QVERIFY(w.findChild<QWidget*>("Panel6")->isVisible());
        QCOMPARE(w.stays().rowCount(), 0);
        // every guest in house: no bound, the stay is listed
        messages.clear();
        w.findChild<QComboBox*>("eyjzt")->setCurrentIndex(0);
        w.find();
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(w.stays().rowCount(), 1);
    }

    // A daily wake-up added through the dialog is listed and selected; the
    // empty fields are refused with their messages.
    void reminderDialog()
    {
        test::TestDatabase t;
        test::FakeMessages messages;
        auto session = test::deskSession(t.db());
        ReminderListWindow w(*session);
        w.setRange(DayRange::days(kNow.date(), kNow.date().addDays(1)));
        w.show();
        QStringList refusals;
        w.dialogShower = [&](ReminderDialog* d) {
            d->findChild<QPushButton*>("BUTBC")->click();
            refusals << messages.texts();
            messages.clear();
            d->findChild<QLineEdit*>("exm")->setText("B301");
            d->findChild<QPushButton*>("BUTBC")->click();
            refusals << messages.texts();
            messages.clear();
            d->findChild<QTextEdit*>("enr")->setPlainText("叫早");
            d->findChild<QComboBox*>("com_lx")->setCurrentIndex(1);
            QVERIFY(d->findChild<QDateEdit*>("date1")->isHidden());
            d->findChild<QTimeEdit*>("time1")->setTime(QTime(6, 30));
            d->findChild<QLineEdit*>("edh")->clear();
            d->findChild<QPushButton*>("BUTBC")->click();
        };
        w.findChild<QPushButton*>("BtnFjz")->click();
        QCOMPARE(refusals, (QStringList{"提醒对象不能为空！", "提醒内容不能为空！"}));
        // listed once for today and tomorrow, at its first time due
        QCOMPARE(w.reminders().rowCount(), 1);
        QCOMPARE(w.reminders().text(0, w.reminders().columnOf("khtx_date")), QStringLiteral("2024-03-05"));
        QCOMPARE(w.reminders().text(0, w.reminders().columnOf("Khtx_dh")), QStringLiteral("*"));
        QVERIFY(!w.selectedKey().isEmpty());
    }

    // The guest page refuses to delete a guest whose registration has stays.
    void guestDeletionRefused()
    {
        test::TestDatabase t;
        test::FakeMessages messages;
        test::StayOptions o;
        o.openedAt = kNow;
        QVERIFY(test::registerStay(t.db(), o).ok);
        QVERIFY(test::exec(t.db(), "update cust set cust_djnow=:a1, cust_hmd=null", {sqlDateTime(kNow)}));
        auto session = test::deskSession(t.db());
        GuestRecordsWindow w(*session);
        w.setRange(DayRange::days(kNow.date(), kNow.date()));
        w.show();
        QCOMPARE(w.guests().rowCount(), 1);
        w.findChild<QPushButton*>("BtnDc")->click();
        QCOMPARE(messages.texts().last(), QStringLiteral("此宾客尚在店或有预订记录，不能删除！"));
        QCOMPARE(test::scalar(t.db(), "select count(*) from cust"), QStringLiteral("1"));
        w.findChild<QPushButton*>("BtnUpdzd")->click();
        QCOMPARE(w.guests().rowCount(), 0);
        w.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        QCOMPARE(w.blacklisted().rowCount(), 1);
    }
};

LUME_TEST_MAIN(StayWindowsTest)
#include "test_staywindows.moc"

// The check-in's pickers driven through their controls: the guest history,
// the member and agreement-unit pick, and the booked guest's arrival.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "desk/checkin/tests/checkinfixture.h"
#include "desk/checkin/ui/bookedguestdialog.h"
#include "desk/checkin/ui/guesthistorydialog.h"
#include "desk/checkin/ui/payerpickdialog.h"
#include "desk/checkin/ui/tests/drivedialog.h"
#include "foundation/base/clock.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using dialogdriver::child;
using dialogdriver::drive;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// Drives three picker dialogs against a test database and checks what they list, which messages
// they show and what they hand back. Each test seeds rows, builds a dialog and gives drive a
// lambda that types and clicks on child widgets found by object name. The lambda copies what it
// sees into locals, and these are compared once drive has returned. Tests with a _data slot run
// once for each of its rows, and their QFETCH names and types must match the columns declared
// there.
QStringList column(QTableView* grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, c).data().toString();
    return out;
}

// Inserts one guest; the id number is derived from the key, so key "1" gets "ID-1". Without a
// phone argument the phone stays null, so a phone keyword can only match a guest that was given
// one. The result goes into QVERIFY, which ends the test when the insert fails.
bool guest(const QSqlDatabase& db, const QString& key, const QString& name, const QString& at,
           const QString& phone = QString())
{
    return insertRow(db, "cust",
                     {{"cust_bh", key},
                      {"cust_xm", name},
                      {"cust_xb", "女"},
                      {"cust_zj", "其它证件"},
                      {"cust_zjbh", "ID-" + key},
                      {"cust_lxdh", phone},
                      {"cust_djnow", at}});
}

} // namespace

class PickerDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, not once per class, so each row starts from the
    // same time and the seeded dates can be constants.
    void init() { Clock::set(kNow, false); }
    void cleanup() { Clock::reset(); }

    // The keyword searches as it is typed; OK (or a double click) returns
    // the row under the cursor, nothing when the list is empty.
    void guestHistory_data()
    {
        // An empty firstDay leaves the date the dialog opened with, and an empty chosen means that
        // no guest may come back.
        QTest::addColumn<QString>("firstDay");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("chosen");
        // Guest 晚 of 5 March stands before 午夜 of 1 March, and F9 takes the first row. 早前 of 2023
        // has to be missing.
        QTest::newRow("the whole year, newest first") << "" << "" << false << QStringList{"晚", "午夜"} << "晚";
        // The keyword starts with a blank and must still find the phone 5550.
        QTest::newRow("a keyword in the phone, by double click")
            << "" << " 555" << true << QStringList{"晚"} << "晚";
        // The guest stamped exactly 2024-03-01 00:00:00 must be found, so the first day counts
        // from its first second. The keyword keeps the later 晚 out of the list.
        QTest::newRow("from midnight of the first day") << "2024-03-01" << "午" << false << QStringList{"午夜"}
                                                        << "午夜";
        QTest::newRow("nothing found: nothing chosen") << "" << "无此人" << false << QStringList{} << "";
    }
    void guestHistory()
    {
        QFETCH(QString, firstDay);
        QFETCH(QString, keyword);
        QFETCH(bool, doubleClick);
        QFETCH(QStringList, listed);
        QFETCH(QString, chosen);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        // The older guest goes in first, so a list in insertion order would fail the newest-first
        // row.
        QVERIFY(guest(db, "1", "午夜", "2024-03-01 00:00:00"));
        QVERIFY(guest(db, "2", "晚", "2024-03-05 09:00:00", "5550"));
        QVERIFY(guest(db, "3", "早前", "2023-03-01 10:00:00"));   // before the year the dialog starts with
        GuestHistoryDialog dialog(db);
        // Object name and window title are joined so that one comparison covers both.
        QCOMPARE(dialog.objectName() + dialog.windowTitle(), QStringLiteral("TFlbxx来宾信息"));
        QStringList shown;
        QString footer;
        drive(dialog, [&](QDialog& d) {
            // The date is set before the keyword is typed, so the search after the last key sees
            // both filters.
            if (!firstDay.isEmpty())
                child<QDateEdit>(d, "DateBegin")->setDate(QDate::fromString(firstDay, Qt::ISODate));
            dialogdriver::type(child<QLineEdit>(d, "ebh"), keyword);
            auto* grid = child<QTableView>(d, "DBGrid1");
            shown = column(grid, 0);
            footer = child<QLabel>(d, "LblCount")->text();
            // A double click needs a row to aim at; with an empty list F9 is pressed instead, so
            // the dialog still receives its closing key.
            if (doubleClick && !shown.isEmpty())
                dialogdriver::doubleClick(grid, grid->visualRect(grid->model()->index(0, 0)));
            else
                QTest::keyClick(&d, Qt::Key_F9);
        });
        QCOMPARE(shown, listed);
        // The footer must agree with the rows listed, for example 共2条记录 for the unfiltered year.
        QCOMPARE(footer, QStringLiteral("共%1条记录").arg(listed.size()));
        QCOMPARE(dialog.chosen().has_value(), !chosen.isEmpty());
        if (dialog.chosen()) {
            QCOMPARE(dialog.chosen()->entry.name, chosen);
            QCOMPARE(dialog.chosen()->entry.idType, QStringLiteral("其它证件"));
        }
    }

    // A member or unit is returned only when it may pay; the refusals are in
    // the dialog's order and keep it open.
    void payerPick_data()
    {
        // The result is 2 for a member, 1 for a unit and 0 for a refusal. The picked text is
        // code/name, followed for a member by the five guest fields.
        QTest::addColumn<bool>("unit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("picked");
        QTest::newRow("a member in order, with the guest identity")
            << false << "M001" << "" << 2 << "M001/王会员/王会员/女/身份证/M-ID/139";
        QTest::newRow("a lost card") << false << "M002" << "此会中卡已挂失！" << 0 << "/";
        QTest::newRow("no member found") << false << "M999" << "您还没有选定会员！" << 0 << "/";
        // The unit is found by part of its name, and the code U01 comes back with it.
        QTest::newRow("a unit in order") << true << "甲" << "" << 1 << "U01/甲公司";
        // Lower-case u03 must find U03. That unit is both past its end date and 停用, so the message
        // shows which check comes first.
        QTest::newRow("expired and disabled: expired first") << true << "u03" << "此协议单位协议已到期！" << 0 << "/";
        QTest::newRow("disabled") << true << "丁公" << "此协议单位处于停用状态！" << 0 << "/";
    }
    void payerPick()
    {
        QFETCH(bool, unit);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, result);
        QFETCH(QString, picked);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(seedPayersAndItems(db));
        // Both faults sit on this unit: it ended on 2024-03-04 and it is 停用.
        QVERIFY(insertRow(db, "xydw", {{"xydw_xh", "X3"}, {"Xydw_bh", "U03"}, {"Xydw_dwmc", "丙公司"},
                                       {"Xydw_enddate", "2024-03-04"}, {"Xydw_zt", "停用"}}));
        // The end date lies well ahead, so only the 停用 state can cause the refusal.
        QVERIFY(insertRow(db, "xydw", {{"xydw_xh", "X4"}, {"Xydw_bh", "U04"}, {"Xydw_dwmc", "丁公司"},
                                       {"Xydw_enddate", "2024-12-31"}, {"Xydw_zt", "停用"}}));
        FakeMessages messages;
        PayerPickDialog dialog(db, unit ? PayerPickDialog::Page::Unit : PayerPickDialog::Page::Member);
        QCOMPARE(dialog.windowTitle(), unit ? QStringLiteral("协议单位") : QStringLiteral("会员刷卡"));
        int listedAtOpen = 0;
        QStringList listed;
        drive(dialog, [&](QDialog& d) {
            auto* grid = child<QTableView>(d, unit ? "DBGridXydw" : "DBGridHy");
            listedAtOpen = grid->model()->rowCount();
            if (unit) {
                // The list follows the text as it stands after each key.
                dialogdriver::type(child<QLineEdit>(d, "ekhbh"), typed);
                listed = column(grid, 0);
                child<QPushButton>(d, "Button4")->click();
            } else {
                dialogdriver::type(child<QLineEdit>(d, "ebh"), typed);
                // On the member page the button runs the search and Return in the field makes the
                // pick, so the list is read between the two.
                child<QPushButton>(d, "Button1")->click();
                listed = column(grid, 0);
                QTest::keyClick(child<QLineEdit>(d, "ebh"), Qt::Key_Return);
            }
        });
        // Before anything is typed the unit page shows 4 rows and the member page 2. Expired and
        // disabled units are listed as well, since they are refused only at the pick.
        QCOMPARE(listedAtOpen, unit ? 4 : 2);
        // Only the message for no member found contains 选定, so that row expects an empty list and
        // the others exactly one match.
        QCOMPARE(listed.size(), message.contains(u"选定") ? 0 : 1);
        QCOMPARE(messages.last(), message);
        if (!message.isEmpty()) QCOMPARE(messages.shown().last().caption, QStringLiteral("提示信息"));
        const PayerPickDialog::Pick p = dialog.pick();
        QCOMPARE(p.result, result);
        // A refused pick has an empty code and an empty name, which leaves just "/".
        QString got = p.code + u'/' + p.name;
        if (!unit) {
            // The blank fallback only keeps g valid. The fields are appended when a guest is
            // really there, so a missing guest gives a shorter text and fails the comparison.
            const GuestEntry g = p.guest.value_or(GuestEntry{});
            if (p.guest) got += u'/' + QStringList{g.name, g.sex, g.idType, g.idNumber, g.phone}.join(u'/');
        }
        QCOMPARE(got, picked);
    }

    // Only the booking's rooms of the current date and slot are listed; 继续
    // stops at a room no longer reserved and goes on only with the tick.
    void bookedGuest_data()
    {
        QTest::addColumn<QStringList>("reserved");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("rooms");
        QTest::newRow("every room still reserved") << QStringList{"B301", "B302"} << QStringList{}
                                                   << QStringList{"B301/R1", "B302/R2"};
        // The first click reports B302 and keeps the window open; after the tick the second click
        // goes on with B301/R1 alone.
        QTest::newRow("one room no longer reserved: only with the tick")
            << QStringList{"B301"} << QStringList{"【B302】非预订状态"} << QStringList{"B301/R1"};
    }
    void bookedGuest()
    {
        QFETCH(QStringList, reserved);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, rooms);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(booking(db, "R1", "B301", "2024-03-05", "1"));
        QVERIFY(booking(db, "R2", "B302", "2024-03-05", "1"));
        QVERIFY(booking(db, "R2b", "B302", "2024-03-05", "1"));  // the room booked twice for the slot
        QVERIFY(booking(db, "R3", "B303", "2024-03-06", "1"));   // another date
        QVERIFY(booking(db, "R4", "B304", "2024-03-05", "2"));   // another slot
        // State '3' is what the dialog accepts as reserved; a room left out of this update draws
        // the 非预订状态 message.
        for (const QString& room : reserved)
            QVERIFY(exec(db, "update ctxxkf set ctxx_zt='3' where ctxx_bh=:a1", {room}));
        FakeMessages shown;
        BookedGuestRequest request;
        request.bookingNo = QStringLiteral("P1");
        request.guestName = QStringLiteral("预订人");
        request.deposit = QStringLiteral("100.00");
        BookedGuestDialog dialog(db, request, QStringLiteral("2024-03-05"), QStringLiteral("1"), {});
        QCOMPARE(dialog.objectName() + dialog.windowTitle(), QStringLiteral("TFydbkdj预订宾客开房"));
        QStringList listed;
        bool openAfterFirst = false;
        const int r = drive(dialog, [&](QDialog& d) {
            listed = column(child<QTableView>(d, "DBGrid1"), 0);
            child<QPushButton>(d, "BtnNext")->click();
            openAfterFirst = d.isVisible();
            // When the first click has already closed the dialog there is nothing left to tick or
            // press.
            if (!openAfterFirst) return;
            child<QCheckBox>(d, "CheckBox1")->setChecked(true);
            child<QPushButton>(d, "BtnNext")->click();
        });
        // The list is the same for both data rows: B302 appears once despite its two bookings, and
        // the room's state does not remove it.
        QCOMPARE(listed, QStringList({"B301", "B302"}));
        QCOMPARE(openAfterFirst, !messages.isEmpty());
        // The whole message list is compared, so the second click with the tick set must not add
        // another message.
        QCOMPARE(shown.texts(), messages);
        QCOMPARE(r, int(QDialog::Accepted));
        QVERIFY(dialog.proceed());
        QCOMPARE(roomsOf(dialog.rooms()), rooms);
    }

    // Cancelling must report Rejected, leave proceed() false and still hold one room, as many as
    // the caller passed in.
    void bookedGuestCancelled()
    {
        TestDatabase t;
        QVERIFY(booking(t.db(), "R1", "B301", "2024-03-05", "1"));
        BookedGuestRequest request;
        request.bookingNo = QStringLiteral("P1");
        const QList<ArrivalRoom> previous = {ArrivalRoom{"B309", "B309", "1", "R9"}};
        BookedGuestDialog dialog(t.db(), request, QStringLiteral("2024-03-05"), QStringLiteral("1"), previous);
        const int r = drive(dialog, [](QDialog& d) { child<QPushButton>(d, "BtnCancle")->click(); });
        QCOMPARE(r, int(QDialog::Rejected));
        QVERIFY(!dialog.proceed());
        QCOMPARE(dialog.rooms().size(), 1);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
LUME_TEST_MAIN(PickerDialogsTest)
#include "test_pickerdialogs.moc"

// The add-rooms dialog driven through its controls: the rows an addition
// writes, its refusals, its keys, and a change that keeps the row's terms.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "desk/checkin/tests/checkinfixture.h"
#include "desk/checkin/ui/addroomsdialog.h"
#include "desk/checkin/ui/tests/drivedialog.h"
#include "foundation/base/clock.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using dialogdriver::child;
using dialogdriver::drive;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// Runs the add-rooms dialog as a clerk would and compares the rows it leaves in kfzl_temp for
// registration R1. The steps of a case are texts that apply turns into double clicks or control
// values, all inside the dialog's own exec() through drive. rows then folds the written rows into
// one string, so a case states its whole result in one line. Clock, database and message catcher
// are set up before a dialog is built, because the dialog reads and writes through them.
const QString kReg = QStringLiteral("R1");

// The rows of the registration as "room:list:discount:rate:price:days:deposit:mode:plan".
QString rows(const QSqlDatabase& db)
{
    // The rows are joined in room order, so the expected text does not depend on the order of
    // insertion. string_agg over no rows gives null, and the cases that write nothing expect that
    // as "<null>".
    return scalar(db,
                  "select string_agg(kfzl_fjh||':'||kfzl_ysfj||':'||kfzl_dzblmc||':'||kfzl_dzbl||':'||kfzl_zkfj||':'||"
                  "kfzl_ts||':'||kfzl_ygyj||':'||kfzl_kffs||':'||kfzl_jffsbh, ',' order by kfzl_fjh) "
                  "from kfzl_temp where kfzl_khbh=:a1",
                  {kReg});
}

// A double click on the room's node of the room tree (chooses it).
bool chooseRoom(QDialog& dialog, const QString& room)
{
    // The tree is searched at all depths for the exact text. None or several matches fail the
    // step, so a case cannot click the wrong room.
    auto* tree = child<QTreeWidget>(dialog, "TreeView1");
    const QList<QTreeWidgetItem*> found = tree->findItems(room, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1) return false;
    // An item under a closed branch or outside the view has no usable rectangle. Scrolling to it
    // opens its parents and brings it into the viewport, so this must come before visualItemRect.
    tree->scrollToItem(found.first());
    dialogdriver::doubleClick(tree, tree->visualItemRect(found.first()));
    return true;
}

// A double click on a chosen room (puts it back).
bool unchooseRoom(QDialog& dialog, const QString& room)
{
    auto* list = child<QListWidget>(dialog, "ListBox1");
    const QList<QListWidgetItem*> found = list->findItems(room, Qt::MatchExactly);
    // The room must stand in the chosen list exactly once, so this step also fails when an earlier
    // one did not choose the room or chose it twice.
    if (found.size() != 1) return false;
    dialogdriver::doubleClick(list, list->visualItemRect(found.first()));
    return true;
}

// Steps "name=value": "room=B305" chooses a room, "unroom=B305" puts it
// back, anything else sets the control of that name.
bool apply(QDialog& dialog, const QStringList& steps)
{
    for (const QString& s : steps) {
        // The name ends at the first '=' and the value is all that follows it: "eyj=300" gives
        // "eyj" and "300", and a further '=' would stay in the value.
        const QString name = s.section(u'=', 0, 0);
        const QString value = s.section(u'=', 1);
        // The two pseudo names are tested first; what is left must be the object name of a combo
        // box, check box or edit, otherwise set returns false.
        const bool done = name == u"room"     ? chooseRoom(dialog, value)
                          : name == u"unroom" ? unchooseRoom(dialog, value)
                                              : dialogdriver::set(dialog, name, value);
        // The first failing step ends the run and is named in the log, so a mistyped control or
        // list text shows up as that step and not as a puzzling result later.
        if (!done) {
            qWarning() << "step failed:" << s;
            return false;
        }
    }
    return true;
}

// An hourly plan of 60 that both room types default to; only the three-bed
// type lets rooms by the hour and at midnight (for 100).
bool hourlyAndMidnight(const QSqlDatabase& db)
{
    // The first update has no where clause, so the type that refuses hourly letting also has plan
    // H1. Its refusal therefore comes from the permission and not from a missing plan.
    return insertRow(db, "jsfa", {{"jsfa_bh", "H1"}, {"jsfa_mc", "钟点一"}, {"jsfa_jg", "60"}}) &&
           exec(db, "update ctlxkf set ctlx_zdjf='H1'") &&
           exec(db, "update ctlxkf set ctlx_zdf='允许', ctlx_wyf='允许', ctlx_wyfj=100 where ctlx_bh='2'");
}

} // namespace

// Adding and changing are table-driven: a data function lists steps with the expected row text,
// and the test of the same name runs once for each line. keys covers what the tables cannot
// express, the focus order and the typed characters.
class AddRoomsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, false); }
    // The clock is shared by the whole process, so a time set by one test would otherwise reach
    // the next.
    void cleanup() { Clock::reset(); }

    void addMode_data()
    {
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");
        // The part the plain cases share after the room number: list price, discount name, rate,
        // price and one day. Deposit, mode and plan follow it.
        const QString std = QStringLiteral(":288.00:系统折扣:1.0000:288.00:1:");
        // Only the first of the three rows gets 300.00; the others get 0.00, so a sum over the
        // rows still gives the amount typed.
        QTest::newRow("three rooms with a deposit of 300: the first carries it")
            << "" << QStringList{"room=B305", "room=B306", "room=B307", "eyj=300"}
            << "B305" + std + "300.00:2:JF1001,B306" + std + "0.00:2:JF1001,B307" + std + "0.00:2:JF1001" << "";
        // Taking B307 back after the days were typed must lower the estimate: 2 rooms × 2 days ×
        // 288.00 = 1152.00, where three rooms would have given 1728.00.
        QTest::newRow("the deposit estimate follows rooms and days")
            << "" << QStringList{"room=B305", "room=B306", "room=B307", "ets=2", "unroom=B307"}
            << "B305:288.00:系统折扣:1.0000:288.00:2:1152.00:2:JF1001,B306:288.00:系统折扣:1.0000:288.00:2:0.00:2:JF1001"
            << "";
        // The deposit estimate stays at 288.00 although the price is 0.00, so it follows the list
        // price and not the discounted one.
        QTest::newRow("免费: rate 0 and price 0")
            << "" << QStringList{"room=B305", "ezk=免费"} << "B305:288.00:免费:0.0000:0.00:1:288.00:2:JF1001" << "";
        // 90折 alone would give 288.00 × 0.9 = 259.20. The price is typed after the discount is
        // chosen and has to win, while the rate 0.9000 is stored as well.
        QTest::newRow("a price typed is stored")
            << "" << QStringList{"room=B305", "ezk=90折", "ejg=250"}
            << "B305:288.00:90折:0.9000:250.00:1:288.00:2:JF1001" << "";
        // The unit's 150.00 replaces the price only: the rate stays 1.0000 and the deposit
        // estimate keeps to the list price of 288.00.
        QTest::newRow("an agreement unit's price is offered")
            << "U01" << QStringList{"room=B305"} << "B305:288.00:系统折扣:1.0000:150.00:1:288.00:2:JF1001" << "";
        // The order of the steps matters: the type is chosen before the room, because a change of
        // type empties the chosen rooms. The result has 0 days, no deposit, mode 1 and plan H1,
        // with the plan's 60.00 as both list price and price.
        QTest::newRow("hourly where the type allows it: the plan's price, no days")
            << "" << QStringList{"comfjlx=三人间", "efs=钟点房", "room=S505"}
            << "S505:60.00:系统折扣:1.0000:60.00:0:0.00:1:H1" << "";
        // Passing through hourly must leave nothing behind: the list price returns to 288.00 and
        // the plan to JF1002, the days to 1, and the price is the 100 set for midnight on this
        // type.
        QTest::newRow("midnight after hourly: the whole-day plan again, the midnight price")
            << "" << QStringList{"comfjlx=三人间", "efs=钟点房", "efs=午夜房", "room=S505"}
            << "S505:288.00:系统折扣:1.0000:100.00:1:288.00:2:JF1002" << "";
        // The refusal comes at OK, after the mode could be selected in the list, and no row is
        // written.
        QTest::newRow("hourly where the type does not allow it")
            << "" << QStringList{"room=B305", "efs=钟点房"} << "<null>" << "当前房间不允许开钟点房!";
        QTest::newRow("no room chosen") << "" << QStringList{} << "<null>" << "请选择要开的房间!";
        QTest::newRow("another room type empties the chosen rooms")
            << "" << QStringList{"room=B305", "comfjlx=三人间"} << "<null>" << "请选择要开的房间!";
    }
    void addMode()
    {
        QFETCH(QString, payer);
        QFETCH(QStringList, steps);
        QFETCH(QString, written);
        QFETCH(QString, message);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(seedPayersAndItems(db));
        QVERIFY(hourlyAndMidnight(db));
        FakeMessages messages;
        // The terms come from the caller: with an empty payer the walk-in terms, otherwise those
        // of the unit, here U01.
        const PriceTerms terms = payer.isEmpty() ? walkInTerms() : unitTerms(db, payer, QString());
        AddRoomsDialog dialog(station(db), AddRoomsDialog::Mode::Add, kReg, terms);
        // The check-in window's tests wait for this dialog by the same object name, so a rename
        // has to be made there too.
        QCOMPARE(dialog.objectName(), QStringLiteral("Tfskkf"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("添加房间"));
        bool modal = false, applied = false;
        const int result = drive(
            dialog,
            [&](QDialog& d) {
                // After a failed step OK is not pressed. drive then closes the dialog, and the
                // check of applied below reports the failure.
                applied = apply(d, steps);
                if (applied) child<QPushButton>(d, "butqd")->click();
            },
            &modal);
        QVERIFY(modal);
        QVERIFY(applied);
        QCOMPARE(rows(db), written);
        QCOMPARE(messages.last(), message);
        // A refused OK leaves the dialog open, and drive rejects it after the steps. A message
        // therefore goes together with Rejected, and silence with Accepted.
        QCOMPARE(result, int(message.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
    }

    // Enter walks mode, discount, plan, price, days, deposit to OK; Enter on
    // OK and F9 save; days take digits only; Esc closes without writing.
    void keys()
    {
        TestDatabase t;
        FakeMessages messages;
        AddRoomsDialog dialog(station(t.db()), AddRoomsDialog::Mode::Add, kReg, walkInTerms());
        QStringList walked;
        QString days;
        const int result = drive(dialog, [&](QDialog& d) {
            d.activateWindow();
            if (!QTest::qWaitForWindowActive(&d)) return;
            // The walk starts from the mode list, so six presses of Enter give the six names
            // compared below, the last being the OK button.
            child<QWidget>(d, "efs")->setFocus();
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                walked << QApplication::focusWidget()->objectName();
            }
            // No room is chosen, so this Enter brings the first refusal and the dialog stays open
            // for the following keys.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);   // OK
            auto* ets = child<QLineEdit>(d, "ets");
            ets->clear();
            // The letter and the point are dropped one by one as they are typed, which leaves "25"
            // and not an empty field.
            QTest::keyClicks(ets, "2a.5");
            days = ets->text();
            // F9 is sent to the edit and not to the dialog: it must work from inside a field. It
            // gives the second of the two refusals.
            QTest::keyClick(ets, Qt::Key_F9);
            QTest::keyClick(ets, Qt::Key_Escape);
        });
        QCOMPARE(walked, QStringList({"ezk", "ejf", "ejg", "ets", "eyj", "butqd"}));
        QCOMPARE(days, QStringLiteral("25"));
        QCOMPARE(messages.texts(), QStringList({"请选择要开的房间!", "请选择要开的房间!"}));
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(rows(t.db()), QStringLiteral("<null>"));
    }

    void changeMode_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("written");
        // The written text has three parts: the terms, the extra bed with its price, and the
        // departure. Three days lead to 2024-03-08 12:30:00.
        QTest::newRow("opened and confirmed: the stored terms and rate stay")
            << QStringList{} << "B305:288.00:系统折扣:0.8000:250.00:3:500.00:2:JF1002|N:0.00|2024-03-08 12:30:00";
        // One day more moves the departure by one day to 2024-03-09, while the deposit stays at
        // the stored 500.00 and is not estimated anew.
        QTest::newRow("days and price") << QStringList{"ets=4", "ejg=199"}
                                        << "B305:288.00:系统折扣:0.8000:199.00:4:500.00:2:JF1002|N:0.00|2024-03-09 12:30:00";
        // A newly chosen discount replaces the stored rate and price with 0.0000 and 0.00; the
        // deposit, days and plan keep their stored values.
        QTest::newRow("another discount") << QStringList{"ezk=免费"}
                                          << "B305:288.00:免费:0.0000:0.00:3:500.00:2:JF1002|N:0.00|2024-03-08 12:30:00";
        // The bed's 30.00 is kept in a column of its own and is not added to the room price, which
        // stays at 250.00.
        QTest::newRow("an extra bed")
            << QStringList{"Checkmr=Y", "ejcf=30"}
            << "B305:288.00:系统折扣:0.8000:250.00:3:500.00:2:JF1002|Y:30.00|2024-03-08 12:30:00";
    }
    void changeMode()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, written);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const CheckInContext ctx = station(db);
        // The row is written directly, with terms unlike the defaults seen for B305 in the add
        // cases (plan JF1001, price 288.00, one day). A dialog that fell back to defaults would
        // change the text.
        AddRoomsChoice c;
        c.registrationNo = kReg;
        c.rooms = {"B305"};
        c.planName = QStringLiteral("三人间计费");
        c.planCode = QStringLiteral("JF1002");
        c.price = QStringLiteral("250");
        c.days = QStringLiteral("3");
        c.deposit = QStringLiteral("500");
        QVERIFY(addRooms(ctx, c).ok);
        // A member's rate under the name the row kept, as repricing leaves it.
        QVERIFY(exec(db, "update kfzl_temp set kfzl_dzbl=0.8"));
        // Loaded after the update, so the dialog is preset with rate 0.8 and not with the rate
        // addRooms wrote.
        const QList<RoomRow> stored = loadRooms(db, kReg);
        QCOMPARE(stored.size(), 1);
        Clock::set(kNow.addSecs(3600), false);   // changed later: the departure still counts from the row's time

        FakeMessages messages;
        AddRoomsDialog dialog(ctx, AddRoomsDialog::Mode::Change, kReg, walkInTerms());
        // The preset is applied before the dialog is shown, and the values collected first thing
        // inside drive are what it made of the row.
        dialog.presetFrom(stored.first());
        QStringList shown;
        bool applied = false;
        const int result = drive(dialog, [&](QDialog& d) {
            for (const char* name : {"efs", "ezk", "ejf"}) shown << child<QComboBox>(d, name)->currentText();
            for (const char* name : {"ejg", "ets", "eyj"}) shown << child<QLineEdit>(d, name)->text();
            // Visibility can only be read while the dialog is open, since a child of a hidden
            // window counts as invisible. The "0" expected at the end therefore means that Panel1
            // itself is hidden.
            shown << child<QLabel>(d, "ldj")->text() << QString::number(child<QWidget>(d, "Panel1")->isVisible());
            applied = apply(d, steps);
            if (applied) QTest::keyClick(&d, Qt::Key_F9);
        });
        QCOMPARE(shown, QStringList({"全天房", "系统折扣", "三人间计费", "250.00", "3", "500.00", "288.00", "0"}));
        QVERIFY(applied);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(result, int(QDialog::Accepted));
        // The table holds one row here, so the second query needs no condition on the
        // registration.
        QCOMPARE(rows(db) + u'|'
                     + scalar(db, "select kfzl_mrf||':'||kfzl_jcf||'|'||to_char(kfzl_ylsj,'YYYY-MM-DD HH24:MI:SS') "
                                  "from kfzl_temp"),
                 written);
    }
};

LUME_TEST_MAIN(AddRoomsDialogTest)
#include "test_addroomsdialog.moc"

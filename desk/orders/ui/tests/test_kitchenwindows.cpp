// The order window's kitchen commands driven through their controls: the
// closing question, holding through the keypad, hurry tickets, moving lines
// through the move dialog, the whole-order state and the room picker.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "desk/orders/orderrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/orders/kitchenjobs.h"
#include "desk/orders/movelines.h"
#include "desk/orders/servingstates.h"
#include "desk/orders/tests/kitchenfixture.h"
#include "desk/orders/ui/linedialogs.h"
#include "desk/orders/ui/ordercommands.h"
#include "desk/orders/ui/orderwindow.h"
#include "foundation/ui/roomtile.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "windowdriver.h"

using namespace lume;
using namespace lume::desk;
using namespace kitchenfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;
using namespace windowdriver;

namespace {

// Runs `drive` on the dialog `name` once it is the modal window; closes it
// afterwards if `drive` left it open.
void whenDialogShows(const char* name, const std::function<void(QWidget*)>& drive)
{
    // The zero timer fires once an event loop runs, which is the one of the modal dialog, so this
    // must be called before the action that opens it. The name is kept as a bare pointer and has
    // to outlive the timer, as string literals do. If the dialog is not up, `drive` gets null,
    // hence the QVERIFY at the start of the callbacks.
    QTimer::singleShot(0, [name, drive] {
        QWidget* d = modal(name);
        drive(d);
        // A failed QVERIFY leaves only the callback, not the test. Rejecting the dialog here lets
        // its blocking call return instead of hanging the run.
        if (d && d->isVisible()) static_cast<QDialog*>(d)->reject();
    });
}

// A click on the grid's row, as the operator marks a line.
void clickRow(QTableWidget* grid, int row)
{
    // Mouse events of a table go to its viewport, so the click is sent there. The row is hit in
    // column 3, which the grid must therefore have.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 3)).center());
}

// Adds one line the keyboard way, by typing initials and pressing Return. In these tests "kqs"
// gives the water and "tgy" the tea.
void addByInitials(QWidget* w, const char* initials)
{
    auto* find = child<QLineEdit>(w, "EtFind");
    find->setFocus();
    QTest::keyClicks(find, initials);
    QTest::keyClick(find, Qt::Key_Return);
}

} // namespace

// Tests that go through the command registry block in openWindow until the order window closes.
// Their steps therefore run in callbacks queued beforehand, and the database is checked after the
// call returns. The other tests build a dialog directly, show it without blocking and send it keys
// and clicks in sequence. Each test works on a TestDatabase and a FakeMessages of its own, so rows
// and messages do not carry over.
class KitchenWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Points LUME_HOME at a temporary directory before the first test runs, so the tests do not
    // use the home set in the environment.
    void initTestCase() { qputenv("LUME_HOME", m_home.path().toLocal8Bit()); }
    // The fixed time matters for the lines: those added with kNow are treated as new, while those
    // made by line() without a time count as already ordered.
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    // Esc with new lines asks whether to keep them; F8 keeps them unasked.
    void closingAsksAboutNewLines_data()
    {
        QTest::addColumn<bool>("keep");      // 落单[F8]
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("job");
        QTest::newRow("Esc, kept") << false << int(MsgYes) << true << "1" << kWater;
        QTest::newRow("Esc, undone") << false << int(MsgNo) << true << "0" << "<none>";
        // MsgNo is queued although no question is expected. Were it asked after all, the line
        // would be undone and the line count would fail too.
        QTest::newRow("F8") << true << int(MsgNo) << false << "1" << kWater;
    }
    void closingAsksAboutNewLines()
    {
        QFETCH(bool, keep);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, lines);
        QFETCH(QString, job);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        // The answer has to be queued before the window opens, since the question comes up while
        // openWindow is still blocking.
        messages.queueAnswers({answer});
        auto s = station(t.db());
        const QString stay = openStay(*s).stayKey;
        CommandRegistry registry;
        int refreshed = 0;
        DeskServices services;
        services.refreshBoard = [&refreshed] { ++refreshed; };
        registerOrderCommands(registry, *s, services);
        whenOrderWindowShows([&](QWidget* w) {
            QVERIFY(w);
            addByInitials(w, "kqs");
            QCOMPARE(child<QTableWidget>(w, "GridLbxf")->rowCount(), 1);
            // The key is sent to the lines grid, not the window, so this also checks that the
            // shortcuts work while the grid has the focus.
            QTest::keyClick(child<QTableWidget>(w, "GridLbxf"), keep ? Qt::Key_F8 : Qt::Key_Escape);
        });
        registry.openWindow(OrderRequest{"B301", "1", stay});
        QCOMPARE(messages.saw(orders::kitchenMsg::AskKeep), asked);
        QCOMPARE(count(t.db(), "Xfxxkf"), lines);
        QCOMPARE(jobItems(t.db()), job);
        // The water draws one unit of W1 through the seeded recipes: 100 becomes 99 when the line
        // is kept and is 100 when it is undone.
        QCOMPARE(stock(t.db(), "W1"), lines == "1" ? QStringLiteral("99.000") : QStringLiteral("100.000"));
        // The board is refreshed once on closing, whether the lines were kept or undone.
        QCOMPARE(refreshed, 1);
    }

    // The keypad's multiply key opens the hold dialog with every new line
    // marked; the line left marked is held and stays off the closing job.
    void holdThroughTheKeypadKeepsALineOffTheJob()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const QString stay = openStay(*s).stayKey;
        CommandRegistry registry;
        registerOrderCommands(registry, *s, DeskServices{});
        QString title;
        whenOrderWindowShows([&](QWidget* w) {
            QVERIFY(w);
            addByInitials(w, "kqs");
            addByInitials(w, "tgy");
            auto* lines = child<QTableWidget>(w, "GridLbxf");
            QCOMPARE(lines->rowCount(), 2);
            // Queued from inside the outer callback and before the key press, because the key
            // click does not return until the hold dialog has closed.
            whenDialogShows("TFSelXfxx", [&](QWidget* d) {
                QVERIFY(d);
                title = d->windowTitle();
                auto* grid = child<QTableWidget>(d, "cxGridDBTableView4");
                QCOMPARE(grid->rowCount(), 2);
                QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("1"));   // all marked at the start
                // A click flips the mark from 1 to 0. The water was added first and is row 0, so
                // F9 holds the tea alone.
                clickRow(grid, 0);   // the water goes to the kitchen
                QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("0"));
                QTest::keyClick(grid, Qt::Key_F9);
            });
            QTest::keyClick(lines, Qt::Key_Asterisk, Qt::KeypadModifier);
            QVERIFY(!modal("TFSelXfxx"));
            child<QPushButton>(w, "BtnClose")->click();
        });
        registry.openWindow(OrderRequest{"B301", "1", stay});
        QCOMPARE(title, QStringLiteral("点单项目挂起操作"));
        QCOMPARE(scalar(t.db(), "select xfxx_xmzt from Xfxxkf where Xfxx_xmbh=:a1", {kTea}), QStringLiteral("挂起"));
        QCOMPARE(jobItems(t.db()), kWater);
        // BtnClose keeps the new lines without the question that Esc asks, so no message appears.
        QVERIFY(messages.texts().isEmpty());
    }

    // F8 turns every mark off; F9 then asks for a mark and keeps the dialog.
    // With no new line of the operator the dialog does not open.
    void holdDialogNeedsAMarkedLine()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        orders::OrderContext ctx = openStay(*s);
        orders::HoldDialog none(ctx, orders::HoldDialog::Mode::Hold);
        // The stay has no lines yet, so load() reports this and returns false. The caller must not
        // show the dialog then.
        QVERIFY(!none.load());
        QCOMPARE(messages.texts(), QStringList{orders::stateMsg::NothingToHold});
        // Cleared so that the comparison at the end sees only the message from F9.
        messages.clear();

        QVERIFY(!lume::test::addLines(t.db(), ctx.stayKey, {line("N", kNow)}).isEmpty());
        orders::HoldDialog d(ctx, orders::HoldDialog::Mode::Hold);
        QVERIFY(d.load());
        d.show();
        auto* grid = child<QTableWidget>(&d, "cxGridDBTableView4");
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("1"));
        QTest::keyClick(grid, Qt::Key_F8);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("0"));
        QTest::keyClick(grid, Qt::Key_F9);
        QVERIFY(d.isVisible());
        QCOMPARE(messages.texts(), QStringList{orders::stateMsg::MarkToHold});
        // A line without a kitchen state holds a single space, so this value shows that the
        // refused F9 wrote nothing.
        QCOMPARE(scalar(t.db(), "select xfxx_xmzt from Xfxxkf"), QStringLiteral(" "));
    }

    void hurryTicketForTheMarkedLine()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const QString stay = openStay(*s).stayKey;
        // Both lines are added without a time and so count as ordered, which is what the ticket
        // dialog lists.
        QVERIFY(!lume::test::addLines(t.db(), stay, {line("A"), line("B")}).isEmpty());
        CommandRegistry registry;
        registerOrderCommands(registry, *s, DeskServices{});
        bool stayedOpen = false;
        whenOrderWindowShows([&](QWidget* w) {
            QVERIFY(w);
            whenDialogShows("TFxfprint", [&](QWidget* d) {
                QVERIFY(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("催单打印"));
                auto* grid = child<QTableWidget>(d, "cxGridDBTableView4");
                QCOMPARE(grid->rowCount(), 2);
                QTest::keyClick(grid, Qt::Key_F9);   // nothing marked
                // Noted here and checked after the window has closed. The first F9 must leave the
                // dialog open for the click that follows.
                stayedOpen = d->isVisible();
                clickRow(grid, 1);
                QTest::keyClick(grid, Qt::Key_F9);
            });
            child<QPushButton>(w, "BtnCc")->click();
            QVERIFY(!modal("TFxfprint"));
            child<QPushButton>(w, "BtnClose")->click();
        });
        registry.openWindow(OrderRequest{"B301", "1", stay});
        QVERIFY(stayedOpen);
        QCOMPARE(messages.texts(), QStringList{orders::kitchenMsg::NoneMarked});
        QCOMPARE(scalar(t.db(), "select string_agg(DyjkDJLX, ',') from DyjkNewkf"), QStringLiteral("cc"));
        // Row 1 is B, the one line marked, so A must not appear on the ticket.
        QCOMPARE(jobItems(t.db()), QStringLiteral("B"));
    }

    // F5 opens the move dialog over the ordered lines; an empty target is
    // refused with the dialog open, then two marked lines move to B302 and
    // the window lists what is left.
    void moveTwoLinesThroughTheDialog()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const QString stay = openStay(*s).stayKey;
        QVERIFY(!lume::test::addLines(t.db(), stay, {line("A"), line("B"), line("C")}).isEmpty());
        // occupy() returns the stay key of B302. The moved lines are looked up by that key, not by
        // the room number.
        const QString target = occupy(t.db(), "B302");
        CommandRegistry registry;
        int refreshed = 0;
        DeskServices services;
        services.refreshBoard = [&refreshed] { ++refreshed; };
        registerOrderCommands(registry, *s, services);
        int leftInWindow = -1;
        whenOrderWindowShows([&](QWidget* w) {
            QVERIFY(w);
            auto* lines = child<QTableWidget>(w, "GridLbxf");
            QCOMPARE(lines->rowCount(), 3);
            whenDialogShows("TFxmzt", [&](QWidget* d) {
                QVERIFY(d);
                auto* grid = child<QTableWidget>(d, "cxGridDBTableView4");
                auto* field = child<QLineEdit>(d, "EtMbct");
                QCOMPARE(d->focusWidget(), field);
                clickRow(grid, 0);
                clickRow(grid, 2);
                // The refusal must keep the marks: the second F9 moves rows 0 and 2, A and C,
                // without marking them again.
                QTest::keyClick(field, Qt::Key_F9);
                QVERIFY(d->isVisible());
                QTest::keyClicks(field, "B302");
                QTest::keyClick(field, Qt::Key_F9);
            });
            QTest::keyClick(lines, Qt::Key_F5);
            QVERIFY(!modal("TFxmzt"));
            // Read while the window is still open, as the grid cannot be used once openWindow has
            // returned.
            leftInWindow = lines->rowCount();
            child<QPushButton>(w, "BtnClose")->click();
        });
        registry.openWindow(OrderRequest{"B301", "1", stay});
        QCOMPARE(messages.texts(), QStringList{orders::moveMsg::NoTarget});
        QCOMPARE(leftInWindow, 1);
        QCOMPARE(scalar(t.db(), "select string_agg(Xfxx_xmbh, ',' order by Xfxx_xmbh) from Xfxxkf where Xfxx_ktlsh=:a1",
                        {target}),
                 QStringLiteral("A,C"));
        // The amounts follow the lines at 10.00 each: B left in B301 makes 10.00, A and C in B302
        // make 20.00.
        QCOMPARE(scalar(t.db(), "select string_agg(Ctxx_xfje::text, ',' order by Ctxx_bh) from ctxxkf "
                                "where Ctxx_bh in ('B301','B302')"),
                 QStringLiteral("10.00,20.00"));
        QCOMPARE(refreshed, 2);   // after the move dialog, and on closing
    }

    // Cancelling the move with an empty or unknown target says nothing and writes nothing.
    void cancellingTheMoveIsQuiet_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown room") << "Z999";
    }
    void cancellingTheMoveIsQuiet()
    {
        QFETCH(QString, typed);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        orders::OrderContext ctx = openStay(*s);
        QVERIFY(!lume::test::addLines(t.db(), ctx.stayKey, {lume::test::Line{}}).isEmpty());
        // 99 is deliberately not the total of the line, so an amount worked out again on
        // cancelling would show up in the check below.
        QVERIFY(exec(t.db(), "update ctxxkf set Ctxx_xfje=99 where Ctxx_bh='B301'"));
        orders::MoveLinesDialog d(ctx);
        QVERIFY(d.load());
        d.show();
        QTest::keyClicks(d.targetField(), typed);
        QTest::keyClick(d.targetField(), Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.moved());
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(scalar(t.db(), "select Ctxx_xfje from ctxxkf where Ctxx_bh='B301'"), QStringLiteral("99.00"));
        QCOMPARE(count(t.db(), "log"), QStringLiteral("0"));
    }

    // The whole-order dialog shows the new lines first; the ordered ones of
    // any operator on RBold get the state picked in CBX1.
    void wholeOrderStateOnOrderedLines()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        orders::OrderContext ctx = openStay(*s);
        QVERIFY(!lume::test::addLines(t.db(), ctx.stayKey, {line("A"), line("B"), line("N", kNow)}).isEmpty());
        // B now belongs to another operator, so its presence in the ordered list shows that the
        // list is not limited to the operator's own lines.
        QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_czy='777' where Xfxx_xmbh='B'"));
        orders::KitchenStateDialog d(ctx);
        d.show();
        auto* grid = child<QTableWidget>(&d, "cxGridDBTableView4");
        QCOMPARE(grid->rowCount(), 1);
        child<QRadioButton>(&d, "RBold")->setChecked(true);
        // Switching to RBold reloads the grid at once: the single new line N gives way to A and B.
        QCOMPARE(grid->rowCount(), 2);
        clickRow(grid, 1);
        child<QComboBox>(&d, "CBX1")->setCurrentText(QStringLiteral("急起"));
        QTest::keyClick(grid, Qt::Key_F9);
        QVERIFY(!d.isVisible());
        // Only the marked row 1, B, takes the chosen state; A and N keep the blank.
        QCOMPARE(scalar(t.db(), "select string_agg(Xfxx_xmbh||xfxx_xmzt, ',' order by Xfxx_xmbh) from Xfxxkf"),
                 QStringLiteral("A ,B急起,N "));
    }

    // Picking a tile marks it, picking another gives the first its picture
    // back; OK without a pick asks for one.
    void roomPickerHandsBackThePickedRoom()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        openStay(*s);
        QVERIFY(!occupy(t.db(), "B302").isEmpty());
        orders::RoomPickerDialog d(t.db(), s->siteCode());
        d.show();
        auto* first = child<RoomTile>(&d, "Ct0");
        auto* second = child<RoomTile>(&d, "Ct1");
        QVERIFY(first && second);
        // Two rooms are occupied, so there are tiles Ct0 and Ct1 and no third one.
        QVERIFY(!child<RoomTile>(&d, "Ct2"));
        QCOMPARE(second->Label5()->text(), QStringLiteral("B302"));
        QTest::keyClick(&d, Qt::Key_F9);
        QCOMPARE(messages.texts(), QStringList{orders::moveMsg::PickRoom});
        QVERIFY(d.isVisible());
        // The picture is read before the pick so that the test can tell whether it comes back.
        // Picture 6 is the one a picked tile shows.
        const int normal = first->BGImageIndex();
        // The press alone picks the tile; no release is sent.
        QTest::mousePress(first, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(first->BGImageIndex(), 6);
        QTest::mousePress(second, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(first->BGImageIndex(), normal);
        QCOMPARE(second->BGImageIndex(), 6);
        QTest::keyClick(&d, Qt::Key_F9);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.pickedRoom(), QStringLiteral("B302"));
    }

private:
    // A member, so the directory lasts as long as the test object and is removed with it.
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(KitchenWindowsTest)
#include "test_kitchenwindows.moc"

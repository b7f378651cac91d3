// The bill-group windows driven through their controls, and the commands
// that open them: the merge area and its confirm button, picking in the
// split window, the hourly to whole-day window and the night audit's right.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>

#include "desk/settlement/settlementrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/settlement/billgroups.h"
#include "desk/settlement/hourlyconversion.h"
#include "desk/settlement/nightaudit.h"
#include "desk/settlement/ui/billgroupcommands.h"
#include "desk/settlement/ui/hourlyconversionwindow.h"
#include "desk/settlement/ui/mergebillswindow.h"
#include "desk/settlement/ui/splitbillswindow.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settlement;
using namespace lume::test;

namespace {

// Drives the merge, split and hourly windows by key presses and clicks against a test database,
// then checks their lists, messages and stored rows. Each test registers its stays through stayIn:
// rooms named in one call form one group, separate calls give separate bills. The helpers rooms
// and flags reduce a table and the stored state to values that one comparison can check. Answers
// to questions are queued in FakeMessages before the click or key that asks, since the handler
// runs inside that call. Two tests go through a CommandRegistry, with openWindow replaced by a
// lambda that records each window and deletes it.
StayKeys stayIn(const QSqlDatabase& db, const QStringList& rooms, const QString& chargeMode = "2")
{
    StayOptions o;
    o.rooms.clear();
    for (const QString& r : rooms)
        o.rooms << StayRoom{.room = r, .chargeMode = chargeMode, .listPrice = Money::fromFen(28800),
                            .price = Money::fromFen(chargeMode == "1" ? 6000 : 28800)};
    return registerStay(db, o);
}

// Reads column 1, which holds the room in the merge and split tables, from top to bottom, so a
// comparison checks the order of the rows as well. Every row needs an item in that column.
QStringList rooms(const QTableWidget* t)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) out << t->item(r, 1)->text();
    return out;
}

// Gives each room with its flag, sorted by room, then the number of rows in UnionSplit, such as
// "B301Y B302* B303N groups:1". A blank flag shows as two spaces in a row: the flag itself and the
// separator.
QString flags(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec("select ktdjxx_ctbh||Ktdjxx_zdbj from kfdjxx order by ktdjxx_ctbh");
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    q.exec("select count(*) from UnionSplit");
    q.next();
    return out.join(u' ') + QStringLiteral(" groups:") + q.value(0).toString();
}

// Shows a window as the desk does, active so that its keys reach it.
void showActive(QDialog& w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The recursive match is needed to reach merged stays below their main stay. No match gives a null
// pointer, which the tests use to check that a node has gone.
QTreeWidgetItem* nodeOf(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

} // namespace

class BillGroupWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around every test function and every data row, so the
    // fixed time does not carry over from one to the next.
    void init() { Clock::set(QDateTime(QDate(2024, 3, 5), QTime(10, 0)), true); }
    void cleanup() { Clock::reset(); }

    // One window is taken from a single row to an accepted merge; each step starts from the rows
    // the step before it left, so the order of the blocks matters.
    void mergeAreaEnablesConfirmFromTwoRows()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        // Three separate calls give three independent bills, the state a merge starts from.
        for (const char* r : {"B301", "B302", "B303"}) QVERIFY(stayIn(t.db(), {r}).ok);
        FakeMessages messages;

        // The room handed to the constructor starts in the merge area and is therefore missing
        // from the open list.
        MergeBillsWindow w(*session, {"B302"});
        showActive(w);
        QCOMPARE(rooms(w.openList), QStringList({"B301", "B303"}));
        QCOMPARE(rooms(w.mergeList), QStringList({"B302"}));
        QCOMPARE(w.mainBillField->text(), QStringLiteral("B302"));
        QVERIFY(!w.confirmButton->isEnabled());
        // F9 does nothing with one row.
        QTest::keyClick(w.roomField, Qt::Key_F9);
        QVERIFY(messages.texts().isEmpty());

        // A room typed in lower case finds its row; >> moves it.
        w.roomField->setText("b301");
        QTest::keyClick(w.roomField, Qt::Key_Return);
        QCOMPARE(w.openList->currentRow(), 0);
        w.addButton->click();
        QCOMPARE(rooms(w.mergeList), QStringList({"B302", "B301"}));
        QVERIFY(w.confirmButton->isEnabled());
        QCOMPARE(w.mainBillField->text(), QStringLiteral("B302"));

        // Taking the first row back makes the next one the main stay.
        w.mergeList->selectRow(0);
        w.backButton->click();
        QCOMPARE(rooms(w.mergeList), QStringList({"B301"}));
        QCOMPARE(w.mainBillField->text(), QStringLiteral("B301"));
        QVERIFY(!w.confirmButton->isEnabled());

        // Enter on a left row moves it; selecting a merge row makes it main.
        w.openList->setFocus();
        // The row is looked up by room because B302 has just gone back to this list and its place
        // there is not assumed.
        w.openList->selectRow(rooms(w.openList).indexOf("B303"));
        QTest::keyClick(w.openList, Qt::Key_Return);
        QCOMPARE(rooms(w.mergeList), QStringList({"B301", "B303"}));
        // B301 is still the first row, so this shows that a selection, and not just the position,
        // decides the main stay.
        w.mergeList->selectRow(1);
        QCOMPARE(w.mainBillField->text(), QStringLiteral("B303"));

        messages.queueAnswers({MsgYes});
        QTest::keyClick(w.mergeList, Qt::Key_F9);
        QCOMPARE(messages.texts(), QStringList({billGroupMsg::ConfirmMerge}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // B303, selected last, is stored as the main stay with Y and B301 as merged with N. B302
        // was taken back before confirming and keeps its blank flag.
        QCOMPARE(flags(t.db()), QStringLiteral("B301N B302  B303Y groups:1"));
    }

    // Answering No must leave the window open and the stored flags as they were, which is why they
    // are read before the window is built.
    void mergeAnsweredNoWritesNothing()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        QVERIFY(stayIn(t.db(), {"B301"}).ok && stayIn(t.db(), {"B302"}).ok);
        const QString before = flags(t.db());
        FakeMessages messages;
        MergeBillsWindow w(*session, {"B301", "B302"});
        showActive(w);
        QVERIFY(w.confirmButton->isEnabled());
        messages.queueAnswers({MsgNo});
        w.confirmButton->click();
        QVERIFY(w.isVisible());
        QCOMPARE(flags(t.db()), before);
    }

    // Covers a group that is only partly split: the main stay is refused while it has children,
    // and one of its two merged stays is taken out.
    void splitPicksOnlyNodesWithoutChildren()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        QVERIFY(stayIn(t.db(), {"B301", "B302", "B303"}).ok);
        FakeMessages messages;

        SplitBillsWindow w(*session);
        showActive(w);
        QCOMPARE(w.groupTree->topLevelItemCount(), 1);
        QCOMPARE(w.groupTree->topLevelItem(0)->childCount(), 2);
        QVERIFY(!w.confirmButton->isEnabled());

        // The main stay still has merged stays: not picked.
        w.groupTree->setCurrentItem(nodeOf(w.groupTree, "B301"));
        w.splitButton->click();
        QCOMPARE(w.splitList->rowCount(), 0);
        QVERIFY(!w.confirmButton->isEnabled());

        // The key is sent to the tree itself, since the window's event filter acts on Enter only
        // there.
        w.groupTree->setFocus();
        w.groupTree->setCurrentItem(nodeOf(w.groupTree, "B302"));
        QTest::keyClick(w.groupTree, Qt::Key_Return);
        QCOMPARE(rooms(w.splitList), QStringList({"B302"}));
        QVERIFY(!nodeOf(w.groupTree, "B302"));
        QVERIFY(w.confirmButton->isEnabled());

        messages.queueAnswers({MsgYes});
        w.confirmButton->click();
        QCOMPARE(messages.texts(), QStringList({billGroupMsg::ConfirmSplit}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // B302 stands alone with *, while B301 remains the main stay of B303, so the group row is
        // still there.
        QCOMPARE(flags(t.db()), QStringLiteral("B301Y B302* B303N groups:1"));
    }

    // Both rows make the same picks and differ only in how the window is left, so the cancelled
    // one shows that picking alone writes nothing.
    void splittingEveryMergedStayFreesTheMain_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void splittingEveryMergedStayFreesTheMain()
    {
        QFETCH(bool, confirm);
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        QVERIFY(stayIn(t.db(), {"B301", "B302", "B303"}).ok);
        const QString before = flags(t.db());
        FakeMessages messages;
        SplitBillsWindow w(*session);
        showActive(w);
        // Each node is looked up afresh, because a pick deletes its item from the tree.
        for (const char* room : {"B302", "B303"}) {
            w.groupTree->setCurrentItem(nodeOf(w.groupTree, room));
            w.splitButton->click();
        }
        QCOMPARE(w.groupTree->topLevelItem(0)->childCount(), 0);
        if (confirm) {
            // F9 is no key of the window's event filter, so it passes through the tree to the
            // dialog, which presses confirm. B301 was never picked, yet it ends with * as well:
            // split() passes it as an emptied main stay, and the group row goes.
            QTest::keyClick(w.groupTree, Qt::Key_F9);
            QCOMPARE(flags(t.db()), QStringLiteral("B301* B302* B303* groups:0"));
        } else {
            QTest::keyClick(w.groupTree, Qt::Key_Escape);
            QVERIFY(!w.isVisible());
            QCOMPARE(flags(t.db()), before);
        }
    }

    // The tile menu's items through the registry: the merge window takes an
    // occupied tile's room only, and the split window's "合并账单" opens it next.
    void tileMenuOpensTheWindows()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        QVERIFY(stayIn(t.db(), {"B301", "B302"}).ok && stayIn(t.db(), {"B303"}).ok);
        FakeMessages messages;
        QStringList opened;
        DeskServices services;
        // Stands in for the desk's window opening and owns what it is given. The name and the
        // merge rows are recorded before the delete, and the split window's merge button is
        // clicked while that window still exists.
        services.openWindow = [&](QWidget* window) {
            opened << window->objectName();
            auto* dialog = qobject_cast<QDialog*>(window);
            dialog->show();
            if (auto* merge = qobject_cast<MergeBillsWindow*>(window)) opened << rooms(merge->mergeList).join(u',');
            if (auto* split = qobject_cast<SplitBillsWindow*>(window)) split->mergeButton->click();
            delete window;
        };
        CommandRegistry registry;
        registerBillGroupCommands(registry, *session, services);
        using Merge = MergeBillsRequest;
        using Split = SplitBillsRequest;
        QVERIFY(registry.hasWindow<Merge>() && registry.hasWindow<Split>());

        registry.openWindow(Merge{SelectedRoom{"B303", "占用", "1", "标准间"}});
        registry.openWindow(Merge{SelectedRoom{"B304", "可供", "1", "标准间"}});
        // The occupied B303 arrives in the merge area; B304, whose tile is not occupied, gives an
        // empty list, recorded as an empty string.
        QCOMPARE(opened, QStringList({"TFcthb", "B303", "TFcthb", ""}));

        opened.clear();
        // The split request carries no room, so the merge window that follows takes its room from
        // this selection.
        session->selection = [] { return std::optional<SelectedRoom>(SelectedRoom{"B303", "占用", "1", "标准间"}); };
        registry.openWindow(Split{});
        QCOMPARE(opened, QStringList({"TFctcf", "TFcthb", "B303"}));
        QVERIFY(messages.texts().isEmpty());
    }

    // A refused price comes first and an accepted one second in the same window, so the counters
    // at the end cover both attempts.
    void hourlyWindowChecksThePriceAndConverts()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto session = deskSession(t.db());
        // Charge mode 1 gives this stay a price of 60.00 against a list price of 288.00; B302 gets
        // the default mode 2 and so must not appear among the hourly rooms.
        const StayKeys hourly = stayIn(t.db(), {"B301"}, "1");
        QVERIFY(hourly.ok && stayIn(t.db(), {"B302"}).ok);
        // An ordinary item on the same stay, there to show later that the conversion reprices the
        // opening line and not this one.
        const QString item = addLines(t.db(), hourly.stay(), {Line{}}).value(0);
        int refreshed = 0;
        int announced = 0;
        DeskServices services;
        services.refreshBoard = [&] { ++refreshed; };
        services.announceChange = [&] { ++announced; };
        FakeMessages messages;

        HourlyConversionWindow w(*session, services);
        showActive(w);
        QCOMPARE(w.roomTree->topLevelItem(0)->text(0), QStringLiteral("所有钟点房"));
        QCOMPARE(w.roomTree->topLevelItem(0)->childCount(), 1);
        // Part of a room number in lower case is enough to find B301.
        w.findField->setText("b30");
        QTest::keyClick(w.findField, Qt::Key_Return);
        QCOMPARE(w.roomTree->currentItem()->text(0), QStringLiteral("B301"));
        QCOMPARE(w.listPrice->text(), QStringLiteral("288.00"));
        // The whole-day price is proposed from the list price, not from the 60.00 the stay was
        // registered with.
        QCOMPARE(w.wholeDayPriceField->text(), QStringLiteral("288.00"));
        QCOMPARE(w.guest->text(), QStringLiteral("张三"));
        QCOMPARE(w.typeName->text(), QStringLiteral("标准间"));

        // Letters never reach the field; two points do, and are refused.
        w.wholeDayPriceField->clear();
        QTest::keyClicks(w.wholeDayPriceField, "a1.2.3");
        QCOMPARE(w.wholeDayPriceField->text(), QStringLiteral("1.2.3"));
        w.confirmButton->click();
        QCOMPARE(messages.texts(), QStringList({hourlyMsg::BadPrice}));
        QVERIFY(w.isVisible());
        // The refused price has left the stored charge mode at 1, and the board has not been
        // refreshed.
        QCOMPARE(scalar(t.db(), "select Ktdjxx_zdf from kfdjxx where ktdjxx_xh=:a1", {hourly.stay()}), "1");
        QCOMPARE(refreshed, 0);

        w.wholeDayPriceField->setText("200");
        QTest::keyClick(w.wholeDayPriceField, Qt::Key_F9);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(scalar(t.db(), "select Ktdjxx_zdf from kfdjxx where ktdjxx_xh=:a1", {hourly.stay()}), "2");
        // The opening line takes the typed 200 both as its price and as its amount.
        QCOMPARE(scalar(t.db(), "select Xfxx_dzdj||','||Xfxx_xfje from xfxxkf where Xfxx_xh=:a1",
                        {hourly.openingLines.value(0)}),
                 "200.00,200.00");
        QCOMPARE(scalar(t.db(), "select Xfxx_dzdj||','||Xfxx_jjfs from xfxxkf where Xfxx_xh=:a1", {item}), "10.00,0");
        // One refresh and one announcement in all: they belong to the conversion that went
        // through, not to the refused attempt.
        QCOMPARE(refreshed, 1);
        QCOMPARE(announced, 1);
    }

    // The menu commands take the place of their placeholders, each with its right.
    void menuCommandsCheckTheirRights_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("opened");
        const QString denied = QStringLiteral("操作权限受限！");
        // One place in each digit string decides: the third for mSdys, the eighth for mZdzqt,
        // where 2 grants and 1 refuses. The other seven digits hold the opposite value, so a
        // command that looked at the wrong place would fail its row.
        QTest::newRow("night audit refused") << "mSdys" << "kf_zwgl" << "22122222" << QStringList({denied})
                                             << QStringList();
        QTest::newRow("night audit")
            << "mSdys" << "kf_zwgl" << "11211111"
            << QStringList({nightAuditMsg::Confirm, nightAuditMsg::Done}) << QStringList();
        QTest::newRow("hourly refused") << "mZdzqt" << "kf_ctcz" << "22222221" << QStringList({denied})
                                        << QStringList();
        QTest::newRow("hourly") << "mZdzqt" << "kf_ctcz" << "11111112" << QStringList() << QStringList({"Tfzdzqt"});
    }
    void menuCommandsCheckTheirRights()
    {
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(QString, digits);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, opened);
        TestDatabase t;
        QVERIFY(t.isValid());
        Session session(t.db());
        // Only the column under test is inserted here, so the outcome rests on the digits of the
        // data row.
        session.account.rightFlags.insert(column, digits);
        FakeMessages shown;
        QStringList windows;
        DeskServices services;
        services.openWindow = [&](QWidget* w) {
            windows << w->objectName();
            delete w;
        };
        CommandRegistry registry;
        // The registry is given a pointer to the session's account, so the session is declared
        // first and outlives it.
        registry.setAccount(&session.account);
        registerBillGroupCommands(registry, session, services);
        const Command* c = registry.find(key);
        QVERIFY(c);
        // This holds for the refused rows too: the command stays available, and the missing right
        // shows only when it is run.
        QVERIFY(registry.available(key));
        QCOMPARE(c->menu, key == "mSdys" ? DeskMenu::Accounts : DeskMenu::Basic);
        // No answer is queued, so the night audit row relies on the fake's default answer to get
        // from the confirmation to the done message.
        registry.run(key);
        QCOMPARE(shown.texts(), messages);
        QCOMPARE(windows, opened);
        // Two messages are expected only in the row where the night audit runs, and only then is
        // there one row in ysda. Both refusals and the hourly command must leave the table empty.
        QCOMPARE(scalar(t.db(), "select count(*) from ysda"), messages.size() == 2 ? "1" : "0");
    }
};

LUME_TEST_MAIN(BillGroupWindowsTest)
#include "test_billgroupwindows.moc"

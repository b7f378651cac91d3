// Bill groups from the desk as a receptionist reaches them: the occupied
// tile's "合并账单" opens the merge window with that room, another room is
// added and the merge confirmed; the menu runs the night audit and opens the
// hourly to whole-day window in their placeholders' places.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "desk/board/ui/roomboard.h"
#include "desk/domain/session.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "foundation/ui/roomtile.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

namespace {

// Searches only the tiles the board shows at this moment and gives null for a room that is not
// among them, so the test verifies the pointer before it clicks.
RoomTile* tileOf(const MainWindow& main, const QString& room)
{
    for (RoomTile* t : main.board->visibleTiles())
        if (RoomBoard::roomOf(t) == room) return t;
    return nullptr;
}

} // namespace

class TestBillGroupsFromBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the test function, so the variable is already set when MainWindow is built.
    void initTestCase() { qputenv("LUME_HOME", m_home.path().toLocal8Bit()); }

    void mergeFromTheTileAndTheMenuCommands()
    {
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // A merge needs two open stays, so both rooms are registered at the same price: 28800 fen,
        // which is 288.00 yuan.
        for (const char* room : {"B301", "B302"}) {
            test::StayOptions o;
            o.rooms = {test::StayRoom{.room = room, .price = Money::fromFen(28800)}};
            QVERIFY(test::registerStay(db.db(), o).ok);
        }
        test::FakeMessages messages;   // Yes to every question
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        // One digit stands for each right position, and "2" grants it. Eight of them leave no
        // refusal in the way of the merge.
        here->account.rightFlags.insert(QStringLiteral("kf_zwgl"), QStringLiteral("22222222"));
        MainWindow main(*here);

        QStringList opened;
        // Stands in for showing a modal window: the receptionist's steps run inside runCommand, so
        // all their effects are there when it returns.
        main.modalShower = [&](QWidget* w) {
            opened << w->objectName();
            if (w->objectName() == u"TFcthb") {
                auto* merged = w->findChild<QTableWidget*>(QStringLiteral("lvHb"));
                w->show();
                // Read before the second room is typed, so the count tells how many rooms the
                // window brought along by itself.
                opened << QString::number(merged->rowCount());
                w->findChild<QLineEdit*>(QStringLiteral("esph"))->setText(QStringLiteral("B302"));
                QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("esph")), Qt::Key_Return);
                // The order matters: the room is typed and entered, then added, and the merge is
                // confirmed last.
                w->findChild<QPushButton*>(QStringLiteral("but_tjh"))->click();
                w->findChild<QPushButton*>(QStringLiteral("but_hb"))->click();
            }
            // Deferred deletion keeps the window alive until control is back in the event loop, so
            // the code that called the shower can still use it.
            w->deleteLater();
        };
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(main.isReady());

        RoomTile* tile = tileOf(main, QStringLiteral("B301"));
        QVERIFY(tile);
        // The click selects B301, and the command takes the selected room as its own.
        tile->Click();
        messages.clear();
        QVERIFY(main.runCommand(QStringLiteral("Nhbzd")));
        // The "1" is the row count on opening: B301 was listed before B302 was added.
        QCOMPARE(opened, QStringList({"TFcthb", "1"}));
        // Joins room and mark for each stay in room order, so one comparison covers both rows:
        // B301 carries Y after the merge and B302 carries N.
        QCOMPARE(test::scalar(db.db(), "select string_agg(ktdjxx_ctbh||Ktdjxx_zdbj, ' ' order by ktdjxx_ctbh) "
                                       "from kfdjxx"),
                 QStringLiteral("B301Y B302N"));

        opened.clear();
        messages.clear();
        // The audit opens no window. Since opened was cleared just before, the later comparison
        // with "Tfzdzqt" alone would fail if it did.
        QVERIFY(main.runCommand(QStringLiteral("mSdys")));
        QCOMPARE(messages.last(), QStringLiteral("夜审成功！"));
        QCOMPARE(test::scalar(db.db(), "select count(*) from ysda"), QStringLiteral("1"));
        QVERIFY(main.runCommand(QStringLiteral("mZdzqt")));
        QCOMPARE(opened, QStringList({"Tfzdzqt"}));
    }

private:
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(TestBillGroupsFromBoard)
#include "test_billgroupsfromboard.moc"

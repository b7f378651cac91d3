// The stay commands as a receptionist reaches them from the board: dragging
// an occupied tile onto an available one moves the stay and both tiles show
// it; the tile menu's deposit, cancel and make-available reach their windows
// and commands.
#include <QLineEdit>
#include <QStandardItemModel>
#include <QPushButton>
#include <QTemporaryDir>

#include "desk/board/ui/roomboard.h"
#include "desk/board/ui/roomcontroller.h"
#include "desk/board/ui/roompanels.h"
#include "desk/domain/session.h"
#include "desk/shell/mainwindow.h"
#include "foundation/ui/roomtile.h"
#include "desk/shell/tests/boardtiles.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace boardtiles;

namespace {

void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, const QPoint& pos, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses the left button on `from`, moves it onto the middle of `onto` and
// lets go there, as a hand drags.
void drag(RoomTile* from, RoomTile* onto)
{
    const QPoint start(5, 5);
    const QPoint end = from->mapFromGlobal(onto->mapToGlobal(onto->rect().center()));
    mouse(from, QEvent::MouseButtonPress, Qt::LeftButton, start, Qt::LeftButton);
    mouse(from, QEvent::MouseMove, Qt::NoButton, end, Qt::LeftButton);
    mouse(from, QEvent::MouseButtonRelease, Qt::LeftButton, end, Qt::NoButton);
}

test::StayKeys occupy(const QSqlDatabase& db, const QString& room, Money deposit = {})
{
    test::StayOptions o;
    o.rooms.first().room = room;
    o.rooms.first().price = Money::parse("288");
    o.deposit = deposit;
    return test::registerStay(db, o);
}

} // namespace

class TestStaysFromBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("LUME_HOME", m_home.path().toLocal8Bit()); }

    void dragMovesTheStay_data()
    {
        QTest::addColumn<QString>("onto");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("moves");
        QTest::newRow("onto an available room, confirmed") << "B301" << int(MsgYes) << true;
        QTest::newRow("onto an available room, not confirmed") << "B301" << int(MsgNo) << false;
        QTest::newRow("onto an occupied room") << "B302" << int(MsgYes) << false;
    }
    void dragMovesTheStay()
    {
        QFETCH(QString, onto);
        QFETCH(int, answer);
        QFETCH(bool, moves);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        const test::StayKeys stay = occupy(db.db(), "B300");
        QVERIFY(stay.ok);
        QVERIFY(occupy(db.db(), "B302").ok);
        test::FakeMessages messages;
        auto session = test::deskSession(db.db());
        MainWindow main(*session);
        showReady(main);
        RoomTile* from = tileOf(main, "B300");
        RoomTile* target = tileOf(main, onto);
        QVERIFY(from && target);
        QCOMPARE(RoomBoard::stateTextOf(from), QStringLiteral("占用"));
        const QString ontoState = RoomBoard::stateTextOf(target);

        messages.clear();
        messages.queueAnswers({answer});
        drag(from, target);

        // the question is asked only for an occupied tile onto an available one
        QCOMPARE(messages.texts(), onto == u"B301" ? QStringList{QStringLiteral("【B300】 调换到 【B301】，确定继续吗？")}
                                                   : QStringList{});
        QCOMPARE(test::scalar(db.db(), "select ktdjxx_ctbh from kfdjxx where ktdjxx_xh=:a1", {stay.stay()}),
                 moves ? onto : QStringLiteral("B300"));
        QCOMPARE(stateOf(main, "B300"), moves ? QStringLiteral("可供") : QStringLiteral("占用"));
        QCOMPARE(stateOf(main, onto), moves ? QStringLiteral("占用") : ontoState);
    }

    // The tile menu's deposit opens the deposit window on the selected room;
    // its write shows on the board's panel after the refresh.
    void depositFromTheMenu()
    {
        test::TestDatabase db;
        const test::StayKeys stay = occupy(db.db(), "B303", Money::parse("100"));
        QVERIFY(stay.ok);
        test::FakeMessages messages;
        auto session = test::deskSession(db.db());
        MainWindow main(*session);
        QStringList opened;
        main.modalShower = [&](QWidget* w) {
            opened << w->objectName();
            if (w->objectName() == u"Tfxzsf") {
                w->findChild<QLineEdit*>(QStringLiteral("EtSkje"))->setText(QStringLiteral("300"));
                w->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
            }
            w->deleteLater();
        };
        showReady(main);
        tileOf(main, "B303")->Click();
        messages.clear();
        QVERIFY(main.runCommand(QStringLiteral("Nbkyf")));
        QCOMPARE(opened, QStringList{QStringLiteral("Tfxzsf")});
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u',')));
        QCOMPARE(test::scalar(db.db(), "select ktdjxx_yfk from kfdjxx where ktdjxx_xh=:a1", {stay.stay()}),
                 QStringLiteral("400.00"));
        // the selected room's panel shows the new deposit without another click
        QCOMPARE(main.rooms->selectedRoomPanel->depositLabel->text(), QStringLiteral("400.00"));
    }

    // A command that ends the selected room's stay leaves its panel and its
    // consumption list showing the room as it now is.
    void panelFollowsTheSelectedRoom()
    {
        test::TestDatabase db;
        QVERIFY(occupy(db.db(), "B304", Money::parse("100")).ok);
        test::FakeMessages messages;
        auto session = test::deskSession(db.db());
        MainWindow main(*session);
        showReady(main);
        tileOf(main, "B304")->Click();
        QCOMPARE(main.rooms->selectedRoomPanel->stateLabel->text(), QStringLiteral("占用"));
        QCOMPARE(main.rooms->selectedRoomPanel->depositLabel->text(), QStringLiteral("100.00"));
        QVERIFY(test::exec(db.db(), "update kfdjxx set ktdjxx_yfk=0"));   // nothing to return first
        QVERIFY(main.runCommand(QStringLiteral("Nqxkt")));
        QCOMPARE(stateOf(main, "B304"), QStringLiteral("可供"));
        QCOMPARE(main.rooms->selectedRoomPanel->stateLabel->text(), QStringLiteral("可供"));
        QCOMPARE(main.rooms->selectedRoomPanel->depositLabel->text(), QString());
        QCOMPARE(main.rooms->consumptionPanel->model->rowCount(), 0);
    }

    // Cancel and make available from the tile menu, each on its room.
    void cancelAndMakeAvailableFromTheMenu()
    {
        test::TestDatabase db;
        QVERIFY(occupy(db.db(), "B304").ok);
        QVERIFY(test::exec(db.db(), "update ctxxkf set ctxx_zt='2' where ctxx_bh='B305'"));
        test::FakeMessages messages;
        auto session = test::deskSession(db.db());
        MainWindow main(*session);
        showReady(main);

        tileOf(main, "B304")->Click();
        messages.clear();
        QVERIFY(main.runCommand(QStringLiteral("Nqxkt")));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("房间[B304]取消开房成功")});
        QCOMPARE(stateOf(main, "B304"), QStringLiteral("可供"));

        tileOf(main, "B305")->Click();
        messages.clear();
        QVERIFY(main.runCommand(QStringLiteral("Nbwkg")));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("确定将此房间变为可供状态吗？")});
        QCOMPARE(stateOf(main, "B305"), QStringLiteral("可供"));
    }

private:
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(TestStaysFromBoard)
#include "test_staysfromboard.moc"

// A check-in from the board, as a receptionist makes it: select an available
// room, open check-in, register a guest, confirm. The tile turns occupied,
// and another station's board shows it at its next refresh.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

#include "desk/board/ui/roomboard.h"
#include "desk/domain/session.h"
#include "desk/shell/mainwindow.h"
#include "foundation/ui/roomtile.h"
#include "desk/shell/tests/boardtiles.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace boardtiles;

namespace {

// Both boards must show this room as available at the start, which the first state comparisons
// check before anything is changed.
const QString kRoom = QStringLiteral("B300");

} // namespace

class TestCheckInFromBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
    }

    void checkInTurnsTheTileOccupied()
    {
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        test::FakeMessages messages;   // Yes to the data-server question
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        here->account.name = QStringLiteral("前台");
        MainWindow main(*here);

        // the other station: its own connection and board, without windows
        auto there = test::deskSession(db.openSecondConnection(QStringLiteral("other_station")));
        // A different operator code from the first station's 888, so the code stored with the stay
        // tells which station wrote it.
        there->account.code = QStringLiteral("777");
        MainWindow other(*there, {});
        showReady(other);
        QCOMPARE(stateOf(other, kRoom), QStringLiteral("可供"));

        QStringList opened;
        // Plays the receptionist while runCommand is still running, so the check-in is finished
        // when that call returns.
        main.modalShower = [&](QWidget* w) {
            opened << w->objectName();
            if (w->objectName() == u"Tfskrz") {
                // Page indexes start at 0, so this brings up the second page before its guest
                // fields are filled.
                w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
                w->findChild<QLineEdit*>(QStringLiteral("exm1"))->setText(QStringLiteral("张三"));
                w->findChild<QLineEdit*>(QStringLiteral("ebh1"))->setText(QStringLiteral("110101199001011234"));
                // The guest has to be registered with this button before the next one confirms the
                // check-in.
                w->findChild<QPushButton*>(QStringLiteral("buttj1"))->click();
                w->findChild<QPushButton*>(QStringLiteral("butqd"))->click();
            }
            w->deleteLater();
        };
        // Shown after the other station, so this window is the active one when the room is
        // clicked. An inactive window's timed refresh does nothing, so the other board keeps its
        // old state until it is refreshed below.
        showReady(main);
        RoomTile* tile = tileOf(main, kRoom);
        QVERIFY(tile);
        QCOMPARE(RoomBoard::stateTextOf(tile), QStringLiteral("可供"));
        tile->Click();
        // Drops what the start-up left, so the check after the command sees only messages of the
        // check-in itself.
        messages.clear();
        QVERIFY(main.runCommand(QStringLiteral("BtnKt")));

        QCOMPARE(opened, QStringList{QStringLiteral("Tfskrz")});
        // A check-in that goes through says nothing. If it did speak, the joined texts appear in
        // the failure output.
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u',')));
        QCOMPARE(stateOf(main, kRoom), QStringLiteral("占用"));
        // Guest and operator are read as one text, and the condition on ktdjxx_xfzt_e limits the
        // query to the room's open stay.
        QCOMPARE(test::scalar(db.db(), "select ktdjxx_bkxm || '/' || ktdjxx_czy from kfdjxx where ktdjxx_ctbh=:a1 "
                                       "and ktdjxx_xfzt_e='true'",
                              {kRoom}),
                 QStringLiteral("张三/888"));

        // the other station learns it at its next refresh
        QCOMPARE(stateOf(other, kRoom), QStringLiteral("可供"));
        // The two stations share the database but not their boards: the state still read 可供 just
        // before this call, although the stay was already stored.
        other.refreshBoard();
        QCOMPARE(stateOf(other, kRoom), QStringLiteral("占用"));
    }

private:
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(TestCheckInFromBoard)
#include "test_checkinfromboard.moc"

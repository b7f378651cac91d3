// A room's window open over the board while the room layout changes: the
// refresh it asks for rebuilds the board inside the window's own event loop,
// and the tile whose click opened the window stays until that click is over.
#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "desk/board/ui/roomboard.h"
#include "desk/domain/session.h"
#include "desk/shell/mainwindow.h"
#include "desk/shell/tests/boardtiles.h"
#include "foundation/ui/roomtile.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/modaldriver.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace boardtiles;

class TestBoardUnderDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("LUME_HOME", m_home.path().toLocal8Bit()); }
    void layoutChangedWhileARoomWindowIsOpen();

private:
    QTemporaryDir m_home;
};

void TestBoardUnderDialog::layoutChangedWhileARoomWindowIsOpen()
{
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages messages;
    auto session = test::deskSession(db.db());
    session->account.code = QStringLiteral("888");
    MainWindow main(*session);
    showReady(main);
    RoomTile* tile = tileOf(main, QStringLiteral("B300"));
    QVERIFY(tile);
    QCOMPARE(RoomBoard::stateTextOf(tile), QStringLiteral("可供"));
    QVERIFY(!tileOf(main, QStringLiteral("B399")));
    QPointer<RoomTile> clicked(tile);

    QString opened;
    bool aliveUnderTheWindow = false;
    bool boardRebuilt = false;
    test::ModalDriver driver([&](QWidget* w) {
        opened = w->objectName();
        // another station adds a room meanwhile; the window's refresh follows it
        QVERIFY(test::exec(db.db(), "insert into ctxxkf select (jsonb_populate_record(null::ctxxkf, to_jsonb(c) || "
                                    "'{\"ctxx_bh\":\"B399\",\"ctxx_mc\":\"B399\"}')).* from ctxxkf c where ctxx_bh='B300'"));
        main.refreshBoard();
        boardRebuilt = tileOf(main, QStringLiteral("B399")) != nullptr;
        // a turn of the window's own loop, where what the rebuild let go is freed
        QTimer::singleShot(50, w, [&, w] {
            aliveUnderTheWindow = !clicked.isNull();
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
    });
    tile->Click();
    tile->DblClick();   // an available room: the check-in window
    QCOMPARE(opened, QStringLiteral("Tfskrz"));
    QVERIFY(boardRebuilt);
    QVERIFY(aliveUnderTheWindow);
    // once its click is over the old tile goes; the board shows the new room
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(clicked.isNull());
    QVERIFY(tileOf(main, QStringLiteral("B399")));
    QCOMPARE(stateOf(main, QStringLiteral("B300")), QStringLiteral("可供"));
}

LUME_TEST_MAIN(TestBoardUnderDialog)
#include "test_boardunderdialog.moc"

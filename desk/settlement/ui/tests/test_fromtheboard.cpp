// A checkout in the front desk's main window, as a receptionist works: a
// click on the occupied room's tile, the checkout key, cash in the
// settlement window; the tile turns pre-settled, then available once the
// completion has run.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "desk/board/ui/roomboard.h"
#include "foundation/base/inifile.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "foundation/ui/roomtile.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace settlementfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

class FromTheBoardTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        qputenv("LUME_CALCULATOR", "/nonexistent/calculator");
        // These tests are not about printing: bill printing is switched off
        // where a printer is named, so a settlement prints and says nothing.
        QVERIFY(lume::IniFile(m_home.path() + QStringLiteral("/kfQtdysz.ini"))
                    .writeValues({{QStringLiteral("Qtdysz"), QStringLiteral("Dykg"), QStringLiteral("0")},
                                  {QStringLiteral("Qtdysz"), QStringLiteral("Dyjmc"), QStringLiteral("pos80")}}));
    }

    void checkoutFromTheTile()
    {
        TestDatabase t;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B312", Money::fromFen(10000)).ok);
        FakeMessages messages;   // Yes to the data server's discovery
        Session session(t.db());
        session.account.code = "888";
        session.connection.siteCode = "1001";
        for (const char* c : {"kf_ctcz", "kf_xfcz", "kf_skcz", "kf_fwzx", "kf_fzgj"})
            session.account.rightFlags.insert(QLatin1String(c), QString(12, u'2'));
        MainWindow main(session);
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(main.isReady());
        auto tileOf = [&main](const QString& room) -> RoomTile* {
            for (RoomTile* tile : main.board->visibleTiles())
                if (RoomBoard::roomOf(tile) == room) return tile;
            return nullptr;
        };
        QVERIFY(tileOf("B312"));
        QCOMPARE(RoomBoard::stateTextOf(tileOf("B312")), QStringLiteral("占用"));
        tileOf("B312")->Click();
        messages.clear();

        bool shown = false;
        QString tileAfterSettle;
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            shown = w->objectName() == u"Fbkmd";
            if (!shown) return;
            auto* cash = w->findChild<QLineEdit*>("EtBkzf");
            cash->clear();
            QTest::keyClicks(cash, "200");
            w->findChild<QPushButton*>("btnjz")->click();
            tileAfterSettle = RoomBoard::stateTextOf(tileOf("B312"));
        };
        QTest::keyClick(&main, Qt::Key_Minus, Qt::KeypadModifier);
        QVERIFY(shown);
        QCOMPARE(tileAfterSettle, QStringLiteral("预结"));
        QCOMPARE(RoomBoard::stateTextOf(tileOf("B312")), QStringLiteral("可供"));
        QCOMPARE(scalar(t.db(), "select count(*) from zdjlkf where zdjl_yjzd=0"), QStringLiteral("1"));
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    }
};

LUME_TEST_MAIN(FromTheBoardTest)
#include "test_fromtheboard.moc"

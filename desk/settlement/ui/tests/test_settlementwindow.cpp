// The settlement window reached from the board's checkout command, as a
// receptionist works: the occupied room's lines and totals, cash taken, the
// room pre-settled by the settlement and available after the completion;
// a room without its one open stay shows no window.
#include <QApplication>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "desk/board/roomactions.h"
#include "foundation/base/inifile.h"
#include "desk/board/ui/boardcommands.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "desk/settlement/ui/settlementcommands.h"
#include "desk/settlement/ui/settlementwindow.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fixtures.h"
#include "testsupport/pseudoterminal.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace settlementfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// The board around the settlement: its commands, the room actions and the
// selected tile as the room row shows it.
struct Desk {
    explicit Desk(const QSqlDatabase& db) : session(lume::test::deskSession(db)), actions(*session, registry)
    {
        registry.setAccount(&session->account);
        services.refreshBoard = [this] { ++refreshes; };
        services.announceChange = [this] { ++changes; };
        registerBoardCommands(registry, actions);
        registerSettlementCommands(registry, *session, services);
        session->selection = [this]() -> std::optional<SelectedRoom> {
            if (selected.isEmpty()) return std::nullopt;
            const RoomState s = roomStateFromCode(scalar(session->db, "select ctxx_zt from ctxxkf where ctxx_bh=:a1", {selected}));
            return SelectedRoom{selected, roomStateText(s), QStringLiteral("1"), QStringLiteral("标准间")};
        };
    }
    std::unique_ptr<Session> session;
    CommandRegistry registry;
    RoomActions actions;
    DeskServices services;
    QString selected;
    int refreshes = 0;
    int changes = 0;
};

template <class T>
T* control(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

class SettlementWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
private slots:
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        // These tests are not about printing: bill printing is switched off
        // where a printer is named, so a settlement prints and says nothing.
        QVERIFY(lume::IniFile(m_home.path() + QStringLiteral("/kfQtdysz.ini"))
                    .writeValues({{QStringLiteral("Qtdysz"), QStringLiteral("Dykg"), QStringLiteral("0")},
                                  {QStringLiteral("Qtdysz"), QStringLiteral("Dyjmc"), QStringLiteral("pos80")}}));
    }
    void cleanupTestCase() { qunsetenv("LUME_HOME"); }
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void settleInCashFromTheBoard()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B312", Money::fromFen(10000)).ok);
        Desk desk(t.db());
        desk.selected = QStringLiteral("B312");
        QVERIFY(desk.registry.available(QStringLiteral("BtnJz")));

        bool shown = false;
        QString stateAfterSettle, shownDue, shownLines, billShown;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            shown = w && w->objectName() == u"Fbkmd";
            if (!shown) return;
            // what is still due is proposed as the cash
            shownDue = control<QLineEdit>(w, "EtBkzf")->text();
            shownLines = QString::number(control<QTableWidget>(w, "cxGridDBTableView4")->rowCount());
            QVERIFY(control<QPushButton>(w, "BtnCzk")->isEnabled());
            auto* cash = control<QLineEdit>(w, "EtBkzf");
            cash->clear();
            QTest::keyClicks(cash, "200");
            QCOMPARE(control<QLabel>(w, "LblZl")->text(), QStringLiteral("9.80"));
            QTest::mouseClick(control<QPushButton>(w, "btnjz"), Qt::LeftButton);
            billShown = control<QLabel>(w, "LblZdh")->text();
            stateAfterSettle = scalar(desk.session->db, "select ctxx_zt from ctxxkf where ctxx_bh='B312'");
        });
        QVERIFY(desk.registry.run(QStringLiteral("BtnJz")));
        QVERIFY(shown);
        // 320.00 less 29.80 discounts less the 100.00 deposit
        QCOMPARE(shownDue, QStringLiteral("190.20"));
        QCOMPARE(shownLines, QStringLiteral("4"));
        QCOMPARE(billShown, QStringLiteral("ZD202403050001"));
        QCOMPARE(stateAfterSettle, QStringLiteral("5"));
        QCOMPARE(scalar(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B312'"), QStringLiteral("1"));
        QCOMPARE(scalar(t.db(), "select Ktdjxx_xfzt_e from kfdjxx"), QStringLiteral("false"));
        QCOMPARE(scalar(t.db(), "select zdfkmx_fkje from zdfkmxkf where zdfkmx_zdh='ZD202403050001'"),
                 QStringLiteral("190.20"));
        QVERIFY(desk.changes >= 1);
        QVERIFY(desk.refreshes >= 2);
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    }

    // With a pole display at the station, the settlement shows the guest the
    // amount due as soon as the window opens.
    void poleDisplayShowsTheAmountDue()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedPlanFeeAndMember(t.db()));
        QVERIFY(stayWithTwoOrders(t.db(), "B312", Money::fromFen(10000)).ok);
        lume::test::PseudoTerminal pty(7);
        QVERIFY(pty.isValid());
        Desk desk(t.db());
        desk.session->devices.QyKx = QStringLiteral("Y");
        desk.session->devices.KxCOM = 7;
        {
            SettlementWindow w(*desk.session, desk.services, QStringLiteral("B312"));
            QVERIFY(w.loaded());
            // initialised, cleared, the amount-due lamp with the amount due
            // (320.00 less 29.80 discounts; the deposit is not taken off)
            const QByteArray expected = QByteArray("\x0c") + "\x1b@" + "\x0c" + "\x1bs2" + "\x1bQA290.2\r";
            QCOMPARE(pty.read(expected.size()), expected);
        }
        QCOMPARE(pty.read(1), QByteArray("\x0c"));   // cleared when the window goes
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    }

    // 抛单: the bill goes to the bath department's open tab under hand tag 88;
    // the settlement window closes and the room is completed.
    void transferFromTheWindow()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(stayWithTwoOrders(t.db(), "B324", Money()).ok);
        QVERIFY(insertRow(t.db(), "xydjxx", {{"ktdjxx_xh", "XY1"}, {"ktdjxx_ctbh", "88"}, {"Ktdjxx_xfzt_e", "true"},
                                              {"Ktdjxx_jdsj", "2024-03-05 10:00:00"}}));
        Desk desk(t.db());
        desk.selected = QStringLiteral("B324");
        QString dialogState;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != u"Fbkmd") return;
            QTimer::singleShot(0, [&] {
                QWidget* d = QApplication::activeModalWidget();
                if (!d || d->objectName() != u"pd") return;
                control<QLineEdit>(d, "efjh")->setText("88");
                QTest::mouseClick(control<QPushButton>(d, "Button1"), Qt::LeftButton);
                dialogState = control<QLabel>(d, "lzt")->text();
                QTest::mouseClick(control<QPushButton>(d, "BUTBC"), Qt::LeftButton);
            });
            QTest::mouseClick(control<QPushButton>(w, "BtnPd"), Qt::LeftButton);
        });
        QVERIFY(desk.registry.run(QStringLiteral("BtnJz")));
        QCOMPARE(dialogState, QStringLiteral("正常"));
        QCOMPARE(scalar(t.db(), "select Xfxx_xfje||'|'||Xfxx_ktlsh from xfxxxy"), QStringLiteral("310.00|XY1"));
        QCOMPARE(scalar(t.db(), "select zdfkmx_fkfs||'|'||zdfkmx_fkje from zdfkmxkf where zdfkmx_lx='结账收款'"),
                 QStringLiteral("抛单|310.00"));
        QCOMPARE(scalar(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B324'"), QStringLiteral("1"));
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    }

    // The clear action on a pre-settled room completes its checkout.
    void clearCompletesAPreSettledRoom()
    {
        TestDatabase t;
        FakeMessages messages;
        const auto keys = lume::test::registerStay(t.db(), {});
        QVERIFY(keys.ok && lume::test::settleBill(t.db(), {.stays = keys.stays}).ok);
        Desk desk(t.db());
        desk.selected = QStringLiteral("B301");
        QCOMPARE(scalar(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B301'"), QStringLiteral("5"));
        QVERIFY(desk.registry.run(QStringLiteral("BtnClear")));
        QCOMPARE(scalar(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B301'"), QStringLiteral("1"));
        QCOMPARE(scalar(t.db(), "select Ktdjxx_xfzt_e from kfdjxx"), QStringLiteral("false"));
        QCOMPARE(desk.refreshes, 1);
        QVERIFY(messages.shown().isEmpty());
    }

    // Cancelling leaves the stay as it was: no bill, the room still occupied.
    // Only the first three further payment methods get a button, disabled
    // until their dialogs come.
    void cancelSettlesNothing()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(stayWithTwoOrders(t.db(), "B313", Money()).ok);
        int order = 90;
        for (const char* name : {"微信", "支付宝", "美团", "抖音"}) {
            QVERIFY(insertRow(t.db(), "fkfs", {{"fkfs_bh", QString::number(order)}, {"fkfs_mc", QString::fromUtf8(name)},
                                                {"fkfs_sx", QString::number(order)}}));
            ++order;
        }
        Desk desk(t.db());
        desk.selected = QStringLiteral("B313");
        bool shown = false;
        QStringList methods;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            shown = w && w->objectName() == u"Fbkmd";
            if (!w) return;
            for (const char* b : {"Btn0", "Btn1", "Btn2"}) {
                auto* button = control<QPushButton>(w, b);
                methods << button->text() + (button->isEnabled() ? "+" : "-");
            }
            QTest::mouseClick(control<QPushButton>(w, "BtnClose"), Qt::LeftButton);
        });
        QVERIFY(desk.registry.run(QStringLiteral("BtnJz")));
        QVERIFY(shown);
        QCOMPARE(methods, QStringList({"微信+", "支付宝+", "美团+"}));
        QCOMPARE(scalar(t.db(), "select count(*) from zdjlkf"), QStringLiteral("0"));
        QCOMPARE(scalar(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B313'"), QStringLiteral("0"));
        QCOMPARE(scalar(t.db(), "select count(*) from Xfxxkf where Xfxx_yijie='N'"), QStringLiteral("3"));
    }
};

LUME_TEST_MAIN(SettlementWindowTest)
#include "test_settlementwindow.moc"

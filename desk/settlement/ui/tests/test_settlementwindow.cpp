// The settlement window reached from the board's checkout command, as a
// receptionist works: the occupied room's lines and totals, cash taken, the
// room pre-settled by the settlement and available after the completion;
// a room without its one open stay shows no window.
#include <QApplication>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <memory>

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
#include "testsupport/gridfit.h"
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
T* windowControl(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Runs `act` on the modal dialog `name` once it shows; true once it ran.
std::shared_ptr<bool> onDialog(const QString& name, std::function<void(QWidget*)> act)
{
    auto ran = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act, ran] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        *ran = true;
        act(w);
    });
    timer->start();
    return ran;
}

// Widget `w`'s horizontal extent in `window`'s coordinates.
QPair<int, int> span(QWidget* w, QWidget* window)
{
    const QPoint left = w->mapTo(window, QPoint(0, 0));
    return {left.x(), left.x() + w->width()};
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
            shownDue = windowControl<QLineEdit>(w, "EtBkzf")->text();
            shownLines = QString::number(windowControl<QTableWidget>(w, "cxGridDBTableView4")->rowCount());
            QVERIFY(windowControl<QPushButton>(w, "BtnCzk")->isEnabled());
            auto* cash = windowControl<QLineEdit>(w, "EtBkzf");
            cash->clear();
            QTest::keyClicks(cash, "200");
            QCOMPARE(windowControl<QLabel>(w, "LblZl")->text(), QStringLiteral("9.80"));
            QTest::mouseClick(windowControl<QPushButton>(w, "btnjz"), Qt::LeftButton);
            billShown = windowControl<QLabel>(w, "LblZdh")->text();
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
        QVERIFY(lume::test::openBathTab(t.db()));
        Desk desk(t.db());
        desk.selected = QStringLiteral("B324");
        QString dialogState, dialogShows;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != u"Fbkmd") return;
            QTimer::singleShot(0, [&] {
                QWidget* d = QApplication::activeModalWidget();
                if (!d || d->objectName() != u"pd") return;
                // the amount carried over and its bill, though the cash field
                // still proposes the whole amount
                dialogShows = windowControl<QLabel>(d, "LblZdh")->text() + u'|' + windowControl<QLabel>(d, "LblHys")->text();
                windowControl<QLineEdit>(d, "efjh")->setText("88");
                QTest::mouseClick(windowControl<QPushButton>(d, "Button1"), Qt::LeftButton);
                dialogState = windowControl<QLabel>(d, "lzt")->text();
                QTest::mouseClick(windowControl<QPushButton>(d, "BUTBC"), Qt::LeftButton);
            });
            QTest::mouseClick(windowControl<QPushButton>(w, "BtnPd"), Qt::LeftButton);
        });
        QVERIFY(desk.registry.run(QStringLiteral("BtnJz")));
        QCOMPARE(dialogState, QStringLiteral("正常"));
        QCOMPARE(dialogShows, QStringLiteral("ZD202403050001|310.00"));
        QCOMPARE(scalar(t.db(), "select Xfxx_xfje||'|'||Xfxx_ktlsh||'|'||Xfxx_xh from xfxxxy"),
                 QStringLiteral("310.00|XY1|pdZD202403050001"));
        QCOMPARE(scalar(t.db(), "select zdfkmx_fkfs||'|'||zdfkmx_fkje from zdfkmxkf where zdfkmx_lx='结账收款'"),
                 QStringLiteral("抛单|310.00"));
        QCOMPARE(scalar(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B324'"), QStringLiteral("1"));
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    }

    // The cash only proposed is not paid: 银行卡 takes what is due (its
    // dialog names the method), the cash proposal follows what is left, and
    // the bill is paid by card alone.
    void bankCardWithTheProposedCash_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("cashAfter");
        QTest::addColumn<QString>("paid");
        QTest::newRow("all by card") << "" << "0.00" << "银行卡/310.00";
        QTest::newRow("part by card") << "100" << "210.00" << "银行卡/100.00,现金/210.00";
    }
    void bankCardWithTheProposedCash()
    {
        QFETCH(QString, card);
        QFETCH(QString, cashAfter);
        QFETCH(QString, paid);
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(stayWithTwoOrders(t.db(), "B314", Money()).ok);
        Desk desk(t.db());
        SettlementWindow w(*desk.session, desk.services, QStringLiteral("B314"));
        QVERIFY(w.loaded());
        QCOMPARE(windowControl<QLineEdit>(&w, "EtBkzf")->text(), QStringLiteral("310.00"));
        QString shown;
        const auto seen = onDialog(QStringLiteral("FfkfsFk"), [&](QWidget* d) {
            auto* method = windowControl<QLabel>(d, "LblPaytypeID");
            shown = method->text() + (method->isVisibleTo(d) ? "+" : "-") + windowControl<QLineEdit>(d, "EtJe")->text();
            if (!card.isEmpty()) windowControl<QLineEdit>(d, "EtJe")->setText(card);
            windowControl<QPushButton>(d, "BtnPay")->click();
        });
        QTest::keyClick(windowControl<QLineEdit>(&w, "EtBkzf"), Qt::Key_Y);
        QVERIFY2(*seen, qPrintable(messages.texts().join(u'\n')));
        QCOMPARE(shown, QStringLiteral("银行卡+310.00"));
        QCOMPARE(windowControl<QLineEdit>(&w, "EtBkzf")->text(), cashAfter);
        QCOMPARE(windowControl<QLabel>(&w, "LblHys")->text(), QStringLiteral("0.00"));
        QVERIFY(w.settle());
        QCOMPARE(scalar(t.db(), "select string_agg(zdfkmx_fkfs||'/'||zdfkmx_fkje, ',' order by zdfkmx_fkfs desc) "
                                "from zdfkmxkf where zdfkmx_zdh in (select zdjl_zdh from zdjlkf)"),
                 paid);
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    }

    // The cash typed is settled exactly or refused at its box: places beyond
    // fen and more digits than any bill holds settle nothing.
    void typedCashReadExactly_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("written");   // the bill's tendered and change, its cash line
        QTest::newRow("places beyond fen") << "400.005" << QStringList{"现金有误！"} << "";
        QTest::newRow("eleven digits") << "12345678901" << QStringList{"现金不能大于9999999999.99！"} << "";
        QTest::newRow("exact") << "400.5" << QStringList{} << "400.50/90.50 310.00";
    }
    void typedCashReadExactly()
    {
        QFETCH(QString, cash);
        QFETCH(QStringList, messages);
        TestDatabase t;
        FakeMessages said;
        QVERIFY(stayWithTwoOrders(t.db(), "B314", Money()).ok);
        Desk desk(t.db());
        SettlementWindow w(*desk.session, desk.services, QStringLiteral("B314"));
        QVERIFY(w.loaded());
        windowControl<QLineEdit>(&w, "EtBkzf")->setText(cash);
        QCOMPARE(w.settle(), messages.isEmpty());
        QCOMPARE(said.texts(), messages);
        QTEST(scalar(t.db(), "select coalesce(string_agg(zdjl_bkzf||'/'||zdjl_zlje||' '||zdfkmx_fkje, ','), '') "
                             "from zdjlkf left join zdfkmxkf on zdfkmx_zdh=zdjl_zdh"),
              "written");
        QCOMPARE(scalar(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B314'"),
                 messages.isEmpty() ? QStringLiteral("5") : QStringLiteral("0"));
    }

    // At 1366×768 with three more payment methods: the lines take the
    // window's height, the list's title shows its total, each method's
    // amount sits under its own button. F8 is the member on-account key;
    // the transfer's button claims no key.
    void layoutAt1366x768AndKeys()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(stayWithTwoOrders(t.db(), "B315", Money()).ok);
        int order = 90;
        for (const char* name : {"微信", "支付宝", "美团"}) {
            QVERIFY(insertRow(t.db(), "fkfs", {{"fkfs_bh", QString::number(order)}, {"fkfs_mc", QString::fromUtf8(name)},
                                                {"fkfs_sx", QString::number(order)}}));
            ++order;
        }
        Desk desk(t.db());
        SettlementWindow w(*desk.session, desk.services, QStringLiteral("B315"));
        QVERIFY(w.loaded());
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::processEvents();
        QCOMPARE(w.height(), 768);
        auto* lines = windowControl<QTableWidget>(&w, "cxGridDBTableView4");
        QCOMPARE(lines->rowCount(), 3);
        QVERIFY2(lines->viewport()->height() >= 6 * lines->rowHeight(0),
                 qPrintable(QString::number(lines->viewport()->height())));
        // Every column in view, its caption and texts whole: 金额 is not
        // past the edge.
        QCOMPARE(lines->horizontalHeaderItem(7)->text(), QStringLiteral("金额"));
        for (int c = 0; c < lines->columnCount(); ++c) {
            const QString column = lines->horizontalHeaderItem(c)->text();
            QVERIFY2(lines->columnViewportPosition(c) >= 0
                         && lines->columnViewportPosition(c) + lines->columnWidth(c) <= lines->viewport()->width(),
                     qPrintable(column));
        }
        QCOMPARE(lume::test::cutTexts(*lines), QStringList());
        auto* total = windowControl<QLabel>(&w, "lblHj");
        QVERIFY(total->isVisible());
        QCOMPARE(total->text(), QStringLiteral("310.00"));
        QCOMPARE(windowControl<QLabel>(&w, "lblCt")->text(), QStringLiteral("房间（B315） 消费清单 合计："));
        QList<QPair<int, int>> amounts;
        const QList<QPair<const char*, const char*>> methods = {{"BtnCzk", "LblCzk"}, {"BtnDjq", "LblDjq"},
                                                                {"BtnYhk", "LblYhk"}, {"Btn0", "Lbl0"},
                                                                {"Btn1", "Lbl1"},     {"Btn2", "Lbl2"}};
        for (const auto& [b, l] : methods) {
            auto* amount = windowControl<QLabel>(&w, l);
            QVERIFY2(amount->isVisible() && windowControl<QPushButton>(&w, b)->isVisible(), l);
            const auto button = span(windowControl<QPushButton>(&w, b), &w);
            const auto under = span(amount, &w);
            QVERIFY2(under.first >= button.first && under.second <= button.second, l);
            for (const auto& other : amounts) QVERIFY2(under.first >= other.second || under.second <= other.first, l);
            amounts << under;
        }
        QCOMPARE(windowControl<QPushButton>(&w, "BtnPd")->text(), QStringLiteral("抛单"));
        const auto onAccount = onDialog(QStringLiteral("Fhyjz"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        QTest::keyClick(windowControl<QLineEdit>(&w, "EtBkzf"), Qt::Key_F8);
        QVERIFY(*onAccount);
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
                auto* button = windowControl<QPushButton>(w, b);
                methods << button->text() + (button->isEnabled() ? "+" : "-");
            }
            QTest::mouseClick(windowControl<QPushButton>(w, "BtnClose"), Qt::LeftButton);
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

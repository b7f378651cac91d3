// The order window driven through its controls, opened the way the board
// opens it: find by pinyin initials, add with Enter, the totals follow, a
// return through the return dialog, and closing brings the room's amount on
// the board up to date.
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QMenu>

#include <functional>

#include "desk/board/roomactions.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/orders/tests/orderfixture.h"
#include "desk/orders/ui/ordercommands.h"
#include "desk/orders/addline.h"
#include "desk/orders/ui/orderwindow.h"
#include "desk/orders/ui/soldoutwindow.h"
#include "foundation/base/clock.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "windowdriver.h"

using namespace lume;
using namespace lume::desk;
using namespace orderfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;
using namespace windowdriver;

class OrderWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("LUME_HOME", m_home.path().toLocal8Bit()); }
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void findByInitialsAddWithEnterAndClose()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        const QString stay = openStay(*s).stayKey;
        s->selection = [] { return SelectedRoom{"B301", "占用", "1", "标准间"}; };
        CommandRegistry registry;
        int refreshed = 0;
        DeskServices services;
        services.refreshBoard = [&refreshed] { ++refreshed; };
        registerOrderCommands(registry, *s, services);
        QVERIFY(registry.hasWindow<OrderRequest>());

        whenOrderWindowShows([&](QWidget* w) {
            QVERIFY(w);
            auto* find = child<QLineEdit>(w, "EtFind");
            auto* items = child<QTableWidget>(w, "GridCp");
            auto* lines = child<QTableWidget>(w, "GridLbxf");
            QVERIFY(find && items && lines);
            QCOMPARE(child<QLabel>(w, "LblXfqd")->text(), QStringLiteral("标准间 消费清单"));
            QVERIFY(find->hasFocus());
            QTest::keyClicks(find, "kqs");
            QCOMPARE(items->rowCount(), 1);
            QCOMPARE(items->item(0, 1)->text(), QStringLiteral("矿泉水"));
            QTest::keyClick(find, Qt::Key_Return);
            QCOMPARE(lines->rowCount(), 1);
            QCOMPARE(child<QLabel>(w, "LblXfje")->text(), QStringLiteral("5.00"));
            QCOMPARE(child<QLabel>(w, "LblDdsl")->text(), QStringLiteral("1.00"));
            QVERIFY(find->text().isEmpty());   // ready for the next item

            // "+" is no text for the search: it raises the line's quantity
            QTest::keyClicks(find, "xs+");
            QCOMPARE(find->text(), QStringLiteral("xs"));
            QCOMPARE(child<QLabel>(w, "LblXfje")->text(), QStringLiteral("10.00"));
            QCOMPARE(items->rowCount(), 1);
            QTest::keyClick(find, Qt::Key_Return);
            QCOMPARE(lines->rowCount(), 2);
            QCOMPARE(lines->item(1, 1)->text(), QStringLiteral("洗漱套装"));
            QCOMPARE(child<QLabel>(w, "LblXfje")->text(), QStringLiteral("20.00"));
            QCOMPARE(child<QLabel>(w, "LblDdsl")->text(), QStringLiteral("3.00"));
            QVERIFY(messages.texts().isEmpty());
            child<QPushButton>(w, "BtnClose")->click();
        });
        const bool settle = registry.openWindow(OrderRequest{"B301", "1", stay});
        QVERIFY(!settle);
        QCOMPARE(refreshed, 1);
        QCOMPARE(scalar(t.db(), "select Ctxx_xfje from ctxxkf where Ctxx_bh='B301'"), QStringLiteral("20.00"));
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("98.000"));
        QCOMPARE(stock(t.db(), "W3"), QStringLiteral("98.000"));
    }

    void returnThroughTheDialogAndAskToSettle()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const QString stay = openStay(*s).stayKey;
        lume::test::Line water;
        water.item = kWater;
        water.price = Money::fromFen(500);
        water.quantity = "2";
        QVERIFY(!lume::test::addLines(t.db(), stay, {water}).isEmpty());
        CommandRegistry registry;
        registerOrderCommands(registry, *s, DeskServices{});

        whenOrderWindowShows([&](QWidget* w) {
            QVERIFY(w);
            auto* lines = child<QTableWidget>(w, "GridLbxf");
            QCOMPARE(lines->rowCount(), 1);
            QCOMPARE(child<QPushButton>(w, "BtnTc")->text(), QStringLiteral("退单[Del]"));
            lines->setFocus();
            QTimer::singleShot(0, [] {
                QWidget* d = modal("TFreturnxm");
                if (!d) return;
                child<QLineEdit>(d, "EtTdsl")->setText("1");
                child<QComboBox>(d, "CBtdsm")->setEditText(QStringLiteral("不要了"));
                child<QPushButton>(d, "BtnOK")->click();
            });
            QTest::keyClick(lines, Qt::Key_Delete);
            QVERIFY(!modal("TFreturnxm"));
            QCOMPARE(lines->rowCount(), 1);
            QCOMPARE(lines->item(0, 4)->text(), QStringLiteral("1"));   // 退量
            QCOMPARE(child<QLabel>(w, "LblXfje")->text(), QStringLiteral("5.00"));
            QTest::keyClick(lines, Qt::Key_F9);
        });
        QVERIFY(registry.openWindow(OrderRequest{"B301", "1", stay}));
        QCOMPARE(scalar(t.db(), "select Xfxx_xfsl||'/'||Xfxx_tcbz from Xfxxkf where Xfxx_xfsl<0"),
                 QStringLiteral("-1.000/不要了"));
        QCOMPARE(scalar(t.db(), "select count(*) from cytdyy where hf_mc='不要了'"), QStringLiteral("1"));
        QCOMPARE(scalar(t.db(), "select Ctxx_xfje from ctxxkf where Ctxx_bh='B301'"), QStringLiteral("5.00"));
    }

    // 增加项目(数量) of the specials grid adds the chosen item at its special
    // price with the quantity typed in the dialog; the recommended list is
    // loaded with the window.
    void addWithAQuantityFromTheSpecials_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");      // quantity/amount/Xfxx_tj
        QTest::addColumn<QString>("message");
        QTest::newRow("three") << "3" << "3.000/24.00/Y" << QString();
        QTest::newRow("zero") << "0" << "<none>" << orders::addMsg::NoQuantity;
        QTest::newRow("negative") << "-2" << "<none>" << orders::addMsg::NotPositive;
    }
    void addWithAQuantityFromTheSpecials()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedMenuLists(t.db(), kTowel, kWater));
        FakeMessages messages;
        auto s = station(t.db());
        const QString stay = openStay(*s).stayKey;
        CommandRegistry registry;
        registerOrderCommands(registry, *s, DeskServices{});
        QString dialogTitle, dialogItem, shownByAdd;
        bool priceLocked = false;

        whenOrderWindowShows([&](QWidget* w) {
            auto* window = qobject_cast<orders::OrderWindow*>(w);
            QVERIFY(window);
            auto* recommended = child<QTableWidget>(w, "GridTj2");
            QVERIFY(recommended);
            QCOMPARE(recommended->rowCount(), 1);
            QCOMPARE(recommended->item(0, 1)->text(), QStringLiteral("矿泉水"));
            QCOMPARE(recommended->item(0, 3)->text(), QStringLiteral("5.00"));

            child<QToolButton>(w, "MenuBtnCdtj")->menu()->actions().at(1)->trigger();
            auto* specials = child<QTableWidget>(w, "GridTj");
            QCOMPARE(specials->rowCount(), 1);
            QCOMPARE(specials->item(0, 1)->text(), QStringLiteral("毛巾"));
            QTimer::singleShot(0, [&] {
                QWidget* d = modal("TFbjxm");
                if (!d) return;
                dialogTitle = d->windowTitle();
                dialogItem = child<QLabel>(d, "LblXmmc")->text();
                priceLocked = !child<QLineEdit>(d, "EtDj")->isEnabled();
                auto* quantity = child<QLineEdit>(d, "EtSl");
                quantity->setText(typed);
                QTest::keyClick(quantity, Qt::Key_Return);
            });
            window->addChosenWithQuantity();
            QVERIFY(!modal("TFbjxm"));
            // what the add said, before closing asks about the new line
            shownByAdd = messages.texts().isEmpty() ? QString() : messages.last();
            QCOMPARE(child<QTableWidget>(w, "GridLbxf")->rowCount(), line == "<none>" ? 0 : 1);
        });
        registry.openWindow(OrderRequest{"B301", "1", stay});
        QCOMPARE(dialogTitle, QStringLiteral("增加项目数量"));
        QCOMPARE(dialogItem, QStringLiteral("毛巾"));
        QVERIFY(priceLocked);
        QCOMPARE(scalar(t.db(), "select Xfxx_xfsl||'/'||Xfxx_xfje||'/'||Xfxx_tj from Xfxxkf"), line);
        QCOMPARE(shownByAdd, message);
    }

    // Del restores from the sold-out grid only, never while typing a search.
    void soldOutWindowRestoresFromTheGridAndMarksBySearch()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        const QString flag = "select Cpzl_gqzt from cpzl where Cpzl_bm='1012'";
        QVERIFY(exec(t.db(), "update cpzl set Cpzl_gqzt='Y' where Cpzl_bm='1012'"));
        orders::SoldOutWindow w(t.db());
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* soldOut = child<QTableWidget>(&w, "GridGq");
        auto* search = child<QLineEdit>(&w, "EtFind2");
        QCOMPARE(soldOut->rowCount(), 1);
        search->setFocus();
        QTest::keyClicks(search, "kq");
        QCOMPARE(soldOut->rowCount(), 1);
        QTest::keyClick(search, Qt::Key_Home);
        QTest::keyClick(search, Qt::Key_Delete);
        QCOMPARE(search->text(), QStringLiteral("q"));
        QCOMPARE(scalar(t.db(), flag), QStringLiteral("Y"));
        soldOut->setFocus();
        QTest::keyClick(soldOut, Qt::Key_Delete);
        QCOMPARE(scalar(t.db(), flag), QStringLiteral("N"));
        QCOMPARE(soldOut->rowCount(), 0);

        auto* find = child<QLineEdit>(&w, "EtFind");
        find->setFocus();
        QTest::keyClicks(find, "kqs");
        QCOMPARE(child<QTableWidget>(&w, "GridCp")->rowCount(), 1);
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(scalar(t.db(), flag), QStringLiteral("Y"));
        QCOMPARE(soldOut->rowCount(), 1);
        QVERIFY(messages.texts().isEmpty());
    }

private:
    QTemporaryDir m_home;
};

LUME_TEST_MAIN(OrderWindowTest)
#include "test_orderwindow.moc"

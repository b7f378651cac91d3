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
#include <QTreeWidget>
#include <QMenu>

#include <functional>

#include "desk/orders/orderrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/orders/tests/orderfixture.h"
#include "desk/orders/ui/ordercommands.h"
#include "desk/orders/addline.h"
#include "desk/orders/ui/orderdialogs.h"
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

// Drives the order window, its dialogs and the sold-out window through their named controls, then
// reads the result back from the widgets and the database. Every test builds its own database and
// message recorder, so no rows or messages carry over. Where the window is opened through the
// command registry, the driving code must be queued before openWindow, because that call returns
// only once the window has closed. Tests that build a window or dialog themselves run straight
// through without such a callback.
class OrderWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Set once before the first test, so that code looking up LUME_HOME is pointed at the
    // temporary directory instead of a real installation.
    void initTestCase() { qputenv("LUME_HOME", m_home.path().toLocal8Bit()); }
    // The clock is set again for each test, and cleanup undoes it even after a failed check, so no
    // test inherits another's time.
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
        // Stands in for the board's selected room, which the tests otherwise have no board to
        // supply.
        s->selection = [] { return SelectedRoom{"B301", "占用", "1", "标准间"}; };
        CommandRegistry registry;
        // Counted through a reference, so the variable has to outlive the window; it is compared
        // only after openWindow has returned.
        int refreshed = 0;
        DeskServices services;
        services.refreshBoard = [&refreshed] { ++refreshed; };
        registerOrderCommands(registry, *s, services);
        QVERIFY(registry.hasWindow<OrderRequest>());

        // Only queues a zero timer here; the body runs inside the modal loop that openWindow
        // starts further down. A failed check in it leaves this lambda alone, after which the
        // helper still closes the window and the checks below go on.
        whenOrderWindowShows([&](QWidget* w) {
            QVERIFY(w);
            auto* find = child<QLineEdit>(w, "EtFind");
            auto* items = child<QTableWidget>(w, "GridCp");
            auto* lines = child<QTableWidget>(w, "GridLbxf");
            QVERIFY(find && items && lines);
            QCOMPARE(child<QLabel>(w, "LblXfqd")->text(), QStringLiteral("标准间 消费清单"));
            QVERIFY(find->hasFocus());
            // Typed key by key so that the search reacts as it does for a user; the three initials
            // leave a single item in the catalogue grid.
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
            // The "+" must act on the line added before, not on the item being searched: the water
            // goes from 1 to 2, so 5.00 becomes 10.00 while the search text and its one match
            // stay.
            QCOMPARE(find->text(), QStringLiteral("xs"));
            QCOMPARE(child<QLabel>(w, "LblXfje")->text(), QStringLiteral("10.00"));
            QCOMPARE(items->rowCount(), 1);
            QTest::keyClick(find, Qt::Key_Return);
            QCOMPARE(lines->rowCount(), 2);
            QCOMPARE(lines->item(1, 1)->text(), QStringLiteral("洗漱套装"));
            // Two waters at 5.00 and one set at 10.00 make 20.00, and the quantity label adds up
            // to 2 + 1 = 3.00.
            QCOMPARE(child<QLabel>(w, "LblXfje")->text(), QStringLiteral("20.00"));
            QCOMPARE(child<QLabel>(w, "LblDdsl")->text(), QStringLiteral("3.00"));
            // Checked before the close button is pressed, so it covers the adding alone.
            QVERIFY(messages.texts().isEmpty());
            child<QPushButton>(w, "BtnClose")->click();
        });
        // Blocks until the window is closed. A plain close gives false; the return test below gets
        // true by leaving with F9.
        const bool settle = registry.openWindow(OrderRequest{"B301", "1", stay});
        QVERIFY(!settle);
        QCOMPARE(refreshed, 1);
        // Read from the room's own row after closing, to show that the total was written to the
        // database and not just shown in the label.
        QCOMPARE(scalar(t.db(), "select Ctxx_xfje from ctxxkf where Ctxx_bh='B301'"), QStringLiteral("20.00"));
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("98.000"));
        QCOMPARE(stock(t.db(), "W3"), QStringLiteral("98.000"));
    }

    // At 1366×768 the search field has room for what is typed and every
    // column of the lines, the amount included, is in view. The quantity box
    // keeps its text for the next item, as the add leaves it.
    void layoutAt1366x768AndTheQuantityKept()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        openStay(*s);
        // Built directly and shown without a modal loop, so the test can go on line by line and
        // measure the widgets itself.
        orders::OrderWindow w(*s, DeskServices{}, "B301", "1", "标准间");
        w.resize(1366, 768);
        w.show();
        // Column positions and widths mean little before the window is on screen, so the measuring
        // waits for it to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* find = child<QLineEdit>(&w, "EtFind");
        auto* quantity = child<QLineEdit>(&w, "EtXfsl");
        auto* lines = child<QTableWidget>(&w, "GridLbxf");
        // Set once and used by both adds below; had the first add cleared it, the tea would not
        // come out with quantity 2.
        quantity->setText("2");
        QTest::keyClicks(find, "kqs");
        QTest::keyClick(find, Qt::Key_Return);
        QTest::keyClicks(find, "tgy");
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(quantity->text(), QStringLiteral("2"));
        // The row order of the two lines is not what is tested, so the tea is looked up by name;
        // if neither row holds it, the next check fails.
        const int tea = lines->item(0, 1)->text() == u"铁观音" ? 0 : 1;
        QCOMPARE(lines->item(tea, 1)->text(), QStringLiteral("铁观音"));
        QCOMPARE(lines->item(tea, 3)->text(), QStringLiteral("2"));
        // Lets pending layout and resize events run first, otherwise the widths read below could
        // be those from before the lines were added.
        QApplication::processEvents();
        QVERIFY2(find->width() >= 150, qPrintable(QString::number(find->width())));
        // The column number is tied to its heading by the next check, so moving a column fails
        // there and not in a puzzling amount comparison.
        const int amount = 6;
        QCOMPARE(lines->horizontalHeaderItem(amount)->text(), QStringLiteral("金额"));
        for (int c = 0; c < lines->columnCount(); ++c) {
            // The position is relative to the visible area: negative means scrolled off to the
            // left. A column at 900 that is 120 wide needs a viewport of at least 1020.
            const int left = lines->columnViewportPosition(c);
            QVERIFY2(left >= 0 && left + lines->columnWidth(c) <= lines->viewport()->width(),
                     qPrintable(lines->horizontalHeaderItem(c)->text()));
        }
        // Two teas at 12.00 each.
        QCOMPARE(lines->item(tea, amount)->text(), QStringLiteral("24.00"));
        // the prices are shown whole, in the catalogue and in the lines
        auto* items = child<QTableWidget>(&w, "GridCp");
        // One letter is enough to fill the catalogue grid again, since its columns should be
        // measured with rows in them.
        QTest::keyClicks(find, "k");
        QVERIFY(items->rowCount() > 0);
        QApplication::processEvents();
        for (int c = 0; c < items->columnCount(); ++c) {
            const int left = items->columnViewportPosition(c);
            QVERIFY2(left >= 0 && left + items->columnWidth(c) <= items->viewport()->width(),
                     qPrintable(items->horizontalHeaderItem(c)->text()));
        }
        for (auto [grid, column] : {std::pair{items, 2}, std::pair{lines, 5}}) {
            // The cast is needed because QTableView makes sizeHintForColumn protected, while its
            // base class QAbstractItemView has it public. The hint is the width the cell contents
            // ask for, so a narrower column would cut the price short.
            const int needed = static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(column);
            QCOMPARE(grid->horizontalHeaderItem(column)->text(), QStringLiteral("单价"));
            const int left = grid->columnViewportPosition(column);
            QVERIFY2(grid->columnWidth(column) >= needed
                         && left >= 0 && left + grid->columnWidth(column) <= grid->viewport()->width(),
                     qPrintable(QStringLiteral("%1: %2 of %3 at %4 in %5")
                                    .arg(grid->objectName())
                                    .arg(grid->columnWidth(column))
                                    .arg(needed)
                                    .arg(left)
                                    .arg(grid->viewport()->width())));
        }
        QVERIFY(messages.texts().isEmpty());
    }

    // The dialogs' own refusals, each keeping the dialog open with its
    // message, and what they hand back once the fields are right: the
    // return (2 returnable), the quantity change (a line of 1) and the
    // market price.
    void dialogRefusals_data()
    {
        // Each row expects either a message or an answer, never both: a refusal leaves the answer
        // empty and an acceptance leaves the message empty. One test body can therefore check both
        // kinds.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("first");    // return or quantity; market price: the price
        QTest::addColumn<QString>("second");   // return: the reason; market price: the quantity
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<QString>("answer");
        QTest::newRow("return: no quantity") << "return" << "" << "坏了" << "退单数量异常！" << "";
        QTest::newRow("return: not a number") << "return" << "1-2" << "坏了" << "退单数量异常！" << "";
        QTest::newRow("return: zero") << "return" << "0" << "坏了" << "退单数量必须大于零！" << "";
        // Quantities are compared in thousandths: 2.001 is 2001 against 2000 returnable, so the
        // smallest possible excess is already refused.
        QTest::newRow("return: a thousandth too much") << "return" << "2.001" << "坏了"
                                                       << "退单数量超出了消费数量，可退数量为:2" << "";
        // A reason of one space counts as no reason.
        QTest::newRow("return: no reason") << "return" << "1" << " " << "请输入退单原因！" << "";
        // The limit itself is allowed: returning 2 of 2 is accepted and handed back as 2000
        // thousandths.
        QTest::newRow("return: all that is left") << "return" << "2" << "坏了" << "" << "2000 坏了";
        QTest::newRow("quantity: empty") << "quantity" << " " << "" << "请重新输入项目消费数量！" << "";
        QTest::newRow("quantity: not a number") << "quantity" << "1-2" << "" << "项目输入异常，请检查！" << "";
        QTest::newRow("quantity: zero") << "quantity" << "0" << "" << "消费数量必须大于零！" << "";
        // The dialog hands back the change, not the new quantity: from 1 to 3 is 3000 - 1000 =
        // 2000.
        QTest::newRow("quantity: three") << "quantity" << "3" << "" << "" << "2000";
        QTest::newRow("market price: zero") << "market" << "0" << "1" << "请输入合法的项目时价！" << "";
        QTest::newRow("market price: not a number") << "market" << "1.2.3" << "1" << "请输入合法的项目时价！" << "";
        QTest::newRow("market price: no quantity") << "market" << "58" << "0" << "请输入合法的消费数量！" << "";
        QTest::newRow("market price: accepted") << "market" << "58.5" << "2" << "" << "58.50 2000";
        // The half fen is rounded up, so 58.505 becomes 58.51 and not 58.50.
        QTest::newRow("market price: taken to the fen") << "market" << "58.505" << "1" << "" << "58.51 1000";
        // The highest accepted price has ten digits before the point, so an eleven-digit number is
        // the first length that has to fail.
        QTest::newRow("market price: eleven digits") << "market" << "12345678901" << "1"
                                                     << "菜品单价不能大于9999999999.99！" << "";
    }
    void dialogRefusals()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(QString, answer);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        orders::OrderLine line;
        line.name = QStringLiteral("铁观音");
        // In thousandths, so this is a quantity of 1, the starting point for the quantity rows.
        line.quantity = 1000;
        orders::CatalogueItem fish;
        fish.name = QStringLiteral("鲈鱼");
        fish.price = Money::fromFen(4800);
        fish.marketPrice = true;
        // Owns whichever dialog the row asks for. The typed pointer in each branch is used only to
        // fill the fields before ownership passes here.
        std::unique_ptr<orders::OrderDialog> d;
        if (dialog == "return") {
            auto* r = new orders::ReturnDialog(t.db(), line.name, 2000);
            child<QLineEdit>(r, "EtTdsl")->setText(first);
            child<QComboBox>(r, "CBtdsm")->setEditText(second);
            d.reset(r);
        } else if (dialog == "quantity") {
            auto* q = new orders::QuantityDialog(line);
            child<QLineEdit>(q, "EtSl")->setText(first);
            d.reset(q);
        } else {
            // The dialog starts with quantity 1 and a price of 48.00; both boxes are then
            // overwritten with the row's texts.
            auto* m = new orders::MarketPriceDialog(fish, QStringLiteral("1"));
            child<QLineEdit>(m, "EtDj")->setText(first);
            child<QLineEdit>(m, "EtSl")->setText(second);
            d.reset(m);
        }
        // The dialog is neither shown nor executed: click() runs the button's handler at once, so
        // the result can be read on the next lines without an event loop.
        child<QPushButton>(d.get(), "BtnOK")->click();
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // QDialog's result starts out as Rejected, so a refusal shows as a result that nobody has
        // changed, and acceptance as one that was set.
        QCOMPARE(d->result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QString got;
        // At most one of the three casts succeeds, so got is filled by the dialog under test or
        // stays empty. A refused dialog must therefore also offer no answer.
        if (auto* r = dynamic_cast<orders::ReturnDialog*>(d.get()); r && r->answer().quantity > 0)
            got = QString::number(r->answer().quantity) + u' ' + r->answer().reason;
        if (auto* q = dynamic_cast<orders::QuantityDialog*>(d.get()); q && q->delta())
            got = QString::number(*q->delta());
        if (auto* m = dynamic_cast<orders::MarketPriceDialog*>(d.get()); m && m->answer())
            got = m->answer()->price.toString() + u' ' + QString::number(m->answer()->quantity);
        QCOMPARE(got, answer);
    }

    // The ad-hoc item's amounts take two decimals at most, and its remark is
    // stored as the line's note.
    void adHocItemThroughItsDialog()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const orders::OrderContext ctx = openStay(*s);
        orders::AdHocDialog d(ctx);
        child<QLineEdit>(&d, "Etmc")->setText(QStringLiteral("果盘"));
        for (const char* box : {"EtDj", "EtCost"}) {
            auto* amount = child<QLineEdit>(&d, box);
            // Cleared first, so that a preset amount does not mix with the typed one.
            amount->clear();
            // Typed as keys because setText bypasses a line edit's validator. The third decimal is
            // refused, so "8.505" stops at 8.50 and is not rounded to 8.51.
            QTest::keyClicks(amount, "8.505");
            QCOMPARE(amount->text(), QStringLiteral("8.50"));
        }
        auto* tree = child<QTreeWidget>(&d, "TreeView1");
        QTreeWidgetItem* minor = nullptr;
        // Takes the first child of the first category that has children, so the test does not
        // depend on the names or order of the seeded categories.
        for (int i = 0; i < tree->topLevelItemCount() && !minor; ++i)
            if (tree->topLevelItem(i)->childCount() > 0) minor = tree->topLevelItem(i)->child(0);
        QVERIFY(minor);
        tree->setCurrentItem(minor);
        // Emitting the signal replaces a real double click, which would need the tree shown and
        // the item's position on screen.
        emit tree->itemDoubleClicked(minor, 0);
        QCOMPARE(child<QLineEdit>(&d, "EtType")->text(), minor->text(0));
        // The spaces around the remark are there on purpose: the stored note below has to come out
        // without them.
        child<QLineEdit>(&d, "EtZf")->setText(QStringLiteral(" 不要冰 "));
        child<QPushButton>(&d, "BtnOK")->click();
        // On failure the recorded messages are printed, which tells why the item was not added.
        QVERIFY2(d.added(), qPrintable(messages.texts().join(u'\n')));
        // Joins price, cost and note into one text, so a single comparison covers the whole row.
        QCOMPARE(scalar(t.db(), "select Xfxx_xmdj||'/'||Xfxx_llcb||'/'||Xfxx_kwyq from Xfxxkf"),
                 QStringLiteral("8.50/8.50/不要冰"));
    }

    void returnThroughTheDialogAndAskToSettle()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const QString stay = openStay(*s).stayKey;
        // The line is written to the database before the window opens, so the window has to load
        // it: 2 waters at 5.00.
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
            // The Delete key is meant for the lines, so they need the focus before it is pressed.
            lines->setFocus();
            // Queued before the key press, because Delete opens the return dialog modally and
            // keyClick does not come back until it is closed. The timer fires inside the dialog's
            // own loop and fills it in.
            QTimer::singleShot(0, [] {
                QWidget* d = modal("TFreturnxm");
                if (!d) return;
                child<QLineEdit>(d, "EtTdsl")->setText("1");
                child<QComboBox>(d, "CBtdsm")->setEditText(QStringLiteral("不要了"));
                child<QPushButton>(d, "BtnOK")->click();
            });
            QTest::keyClick(lines, Qt::Key_Delete);
            QVERIFY(!modal("TFreturnxm"));
            // The return shows as a returned quantity on the same row, although the database gets
            // a separate line for it, as checked below.
            QCOMPARE(lines->rowCount(), 1);
            QCOMPARE(lines->item(0, 4)->text(), QStringLiteral("1"));   // 退量
            // Two bought less one returned, at 5.00 each, leaves 5.00.
            QCOMPARE(child<QLabel>(w, "LblXfje")->text(), QStringLiteral("5.00"));
            // Leaves the window with the wish to settle, which is what makes openWindow return
            // true.
            QTest::keyClick(lines, Qt::Key_F9);
        });
        QVERIFY(registry.openWindow(OrderRequest{"B301", "1", stay}));
        QCOMPARE(scalar(t.db(), "select Xfxx_xfsl||'/'||Xfxx_tcbz from Xfxxkf where Xfxx_xfsl<0"),
                 QStringLiteral("-1.000/不要了"));
        // The reason typed by hand is also kept in the list of reasons, exactly once.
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
        // Three for 24.00 is 8.00 each.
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
        // The towel goes on the specials list and the water on the recommended list, so a mix-up
        // of the two grids would show in the item names.
        QVERIFY(seedMenuLists(t.db(), kTowel, kWater));
        FakeMessages messages;
        auto s = station(t.db());
        const QString stay = openStay(*s).stayKey;
        CommandRegistry registry;
        registerOrderCommands(registry, *s, DeskServices{});
        // Filled in by the nested callbacks and compared after the window has closed, so a failure
        // there ends the test itself and not merely a callback.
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

            // Triggers the second entry directly, without opening the menu; the specials grid is
            // read after it.
            child<QToolButton>(w, "MenuBtnCdtj")->menu()->actions().at(1)->trigger();
            auto* specials = child<QTableWidget>(w, "GridTj");
            QCOMPARE(specials->rowCount(), 1);
            QCOMPARE(specials->item(0, 1)->text(), QStringLiteral("毛巾"));
            // Has to be queued before addChosenWithQuantity, which waits for its dialog to close.
            QTimer::singleShot(0, [&] {
                QWidget* d = modal("TFbjxm");
                if (!d) return;
                dialogTitle = d->windowTitle();
                dialogItem = child<QLabel>(d, "LblXmmc")->text();
                // A special is sold at its set price, so the price box must not accept input and
                // only the quantity can be typed.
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
        // Quantity, amount and special mark in one text; for the refused quantities it proves that
        // nothing was stored.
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
        // Marked before the window is built, because the window is expected to list the item as
        // soon as it opens.
        QVERIFY(exec(t.db(), "update cpzl set Cpzl_gqzt='Y' where Cpzl_bm='1012'"));
        orders::SoldOutWindow w(t.db());
        w.show();
        // Keys and focus changes are only dependable in an active window, so the test waits for
        // that before typing.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* soldOut = child<QTableWidget>(&w, "GridGq");
        auto* search = child<QLineEdit>(&w, "EtFind2");
        QCOMPARE(soldOut->rowCount(), 1);
        search->setFocus();
        QTest::keyClicks(search, "kq");
        QCOMPARE(soldOut->rowCount(), 1);
        // Home puts the cursor before the "k", so Delete has something to remove: "kq" becomes
        // "q". The item's flag must stay Y, showing that the key was used for editing.
        QTest::keyClick(search, Qt::Key_Home);
        QTest::keyClick(search, Qt::Key_Delete);
        QCOMPARE(search->text(), QStringLiteral("q"));
        QCOMPARE(scalar(t.db(), flag), QStringLiteral("Y"));
        soldOut->setFocus();
        // The same key with the focus on the grid clears the flag and takes the row out.
        QTest::keyClick(soldOut, Qt::Key_Delete);
        QCOMPARE(scalar(t.db(), flag), QStringLiteral("N"));
        QCOMPARE(soldOut->rowCount(), 0);

        // A different box from the one above: this one searches the catalogue, and Enter marks the
        // single item found as sold out again.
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
    // A member, so the directory exists as long as the test object and is deleted with it.
    QTemporaryDir m_home;
};

// The class is declared in a source file, so its moc output has to be included below for the
// Q_OBJECT parts to be built.
LUME_TEST_MAIN(OrderWindowTest)
#include "test_orderwindow.moc"

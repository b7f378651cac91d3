// The address book and the storage desk as a receptionist reaches them from
// the main window: open with their right, refused without it, and the
// storage desk showing only the pages the operator may use.
#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "foundation/ui/picturebutton.h"
#include "testsupport/controls.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

// Drives the main window as the operator would and checks what one rights string lets through.
// Each data row gets its own database, a session whose account carries the digits under test, and
// a MainWindow built on that session. The window's modalShower is replaced by a lambda that reads
// the window it is handed and schedules its deletion, so no modal loop blocks the test. The menu
// item or tool bar button is then worked, and what the lambda recorded is compared with the
// expected content and messages.
class FromTheMenuTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 0)), true);
    }
    void cleanupTestCase() { Clock::reset(); }

    void addressBookFromTheMenu_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");   // -1: no window
        // The third digit decides here: 2 opens the address book and 1 refuses it. The first two
        // digits hold the opposite value in both rows, so a check that read another position would
        // fail.
        QTest::newRow("granted at 3") << "112" << "" << 1;
        QTest::newRow("refused") << "221" << QStringLiteral("操作权限受限！") << -1;
    }
    void addressBookFromTheMenu()
    {
        QFETCH(QString, digits);
        QFETCH(QString, message);
        QFETCH(int, rows);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(test::exec(db.db(), "insert into phone(phone_bh,phone_lx,phone_lxbh,phone_lxr,phone_sj,phone_flbh) "
                                    "values('p1','所有分类','-','甲','139','')"));
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.rightFlags.insert(QStringLiteral("kf_fzgj"), digits);
        MainWindow main(*here);
        int listed = -1;
        // deleteLater comes first so that the early return also disposes of the window; the
        // deletion waits for the event loop, so the widget can still be read below.
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            if (w->objectName() != u"Tftxl") return;
            listed = test::rowCount(*w->findChild<QTableView*>(QStringLiteral("cxGridDBTableView3")));
        };
        QAction* item = main.findChild<QAction*>(QStringLiteral("mTxl"));
        QVERIFY(item);
        // Holds for the refused row too: the item stays on offer, and the refusal comes as a
        // message once it is triggered.
        QVERIFY(item->isEnabled());
        QVERIFY(item->isVisible());
        messages.clear();
        item->trigger();
        QCOMPARE(listed, rows);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void storageFromTheToolBar_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("pages");
        // The first digit governs the belongings page and the second the goods page, 2 granting
        // and 1 withholding; with "11" neither page is left and the window is refused.
        QTest::newRow("both kinds") << "22" << "" << QStringList({"随身物品寄存", "商品寄存"});
        QTest::newRow("belongings only") << "21" << "" << QStringList({"随身物品寄存"});
        QTest::newRow("goods only") << "12" << "" << QStringList({"商品寄存"});
        QTest::newRow("refused") << "11" << QStringLiteral("操作权限受限！") << QStringList();
    }
    void storageFromTheToolBar()
    {
        QFETCH(QString, digits);
        QFETCH(QString, message);
        QFETCH(QStringList, pages);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.rightFlags.insert(QStringLiteral("kf_jcgl"), digits);
        MainWindow main(*here);
        QStringList shown;
        bool opened = false;
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            if (w->objectName() != u"TFwpjc") return;
            opened = true;
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pages"));
            // The count takes in hidden tabs as well, so a page the operator may not use has to be
            // absent from the tab widget, not merely hidden.
            for (int i = 0; i < tabs->count(); ++i) shown << tabs->tabText(i);
        };
        auto* button = main.findChild<PictureButton*>(QStringLiteral("butwpjc"));
        QVERIFY(button);
        // offered on the tool bar with its caption
        QVERIFY(!button->isHidden());
        QVERIFY(button->isEnabled());
        auto* caption = main.findChild<QLabel*>(QStringLiteral("labbutwpjc"));
        QVERIFY(caption && !caption->isHidden());
        QCOMPARE(caption->text(), QStringLiteral("物品寄存"));
        messages.clear();
        button->Click();
        // Checked apart from the tab list, since a window opened with no pages would leave the
        // same empty list as a refusal.
        QCOMPARE(opened, !pages.isEmpty());
        QCOMPARE(shown, pages);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }
};

LUME_TEST_MAIN(FromTheMenuTest)
#include "test_fromthemenu.moc"

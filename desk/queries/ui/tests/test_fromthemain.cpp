// The main window's ways into the night-audit report and the reminder list,
// as a receptionist takes them: the menu items, the reminder grid's
// double-click and its menu item 进入提醒管理, each with and without its right.
#include <QAction>
#include <QDateEdit>
#include <QTableView>
#include <QTemporaryDir>

#include "desk/board/ui/roompanels.h"
#include "desk/queries/reminders.h"
#include "desk/queries/ui/reminderwindows.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "foundation/ui/listwindow.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

namespace {
// Runs the real main window over a test database and records which window each way in hands to
// modalShower. A data row names the way, the rights string and the window expected, so granted and
// refused cases share one path. The reminder is saved under yesterday's clock, and the clock moves
// on to kNow before the session and the main window are built. What modalShower sees is kept in
// locals and compared once the click or trigger has returned.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 0));
}

class FromTheMainTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        Clock::set(kNow, true);
    }
    void cleanupTestCase() { Clock::reset(); }

    void reachedFromTheMain_data()
    {
        QTest::addColumn<QString>("way");        // menu item, or "grid" for the double-click
        QTest::addColumn<QString>("column");     // the rights string it needs
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("window");     // empty: refused
        // A 2 grants and a 1 refuses. Here the third digit decides: 11211111 grants it alone and
        // 22122222 refuses it alone, so a check of any other digit fails both rows.
        QTest::newRow("夜审报告 granted") << "mYsbg" << "kf_zwgl" << "11211111" << "Tfysbg";
        QTest::newRow("夜审报告 refused") << "mYsbg" << "kf_zwgl" << "22122222" << "";
        QTest::newRow("提醒管理 granted") << "mTxgl" << "kf_fzgj" << "2111" << "Tftxgl";
        QTest::newRow("提醒管理 refused") << "mTxgl" << "kf_fzgj" << "1222" << "";
        QTest::newRow("reminder grid granted") << "grid" << "kf_fzgj" << "2111" << "Tftxgl";
        QTest::newRow("reminder grid refused") << "grid" << "kf_fzgj" << "1222" << "";
        // The digits that refuse the two ways above must still open the window from this item.
        QTest::newRow("进入提醒管理 without a right of its own") << "N15" << "kf_fzgj" << "1222" << "Tftxgl";
    }
    // Each way opens its window on today, or says the right is missing; a
    // daily wake-up saved yesterday is in today's reminder list.
    void reachedFromTheMain()
    {
        QFETCH(QString, way);
        QFETCH(QString, column);
        QFETCH(QString, digits);
        QFETCH(QString, window);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        Clock::set(kNow.addDays(-1), true);
        queries::ReminderEntry wake;
        wake.target = "B301";
        wake.text = "叫早";
        wake.kind = 1;
        wake.date = kNow.date().addDays(-1);
        wake.time = QTime(6, 30);
        QVERIFY(queries::saveReminder(db.db(), wake, "888", Clock::today()).ok());
        Clock::set(kNow, true);
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        here->account.rightFlags.insert(column, digits);
        MainWindow main(*here);
        QString opened, range;
        // Stays -1 unless a reminder list was really searched, which tells "not listed" from a
        // list of no rows.
        int listed = -1;
        main.modalShower = [&](QWidget* w) {
            // Deletion waits for the event loop, so the window can still be read in the rest of
            // this callback.
            w->deleteLater();
            opened = w->objectName();
            auto* list = qobject_cast<ListWindow*>(w);
            if (!list) return;
            range = list->period().range().fromText();
            if (auto* reminders = qobject_cast<queries::ReminderListWindow*>(w)) {
                reminders->find();
                listed = reminders->reminders().rowCount();
            }
        };
        // Drops whatever was said while the main window was built, as a refusal must leave exactly
        // one message.
        messages.clear();
        if (way == u"grid") {
            auto* panel = main.findChild<ReminderPanel*>();
            QVERIFY(panel);
            QTest::mouseDClick(panel->reminderGrid->viewport(), Qt::LeftButton);
        } else {
            QAction* item = main.findChild<QAction*>(way);
            QVERIFY(item);
            // The item stays enabled even without the right; the refusal comes when it is
            // triggered.
            QVERIFY(item->isEnabled());
            item->trigger();
        }
        QCOMPARE(opened, window);
        if (window.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("操作权限受限！")});
            return;
        }
        QCOMPARE(range, QStringLiteral("2024-03-05 00:00:00"));
        if (window == u"Tftxgl") QCOMPARE(listed, 1);
    }
};

LUME_TEST_MAIN(FromTheMainTest)
#include "test_fromthemain.moc"

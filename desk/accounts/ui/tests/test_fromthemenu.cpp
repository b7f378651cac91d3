// The debt-bill list from the main menu as a receptionist reaches it: live
// with the right, refused without it.
#include <QAction>
#include <QTableWidget>
#include <QTemporaryDir>

#include "desk/accounts/tests/debtfixture.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

class FromTheMenuTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        Clock::set(debtfixture::kNow, true);
    }
    void cleanupTestCase() { Clock::reset(); }

    void debtBillsFromTheMenu_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");   // -1: no window
        QTest::newRow("granted at 6") << "11111211" << "" << 1;
        QTest::newRow("refused") << "22222122" << QStringLiteral("操作权限受限！") << -1;
    }
    void debtBillsFromTheMenu()
    {
        QFETCH(QString, digits);
        QFETCH(QString, message);
        QFETCH(int, rows);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(debtfixture::seedMembers(db.db()));
        QVERIFY(!debtfixture::debtBill(db.db(), "B301", Money::fromFen(10000), Money::fromFen(10000)).isEmpty());
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        here->account.rightFlags.insert(QStringLiteral("kf_zwgl"), digits);
        MainWindow main(*here);
        int listed = -1;
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            if (w->objectName() != u"TFqkdjgl") return;
            listed = w->findChild<QTableWidget*>(QStringLiteral("cxGridDBTableView4"))->rowCount();
        };
        QAction* item = main.findChild<QAction*>(QStringLiteral("mGzdgl"));
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        messages.clear();
        item->trigger();
        QCOMPARE(listed, rows);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }
};

LUME_TEST_MAIN(FromTheMenuTest)
#include "test_fromthemenu.moc"

// Cardlume as a process: a bare start or a wrong launch token ends at once
// and silently; the desk's start stays up, and a second copy then ends
// silently. The main window holds the member window, read again in place
// when it comes to the front.
#include <QLockFile>
#include <QProcess>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "foundation/platform/launcher.h"
#include "membership/domain/membersession.h"
#include "membership/members/tests/memberfixture.h"
#include "membership/members/ui/memberwindow.h"
#include "membership/shell/cardstart.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::membership;
using lume::test::TestDatabase;

namespace {

// Tests the start on the built program, run as a real process from LUME_BIN_DIR, and the main
// window on a CardMainWindow built inside the test. The process tests share m_env, which points
// LUME_HOME at a temporary folder and needs no display. The lock file in that folder tells when a
// first copy is up. The window tests each make their own database and session, declared before the
// window so that they outlive it, and change rows by SQL to stand for work done elsewhere.
QString program() { return qEnvironmentVariable("LUME_BIN_DIR") + QStringLiteral("/Cardlume"); }

// Reads who holds the lock without trying to take it, so polling cannot get in the way of the
// program. A file that is missing or cannot be read counts as not held.
bool heldBy(const QString& path, qint64 pid)
{
    QLockFile lock(path);
    qint64 holder = 0;
    QString host, app;
    return lock.getLockInfo(&holder, &host, &app) && holder == pid;
}

} // namespace

class CardStartTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other tests; if the program has not been built, the failure here keeps
    // them from running at all.
    void initTestCase()
    {
        QVERIFY(QFile::exists(program()));
        QVERIFY(m_home.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("LUME_HOME"), m_home.path());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void endsAtOnce_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no arguments") << QStringList{};
        // Seven arguments as in the desk's start, with a third one that is not the launch token.
        QTest::newRow("wrong token") << QStringList{"127.0.0.1", "******", "wrong", "801", "2", "OSkfdata", "kf"};
    }
    void endsAtOnce()
    {
        QFETCH(QStringList, arguments);
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(program(), arguments);
        QVERIFY(p.waitForFinished(10000));
        // Checked before the exit code, which means nothing for a process that crashed.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    void secondCopyEndsSilently()
    {
        TestDatabase t;
        const lume::test::TestServer server = lume::test::testServer();
        QProcessEnvironment env = m_env;
        // The password travels in the environment; the command line carries only asterisks in its
        // place.
        env.insert(QString::fromLatin1(PasswordVariable), server.password);
        const QStringList args{server.serverName(), QStringLiteral("******"), launchToken(), QStringLiteral("801"),
                               QStringLiteral("222222222222"), t.name(), QStringLiteral("kf")};
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program(), args);
        QVERIFY(first.waitForStarted());
        // waitForStarted() only says that the process exists. Without waiting for the lock, the
        // second copy could take it first and stay up itself.
        QTRY_VERIFY_WITH_TIMEOUT(heldBy(m_home.filePath(QStringLiteral("cardlume.lock")), first.processId()), 10000);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program(), args);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QCOMPARE(first.state(), QProcess::Running);
        // The first copy would stay in its event loop, so it is killed and waited for while its
        // database still exists.
        first.kill();
        first.waitForFinished();
    }

    void mainWindowHoldsTheMemberWindow()
    {
        TestDatabase t;
        lume::test::FakeMessages messages;
        const MemberSession s = memberfixture::session(t.db());
        CardMainWindow main(s);
        QCOMPARE(main.objectName(), QStringLiteral("Tfmainvip"));
        QVERIFY(main.windowTitle().endsWith(QStringLiteral("会员管理")));
        QVERIFY(main.memberWindow());
        QCOMPARE(main.centralWidget(), main.memberWindow());
        QCOMPARE(main.memberWindow()->objectName(), QStringLiteral("TFhygl"));
    }

    // The program's window coming to the front reads the level tree and the
    // member list again: a level renamed and one added elsewhere show, a
    // balance the desk changed shows; the level chosen (renamed or not), the
    // current member and how far the list was scrolled stay as they were.
    void frontReadsLevelsAndMembersAgainInPlace()
    {
        TestDatabase t;
        lume::test::FakeMessages messages;
        QVERIFY(memberfixture::seedLevelsAndCards(t.db()));
        // Numbers are padded to three digits, M001 to M060, so text order is also number order.
        // The list must be long enough to be scrolled to 25 further down.
        for (int i = 1; i <= 60; ++i)
            QVERIFY(addMember(memberfixture::session(t.db()), memberfixture::draft(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'))))
                        .saved);
        const MemberSession s = memberfixture::session(t.db());
        CardMainWindow main(s);
        main.resize(1000, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        MemberWindow* w = main.memberWindow();
        QTreeWidget* tree = w->levelTree();
        // Gives an empty list while the tree has no root, so it can be polled during a refresh.
        const auto levels = [tree] {
            QStringList out;
            QTreeWidgetItem* root = tree->topLevelItem(0);
            for (int i = 0; root && i < root->childCount(); ++i) out << root->child(i)->text(0);
            return out;
        };
        QCOMPARE(levels(), QStringList({"金卡", "银卡"}));
        // The second level, G2, is the one renamed below; finding it again by its old name would
        // fail.
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        QTableView* grid = w->grid();
        // Row 30 counts from zero and is therefore M031. The scroll position is set after the
        // current row, because making a row current may scroll the list by itself.
        grid->setCurrentIndex(w->members().index(30, 0));
        grid->verticalScrollBar()->setValue(25);
        QCOMPARE(w->currentNumber(), QStringLiteral("M031"));
        // Another window has to be active first, or bringing the main window forward would be no
        // change and would trigger no reading.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));

        // All three changes are made while the main window is in the background, so only its
        // return to the front can show them.
        QVERIFY(lume::test::exec(t.db(), "update hyjb set hyjb_mc='铂银卡' where hyjb_bh='G2'"));
        QVERIFY(lume::test::exec(t.db(), "insert into hyjb(hyjb_bh,hyjb_mc,hyjb_je) values ('G3','钻石卡',0)"));
        QVERIFY(lume::test::exec(t.db(), "update hy set hy_kye=321.50 where hy_bh='M031'"));
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // The reading may finish after the window turns active, so this line waits for it; the
        // checks below rely on that.
        QTRY_COMPARE(levels(), QStringList({"金卡", "铂银卡", "钻石卡"}));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("铂银卡"));
        RowsModel& m = w->members();
        QCOMPARE(w->currentNumber(), QStringLiteral("M031"));
        QCOMPARE(m.text(w->currentRow(), m.columnOf(QStringLiteral("hy_kye"))), QStringLiteral("321.50"));
        QCOMPARE(grid->verticalScrollBar()->value(), 25);
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'|')));
    }

    // Escape closes the program's window, not only the member list inside it.
    void escapeClosesTheMainWindow()
    {
        TestDatabase t;
        lume::test::FakeMessages messages;
        const MemberSession s = memberfixture::session(t.db());
        CardMainWindow main(s);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The key goes to the inner member window, yet it is the outer window that must disappear.
        QTest::keyClick(main.memberWindow(), Qt::Key_Escape);
        QVERIFY(!main.isVisible());
    }

private:
    // Lives as long as the test object, so the process tests share one folder and its lock file.
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

LUME_TEST_MAIN(CardStartTest)
#include "test_cardstart.moc"
